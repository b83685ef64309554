// The mission folder the editor writes: the description, the map state in both forms and the two
// source lists, the backup tree beside the working folder (BACKUP, "Version NN" and REMOVED) and
// the copies of mission folders. Every file goes through a temporary file beside it and a rename,
// so a failed write leaves the old file in place and the error names the file.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zk::ed {

// Where the mission commands work: the working folder (the game folder, or mods\<mod>\ of it while
// a mod is active) as a native path with a trailing separator. Missions lie in "Missions\" under
// it, the backup tree in "BackupData\Missions\" beside it.
struct TMissionPlace {
  std::string root;
  // The open mission ("<folder>\<name>"); the backups always work on it.
  std::string current;
  // The world's fog mode while writing: 0 on, 1 off, 2 all visible.
  uint8_t fogMode = 1;
  // Shows a warning ("Warning! Saved with open fog!").
  std::function<void(const std::string&)> warn;
};

// The fog of war the open mission keeps (the world's fog switch: 0 on, 1 off, 2 all visible): the
// editor runs with the fog off and saves the mission with this value.
extern uint8_t MissionFogChoice;

// The folder of a mission and the mission's backup folder, both with a trailing "/". A name that
// leaves the missions folder (absolute, with a drive or a ".." part) raises EInOutError.
std::string MissionFolderPath(const TMissionPlace& place, const std::string& mission);
std::string MissionBackupPath(const TMissionPlace& place, const std::string& mission);

// Writes bytes to path through path + ".tmp" and a rename; EInOutError naming the file otherwise.
void WriteFileReplacing(const std::string& path, const std::string& bytes);

// The lists and the profile of the open mission that could not be read when it was opened: the
// editor's empty ones stand in for them, and the mission's writers leave those files as they are.
struct TUnreadMissionFiles {
  bool sources = false;    // sources.txt
  bool libraries = false;  // libarysources.txt
  bool colours = false;    // colors.txt
};
extern TUnreadMissionFiles UnreadMissionFiles;
// Whether the text of a source list begins with "SOURCE_CODES", and whether a colour profile's
// text holds "begin" and reads without an error.
bool SourcesListReadable(const std::string& bytes);
bool ColourProfileReadable(const std::string& bytes);
// Why a mission's texts.txt can't be read ("line N holds bytes that are no text", or no line
// begins a text); empty when it can.
std::string MissionTextsFault(const std::string& bytes);
// Judges the open mission's files as the game's archive set holds them (a missing file is no
// fault), its texts and the global colour profile among them; the messages of the files that
// could not be read, one a line, empty when none.
std::string CheckMissionFilesRead(const std::string& mission);

// Replaces the files all together or not at all: every new file is written beside its target
// (path + ".tmp") first, then all are renamed; a failure removes the new files and leaves every
// old one as it was (EInOutError naming the file).
struct TFileReplacement {
  std::string path;
  std::string bytes;
};
void ReplaceFilesTogether(const std::vector<TFileReplacement>& files);

// The texts of the files, from the session's mission state.
std::string MissionDescriptionText();
std::string SourcesListText(const std::vector<std::string>& markedModules);
std::string LibrarySourcesListText(const std::vector<std::string>& libraries);

// description.txt and, unless descriptionOnly, map.txt, map.bin and nodes.bin; then sources.txt
// and libarysources.txt, and colors.txt when a mission colour profile is loaded; all of them
// replaced together or none.
void WriteMissionFolder(const TMissionPlace& place, const std::string& mission, bool descriptionOnly);
// Backs up an existing folder of the mission into the open mission's BACKUP slot first.
void SaveMissionFolder(const TMissionPlace& place, const std::string& mission);
void WriteSourcesList(const std::string& folder);
void WriteLibrarySourcesList(const std::string& folder);

// The open mission's files into its BACKUP slot, or into a new "Version NN" snapshot. A backup of
// a mission that has no folder yet copies nothing.
void BackupMissionFolder(const TMissionPlace& place, bool versioned);
// The same for any mission: what a save over an existing target replaces.
void BackupMissionFiles(const TMissionPlace& place, const std::string& mission, bool versioned);
// Moves the mission's files into its backup folder's REMOVED slot and removes its folder.
void RemoveMissionToBackup(const TMissionPlace& place, const std::string& mission);
// Creates the target's folder and copies every file of the source's folder into it.
void CopyMissionFolder(const TMissionPlace& place, const std::string& source, const std::string& target);
// Save as Final, Multiplayer or Skirmish: an existing target's files are backed up first (its own
// BACKUP slot), then the open mission is copied there and saved under the target's name.
void SaveMissionOver(const TMissionPlace& place, const std::string& target);

// Splits at the first backslash: the folder keeps it; a name without one is in "default".
void SplitMissionPath(const std::string& path, std::string& folder, std::string& name);
// Whether root + the name's folder has a sub-folder of the name's last part (case ignored).
bool MissionFolderExists(const std::string& root, const std::string& mission);

// The next "Version NN" number in a backup folder: one past the highest "VERSION <n>" folder.
int NextBackupVersion(const std::string& backupFolder);

}  // namespace zk::ed
