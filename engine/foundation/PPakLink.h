// Linked archives: further archive files taken into an archive object by name, with reference
// counts, looked for in the game folder, its "Disk2\" folder, the copy cache "CDCache\" and on the
// game disc (archives found on the disc are copied into the cache once).
#pragma once
#include "engine/foundation/PPak.h"

#include <string>
#include <vector>

namespace zk {

// Links <name>.ZKP into pak. True when a new link was made; false when the name was linked already
// (its count is raised) or, when quiet, the file was not found. Not quiet, a missing archive goes to
// the MissingArchiveHandler and is looked for again after it returns; without a handler it raises
// EPakFatal "File not found: <game folder><name>.ZKP". An absolute name is looked for at that path
// only.
bool AddPakFile(TPak& pak, const std::string& name, bool quiet);
// Lowers the count of a linked name and unlinks it at 0; an unknown name is ignored. Unlinking while
// one of its files is open raises EPakError and leaves the link as it was.
void RemovePakFile(TPak& pak, const std::string& name);

using MissingArchiveHandler = void (*)(const std::string& name);
void SetMissingArchiveHandler(MissingArchiveHandler handler);

// The folders where a game disc may be mounted; each folder of them that holds "am01.ZKP" is a
// disc. By default the mount folders of removable media (/media/<user>/*, /run/media/<user>/*,
// /media/*, /mnt/*).
void SetDiscSearchRoots(const std::vector<std::string>& roots);
// The folder of the game disc with a trailing separator, or "" when there is none.
std::string FindDiscFolder();

// The copy cache and its list of at most 6 names, most recently used first.
inline constexpr const char* kCDCacheFolder = "CDCache\\";
inline constexpr const char* kCDCacheList = "content.txt";
inline constexpr size_t kCDCacheSize = 6;

}  // namespace zk
