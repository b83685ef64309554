// The data start-up of the game: settings file, archive set, mod, allow lists, language texts and
// the user profile; and the game-file lookups every subsystem reads its data files through.
#pragma once
#include "engine/foundation/UHookSlots.h"
#include "engine/foundation/PFileList.h"
#include "engine/foundation/PPak.h"
#include "engine/foundation/PPakText.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zk {

extern std::unique_ptr<TPak> GameArchive;
extern std::unique_ptr<TPak> FaceArchive;
extern std::unique_ptr<TPak> ModArchive;

extern bool ModActive;
extern uint32_t ModArchiveCrc;
extern bool OfficialMod;
extern std::string ModVer;
extern double ModVerNumber;
extern std::string ModName;
extern std::string ModVideo;
extern std::string ModMusic;
extern int ModVerAlign;
extern int CreditsDark1, CreditsDark2, CreditsChange1, CreditsChange2;
extern std::string ReqVer;

// zerk.ini, section "Main".
extern bool FullRedraw;
extern bool MasterDisabled;
extern bool TickersDisabled;
extern bool LadderDisabled;
// "DiscoveryAddress": where the multiplayer screen looks for games of the local network, as
// dotted IPv4 ("255.255.255.255", the whole local network, when unset).
extern std::string DiscoveryAddress;

// A list read by LoadModList, or none.
using TModList = std::optional<std::vector<std::string>>;
extern TModList AllowList, DisallowList, LadderAllowList, LadderDisallowList;

extern std::string UserProfilesFolder;
extern std::string VideosFolder;
extern std::string DataRoot;

// Connects the archive layer to the log channels and to the wave coder; part of the module
// start-up of every program that reads or writes archives.
void InstallArchiveHooks();
// Opens the game archive "Data1" (with "data5" linked into it) and the face archive "Data3" of
// the game folder, and points the data-file readers at the archive set. EPakFatal when an
// archive is missing or damaged.
void OpenGameArchives();
void CloseGameArchives();

// The start-up work of the subsystems above the foundation: the data start-up runs it after the
// user profile, and the run routine loads the fonts again for a forced language.
struct TGlobalInitHooks {
  std::function<void()> loadFonts;
  std::function<void()> loadQuestionChoices;
  // Interface definitions, screen modes, gamma and brightness; given the command line.
  std::function<void(const std::vector<std::string>& params)> loadLooks;
  std::function<void()> loadSoundArchives;
  // At the shut-down, before the game archives close: the sound object and its archives.
  std::function<void()> freeSoundArchives;
};
TGlobalInitHooks& GlobalInitHooks();

// Runs the data start-up once (later calls do nothing). params: the command line without the
// program name. The game folder (platform/fs) must be set before.
void GlobalInit(const std::vector<std::string>& params);
void GlobalDone();

void ReadSettingsIni();
// Reads a mod definition file into the mod values (a missing file gives every default).
void ReadModIni(const std::string& path);
// Finds "mod" and its folder on the command line. A folder that is not a plain name (a path,
// "." or "..") selects no mod.
void SelectModFromCommandLine(const std::vector<std::string>& params);
bool IsPlainFolderName(const std::string& name);
// The active mod's data, as the mod values name it: its archive (or folder) with its checksum and
// official mark, and the map lists; without a mod only the ladder's lists.
void OpenModData();
void LoadModList(const std::string& fileName, TModList& list);

bool GameFileExists(const std::string& name);
// The packed DOS date of the first archive or folder of the set that holds the file; 0 when none
// holds it.
int64_t GameFileDate(const std::string& name);
bool GameLoadFile(const std::string& name, std::vector<uint8_t>& data);
bool GameReadFile(const std::string& name, std::vector<uint8_t>& data);
bool GameReadFileSize(const std::string& name, std::vector<uint8_t>& data, int32_t& size);
void GameLoadStringList(std::vector<std::string>& lines, const std::string& name);
void GameAssignText(TPakTextFile& text, const std::string& name);
std::vector<uint8_t> GameLoadBitmap(const std::string& name);
std::string GameFullPath(const std::string& name);
std::unique_ptr<TFileList> GameListFiles(const std::string& folder, const std::string& fileMask,
                                         const std::string& folderMask, const std::vector<std::string>* exceptNames,
                                         const std::vector<std::string>* onlyNames);
std::string GameLocalizedName(const std::string& name);
std::string GameLanguageName(const std::string& name, TPak& layer);
void GameFaceAssignText(TPakTextFile& text, const std::string& name);

// Loads "Texts\texts.bin" of the chosen language and the override file; a missing or damaged file
// and a rejected identifier-list question end the program (exit codes 2 and 87).
void LoadTextsBin();
void LoadTextOverrides();
constexpr int TextsFatalExitCode = 2;
constexpr int IdentListRejectedExitCode = 87;
// How fatal start-up errors end the program; tests replace it to see the code and message.
extern std::function<void(const std::string& caption, const std::string& text, int exitCode)> StartupFatalHook;

inline int IntMin(int a, int b) { return a < b ? a : b; }
inline int Min2(int a, int b) { return IntMin(a, b); }
inline int Max2(int a, int b) { return a > b ? a : b; }
inline int Min3(int a, int b, int c) { return Min2(Min2(a, b), c); }
inline int Max3(int a, int b, int c) { return Max2(Max2(a, b), c); }
inline uint8_t ByteAndNot(int value, int bits) { return static_cast<uint8_t>(value & ~bits); }
extern std::function<void(const std::string&)> StatusCallback;
void ShowStatusMessage(const std::string& text);
std::string FormatHeapStatus(int64_t totalAllocated, int64_t totalCommitted);
void DeleteFilesIn(const std::string& folder);
void DeleteDirTree(const std::string& folder);

}  // namespace zk

namespace zk {

// The developer archive builders. Their source folders are settings of "zerk.ini", section
// "Builders": "FaceSource" (the face archive's folder), "DialogSource" (the dialogue sounds) and
// "SoundRoot" (what dialogue entry names are relative to).
struct TBuilderRoots {
  std::string faceSource = "r:\\dozizav\\data";
  std::string dialogSource = "r:\\sound\\dialogs";
  std::string soundRoot = "r:\\sound\\";
};
TBuilderRoots ReadBuilderRoots();
// "make_facepak": builds "Data3" from the face source folder.
void BuildFacePak(const TBuilderRoots& roots);
// "make_missions": the mission archives of the campaigns and the multiplayer maps in "Disk2\".
void BuildMapPaks(const TBuilderRoots& roots);
// "make_common": the game archive "Data1" from the data folders of the game folder.
void BuildCommonPak();
// "make_intros": the intro archive "Disk2\Data5" from the game folder's "videos" folder of the
// build's language.
void BuildIntros();
// The ground image named on the first "MAP_GBI" line of a map state file, or empty.
std::string MapGroundImageName(const std::vector<std::string>& mapLines);

}  // namespace zk

namespace zk {
// The slots of the table for the hook listing.
THookSlots GlobalInitHookSlots();
}  // namespace zk
