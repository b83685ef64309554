// The interface pictures the game asked for and could not find (screens, buttons, icons, faces,
// cursors, fonts): each file once, in the order asked, so that a game folder can be checked for
// what its interface lacks.
//
// A load that needs its picture notes a miss as a load. A probe (a load that tries one name and
// falls back to another by design, or shows nothing on purpose) notes it as a probe; a probe's miss
// counts only when no entry of the allow-list explains it.
#pragma once
#include <string>
#include <vector>

namespace zk {

enum class EPictureAsk { Load, Probe };

// Notes a picture file (an archive name, as GrLoadFile takes it) that was asked for and not found.
// The first miss of a file that no allow-list entry explains goes to the graphics warnings.
void NoteMissingPicture(const std::string& file, EPictureAsk ask);
// A probe of an interface picture (a name below "interface\", as ImagePath makes it): true when
// the archives hold it; a miss is noted as a probe.
bool InterfacePictureThere(const std::string& name);

struct TMissingPicture {
  std::string file;
  EPictureAsk ask = EPictureAsk::Load;
  const char* why = nullptr;  // the allow-list's reason for an expected probe miss; none for a miss
};
// Every miss noted since the last clear, with the sprite sets that were not found (their cursors
// among them) as loads.
std::vector<TMissingPicture> MissingPictures();
void ClearMissingPictures();

// The allow-list: probes whose misses are part of the design. A pattern matches a whole archive
// name regardless of case; "*" stands for any run of characters (backslashes too).
struct TProbedPicture {
  const char* pattern;
  const char* why;
};
const std::vector<TProbedPicture>& ProbedPictures();
// The entry that explains a probe of this file, or none.
const TProbedPicture* ProbedPictureOf(const std::string& file);
bool PicturePatternMatches(const std::string& pattern, const std::string& file);

// The list as text: "missing FILE" for each miss, then "probed FILE: WHY" for each expected probe.
std::string MissingPicturesText();

}  // namespace zk
