/*
 * Saves, copies, backs up and removes mission folders, and judges whether a mission's text files
 * can be read. A save builds the texts and map images in memory, then hands them to one routine
 * that writes temporary files and renames them over the old ones. CheckMissionFilesRead sets the
 * shared UnreadMissionFiles flags, which the writers consult later, so it has to run for the
 * current mission before anything is saved. Paths come from the two path builders, which check the
 * mission name and return a trailing slash. Failures are thrown as EInOutError.
 */
#include "editor/map/EdMissionFolder.h"

#include "engine/foundation/EReadException.h"
#include "engine/foundation/Global.h"
#include "engine/foundation/PFileList.h"
#include "engine/foundation/tsoubor.h"
#include "engine/render/ColourProfiles.h"
#include "engine/session/SMapState.h"
#include "engine/session/UMissionLoader.h"
#include "engine/session/USessionState.h"
#include "platform/fs/FileSystem.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace zk::ed {
namespace {

std::string WithSlash(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  // The callers append file names directly, so the slash must be there; "Missions\a" becomes
  // "Missions/a/".
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

std::string Upper(const std::string& text) { return fs::UpperCase(text); }

// The plain files directly in a folder (sub-folders take no part).
std::vector<std::string> FolderFiles(const std::string& folder) {
  std::vector<fs::DirItem> items;
  std::vector<std::string> files;
  // A folder that can't be listed counts as empty, so copying or deleting its files does nothing
  // and raises no error.
  if (!fs::ListDir(folder, items)) return files;
  for (const auto& item : items)
    if (!item.info.isDir) files.push_back(item.name);
  return files;
}

// The name is compared with SameFileName, as file names are elsewhere here, and a folder that
// can't be listed gives false.
bool HasSubFolder(const std::string& folder, const std::string& name) {
  std::vector<fs::DirItem> items;
  if (!fs::ListDir(folder, items)) return false;
  for (const auto& item : items)
    if (item.info.isDir && fs::SameFileName(item.name, name)) return true;
  return false;
}

void EnsureFolder(const std::string& folder) {
  if (!fs::ForceDirs(folder)) throw EInOutError("save_mission: Can't create " + folder);
}

// Copies the contents of a file through a temporary file beside the target.
void CopyFileContents(const std::string& source, const std::string& target) {
  fs::File in;
  if (!in.Open(source, fs::File::ReadOnly)) throw EInOutError("Error Opening File " + source);
  // The target keeps its old contents until the rename below; a failure on the way costs the
  // temporary file and nothing else.
  const std::string temp = target + ".tmp";
  fs::File out;
  if (!out.Open(temp, fs::File::Create)) throw EInOutError("Error Creating File " + target);
  char block[8192];
  for (;;) {
    const int64_t n = in.Read(block, sizeof block);
    if (n == 0) break;
    // A negative count from the read and a short write end the same way: the output is closed
    // before its file is removed, and the error names the target.
    if (n < 0 || out.Write(block, n) != n) {
      out.Close();
      fs::RemoveFile(temp);
      throw EInOutError("Cannot write to file " + target);
    }
  }
  out.Close();
  if (!fs::RenameReplace(temp, target)) {
    fs::RemoveFile(temp);
    throw EInOutError("Cannot write to file " + target);
  }
}

// Both folders must end in a slash, since the names are joined to them as they are. Files of the
// target that the source lacks stay there.
void CopyFolderFiles(const std::string& source, const std::string& target) {
  for (const std::string& name : FolderFiles(source)) CopyFileContents(source + name, target + name);
}

void DeleteFiles(const std::string& folder) {
  for (const std::string& name : FolderFiles(folder)) fs::RemoveFile(folder + name);
}

// With `marked`, the first character of an entry is its state and is cut off: "+main" becomes
// ENABLED main and "-main" becomes DISABLED main. Without it the entry is written whole and
// enabled, so passing library names as marked would lose their first letter.
std::string ListText(const std::vector<std::string>& entries, bool marked) {
  tsoubor f;
  CreateDataBuffer(f);
  WriteDataLine(f, "SOURCE_CODES");
  WriteDataIndent(f, 2);
  for (const std::string& entry : entries) {
    if (marked) {
      WriteDataWord(f, !entry.empty() && entry[0] == '+' ? "ENABLED" : "DISABLED");
      WriteDataWord(f, entry.empty() ? entry : entry.substr(1));
    } else {
      WriteDataWord(f, "ENABLED");
      WriteDataWord(f, entry);
    }
    WriteDataLn(f);
  }
  WriteDataUnindent(f, 2);
  WriteDataLine(f, "END_OF_SOURCE_CODES");
  return f.Out;
}

std::string BytesText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

uint8_t MissionFogChoice = 0;
TUnreadMissionFiles UnreadMissionFiles;

// The opening word alone decides; the entries after it are not looked at. Empty contents therefore
// count as unreadable.
bool SourcesListReadable(const std::string& bytes) {
  tsoubor f;
  OpenDataBuffer(f, bytes, "sources.txt");
  return ReadDataWord(f) == "SOURCE_CODES";
}

bool ColourProfileReadable(const std::string& bytes) {
  tsoubor f;
  OpenDataBuffer(f, bytes, "colors.txt");
  bool begins = false;
  // Looks for a "begin" ahead of the first end word, so that a text without one is refused before
  // the parser sees it.
  for (std::string w = ReadDataWord(f); !begins && !IsEndWord(w); w = ReadDataWord(f)) begins = w == "begin";
  if (!begins) return false;
  try {
    // The parser gets the whole text again, independent of the words read above. Its result is
    // dropped; what matters is whether it throws.
    ParseColourProfile(bytes, "colors.txt");
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

// Returns an empty string when the texts are acceptable, otherwise a phrase that fits after "could
// not be read:" in the message.
std::string MissionTextsFault(const std::string& bytes) {
  int line = 1;
  bool sections = false, atLineStart = true;
  for (const char c : bytes) {
    // Where char is signed, a byte such as 0xE9 would be negative and pass for a control
    // character; as unsigned it is 233 and is accepted as a letter.
    const auto u = static_cast<unsigned char>(c);
    if ((u < 32 && c != '\t' && c != '\r' && c != '\n' && c != '\x1a') || u == 127)
      return "line " + std::to_string(line) + " holds bytes that are no text";
    // A marker counts in the first column alone: "#1" at the start of a line does, " #1" does not.
    if (atLineStart && (c == '#' || c == '$' || c == '|')) sections = true;
    atLineStart = c == '\n';
    if (c == '\n') ++line;
  }
  // A file of nothing but blanks and line ends has no marker either, but it passes as an empty
  // one.
  if (!sections && bytes.find_first_not_of(" \t\r\n\x1a") != std::string::npos)
    return "no line begins a text (\"#\", \"$\" or \"|\")";
  return {};
}

std::string CheckMissionFilesRead(const std::string& mission) {
  // The flags belong to one mission at a time; without this reset those of the mission checked
  // before would go on blocking the writers.
  UnreadMissionFiles = {};
  std::string messages;
  const auto judge = [&](const char* name, bool (*readable)(const std::string&), bool& unread, const char* what) {
    tsoubor f;
    OpenDataFile(f, "Missions\\" + mission + "\\" + name);
    // A missing file is not an unread one: its flag stays clear, so a later save may create it.
    if (f.Missing || readable(f.Data)) return;
    unread = true;
    messages += std::string("The file ") + name + " of the mission " + mission + " could not be read: " + what +
                "; the file is kept as it is and the editor does not write it.\n";
  };
  judge("sources.txt", SourcesListReadable, UnreadMissionFiles.sources, "the mission's module list is empty");
  judge("libarysources.txt", SourcesListReadable, UnreadMissionFiles.libraries, "the mission uses no library");
  judge("colors.txt", ColourProfileReadable, UnreadMissionFiles.colours, "the mission's colour profile is empty");
  // The mission's texts and the global colour profile, which the editor never writes.
  {
    // No flag goes with the next two checks, because nothing here writes these files from the
    // editor's state; they yield messages only.
    tsoubor f;
    OpenDataFile(f, "Missions\\" + mission + "\\texts.txt");
    if (const std::string fault = f.Missing ? std::string() : MissionTextsFault(f.Data); !fault.empty())
      messages += "The file texts.txt of the mission " + mission + " could not be read: " + fault +
                  "; the mission's objectives and dialogue are missing in play; the file is kept as it is.\n";
  }
  {
    const std::string global = "data\\GlobalColorProfile\\colors.txt";
    tsoubor f;
    OpenDataFile(f, global);
    if (!f.Missing && !ColourProfileReadable(f.Data))
      messages += "The global colour profile " + global +
                  " could not be read: no global colour rules apply; the file is kept as it is.\n";
  }
  return messages;
}

// A mission's name names a folder under Missions\ and nothing beside it.
const std::string& CheckedMission(const std::string& mission) {
  // Both path builders call this first, so a refused name throws before a folder is created or a
  // file is touched.
  if (!StaysInGameFolder(mission)) throw EInOutError("The mission name '" + mission + "' leaves the missions folder");
  return mission;
}

std::string MissionFolderPath(const TMissionPlace& place, const std::string& mission) {
  CheckedMission(mission);
  // The root is joined as it stands and must bring its own trailing separator.
  return WithSlash(place.root + "Missions/" + mission);
}

std::string MissionBackupPath(const TMissionPlace& place, const std::string& mission) {
  CheckedMission(mission);
  // The backups lie in a BackupData folder beside the root, not inside it, under the same mission
  // name.
  return WithSlash(fs::ExpandPath(WithSlash(place.root) + "../BackupData/Missions/" + WithSlash(mission)));
}

void WriteFileReplacing(const std::string& path, const std::string& bytes) {
  const std::string temp = path + ".tmp";
  // The bytes go to a temporary file beside the target, so a failed write leaves the old file as
  // it was.
  if (!fs::WriteWholeFile(temp, bytes.data(), bytes.size())) {
    fs::RemoveFile(temp);
    throw EInOutError("Cannot write to file " + path);
  }
  if (!fs::RenameReplace(temp, path)) {
    fs::RemoveFile(temp);
    throw EInOutError("Cannot write to file " + path);
  }
}

// The file names are fixed and, texts.txt aside, match those WriteMissionFolder puts beside this
// description; a change of name has to be made in both places.
std::string MissionDescriptionText() {
  const auto& s = GameSession();
  tsoubor f;
  CreateDataBuffer(f);
  WriteDataLine(f, "MISSION");
  WriteDataIndent(f, 2);
  WriteDataWord(f, "MAP");
  WriteDataWord(f, "map.txt");
  WriteDataLn(f);
  WriteDataWord(f, "TEXTS");
  WriteDataWord(f, "texts.txt");
  WriteDataLn(f);
  WriteDataWord(f, "SOURCES");
  WriteDataWord(f, "sources.txt");
  WriteDataLn(f);
  WriteDataWord(f, "LIBARYSOURCES");
  WriteDataWord(f, "libarysources.txt");
  WriteDataLn(f);
  WriteDataWord(f, "CAMPAIGN");
  WriteDataInt(f, s.campaignNumber);
  WriteDataInt(f, s.missionNumber);
  WriteDataLn(f);
  WriteDataWord(f, "AUTOR");
  WriteDataWord(f, s.author);
  WriteDataLn(f);
  WriteDataWord(f, s.inputOutput ? "ENABLED_INPUT_OUTPUT" : "DISABLED_INPUT_OUTPUT");
  WriteDataWord(f, s.inputName);
  WriteDataWord(f, s.outputName);
  WriteDataLn(f);
  WriteDataUnindent(f, 2);
  WriteDataLine(f, "END_OF_MISSION");
  return f.Out;
}

std::string SourcesListText(const std::vector<std::string>& markedModules) { return ListText(markedModules, true); }
std::string LibrarySourcesListText(const std::vector<std::string>& libraries) { return ListText(libraries, false); }

void WriteSourcesList(const std::string& folder) {
  // Returns without an error: the file that could not be read is left in place rather than
  // replaced by the editor's list.
  if (UnreadMissionFiles.sources) return;
  WriteFileReplacing(WithSlash(folder) + "sources.txt", SourcesListText(GameSession().missionModules));
}

void WriteLibrarySourcesList(const std::string& folder) {
  if (UnreadMissionFiles.libraries) return;
  WriteFileReplacing(WithSlash(folder) + "libarysources.txt", LibrarySourcesListText(GameSession().libraries));
}

// Works in three passes: write all temporary files, read all old contents into memory, then
// rename. The order matters, since a rename destroys the old contents that putting back depends
// on.
void ReplaceFilesTogether(const std::vector<TFileReplacement>& files) {
  // Every new file beside its target first; a failure removes the new ones and touches no target.
  std::vector<std::string> written;
  const auto dropWritten = [&written] {
    for (const std::string& temp : written) fs::RemoveFile(temp);
  };
  for (const TFileReplacement& f : files) {
    const std::string temp = f.path + ".tmp";
    // A folder that happens to bear the temporary name counts as a failed write and is not
    // removed, as it is not ours.
    if (fs::DirExists(temp) || !fs::WriteWholeFile(temp, f.bytes.data(), f.bytes.size())) {
      if (!fs::DirExists(temp)) fs::RemoveFile(temp);
      dropWritten();
      throw EInOutError("Cannot write to file " + f.path);
    }
    written.push_back(temp);
  }
  // Then the renames; one that fails puts back what the renames before it replaced.
  struct TOld {
    // False means there was no file before, so undoing the replacement means removing the new one
    // instead of writing bytes back.
    bool existed = false;
    std::vector<uint8_t> bytes;
  };
  std::vector<TOld> old(files.size());
  for (size_t i = 0; i < files.size(); ++i)
    if (fs::FileExists(files[i].path)) {
      old[i].existed = true;
      if (!fs::ReadWholeFile(files[i].path, old[i].bytes)) {
        dropWritten();
        throw EInOutError("Cannot read file " + files[i].path);
      }
    }
  for (size_t i = 0; i < files.size(); ++i) {
    if (fs::RenameReplace(written[i], files[i].path)) continue;
    for (size_t j = 0; j < i; ++j) {
      if (old[j].existed) fs::WriteWholeFile(files[j].path, old[j].bytes.data(), old[j].bytes.size());
      else fs::RemoveFile(files[j].path);
    }
    // The temporary files before i were used up by their renames; those from i on are still lying
    // beside their targets. If the third of five fails, two targets are put back and three
    // temporary files removed.
    for (size_t j = i; j < files.size(); ++j) fs::RemoveFile(written[j]);
    throw EInOutError("Cannot write to file " + files[i].path);
  }
}

void WriteMissionFolder(const TMissionPlace& place, const std::string& mission, bool descriptionOnly) {
  const std::string folder = MissionFolderPath(place, mission);
  EnsureFolder(folder);
  // The whole mission is made before a file is touched, and its files replace the old ones all
  // together or not at all: a new nodes.bin never pairs with an old map.bin.
  std::vector<TFileReplacement> files;
  // With `descriptionOnly` the map and its nodes are left out, but the lists and the colour
  // profile are still written.
  if (!descriptionOnly) {
    // The nodes file is taken from the text image and serves both map.txt and map.bin, so both
    // images must come from the same unchanged map.
    const TMapImage text = WriteMapImage(false);
    const TMapImage binary = WriteMapImage(true);
    files.push_back({folder + kNodesFileName, BytesText(text.nodes)});
    files.push_back({folder + "map.txt", BytesText(text.map)});
    files.push_back({folder + "map.bin", BytesText(binary.map)});
  }
  files.push_back({folder + "description.txt", MissionDescriptionText()});
  // A list or profile that could not be read stays as it is (a copy of the mission takes the
  // file as it is): the editor's empty one never replaces it.
  if (!UnreadMissionFiles.sources) files.push_back({folder + "sources.txt", SourcesListText(GameSession().missionModules)});
  if (!UnreadMissionFiles.libraries)
    files.push_back({folder + "libarysources.txt", LibrarySourcesListText(GameSession().libraries)});
  // The mission's colour profile, when one is loaded, goes with it (also under a new name).
  if (MissionColourProfile && !UnreadMissionFiles.colours) files.push_back({folder + "colors.txt", WriteColourProfile(*MissionColourProfile)});
  ReplaceFilesTogether(files);
  // The warning comes after the files are in place and doesn't stop the save.
  if (!descriptionOnly && place.fogMode != 0 && place.warn) place.warn("Warning! Saved with open fog!");
}

void SaveMissionFolder(const TMissionPlace& place, const std::string& mission) {
  // The backup must come first, while the folder still holds the previous state. A new mission has
  // no folder and nothing to back up.
  if (fs::DirExists(MissionFolderPath(place, mission))) BackupMissionFiles(place, mission, false);
  WriteMissionFolder(place, mission, false);
}

void SplitMissionPath(const std::string& path, std::string& folder, std::string& name) {
  // Cuts at the first backslash, which stays with the folder: "Missions\a\b" gives "Missions\" and
  // "a\b". A path without one gets the folder "default", with no backslash.
  const size_t cut = path.find('\\');
  if (cut == std::string::npos) {
    folder = "default";
    name = path;
    return;
  }
  folder = path.substr(0, cut + 1);
  name = path.substr(cut + 1);
}

bool MissionFolderExists(const std::string& root, const std::string& mission) {
  std::string folder, name;
  SplitMissionPath(mission, folder, name);
  const size_t last = name.find_last_of('\\');
  const std::string part = last == std::string::npos ? name : name.substr(last + 1);
  // The last part is looked up in the folder above it: for "Missions\a\b" that is "b" in root +
  // "Missions/a/". The path given here includes the Missions folder, unlike the mission names the
  // path builders take.
  const std::string parent = WithSlash(root + folder + (last == std::string::npos ? "" : name.substr(0, last)));
  return HasSubFolder(parent, part);
}

int NextBackupVersion(const std::string& backupFolder) {
  // Starting at -1 makes the first version 0.
  int highest = -1;
  std::vector<fs::DirItem> items;
  if (fs::ListDir(backupFolder, items))
    for (const auto& item : items) {
      if (!item.info.isDir || Upper(item.name).rfind("VERSION ", 0) != 0) continue;
      const std::string rest = item.name.substr(7);
      const char* p = rest.c_str();
      while (*p == ' ') ++p;
      // strtol would return 0 for a text without digits, so a digit, or a sign and a digit, is
      // required first.
      if (!std::isdigit(static_cast<unsigned char>(*p)) && !((*p == '-' || *p == '+') && std::isdigit(static_cast<unsigned char>(p[1]))))
        continue;
      char* end = nullptr;
      const long value = std::strtol(p, &end, 10);
      // The whole rest of the name must be the number, so "Version 07 old" is passed over. The
      // upper bound keeps the cast and the + 1 below within int.
      if (*end != '\0' || value > 1000000000L) continue;
      if (value > highest) highest = static_cast<int>(value);
    }
  // Counts on from the highest and fills no gaps: with "Version 00" and "Version 03" the next is
  // 4.
  return highest + 1;
}

// A versioned backup gets a new folder each time; the other kind reuses one BACKUP folder and so
// holds just the state before the latest save. Sub-folders of the mission are not copied.
void BackupMissionFiles(const TMissionPlace& place, const std::string& mission, bool versioned) {
  const std::string backup = MissionBackupPath(place, mission);
  const std::string source = MissionFolderPath(place, mission);
  EnsureFolder(backup);
  std::string target;
  if (versioned) {
    std::string number = std::to_string(NextBackupVersion(backup));
    // Pads to two digits: 7 becomes "Version 07", 12 stays "Version 12".
    if (number.size() < 2) number = "0" + number;
    target = backup + "Version " + number + "/";
    EnsureFolder(target);
  } else {
    target = backup + "BACKUP/";
    // Emptied first, or files the mission no longer has would linger among those of the new
    // backup.
    if (HasSubFolder(backup, "BACKUP")) DeleteFiles(target);
    else EnsureFolder(target);
  }
  CopyFolderFiles(source, target);
}

void BackupMissionFolder(const TMissionPlace& place, bool versioned) { BackupMissionFiles(place, place.current, versioned); }

void RemoveMissionToBackup(const TMissionPlace& place, const std::string& mission) {
  const std::string backup = MissionBackupPath(place, mission);
  const std::string source = MissionFolderPath(place, mission);
  EnsureFolder(backup);
  const std::string removed = backup + "REMOVED/";
  // REMOVED holds one removal per mission name; an earlier one under the same name is deleted
  // here.
  if (HasSubFolder(backup, "REMOVED")) DeleteFiles(removed);
  else EnsureFolder(removed);
  for (const std::string& name : FolderFiles(source))
    if (!fs::RenameReplace(source + name, removed + name)) {
      // Another file system: the file is copied and then removed.
      CopyFileContents(source + name, removed + name);
      fs::RemoveFile(source + name);
    }
  std::string folder = source;
  // Takes off the trailing slash, so that the path names the folder itself.
  folder.pop_back();
  // Only the empty folder goes: a sub-folder left in it stays with the folder.
  std::error_code ec;
  // Removing a folder that isn't there returns false without an error code, so both results are
  // tested. When this throws, the files have already been moved to REMOVED.
  if (!std::filesystem::remove(fs::NativePath(folder), ec) || ec) throw EInOutError("Cannot remove folder " + folder);
}

void CopyMissionFolder(const TMissionPlace& place, const std::string& source, const std::string& target) {
  const std::string to = MissionFolderPath(place, target);
  EnsureFolder(to);
  const std::string from = MissionFolderPath(place, source);
  // Source and target may be the same folder under two spellings; expanding both paths finds that
  // out, and there is nothing to copy.
  if (fs::SameFileName(fs::ExpandPath(from), fs::ExpandPath(to))) return;
  CopyFolderFiles(from, to);
  // A mission of the game's archives (the sample missions) is copied from there.
  if (!GameArchive) return;
  // Files on disk take precedence: an archive file is fetched only if the source folder has none
  // of that name.
  const std::vector<std::string> onDisk = FolderFiles(from);
  const auto listed = GameListFiles("Missions\\" + source, "*", "", nullptr, nullptr);
  for (int i = 0; i < listed->Count(); ++i) {
    const std::string& name = listed->Name(i);
    bool plain = false;
    for (const std::string& d : onDisk) plain = plain || fs::SameFileName(d, name);
    std::string bytes;
    auto& load = GetDataFileHooks().LoadGameFile;
    // A file the hook can't deliver is skipped without an error; the rest are still copied.
    if (plain || !load || !load("Missions\\" + source + "\\" + name, bytes)) continue;
    WriteFileReplacing(to + name, bytes);
  }
}

void SaveMissionOver(const TMissionPlace& place, const std::string& target) {
  if (fs::DirExists(MissionFolderPath(place, target))) BackupMissionFiles(place, target, false);
  // The copy brings the files the editor doesn't write, such as texts.txt, and any marked as
  // unread. The write must follow it, or the current mission's older files on disk would replace
  // the state being saved.
  CopyMissionFolder(place, place.current, target);
  WriteMissionFolder(place, target, false);
}

}  // namespace zk::ed
