// The archive writer: builds a pak archive from a folder, or updates one, reusing the data of
// every file whose size and date are unchanged.
//
// Storage kinds: ".WAV" files go through the wave encoder (kind 1; kind 0 when it refuses or none
// is set); other files are compressed (kind 2), or with NoCompression scrambled (kind 3), or with
// NoScramble too stored as they are (kind 0). Files and folders whose path contains "^" and the
// archive itself are left out.
//
// The new archive is written beside the old one and takes its place only when it is whole, so a
// failed build (disk full) leaves the old archive as it was.
#pragma once
#include "engine/foundation/UHookSlots.h"
#include "engine/foundation/PPakFormat.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zk {

// The base folder that means "pack the build lists".
inline constexpr const char* kPakListMarker = "A:\\";

// The build lists: folders (each packed recursively) and files, each with the base folder its
// entry names are relative to. Used when the base folder is the list marker; callers clear and
// fill them before creating the archive object.
struct PakBuildLists {
  std::vector<std::pair<std::string, std::string>> Folders;  // folder, base folder
  std::vector<std::pair<std::string, std::string>> Files;    // file, base folder
};
PakBuildLists& GlobalPakBuildLists();
// While set, files whose upper-cased path contains "PLOCHA_C.WAV" are left out.
extern bool SkipPlochaSwitch;

// What to do when the archive file cannot be created: the "Problem" box's answers.
enum class PakProblemAnswer { Abort, Retry, Ignore };

struct TPakBuildSettings {
  std::string ArchivePath;  // the archive file (a system path)
  std::string BaseFolder;   // with a trailing separator; kPakListMarker for the build lists
  bool NoCompression = false;
  bool NoScramble = false;
  bool NoProgressDisplay = true;
  // Folders left out with everything under them (prefix comparison without case).
  std::vector<std::string> SkipFolders;
  PakBuildLists Lists;
  // Label and official-mod flag of the new archive; unset: those of the old archive in an update,
  // empty and 0 for a new one. A label is cut to kPakMaxLabel bytes.
  std::optional<std::string> Label;
  std::optional<uint8_t> OfficialMod;
  // An update keeps the old archive's entries that no file of the build names: the archive is
  // added to, not built again from the folder alone.
  bool KeepOtherEntries = false;
  // When set, an update keeps a file's old data only when this says the entry's decoded contents
  // equal the file's; unset, when the entry's size and date are the file's.
  std::function<bool(const TPakEntry& old, const std::string& path)> SameContents;
  // Status texts ("Processing directory: ...", "Adding: ...").
  std::function<void(const std::string&)> Progress;
  // The "Problem" question when the archive cannot be created; unset means Abort.
  std::function<PakProblemAnswer(const std::string& message)> OnProblem;
  // The "Disk full" warning; unset: the text only goes to the result.
  std::function<void(const std::string& message)> OnWarning;
};

struct TPakBuildResult {
  bool Failed = false;     // nothing replaced; Error says why
  bool Written = false;    // a new archive file took the old one's place
  std::string Error;
  int Added = 0;           // files whose data were written
  int Reused = 0;          // unchanged files whose old data were kept
};

// What archive objects that build their archive take beside their own settings: the folders to
// leave out and the answers of the user interface (a message box) to the two questions.
struct PakBuildDefaults {
  std::vector<std::string> SkipFolders;
  std::function<PakProblemAnswer(const std::string& message)> OnProblem;
  std::function<void(const std::string& message)> OnWarning;
};
PakBuildDefaults& GlobalPakBuildDefaults();

// Builds (update false) or updates (true) the archive. Abort of the "Problem" question raises
// EPakFatal; a damaged archive to update raises EPakFatal "File ... has corrupted header.".
TPakBuildResult BuildArchive(const TPakBuildSettings& settings, bool update);

}  // namespace zk

namespace zk {
// The slots of the table for the hook listing.
THookSlots PakBuildDefaultSlots();
}  // namespace zk
