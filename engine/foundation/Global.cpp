/*
 * Builds and tears down the engine's global state and offers one view over the data archives.
 * General lookups ask the active mod's archive first and the game archive second, so a mod's file
 * hides the game's; face files go to the mod and then the face archive. GlobalInit runs in a fixed
 * order: settings, builder commands, archives, mod, language and texts, registry and profile, then
 * the hooks other modules registered. Later steps read what earlier ones left in the globals, so
 * they can't be swapped freely. GlobalDone releases this state and allows a new start.
 */
#include "engine/foundation/Global.h"

#include "engine/foundation/PLang.h"
#include "engine/foundation/PPakLink.h"
#include "engine/foundation/PZerkInit.h"
#include "engine/foundation/S_DecimalSeperator.h"
#include "engine/foundation/SCrc32.h"
#include "engine/foundation/ULog.h"
#include "engine/foundation/URegTree.h"
#include "engine/foundation/WaveFile.h"
#include "engine/foundation/tsoubor.h"
#include "platform/dialog/Dialog.h"
#include "platform/fs/FileSystem.h"
#include "platform/inifile/IniFile.h"

#include <cstdio>
#include <cstdlib>

namespace zk {

std::unique_ptr<TPak> GameArchive;
std::unique_ptr<TPak> FaceArchive;
std::unique_ptr<TPak> ModArchive;
bool ModActive = false;
uint32_t ModArchiveCrc = 0;
bool OfficialMod = false;
// These defaults stand again in ResetModValues and as fallbacks in ReadModIni; a change has to be
// made in all three places.
std::string ModVer = "1";
double ModVerNumber = 1;
std::string ModName = "Unknown Name";
std::string ModVideo;
std::string ModMusic;
int ModVerAlign = 0;
int CreditsDark1 = 0, CreditsDark2 = 0, CreditsChange1 = 0, CreditsChange2 = 0;
std::string ReqVer = "1.09";
bool FullRedraw = false;
bool MasterDisabled = false;
std::string DiscoveryAddress = "255.255.255.255";
bool TickersDisabled = false;
bool LadderDisabled = false;
TModList AllowList, DisallowList, LadderAllowList, LadderDisallowList;
std::string UserProfilesFolder;
std::string VideosFolder;
std::string DataRoot;
std::function<void(const std::string&)> StatusCallback;
std::function<void(const std::string&, const std::string&, int)> StartupFatalHook;

namespace {

int g_initCount = 0;

// Changes ASCII letters only and leaves other bytes alone, so the result does not depend on the
// locale.
std::string Lower(std::string s) {
  for (auto& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The archives in lookup order: the mod first while one is active.
std::vector<TPak*> LookupOrder() {
  // The pointers are borrowed from the global owners and hold only until an archive is closed or
  // replaced, so the list is built anew for each lookup.
  std::vector<TPak*> order;
  if (ModActive && ModArchive) order.push_back(ModArchive.get());
  if (GameArchive) order.push_back(GameArchive.get());
  return order;
}

TPak* FirstHaving(const std::string& name) {
  // Names are lowered before the existence test, here and in the other Vfs() checks.
  for (TPak* pak : LookupOrder())
    if (pak->Vfs().FileExists(Lower(name))) return pak;
  return nullptr;
}

std::string ModFolder() { return fs::GameFolder() + "mods/" + ModDir + "/"; }

[[noreturn]] void StartupFatal(const std::string& caption, const std::string& text, int exitCode) {
  // The hook runs before the box and learns the caption, text and exit code. If it returns, the
  // box is shown and the process ends, which is what callers without a break or return rely on.
  if (StartupFatalHook) StartupFatalHook(caption, text, exitCode);
  ShowMessageBox(caption, text, DialogButtons::Ok, DialogIcon::Error);
  std::exit(exitCode);
}

// The player declined to go on: the program ends without a further box.
[[noreturn]] void StartupExit(int exitCode) {
  if (StartupFatalHook) StartupFatalHook("", "", exitCode);
  std::exit(exitCode);
}

void ResetModValues() {
  ModVer = "1";
  ModVerNumber = 1;
  ModName = "Unknown Name";
  ModVideo.clear();
  ModMusic.clear();
  ModVerAlign = 0;
  CreditsDark1 = CreditsDark2 = CreditsChange1 = CreditsChange2 = 0;
  ReqVer = "1.09";
}

}  // namespace

// Zero is kept for "no archive has it": an existing file whose date is 0 reports 1 instead. The
// unsigned cast keeps dates with the top bit set positive.
int64_t GameFileDate(const std::string& name) {
  TPak* pak = FirstHaving(name);
  if (!pak) return 0;
  const int64_t date = static_cast<uint32_t>(pak->Vfs().FileAge(Lower(name)));
  return date == 0 ? 1 : date;
}

// Accepts a single path component: "arctic" passes, while "a/b", "c:x", ".." and the empty string
// fail, as do names with control characters.
bool IsPlainFolderName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '\\' || c == '/' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

void ReadSettingsIni() {
  const TIniFile ini(fs::GameFolder() + "zerk.ini");
  ForcedLanguage = ini.ReadString("Main", "Language", "");
  FullRedraw = ini.ReadBool("Main", "ForceFullDraw", false);
  // The setting is phrased positively and the variable negatively, so a missing entry gives
  // VSyncOff = true.
  VSyncOff = !ini.ReadBool("Main", "EnableVSync", false);
  FpsCounterOn = ini.ReadBool("Main", "EnableFPSCounter", false);
  MasterDisabled = ini.ReadBool("Main", "DisableMaster", false);
  TickersDisabled = ini.ReadBool("Main", "DisableTickers", false);
  LadderDisabled = ini.ReadBool("Main", "DisableClanbase", false);
  DiscoveryAddress = ini.ReadString("Main", "DiscoveryAddress", "255.255.255.255");
}

void ReadModIni(const std::string& path) {
  const TIniFile ini(path);
  ModVer = ini.ReadString("Main", "Mod_Ver", "1");
  // Derived from the text just read, so it has to follow ModVer.
  ModVerNumber = VersionToFloat(ModVer);
  ModName = ini.ReadString("Main", "Mod", "Unknown Name");
  ModVideo = ini.ReadString("Main", "ModVideo", "");
  // The intro video is played from the mod's folder: only a plain file name may stand here.
  if (!IsPlainFolderName(ModVideo)) ModVideo.clear();
  ModMusic = ini.ReadString("Main", "Mod_Music", "");
  ModVerAlign = ini.ReadInteger("Main", "Mod_Ver_Align", 0);
  CreditsDark1 = ini.ReadInteger("Main", "CreditsDark1", 0);
  CreditsDark2 = ini.ReadInteger("Main", "CreditsDark2", 0);
  CreditsChange1 = ini.ReadInteger("Main", "CreditsChange1", 0);
  CreditsChange2 = ini.ReadInteger("Main", "CreditsChange2", 0);
  ReqVer = ini.ReadString("Main", "Req_Ver", "1.09");
}

void SelectModFromCommandLine(const std::vector<std::string>& params) {
  ModActive = false;
  // Stopping one short makes sure a name follows the word: a trailing "mod" selects nothing. The
  // first "mod" decides, even when its name is refused. The words "mod arctic" set ModDir to
  // "arctic" and read mods/arctic.ini.
  for (size_t i = 0; i + 1 < params.size(); ++i) {
    if (Lower(params[i]) != "mod") continue;
    // The folder name becomes part of paths: a path or "." / ".." selects nothing.
    if (!IsPlainFolderName(params[i + 1])) break;
    ModDir = params[i + 1];
    ReadModIni(fs::GameFolder() + "mods/" + ModDir + ".ini");
    ModActive = true;
    break;
  }
}

// Leaves the list unset, not empty, when the file is missing or has no lines, so callers can tell
// "no list" from a list with entries. The archives are asked first; only an active mod may supply
// the file from its own folder instead.
void LoadModList(const std::string& fileName, TModList& list) {
  list.reset();
  std::vector<std::string> lines;
  if (GameFileExists(fileName)) {
    TPakTextFile text;
    GameAssignText(text, fileName);
    if (text.Reset() == 0) {
      std::string line;
      while (text.ReadLine(line)) lines.push_back(line);
    }
    text.Close();
  } else if (ModActive) {
    std::vector<uint8_t> bytes;
    if (!fs::ReadWholeFile(ModFolder() + fileName, bytes)) return;
    size_t pos = 0;
    std::string line;
    while (NextTextLine(bytes, pos, line)) lines.push_back(line);
  }
  if (!lines.empty()) list = std::move(lines);
}

bool GameFileExists(const std::string& name) { return FirstHaving(name) != nullptr; }

// Goes on to the next archive when a read fails, as the two loaders below do. FirstHaving, in
// contrast, settles on the first archive that lists the name.
bool GameLoadFile(const std::string& name, std::vector<uint8_t>& data) {
  for (TPak* pak : LookupOrder())
    if (pak->ReadFile(name, data)) return true;
  return false;
}

bool GameReadFile(const std::string& name, std::vector<uint8_t>& data) {
  for (TPak* pak : LookupOrder())
    if (pak->LoadFile(name, data)) return true;
  return false;
}

bool GameReadFileSize(const std::string& name, std::vector<uint8_t>& data, int32_t& size) {
  for (TPak* pak : LookupOrder())
    if (pak->LoadFileSize(name, data, size)) return true;
  return false;
}

// An unknown name leaves lines empty, never with its former content.
void GameLoadStringList(std::vector<std::string>& lines, const std::string& name) {
  lines.clear();
  if (TPak* pak = FirstHaving(name)) pak->ReadLines(lines, name);
}

void GameAssignText(TPakTextFile& text, const std::string& name) {
  TPak* pak = FirstHaving(name);
  // When no archive lists the name, the text is bound to the game archive all the same. Without a
  // game archive it stays untouched.
  if (!pak) pak = GameArchive.get();
  if (pak) AssignPakText(text, *pak, name);
}

std::vector<uint8_t> GameLoadBitmap(const std::string& name) {
  // The first archive that has the picture: a mod without it leaves it to the game's archives.
  if (TPak* pak = FirstHaving(name)) return pak->LoadBitmapBytes(name);
  return {};
}

std::string GameFullPath(const std::string& name) {
  for (TPak* pak : LookupOrder())
    if (pak->Vfs().FileExists(Lower(name))) return pak->FullPath(name);
  // A name found nowhere comes back unchanged, so the result is not proof that the file exists.
  return name;
}

std::unique_ptr<TFileList> GameListFiles(const std::string& folder, const std::string& fileMask,
                                         const std::string& folderMask, const std::vector<std::string>* exceptNames,
                                         const std::vector<std::string>* onlyNames) {
  auto list = std::make_unique<TFileList>();
  bool create = true;
  for (TPak* pak : LookupOrder()) {
    pak->ListFiles(folder, fileMask, folderMask, *list, create, onlyNames, exceptNames);
    // Only the first archive is passed create = true; the one after it works on the same list.
    create = false;
  }
  return list;
}

// Looks in one archive for a language variant. With LanguageSwitch "de", "Texts\texts.bin" is
// sought as "Texts\de\texts.bin", then in the folder named by TextsLanguageSuffix if that differs.
// With an empty switch the plain name is tried first. An empty result means that this layer has
// none of them.
std::string GameLanguageName(const std::string& name, TPak& layer) {
  const size_t cut = name.find_last_of('\\');
  const std::string folder = cut == std::string::npos ? "" : name.substr(0, cut + 1);
  const std::string file = cut == std::string::npos ? name : name.substr(cut + 1);
  const std::string candidate = LanguageSwitch.empty() ? name : folder + LanguageSwitch + "\\" + file;
  if (layer.Vfs().FileExists(Lower(candidate))) return candidate;
  if (!TextsLanguageSuffix.empty() && TextsLanguageSuffix != LanguageSwitch) {
    const std::string other = folder + TextsLanguageSuffix + "\\" + file;
    if (layer.Vfs().FileExists(Lower(other))) return other;
  }
  return "";
}

std::string GameLocalizedName(const std::string& name) {
  // Each layer is asked for all its variants before the next one, so the mod's second choice wins
  // over the game's first. If no layer answers, the plain name is returned.
  for (TPak* pak : LookupOrder()) {
    const std::string variant = GameLanguageName(name, *pak);
    if (!variant.empty()) return variant;
  }
  return name;
}

// The game archive is not consulted here. When neither the mod nor the face archive has the file,
// text is left as it was.
void GameFaceAssignText(TPakTextFile& text, const std::string& name) {
  if (ModActive && ModArchive && ModArchive->Vfs().FileExists(Lower(name))) {
    AssignPakText(text, *ModArchive, name);
  } else if (FaceArchive && FaceArchive->Vfs().FileExists(Lower(name))) {
    AssignPakText(text, *FaceArchive, name);
  }
}

void LoadTextOverrides() {
  // Cleared before the file is looked for, so that overrides of an earlier load don't survive when
  // the new language has none.
  TextOverrides.items.clear();
  const std::string name = GameLocalizedName("Texts\\Lang" + LanguageFileCode() + ".wri");
  std::vector<uint8_t> bytes;
  if (!GameReadFile(name, bytes)) return;
  TUniSoubor f;
  OpenUniDataBuffer(f, std::string(bytes.begin(), bytes.end()));
  std::vector<std::u16string> words;
  for (;;) {
    std::u16string w = ReadUniDataWord(f);
    if (IsEndWord(w)) break;
    words.push_back(std::move(w));
  }
  SetTextOverridesFromWords(words);
}

void LoadTextsBin() {
  const std::string name = GameLocalizedName("Texts\\texts.bin");
  std::vector<uint8_t> bytes;
  int32_t size = 0;
  if (!GameReadFileSize(name, bytes, size)) StartupFatal("Fatal error", TextsCannotOpenMessage(name), TextsFatalExitCode);
  // Cuts the buffer to the reported size but never enlarges it: 4096 bytes with size 4000 become
  // 4000.
  bytes.resize(static_cast<size_t>(size) < bytes.size() ? static_cast<size_t>(size) : bytes.size());
  switch (LoadTextsFromBytes(std::move(bytes))) {
    case TextsLoadResult::Corrupted:
      // No break is needed, because StartupFatal does not return.
      StartupFatal("Fatal error", TextsCorruptedMessage(name), TextsFatalExitCode);
    case TextsLoadResult::VersionOlder:
      // Any answer but Yes ends the program, so closing the box some other way does not count as
      // consent.
      if (ShowMessageBox("Warning", TextsOlderQuestion, DialogButtons::YesNo) != DialogAnswer::Yes)
        StartupExit(IdentListRejectedExitCode);
      break;
    case TextsLoadResult::VersionNewer:
      if (ShowMessageBox("Warning", TextsNewerQuestion, DialogButtons::YesNo) != DialogAnswer::Yes)
        StartupExit(IdentListRejectedExitCode);
      break;
    case TextsLoadResult::Ok:
      break;
  }
  LoadTextOverrides();
}

void InstallArchiveHooks() {
  SetPakLogSink([](const std::string& line) { LogWrite(LogUsedFiles, line); });
  SetPakWaveHooks({EncodeWaveEntry, EncodeWaveEntry, DecodeWaveEntry});
  WaveImportLogHook() = [](const std::string& line) { LogWrite(LogUsedFiles, line); };
}

void OpenGameArchives() {
  // The log and wave hooks are in place before the first archive is opened below.
  InstallArchiveHooks();
  // Data files read by the word readers come from the archive set from now on.
  GetDataFileHooks().LoadGameFile = [](const std::string& n, std::string& out) {
    std::vector<uint8_t> bytes;
    if (!GameReadFile(n, bytes)) return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
  };
  GetDataFileHooks().LoadFaceFile = [](const std::string& n, std::string& out) {
    std::vector<uint8_t> bytes;
    // The same order as in GameFaceAssignText: the mod may replace a face file, and the game
    // archive is left out.
    TPak* order[2] = {ModActive ? ModArchive.get() : nullptr, FaceArchive.get()};
    for (TPak* pak : order)
      if (pak && pak->LoadFile(n, bytes)) {
        out.assign(bytes.begin(), bytes.end());
        return true;
      }
    return false;
  };
  // A data file is written where the archive set finds it when that member is a plain folder;
  // any other relative name goes to the game folder, whatever the working folder is.
  GetDataFileHooks().PlaceDataFile = [](const std::string& n) {
    for (TPak* pak : LookupOrder())
      if (pak->IsFolderObject() && pak->BaseFolder() != "\\" && pak->Vfs().FileExists(Lower(n)))
        return pak->FullPath(n);
    return fs::IsAbsolute(n) ? n : fs::GameFolder() + n;
  };
  // These constructors can fail with EPakFatal, which GlobalInit catches and shows as a start-up
  // error.
  FaceArchive = std::make_unique<TPak>("FacePak", "", "Data3");
  GameArchive = std::make_unique<TPak>("GamePak", "", "Data1");
  AddPakFile(*GameArchive, "data5", false);
}

void CloseGameArchives() {
  FaceArchive.reset();
  ModArchive.reset();
  GameArchive.reset();
  // The data file hooks look at the archive globals when they are called, so they are taken out
  // along with the archives.
  ResetDataFileHooks();
}

void OpenModData() {
  // The old mod's state goes first, so that a start without a mod leaves no checksum, official
  // mark or lists behind.
  ModArchive.reset();
  ModArchiveCrc = 0;
  OfficialMod = false;
  AllowList.reset();
  DisallowList.reset();
  if (ModActive) {
    const std::string archive = ModFolder() + "mod.zkp";
    if (fs::FileExists(archive)) {
      // Only a packed mod gets a checksum; one that lies open in its folder keeps ModArchiveCrc at
      // 0.
      FileCrc32(fs::NativePath(archive), ModArchiveCrc);
      ModArchive = std::make_unique<TPak>("GamePak", "", "|" + fs::NativePath(ModFolder() + "mod"));
    } else {
      ModArchive = std::make_unique<TPak>("GamePak", fs::NativePath(ModFolder()), "");
    }
    // The archive has to be open by now, because LoadModList searches it through GameFileExists.
    LoadModList("allowlist.txt", AllowList);
    LoadModList("disallowlist.txt", DisallowList);
    OfficialMod = ModArchive->OfficialMod() != 0;
  }
  // The ladder lists are loaded without a mod too, and then come from the game archive.
  LoadModList("allowlist_CB.txt", LadderAllowList);
  LoadModList("disallowlist_CB.txt", LadderDisallowList);
}

void GlobalInit(const std::vector<std::string>& params) {
  // Only the first call does the work; later ones just raise the counter until GlobalDone sets it
  // back.
  if (g_initCount++ > 0) return;
  ReadSettingsIni();
  DataRoot = fs::GameFolder();
  std::string firstThree;
  // Joins up to three lowered parameters with spaces. The two builder words searched for in this
  // text may thus stand in any of the three places and in any case, whereas the checks on
  // params[0] need an exact match.
  for (size_t i = 0; i < params.size() && i < 3; ++i) firstThree += (i ? " " : "") + Lower(params[i]);
  try {
    if (!params.empty() && params[0] == "make_facepak") {
      BuildFacePak(ReadBuilderRoots());
      std::fputc('\a', stderr);
    }
    if (!params.empty() && params[0] == "make_intros") {
      BuildIntros();
      std::fputc('\a', stderr);
      std::exit(1);
    }
    if (firstThree.find("make_missions") != std::string::npos) {
      BuildMapPaks(ReadBuilderRoots());
      std::fputc('\a', stderr);
      std::exit(1);
    }
    if (firstThree.find("make_common") != std::string::npos) {
      BuildCommonPak();
      std::fputc('\a', stderr);
      std::exit(1);
    }
  } catch (const EPakFatal& e) {
    StartupFatal("Error", e.what(), 1);
  }
  try {
    OpenGameArchives();
  } catch (const EPakFatal& e) {
    StartupFatal("Error", e.what(), FatalExitCode);
  }
  // Selecting comes before opening because OpenModData depends on ModActive and ModDir.
  SelectModFromCommandLine(params);
  OpenModData();

  // The language choice is given GameFileExists to probe with, so all archives must be open. The
  // texts follow once the language is settled, since LoadTextsBin builds its file name from it.
  SelectTextsLanguage(GameFileExists);
  ApplyLanguageSwitches(params);
  LoadTextsBin();
  // GetText can serve these only after LoadTextsBin; the default profile name below needs it as
  // well.
  RegionalWord1 = GetText(996);
  RegionalWord2 = GetText(997);

  InitRegistryKeys();
  SetCurrentProfile(ProductKey->ReadWideString(GetProfileDir() + "profile", GetText(419)));
  // Covers an empty name from both the stored value and the text used as its default.
  if (GetProfileName().empty()) SetCurrentProfile(u"Player");
  const TGlobalInitHooks& later = GlobalInitHooks();
  // Every hook is optional, and an empty one is skipped. They run late so that archives, texts and
  // the profile are ready for them.
  if (later.loadFonts) later.loadFonts();
  if (later.loadQuestionChoices) later.loadQuestionChoices();
  if (later.loadLooks) later.loadLooks(params);
  // The sound archive fails as the game archives do: a message that names it, not a crash.
  try {
    if (later.loadSoundArchives) later.loadSoundArchives();
  } catch (const EPakFatal& e) {
    StartupFatal("Error", e.what(), FatalExitCode);
  }
  EditorKey = CreateRegTree(u"Editor");
  UserProfilesFolder = fs::GameFolder() + "UserProfiles\\";
  VideosFolder = "Videos" + LanguageFolderSuffix;
}

TGlobalInitHooks& GlobalInitHooks() {
  // Created at first use, so other modules can register their functions before GlobalInit runs,
  // whatever the order in which their own statics are set up.
  static TGlobalInitHooks hooks;
  return hooks;
}

void GlobalDone() {
  if (g_initCount == 0) return;
  // Set to 0 rather than lowered by one: a single call ends the session however often GlobalInit
  // was called, and a second call does nothing.
  g_initCount = 0;
  // The sound archives are freed while the game archives are still open.
  if (GlobalInitHooks().freeSoundArchives) GlobalInitHooks().freeSoundArchives();
  CloseGameArchives();
  ModActive = false;
  ResetModValues();
  AllowList.reset();
  DisallowList.reset();
  LadderAllowList.reset();
  LadderDisallowList.reset();
  ClearTexts();
  EditorKey.reset();
}

void ShowStatusMessage(const std::string& text) {
  if (StatusCallback) StatusCallback(text);
}

std::string FormatHeapStatus(int64_t totalAllocated, int64_t totalCommitted) {
  // Sets the dots from the right: 1234567 becomes 1234.567 and then, now eight characters long,
  // 1.234.567. The second test counts the first dot, so 123.456 with seven characters stays as it
  // is.
  auto dots = [](int64_t v, bool second) {
    std::string s = std::to_string(v);
    if (s.size() > 3) s.insert(s.size() - 3, ".");
    if (second && s.size() > 7) s.insert(s.size() - 7, ".");
    return s;
  };
  std::string diff = std::to_string(totalCommitted - totalAllocated);
  if (diff.size() > 3) diff.insert(diff.size() - 3, ".");
  // The difference can be negative, and the sign counts as a character. The limit of 8 keeps
  // -123.456 whole; a limit of 7 would put a dot right behind the minus.
  if (diff.size() > 8) diff.insert(diff.size() - 7, ".");
  return "TotAlloc: " + dots(totalAllocated, true) + "  HeapSize: " + dots(totalCommitted, true) +
         " (TA-HS= " + diff + ")";
}

// Removes the files directly in the folder and leaves subfolders with their content. A folder that
// can't be listed is passed over silently.
void DeleteFilesIn(const std::string& folder) {
  std::vector<fs::DirItem> items;
  if (!fs::ListDir(folder, items)) return;
  for (const auto& item : items)
    if (!item.info.isDir) fs::RemoveFile(fs::AddBackslash(folder) + item.name);
}

void DeleteDirTree(const std::string& folder) {
  fs::RemoveTree(folder);
}

}  // namespace zk

namespace zk {

// Every slot of the table and whether it is filled.
THookSlots GlobalInitHookSlots() {
  // The names are written out by hand, so a hook added to the table has to be added to this list
  // too.
  const auto& h = GlobalInitHooks();
  return {
      {"loadFonts", HookSet(h.loadFonts)},
      {"loadQuestionChoices", HookSet(h.loadQuestionChoices)},
      {"loadLooks", HookSet(h.loadLooks)},
      {"loadSoundArchives", HookSet(h.loadSoundArchives)},
      {"freeSoundArchives", HookSet(h.freeSoundArchives)},
  };
}

}  // namespace zk
