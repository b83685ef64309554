/*
 * Keeps a list of pictures that were asked for and not found, and tells real gaps from misses that
 * the design expects. NoteMissingPicture records and logs a miss, with a set of keys to drop
 * repeats and a vector to keep the order. MissingPictures joins that list with the sprite files
 * recorded elsewhere, and MissingPicturesText prints the result.
 */
#include "engine/graphics/MissingPictures.h"

#include <cctype>
#include <mutex>
#include <set>

#include "engine/foundation/GlobalDec.h"
#include "engine/graphics/GrFiles.h"
#include "engine/graphics/Tga.h"
#include "engine/graphics/UGr.h"
#include "platform/text/CodePage.h"

namespace zk {

namespace {

struct TNoted {
  std::string file;
  EPictureAsk ask;
};

// Guards Noted and NotedKeys, which must change together.
std::mutex NotedMutex;
std::vector<TNoted> Noted;
std::set<std::string> NotedKeys;  // lower case, with the way it was asked

std::string Lower(const std::string& s) {
  std::string out = s;
  // std::tolower is undefined for negative values, which a plain char above 127 may be, hence the
  // cast.
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// File names and patterns match as the file searches' masks do, whatever the case.
bool Matches(const char* pattern, const char* file) { return WideMatchesMask(Utf8ToWide(file), Utf8ToWide(pattern)); }

}  // namespace

const std::vector<TProbedPicture>& ProbedPictures() {
  static const std::vector<TProbedPicture> kProbes = {
      {"interface\\LoadImgs\\*\\multiplayer\\*.tga",
       "a multiplayer map may bring a loading picture of its own; without one the loading screen shows the "
       "common picture"},
      {"fonts\\*\\*",
       "a language's own copy of a font is tried first; without one the common font of the same name is used"},
  };
  return kProbes;
}

bool PicturePatternMatches(const std::string& pattern, const std::string& file) {
  return Matches(pattern.c_str(), file.c_str());
}

const TProbedPicture* ProbedPictureOf(const std::string& file) {
  for (const TProbedPicture& p : ProbedPictures())
    if (Matches(p.pattern, file.c_str())) return &p;
  return nullptr;
}

void NoteMissingPicture(const std::string& file, EPictureAsk ask) {
  {
    std::lock_guard<std::mutex> guard(NotedMutex);
    // "A.tga" and "a.TGA" share a key, but a load and a probe of one file are two entries. A
    // repeat returns here, before the log.
    if (!NotedKeys.insert(Lower(file) + (ask == EPictureAsk::Probe ? "|probe" : "|load")).second) return;
    Noted.push_back({file, ask});
  }
  if (ask == EPictureAsk::Load || !ProbedPictureOf(file)) GraphicsLog(13, "Picture not found: " + file);
}

bool InterfacePictureThere(const std::string& name) {
  const std::string file = ImagePath(name);
  if (GrLoadFile(file)) return true;
  NoteMissingPicture(file, EPictureAsk::Probe);
  return false;
}

std::vector<TMissingPicture> MissingPictures() {
  std::vector<TMissingPicture> out;
  {
    std::lock_guard<std::mutex> guard(NotedMutex);
    for (const TNoted& n : Noted) {
      // The allow-list excuses probes alone; a load that matches a pattern still counts as a miss.
      const TProbedPicture* p = n.ask == EPictureAsk::Probe ? ProbedPictureOf(n.file) : nullptr;
      out.push_back({n.file, n.ask, p ? p->why : nullptr});
    }
  }
  for (const std::string& file : MissingSpriteFiles) out.push_back({file, EPictureAsk::Load, nullptr});
  return out;
}

// MissingSpriteFiles is not emptied here, so its files appear in the next list too. With the keys
// gone, a repeated miss is noted and logged again.
void ClearMissingPictures() {
  std::lock_guard<std::mutex> guard(NotedMutex);
  Noted.clear();
  NotedKeys.clear();
}

std::string MissingPicturesText() {
  std::string missing, probed;
  for (const TMissingPicture& m : MissingPictures()) {
    // A probe without a reason is listed as missing, like a load.
    if (m.why) probed += "probed " + m.file + ": " + m.why + "\n";
    else missing += "missing " + m.file + "\n";
  }
  return missing + probed;
}

}  // namespace zk
