/*
 * Writes a running game into one packed archive and reads it back, from an archive or a plain
 * folder. Saving fills a working folder with the description, map, script, dialogue and run state
 * files, packs it and deletes it. Loading parses the description and run state before it touches
 * the session, then reads the map and the script. The run state goes back in two steps:
 * ApplyRunStateAfterMap right after the map, and FinishSavedGameLoad once the session is prepared,
 * from the copy kept in g_pendingRunState. Calls into the script side go through the hooks of
 * SavedGameHooks, tested before use.
 */
#include "engine/session/USavedGames.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <optional>

#include "engine/foundation/EReadException.h"
#include "engine/foundation/Global.h"
#include "engine/foundation/PPak.h"
#include "engine/foundation/PPakWriter.h"
#include "engine/foundation/SaveStream.h"
#include "engine/foundation/URegTree.h"
#include "engine/foundation/tsoubor.h"
#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UCommandQueue.h"
#include "engine/behaviour/UMikroSearch.h"
#include "engine/behaviour/UOrderExecution.h"
#include "engine/behaviour/USearchContext.h"
#include "engine/behaviour/UUnitLink.h"
#include "engine/behaviour/UUnitLoop.h"
#include "engine/behaviour/UWeaponSteps.h"
#include "engine/session/SMapState.h"
#include "engine/session/SMapValues.h"
#include "engine/session/SSessionRecords.h"
#include "engine/session/UCampaignSaves.h"
#include "engine/session/UCampaignState.h"
#include "engine/session/UGameOptions.h"
#include "engine/session/UGameTick.h"
#include "engine/session/UMissionLoader.h"
#include "engine/session/USessionState.h"
#include "engine/world/GameInit.h"
#include "engine/world/U_Map.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UUnitStats.h"
#include "engine/world/UUnitRegions.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CodePage.h"

namespace zk {

// Gives one shared table for the whole program, made at the first call. It is returned by
// reference, so whoever fills a hook changes what the save and load code below calls. A hook may
// be left unset: the code here tests it first and then does without that part of the save.
TSavedGameHooks& SavedGameHooks() {
  static TSavedGameHooks hooks;
  return hooks;
}

// Lists the hooks by name with whether they are set. A hook added to TSavedGameHooks needs its
// line here too, or it will not appear in the list.
THookSlots SavedGameHookSlots() {
  const auto& h = SavedGameHooks();
  return {
      {"writeScriptState", HookSet(h.writeScriptState)},
      {"readScriptState", HookSet(h.readScriptState)},
      {"unitIdentifiers", HookSet(h.unitIdentifiers)},
      {"setUnitIdentifiers", HookSet(h.setUnitIdentifiers)},
      {"scriptFirstTickDone", HookSet(h.scriptFirstTickDone)},
      {"setScriptFirstTickDone", HookSet(h.setScriptFirstTickDone)},
  };
}

// ---- names and folders ---------------------------------------------------------------------------

namespace {

// Built afresh from the current profile at every call, so the save folders follow a change of
// profile. The result ends in a separator because the functions below append folder names to it
// directly.
std::string ProfileFolderOfSaves() { return "UserProfiles\\" + WideToAnsi(GetProfilePath()) + "\\"; }

// The files of a save that its quick-restart copy holds.
constexpr const char* kQuickSaveFiles[] = {"description.txt", "input.txt", "vesk.txt",       "map.bin",
                                           "nodes.bin",       "unit_idents.txt", "dialogs.bin", "run_state.txt"};

// A native folder path with a trailing "/".
std::string SaveNativeFolder(const std::string& path) {
  // Callers append a bare file name to the result, so the separator must be there: without it
  // "save" and "map.bin" would run together as "savemap.bin".
  std::string native = fs::NativePath(path);
  if (native.empty() || native.back() != '/') native += '/';
  return native;
}

// A mission name is a folder under "Missions\": relative, and no element of it is "." or "..".
bool IsSaveMissionName(const std::string& name) {
  // A colon is refused anywhere in the name, not just after a drive letter. The name goes into
  // paths such as "Missions\" + name + "\colors.txt", so it has to stay relative.
  if (name.empty() || fs::IsAbsolute(name) || name.find(':') != std::string::npos) return false;
  // Cuts the name at either kind of separator and tests one element per turn. "Camp\01" gives
  // "Camp", then "01", where no further separator is found and the name passes. "Camp\" leaves an
  // empty last element and "Camp\\01" an empty middle one, so both are refused.
  size_t start = 0;
  for (;;) {
    const size_t end = name.find_first_of("\\/", start);
    const std::string element = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (element.empty() || element == "." || element == "..") return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

// The state output file is written by the session later: it must stay inside the game folder.
bool SaveOutputInsideGame(const std::string& path) {
  // An empty path, a path with a drive or other colon, and one that starts with two backslashes (a
  // network path) are refused before anything is expanded.
  if (path.empty() || path.find(':') != std::string::npos || path.rfind("\\\\", 0) == 0) return false;
  // Both paths are brought to their full form first, so that a path relative to the game folder
  // can be compared with the folder's own. The size test asks for something beyond the folder: the
  // game folder itself does not pass.
  const std::string game = fs::ExpandPath(fs::GameFolder());
  const std::string full = fs::ExpandPath(path);
  return full.size() > game.size() && fs::FileNameStartsWith(full, game);
}

}  // namespace

std::string SavedGamesFolder() { return ProfileFolderOfSaves() + "GameSaves\\"; }
std::string TempSavesFolder() { return ProfileFolderOfSaves() + "TempSaves\\"; }
std::string SavedGameArchiveName(const std::string& name) { return SavedGamesFolder() + name; }
// The folder form of a save, native and with its final "/". ReadSavedGame puts it before every
// file name when the save is not read from an archive.
std::string SavedGameFolderBase(const std::string& name) { return SaveNativeFolder(SavedGameArchiveName(name)); }

// The rule for a save's name and for the file names inside a description: one path element, no
// separator, no colon, no control character. Both kinds of name are appended to a folder, so a
// separator in one would lead somewhere else.
bool IsPlainSaveName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The cast matters for letters above 0x7F: where char is signed, 0xE9 would be -23, count as
  // less than 0x20 and make an accented name fail. As an unsigned value it is 233 and passes.
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == '/' || c == ':') return false;
  return true;
}

// ---- folder helpers --------------------------------------------------------------------------------

bool IsDirectory(const std::string& path) { return fs::DirExists(path); }

// Creates the missing parents first, by calling itself on the path without its last element, then
// the folder. "a\b\c\" loses its final separator and leads to "a\b", then to "a", which has no
// separator left and is made directly; "a\b" and "a\b\c" follow as the calls return. An empty path
// or one shorter than three characters, such as "C:", counts as present. False means that some
// level could not be made.
bool EnsureDirectories(const std::string& path) {
  std::string p = path;
  if (p.empty()) return true;
  if (p.back() == '\\' || p.back() == '/') p.pop_back();
  if (p.size() < 3 || IsDirectory(p)) return true;
  const size_t cut = p.find_last_of("\\/");
  if (cut == std::string::npos || cut == 0) return fs::ForceDirs(p);
  const std::string parent = p.substr(0, cut);
  if (parent == p) return true;
  return EnsureDirectories(parent) && fs::ForceDirs(p);
}

// Removes the files directly in the folder and leaves its subfolders alone, unlike
// DeleteFolderTree. The listing is complete before the first deletion. A folder that cannot be
// listed is passed over, and a file that cannot be removed is not reported.
void DeleteFolderFiles(const std::string& folder) {
  const std::string base = fs::AddBackslash(folder);
  std::vector<fs::DirItem> items;
  if (!fs::ListDir(base, items)) return;
  for (const auto& item : items)
    if (!item.info.isDir) fs::RemoveFile(base + item.name);
}

// A folder that is not there is no error. The outcome of the removal is not reported either, so a
// caller that needs an empty folder cannot learn from this call whether it has one.
void DeleteFolderTree(const std::string& folder) {
  if (!IsDirectory(folder)) return;
  fs::RemoveTree(fs::NativePath(folder));
}

// Removes the folder form of a save. An archive of the same name, "name.zkp", lies beside that
// folder and is not touched.
void ClearProfileSaveFolder(const std::string& name) { DeleteFolderTree(SavedGamesFolder() + name); }

// ---- the description -------------------------------------------------------------------------------

std::string SaveDescriptionText(const TSaveDescription& d) {
  tsoubor f;
  BeginSaveList(f, "SAVE");
  // Writes one keyword and its values on a line of their own. ParseSaveDescription reads word by
  // word, so the number and order of the values must match what it takes for that keyword.
  auto line = [&f](const char* keyword, std::initializer_list<std::string> values) {
    WriteDataWord(f, keyword);
    for (const std::string& v : values) WriteDataWord(f, v);
    WriteDataLn(f);
  };
  // Optional entries get a line only when they are set. The reader takes the word after a keyword
  // as its value, so a keyword with nothing after it would swallow the next keyword. The flags
  // SAVED_AND_LOADED and GAMEWASPAUSED are the exception: their presence is the value.
  if (d.hasAnswer) line("ANSWER", {std::to_string(d.answer)});
  if (d.hasCampaign) line("CAMPAIGN", {d.campaignPrefix, d.campaignSave});
  line("MISSION", {d.mission});
  if (!d.unitIdentifiers.empty()) line("UNIT_IDENTIFIERS", {d.unitIdentifiers});
  if (!d.inputFile.empty()) line("INPUT_FILE", {d.inputFile});
  if (!d.outputFile.empty()) line("OUTPUT_FILE", {d.outputFile});
  line("MAP", {d.map});
  line("VESK", {d.vesk});
  if (d.savedAndLoaded) line("SAVED_AND_LOADED", {});
  line("DIALOGS", {d.dialogs});
  if (d.gameWasPaused) line("GAMEWASPAUSED", {});
  if (!d.runState.empty()) line("RUN_STATE", {d.runState});
  return EndSaveList(f, "END_OF_SAVE");
}

// Reads keyword by keyword in whatever order they come; a keyword given twice keeps the later
// value. MISSION and MAP must be there. Names are checked here, so that ReadSavedGame can append
// them to the save's base without a test of its own.
TSaveDescription ParseSaveDescription(const std::string& text, const std::string& name) {
  tsoubor f;
  OpenDataBuffer(f, text, name);
  TSaveDescription d;
  bool mission = false, map = false;
  // An end word in place of a value is an error. Taken as a value, it would be used up, and the
  // loop below would no longer see the end of the list.
  auto value = [&f, &name](const std::string& keyword) {
    std::string word = ReadDataWord(f);
    if (IsEndWord(word)) RaiseDataError(f, name + ": the value of " + keyword + " is missing");
    return word;
  };
  // For values that name a file of the save or part of such a name. They are joined to a folder
  // later, so just a plain name without separators is accepted.
  auto fileValue = [&](const std::string& keyword) {
    std::string word = value(keyword);
    if (!IsPlainSaveName(word)) RaiseDataError(f, name + ": " + keyword + " names a file outside the save: " + word);
    return word;
  };
  for (std::string word; NextSaveListWord(f, "END_OF_SAVE", name, word);) {
    if (word == "MISSION") {
      d.mission = value(word);
      if (!IsSaveMissionName(d.mission)) RaiseDataError(f, name + ": not a mission name: " + d.mission);
      mission = true;
    } else if (word == "ANSWER") {
      // DataStrToInt reports a bad number without saying where it stood; the error is raised again
      // as a data error with the file's name and the keyword.
      try {
        d.answer = DataStrToInt(value(word));
      } catch (const EConvertError& e) {
        RaiseDataError(f, name + ": ANSWER " + e.what());
      }
      d.hasAnswer = true;
    } else if (word == "CAMPAIGN") {
      // Two values, the prefix first, as SaveDescriptionText writes them. ReadSavedGame adds
      // ".txt" to the second one before it looks the campaign save up.
      d.campaignPrefix = fileValue(word);
      d.campaignSave = fileValue(word);
      d.hasCampaign = true;
    } else if (word == "INPUT_FILE") {
      d.inputFile = fileValue(word);
    } else if (word == "OUTPUT_FILE") {
      // Unlike the other file entries this one is a path and may hold folders, so it does not go
      // through fileValue and has a check of its own.
      d.outputFile = value(word);
      if (!SaveOutputInsideGame(d.outputFile))
        RaiseDataError(f, name + ": OUTPUT_FILE names a file outside the game folder: " + d.outputFile);
    } else if (word == "MAP") {
      d.map = fileValue(word);
      map = true;
    } else if (word == "UNIT_IDENTIFIERS") {
      d.unitIdentifiers = fileValue(word);
    } else if (word == "VESK") {
      d.vesk = fileValue(word);
    } else if (word == "DIALOGS") {
      d.dialogs = fileValue(word);
    } else if (word == "SAVED_AND_LOADED") {
      d.savedAndLoaded = true;
    } else if (word == "GAMEWASPAUSED") {
      d.gameWasPaused = true;
    } else if (word == "RUN_STATE") {
      d.runState = fileValue(word);
    }
    // Any other word (also "SAVE") is skipped.
  }
  // Tested after the loop, since the order of the keywords is free. Without the mission or the map
  // there is nothing to load, and the load stops before the session has changed.
  if (!mission) RaiseDataError(f, name + ": MISSION expected");
  if (!map) RaiseDataError(f, name + ": MAP expected");
  // ReadSavedGame appends this name to the save's base, and an empty one would name the folder
  // itself.
  if (d.vesk.empty()) d.vesk = "vesk.txt";
  return d;
}

// Takes the description from the session as it is now. The names of the map, script and dialogue
// files are not set here: they keep the defaults of TSaveDescription. WriteSaveArchive uses the
// result twice, to decide which files to write under which names and as the text of
// description.txt.
TSaveDescription CurrentSaveDescription() {
  const TGameSessionState& g = GameSession();
  const TSavedGameHooks& h = SavedGameHooks();
  TSaveDescription d;
  if (g.currentCampaignSave) {
    d.hasCampaign = true;
    d.campaignPrefix = g.campaignPrefix;
    d.campaignSave = CampaignSaveName(g.currentCampaignSave);
    // Mission 1 needs no ANSWER line, because ReadSavedGame sets the number to 1 before it looks
    // at the description. Mission 3 gives "ANSWER 3", which then replaces that 1.
    d.hasAnswer = g.campaignMissionNumber > 1;
    d.answer = g.campaignMissionNumber;
  }
  d.mission = g.missionName;
  // The pairs are asked for just to learn whether the script has any; they are dropped here, and
  // WriteUnitIdentifiers asks for them again when it writes the file.
  TUnitIdentPairs pairs;
  if (h.unitIdentifiers && h.unitIdentifiers(pairs)) d.unitIdentifiers = "unit_idents.txt";
  // The name inside the save is fixed, whatever file the session's state came from. After loading,
  // stateInputFile points at this copy in the save.
  if (!g.stateInputFile.empty()) d.inputFile = "input.txt";
  d.outputFile = g.stateOutputFile;
  d.savedAndLoaded = g.loadedPlayerSave;
  d.gameWasPaused = g.wasPaused;
  d.runState = "run_state.txt";
  return d;
}

// ---- the run state -------------------------------------------------------------------------------

namespace {

// The run state's form: 1 (no "VERSION" line) names a crate by its identifier, which crates share
// (-1); from 2 on a crate is named by its place in the crate list.
constexpr int32_t kRunStateVersion = 2;
// Kept as a global because the setters of the field tables take just a unit and a value, yet must
// resolve references in the form of the save being read. Set it before calling RunUnitOfRef or a
// setter on loaded values, and put it back to kRunStateVersion afterwards.
int32_t RunRefVersion = kRunStateVersion;  // the form of the run state being read

// A reference to a unit by its identifier, to a crate by -(1 + its place in the crate list, the
// head 0), 0 for none (and for a crate that is not listed).
int32_t RunUnitRef(const tclovek* u) {
  if (!u) return 0;
  if (u->kind != kKindCrate) return u->id;
  // The place is shifted by one so that the head of the list gives -1 and not 0, which stands for
  // no unit. The third crate has place 2 and is written as -3. The same crate list order must
  // exist at loading for the reference to find it.
  int32_t place = 0;
  for (const TCrateNode* c = CrateList; c; c = c->next, ++place)
    if (c->unit == u) return -(place + 1);
  return 0;
}
// The unit or crate when it is still in the table or the crate list, else nullptr (a pointer
// that may be stale is compared, never followed).
const tclovek* LiveUnitOrNull(const tclovek* u) {
  if (!u) return nullptr;
  // The table and the crate list are searched for the pointer itself. RunUnitRef reads the unit's
  // kind, so a pointer that may be stale has to pass through here first.
  for (int32_t id = 1; id <= kMaxUnits; ++id)
    if (UnitTable[id] == u) return u;
  for (const TCrateNode* c = CrateList; c; c = c->next)
    if (c->unit == u) return u;
  return nullptr;
}
// The reverse of RunUnitRef. In version 2, -3 finds the crate at place 2, the third one. In
// version 1 the number is compared with the crate's identifier, so of several crates sharing -1
// the first in the list is taken. A reference of 0, or one that matches nothing, gives nullptr.
pjednotka RunUnitOfRef(int32_t ref) {
  if (ref > 0) return UnitById(ref);
  int32_t place = 0;
  for (TCrateNode* c = CrateList; ref < 0 && c; c = c->next, ++place)
    if (RunRefVersion >= 2 ? -(place + 1) == ref : c->unit->id == ref) return c->unit;
  return nullptr;
}

// One value of a unit's record that the map state has no place for.
struct TRunUnitField {
  // The name is for RunUnitValueNames and is not written to the file. There a value is known by
  // its position in the table alone.
  const char* name;
  int32_t (*get)(const tclovek&);
  void (*set)(tclovek&, int32_t);
};

// S is a template argument rather than a captured value, because a lambda that captures nothing
// can be turned into the plain function pointers of TRunUnitField. The same holds for the other
// templates of this kind below. Setting a nonzero mark also tells NoteUnitSeen.
template <int S>
constexpr TRunUnitField SeenByField(const char* name) {
  return {name, [](const tclovek& u) -> int32_t { return u.seenBy[S]; },
          [](tclovek& u, int32_t v) {
            u.seenBy[S] = static_cast<uint8_t>(v);
            if (v != 0) NoteUnitSeen(&u, S);
          }};
}
// A person's level in skill S as the game had it: the map state keeps the experience, from which
// the level made again may be one higher (experience that equals a threshold has not levelled up
// in the game). The derived values follow a level put back.
template <int S>
constexpr TRunUnitField SkillField(const char* name) {
  return {name, [](const tclovek& u) -> int32_t { return IsPersonUnit(&u) ? u.person.skill[S] : 0; },
          [](tclovek& u, int32_t v) {
            // A level that does not fit the byte is ignored, as is any level for a unit that is no
            // person. An unchanged level returns as well, which saves the recomputing of the
            // derived values.
            if (!IsPersonUnit(&u) || v < 0 || v > 255 || u.person.skill[S] == v) return;
            u.person.skill[S] = static_cast<uint8_t>(v);
            RecomputeUnitAndHostStats(&u);
          }};
}
template <int S>
constexpr TRunUnitField SwitchField(const char* name) {
  return {name, [](const tclovek& u) -> int32_t { return u.switches[S]; },
          [](tclovek& u, int32_t v) { u.switches[S] = static_cast<uint8_t>(v); }};
}

// A number outside 0..kMaxUnits is put back as 0. The value comes from the file unchecked, since
// ParseRunState tests how many values a unit line has and not what they are.
template <int K>
constexpr TRunUnitField ReservedNextField(const char* name) {
  return {name, [](const tclovek& u) -> int32_t { return IsPersonUnit(&u) ? u.person.reservedNextIds[K] : 0; },
          [](tclovek& u, int32_t v) {
            if (IsPersonUnit(&u)) u.person.reservedNextIds[K] = static_cast<int16_t>(v >= 0 && v <= kMaxUnits ? v : 0);
          }};
}

// The values of a "UNIT" line. New values go at the end: the position is the file format.
const TRunUnitField kRunUnitFields[] = {
    {"idle", [](const tclovek& u) { return u.idleTicks; }, [](tclovek& u, int32_t v) { u.idleTicks = v; }},
    {"lapser", [](const tclovek& u) { return std::bit_cast<int32_t>(u.lapserState); },
     [](tclovek& u, int32_t v) { u.lapserState = std::bit_cast<float>(v); }},
    {"lapserX", [](const tclovek& u) { return u.lapserX; }, [](tclovek& u, int32_t v) { u.lapserX = v; }},
    {"lapserY", [](const tclovek& u) { return u.lapserY; }, [](tclovek& u, int32_t v) { u.lapserY = v; }},
    {"turret", [](const tclovek& u) -> int32_t { return u.turretDir; },
     [](tclovek& u, int32_t v) { u.turretDir = static_cast<int8_t>(v); }},
    {"sweep", [](const tclovek& u) -> int32_t { return TurretSweepState(u.id); },
     [](tclovek& u, int32_t v) { SetTurretSweepState(u.id, static_cast<int8_t>(v)); }},
    {"onMap", [](const tclovek& u) { return u.onMapCount; }, [](tclovek& u, int32_t v) { u.onMapCount = v; }},
    {"maxLives", [](const tclovek& u) -> int32_t { return u.maxLives; },
     [](tclovek& u, int32_t v) { u.maxLives = static_cast<int16_t>(v); }},
    {"attackTarget", [](const tclovek& u) { return RunUnitRef(u.attackTarget); },
     [](tclovek& u, int32_t v) { u.attackTarget = RunUnitOfRef(v); }},
    {"attackTargetId", [](const tclovek& u) { return u.attackTargetId; },
     [](tclovek& u, int32_t v) { u.attackTargetId = v; }},
    {"attackX", [](const tclovek& u) { return u.attackX; }, [](tclovek& u, int32_t v) { u.attackX = v; }},
    {"attackY", [](const tclovek& u) { return u.attackY; }, [](tclovek& u, int32_t v) { u.attackY = v; }},
    SeenByField<1>("seenBy1"), SeenByField<2>("seenBy2"), SeenByField<3>("seenBy3"), SeenByField<4>("seenBy4"),
    SeenByField<5>("seenBy5"), SeenByField<6>("seenBy6"), SeenByField<7>("seenBy7"), SeenByField<8>("seenBy8"),
    {"rememberedContainer", [](const tclovek& u) { return u.rememberedContainer; },
     [](tclovek& u, int32_t v) { u.rememberedContainer = v; }},
    {"taskCounter", [](const tclovek& u) -> int32_t { return u.taskCounter; },
     [](tclovek& u, int32_t v) { u.taskCounter = static_cast<int16_t>(v); }},
    {"taskA1", [](const tclovek& u) { return u.taskA1; }, [](tclovek& u, int32_t v) { u.taskA1 = v; }},
    {"taskA2", [](const tclovek& u) { return u.taskA2; }, [](tclovek& u, int32_t v) { u.taskA2 = v; }},
    {"taskB1", [](const tclovek& u) { return u.taskB1; }, [](tclovek& u, int32_t v) { u.taskB1 = v; }},
    {"taskB2", [](const tclovek& u) { return u.taskB2; }, [](tclovek& u, int32_t v) { u.taskB2 = v; }},
    {"taskFlags", [](const tclovek& u) -> int32_t { return u.taskFlags; },
     [](tclovek& u, int32_t v) { u.taskFlags = static_cast<uint8_t>(v); }},
    {"lastHealer", [](const tclovek& u) { return RunUnitRef(u.lastHealer); },
     [](tclovek& u, int32_t v) { u.lastHealer = RunUnitOfRef(v); }},
    {"actionDir", [](const tclovek& u) { return u.actionDir; }, [](tclovek& u, int32_t v) { u.actionDir = v; }},
    {"heldThisTick", [](const tclovek& u) -> int32_t { return u.heldThisTick; },
     [](tclovek& u, int32_t v) { u.heldThisTick = v != 0; }},
    SwitchField<0>("switch0"), SwitchField<1>("switch1"), SwitchField<2>("switch2"), SwitchField<3>("switch3"),
    SwitchField<4>("switch4"), SwitchField<5>("switch5"), SwitchField<6>("switch6"), SwitchField<7>("switch7"),
    SwitchField<8>("switch8"), SwitchField<9>("switch9"), SwitchField<10>("switch10"), SwitchField<11>("switch11"),
    SwitchField<12>("switch12"), SwitchField<13>("switch13"),
    {"workValue", [](const tclovek& u) { return IsPersonUnit(&u) ? u.person.workValue : 0; },
     [](tclovek& u, int32_t v) { if (IsPersonUnit(&u)) u.person.workValue = v; }},
    {"notYetMoved", [](const tclovek& u) -> int32_t { return IsPersonUnit(&u) && u.person.notYetMoved; },
     [](tclovek& u, int32_t v) { if (IsPersonUnit(&u)) u.person.notYetMoved = v != 0; }},
    {"stunTicks", [](const tclovek& u) { return IsPersonUnit(&u) ? u.person.stunTicks : 0; },
     [](tclovek& u, int32_t v) { if (IsPersonUnit(&u)) u.person.stunTicks = v; }},
    {"shelterKind", [](const tclovek& u) -> int32_t { return IsPersonUnit(&u) ? u.person.shelterKind : 0; },
     [](tclovek& u, int32_t v) { if (IsPersonUnit(&u)) u.person.shelterKind = static_cast<uint8_t>(v); }},
    {"driverTick", [](const tclovek& u) { return IsVehicleUnit(&u) ? u.vehicle.driverTick : 0; },
     [](tclovek& u, int32_t v) { if (IsVehicleUnit(&u)) u.vehicle.driverTick = v; }},
    // The holders of a request are saved, not its count, which may hold more (a holder gone); the
    // holders that joined the record at loading count at least.
    {"requestReferences",
     [](const tclovek& u) {
       // The count is written by the unit that is the requester of the record; a unit whose
       // request points at a record of another requester writes 0.
       const auto* own = static_cast<const TUnitLink*>(u.request);
       return own && own->requester == &u ? own->references : 0;
     },
     [](tclovek& u, int32_t v) {
       // The count is raised and never lowered. If the record has 2 references after loading and
       // the file says 3, it becomes 3; if the file says 1, it stays at 2, because the holders
       // that have joined will each give one back.
       if (auto* own = static_cast<TUnitLink*>(u.request); own && own->requester == &u && v > own->references)
         own->references = v;
     }},
    // The map state gives a crate that has come down no tick of its coming.
    {"crateArrival", [](const tclovek& u) { return u.kind == kKindCrate ? u.animState3 : 0; },
     [](tclovek& u, int32_t v) { if (u.kind == kKindCrate) u.animState3 = v; }},
    // The identifier a builder holds for the building it is to erect.
    {"reservedBuildingId", [](const tclovek& u) -> int32_t { return IsPersonUnit(&u) ? u.person.reservedBuildingId : 0; },
     [](tclovek& u, int32_t v) {
       if (IsPersonUnit(&u)) u.person.reservedBuildingId = static_cast<int16_t>(v >= 0 && v <= kMaxUnits ? v : 0);
     }},
    SkillField<1>("skill1"), SkillField<2>("skill2"), SkillField<3>("skill3"), SkillField<4>("skill4"),
    ReservedNextField<0>("reservedNext1"), ReservedNextField<1>("reservedNext2"), ReservedNextField<2>("reservedNext3"),
};
// Follows the table, so a field added at its end needs no change here. ParseRunState uses four
// times this number as the limit for one line, which leaves room for lines longer than the table.
constexpr int32_t kRunUnitFieldCount = static_cast<int32_t>(std::size(kRunUnitFields));
// The most numbers a commander keeps in the run state (its tasks of 13 numbers each).
constexpr int32_t kMaxMcRunValues = 1 + 13 * 200;

// The path search's values that outlive a search.
struct TRunSearchField {
  const char* name;
  int32_t (*get)();
  void (*set)(int32_t);
};
// As with the unit fields, a value is known by its position: CurrentRunState writes the table in
// order and FinishSavedGameLoad puts value i into field i. Add new fields at the end and do not
// reorder, or existing saves would fill the wrong ones.
const TRunSearchField kRunSearchFields[] = {
    {"goalX", [] { return TheSearchContext.goalX; }, [](int32_t v) { TheSearchContext.goalX = v; }},
    {"goalY", [] { return TheSearchContext.goalY; }, [](int32_t v) { TheSearchContext.goalY = v; }},
    {"bestGoalScore", [] { return TheSearchContext.bestGoalScore; }, [](int32_t v) { TheSearchContext.bestGoalScore = v; }},
    {"bestGoalMoves", [] { return TheSearchContext.bestGoalMoves; }, [](int32_t v) { TheSearchContext.bestGoalMoves = v; }},
    {"heuristicWeight", [] { return TheSearchContext.heuristicWeight; },
     [](int32_t v) { TheSearchContext.heuristicWeight = v; }},
    {"abort", [] { return int32_t{TheSearchContext.abort}; }, [](int32_t v) { TheSearchContext.abort = v != 0; }},
    {"hasGoal", [] { return int32_t{TheSearchContext.hasGoal}; }, [](int32_t v) { TheSearchContext.hasGoal = v != 0; }},
    {"groupMove", [] { return int32_t{TheSearchContext.groupMove}; }, [](int32_t v) { TheSearchContext.groupMove = v != 0; }},
    {"jobTaken", [] { return int32_t{TheSearchContext.jobTaken}; }, [](int32_t v) { TheSearchContext.jobTaken = v != 0; }},
    {"expansions", [] { return TheSearchContext.expansions; }, [](int32_t v) { TheSearchContext.expansions = v; }},
    {"movesThreshold", [] { return TheSearchContext.movesThreshold; }, [](int32_t v) { TheSearchContext.movesThreshold = v; }},
    {"clearing", [] { return int32_t{TheSearchContext.clearing}; }, [](int32_t v) { TheSearchContext.clearing = v != 0; }},
    {"full", [] { return int32_t{TheSearchContext.full}; }, [](int32_t v) { TheSearchContext.full = v != 0; }},
    {"recordLimit", [] { return TheSearchContext.recordLimit; }, [](int32_t v) { TheSearchContext.recordLimit = v; }},
    {"jobCode", [] { return static_cast<int32_t>(static_cast<uint8_t>(JobChoice.code)); },
     [](int32_t v) { JobChoice.code = static_cast<TTaskCode>(v); }},
    // The job's target may have gone since the search (no destruction clears it): only a unit
    // or crate still there is named.
    {"jobTarget", [] { return RunUnitRef(LiveUnitOrNull(JobChoice.target)); },
     [](int32_t v) { JobChoice.target = RunUnitOfRef(v); }},
    {"jobMark", [] { return JobChoice.mark; }, [](int32_t v) { JobChoice.mark = v; }},
    {"jobDistance", [] { return JobDistance; }, [](int32_t v) { JobDistance = v; }},
    {"attackDistance", [] { return AttackDistance; }, [](int32_t v) { AttackDistance = v; }},
};

// The longest action a run state gives (in ticks done or to do).
constexpr int32_t kMaxActionTicks = 1 << 30;
// A size in bytes, which equals the number of switches as long as a switch is one byte. A wider
// switch type would need a division here.
constexpr int32_t kSideSwitchCount = static_cast<int32_t>(sizeof(SideBehaviourSwitches));

// A crate's number in the run state: its place in the crate list (the list holds far fewer).
constexpr int32_t kMaxCrates = 1 << 20;
// An order text's longest length and the highest sender (the game 0, players by number).
constexpr int32_t kMaxOrderLength = 255;
constexpr int32_t kMaxOrderSender = 255;
// The hexes a request asks to clear after its entry 0.
constexpr int32_t kMaxLinkHexCount = static_cast<int32_t>(std::size(TUnitLink{}.hexes)) - 1;

// Goes as far as the shorter of the two lists. A line of 3 values sets idle, lapser and lapserX
// and leaves the other fields as the map state made them; values beyond the end of the table are
// ignored. Some setters look up other units and crates, so those must exist by now.
void SetRunUnitValues(tclovek& u, const std::vector<int32_t>& values) {
  const size_t n = std::min(values.size(), std::size(kRunUnitFields));
  for (size_t i = 0; i < n; ++i) kRunUnitFields[i].set(u, values[i]);
}

// Puts back the values of the units' and the crates' lines; a line of a unit or crate that is
// not there is dropped.
void ApplyRunUnitValues(const TRunState& r) {
  for (const TRunState::TUnitValues& line : r.units)
    if (tclovek* u = UnitById(line.id)) SetRunUnitValues(*u, line.values);
  // A crate line carries the crate's place in the list, so the list is laid out as a vector for
  // direct access. Just the upper bound is tested below, because ParseRunState has already refused
  // a negative place.
  std::vector<tclovek*> crates;
  for (TCrateNode* c = CrateList; c; c = c->next) crates.push_back(c->unit);
  for (const TRunState::TUnitValues& line : r.crates)
    if (line.id < static_cast<int32_t>(crates.size())) SetRunUnitValues(*crates[static_cast<size_t>(line.id)], line.values);
}

// The units and then the crates, each with its run-state reference.
template <typename F>
void ForEachRunUnit(F&& f) {
  // Visits units by rising identifier, then crates in list order with -1, -2 and so on, the same
  // references RunUnitRef gives. CollectRunLinks numbers its records in this order, so the visits
  // must not change between its passes.
  for (int32_t id = 1; id <= kMaxUnits; ++id)
    if (tclovek* u = UnitTable[id]) f(*u, id);
  int32_t place = 0;
  for (TCrateNode* c = CrateList; c; c = c->next, ++place) f(*c->unit, -(place + 1));
}

// The request records of the world, their holders, and the actions and tasks aimed at crates.
void CollectRunLinks(TRunState& r) {
  // Set even when there are no records at all. An empty LINKS section tells RestoreRunLinks to
  // clear what the map state made, whereas no section tells it to leave that alone.
  r.hasLinks = true;
  std::vector<const TUnitLink*> records;
  // Copies one record into the run state and remembers its pointer, so that a position in records
  // and one in r.links mean the same record. count leaves out entry 0, hence the "<=": a count of
  // 2 copies 3 hexes, which is 6 numbers. A requester that is missing or is a crate is written as
  // 0.
  auto add = [&](const TUnitLink* l) {
    TRunState::TLink& line = r.links.emplace_back();
    line.requester = l->requester && l->requester->kind != kKindCrate ? l->requester->id : 0;
    line.references = l->references;
    for (int i = 0; i <= l->count; ++i) line.hexes.insert(line.hexes.end(), {l->hexes[i][0], l->hexes[i][1]});
    records.push_back(l);
  };
  // First pass: the records reachable from their requesters, whole chains in order. It must be
  // finished before the holders are looked at, since they refer to records by position.
  ForEachRunUnit([&](const tclovek& u, int32_t) {
    for (const auto* l = static_cast<const TUnitLink*>(u.request); l; l = l->next) add(l);
  });
  ForEachRunUnit([&](const tclovek& u, int32_t ref) {
    const TUnitLink* held = HeldLink(&u);
    if (!held) return;
    auto at = std::find(records.begin(), records.end(), held);
    // A held record that no requester's chain contains is added here once. The next unit holding
    // it finds it in records and gets the same number.
    if (at == records.end()) {
      add(held);  // a record whose requester is gone, held by others too
      // Adding may move the vector's contents, so the iterator from the search is no longer valid
      // and is taken anew.
      at = records.end() - 1;
    }
    r.holders.push_back({ref, static_cast<int32_t>(at - records.begin())});
  });
  // Third pass: targets that are crates, by unit and slot. Slot 0 is the unit's current action,
  // slot 1 its first task, slot 2 the next. The slot goes up for every task, with a crate as its
  // target or not, so that RestoreRunLinks can count to the same one. Crates themselves (negative
  // references) are passed over.
  ForEachRunUnit([&](const tclovek& u, int32_t ref) {
    if (ref < 0) return;
    if (u.actionTarget && u.actionTarget->kind == kKindCrate) r.crateTargets.push_back({ref, 0, RunUnitRef(u.actionTarget)});
    int32_t slot = 1;
    for (const TTaskNode* t = u.tasks; t; t = t->next, ++slot)
      if (t->target && t->target->kind == kKindCrate) r.crateTargets.push_back({ref, slot, RunUnitRef(t->target)});
  });
}

// The request records as the saved game had them, in place of those the map state made.
void RestoreRunLinks(const TRunState& r) {
  // A run state without a LINKS section keeps the records that came with the map state, and its
  // crate targets are not applied either.
  if (!r.hasLinks) return;
  FreeAllUnitLinks();

  std::vector<TUnitLink*> records;
  std::vector<int32_t> held(r.links.size(), 0);
  // Counts the holder lines of every record before the records are made, as that decides which are
  // worth making and their lowest reference count. The index needs no test here: ParseRunState
  // accepts a holder only for a link it has already read.
  for (const TRunState::THolder& h : r.holders) ++held[static_cast<size_t>(h.link)];
  for (size_t k = 0; k < r.links.size(); ++k) {
    const TRunState::TLink& line = r.links[k];
    pjednotka requester = line.requester > 0 ? UnitById(line.requester) : nullptr;
    // A record nobody can reach any more, or none would free, is left out.
    if ((!requester && held[k] == 0) || line.references <= 0) {
      // The empty place keeps the positions in step with the file. If link 0 is left out, a holder
      // of link 1 must still find its record at index 1.
      records.push_back(nullptr);
      continue;
    }
    auto* l = new TUnitLink{};
    // Each holder gives one back: never fewer than it has holders.
    l->references = std::max(line.references, held[k]);
    // The reverse of the copying in CollectRunLinks: 6 numbers are 3 hexes, and without entry 0
    // that is a count of 2. ParseRunState reads at least one hex for a link, so the subtraction
    // does not go below 0.
    l->count = static_cast<uint8_t>(line.hexes.size() / 2 - 1);
    for (size_t i = 0; i + 1 < line.hexes.size(); i += 2) {
      l->hexes[i / 2][0] = line.hexes[i];
      l->hexes[i / 2][1] = line.hexes[i + 1];
    }
    if (requester) {
      l->requester = requester;
      // Appends at the end of the requester's chain, so that the records stand in the order of the
      // file. Working on the address of the pointer lets an empty chain and a longer one be
      // treated alike: tail ends at the first pointer that is null, be it request or the last
      // next.
      TUnitLink** tail = reinterpret_cast<TUnitLink**>(&requester->request);
      while (*tail) tail = &(*tail)->next;
      *tail = l;
    }
    records.push_back(l);
  }
  // Counts the holders that really took their record, whereas held above counted lines of the
  // file. The two differ when a unit is not found or already serves another record.
  std::vector<int32_t> holding(records.size(), 0);
  for (const TRunState::THolder& h : r.holders)
    if (pjednotka u = RunUnitOfRef(h.unit); u && !u->serveFor && records[static_cast<size_t>(h.link)]) {
      u->serveFor = records[static_cast<size_t>(h.link)];
      ++holding[static_cast<size_t>(h.link)];
    }
  // A record whose requester and holders are all missing would be reached by none.
  for (size_t k = 0; k < records.size(); ++k)
    if (records[k] && !records[k]->requester && holding[k] == 0) delete records[k];
  // Comes after the map state has made the units and their tasks. A line whose unit or crate
  // cannot be found is dropped, and the target stays what the map state gave it.
  for (const TRunState::TCrateTarget& t : r.crateTargets) {
    pjednotka u = UnitById(t.unit);
    pjednotka crate = RunUnitOfRef(t.crate);
    if (!u || !crate || crate->kind != kKindCrate) continue;
    if (t.slot == 0) {
      u->actionTarget = crate;
      continue;
    }
    // Slot 1 is the head of the list, so the loop takes slot - 1 steps: none for slot 1, two for
    // slot 3. When the list is shorter, task ends as null and nothing is set.
    TTaskNode* task = u->tasks;
    for (int32_t k = 1; task && k < t.slot; ++k) task = task->next;
    if (task) task->target = crate;
  }
}

}  // namespace

// The names in the order of the values on a unit's line, so name i belongs to value i.
std::vector<std::string> RunUnitValueNames() {
  std::vector<std::string> names;
  for (const TRunUnitField& f : kRunUnitFields) names.push_back(f.name);
  return names;
}

std::vector<std::string> RunSearchValueNames() {
  std::vector<std::string> names;
  for (const TRunSearchField& f : kRunSearchFields) names.push_back(f.name);
  return names;
}

// A snapshot of what the map state does not carry, taken without changing the world.
// FinishSavedGameLoad and ApplyRunStateAfterMap together put it back, so a value added here also
// needs its line in RunStateText, its reading in ParseRunState and its place in one of those two.
TRunState CurrentRunState() {
  TRunState r;
  r.pathSearchBudget = PathSearchBudget;
  r.roundRobinStart = RoundRobinStart;
  r.resumeUnitId = ResumeUnitId;
  r.version = kRunStateVersion;
  RunRefVersion = kRunStateVersion;
  r.unitCount = UnitCount;
  r.returnedUnitIds = ReturnedUnitIdList();
  CollectRunLinks(r);
  for (const TWaitingOrder& o : QueuedCommands()) r.orders.push_back({o.tick, o.sender, o.text});
  // Without the hook the field keeps its default. RunStateText leaves out a negative value, and
  // ReadSavedGame then does not call the matching setter.
  if (const auto& done = SavedGameHooks().scriptFirstTickDone) r.scriptFirstTickDone = done() ? 1 : 0;
  for (int32_t id = 1; id <= kMaxUnits; ++id)
    if (const tclovek* u = UnitTable[id]) {
      r.actions.push_back({id, u->actionTotal, u->actionDone});
      TRunState::TUnitValues& line = r.units.emplace_back(TRunState::TUnitValues{id, {}});
      for (const TRunUnitField& f : kRunUnitFields) line.values.push_back(f.get(*u));
    }
  for (const TRunSearchField& f : kRunSearchFields) r.search.push_back(f.get());
  // The sides' rows are laid end to end, 14 switches a row. FinishSavedGameLoad divides by 14 to
  // find the row again.
  for (const auto& side : SideBehaviourSwitches) r.sideSwitches.insert(r.sideSwitches.end(), std::begin(side), std::end(side));
  int32_t crate = 0;
  for (const TCrateNode* c = CrateList; c; c = c->next, ++crate) {
    TRunState::TUnitValues& line = r.crates.emplace_back(TRunState::TUnitValues{crate, {}});
    for (const TRunUnitField& f : kRunUnitFields) line.values.push_back(f.get(*c->unit));
  }
  r.hasFiringWalks = true;
  r.firingWalks = KeptFiringWalks();
  r.hasSight = CurrentMap != nullptr;
  if (CurrentMap)
    ForEachMapHex([&r](int x, int y) {
      const HexRecord& h = HexAt(x, y);
      // A hex whose counts are all 0 is left out, which keeps the file small. That works because
      // FinishSavedGameLoad clears every hex before it puts back the listed ones.
      if (std::any_of(std::begin(h.sightCount), std::end(h.sightCount), [](int16_t c) { return c != 0; })) {
        TRunState::THexSight& s = r.sight.emplace_back(TRunState::THexSight{x, y, {}});
        std::copy(std::begin(h.sightCount), std::end(h.sightCount), s.counts);
      }
    });
  if (CommanderSaveHooks.runValues)
    for (int32_t slot = 0; slot < kCommanderSlots; ++slot)
      if (std::vector<int32_t> v = CommanderSaveHooks.runValues(slot); !v.empty()) r.commanders.push_back({slot, std::move(v)});
  return r;
}

std::string RunStateText(const TRunState& r) {
  tsoubor f;
  BeginSaveList(f, "RUN_STATE");
  auto line = [&f](const char* keyword, std::initializer_list<int32_t> values) {
    WriteDataWord(f, keyword);
    for (const int32_t v : values) WriteDataInt(f, v);
    WriteDataLn(f);
  };
  // A state of version 1 is written without the line, which is how that form is recognised.
  if (r.version >= 2) line("VERSION", {r.version});
  line("PATH_SEARCH_BUDGET", {r.pathSearchBudget});
  line("ROUND_ROBIN_START", {r.roundRobinStart});
  line("RESUME_UNIT", {r.resumeUnitId});
  if (r.scriptFirstTickDone >= 0) line("SCRIPT_FIRST_TICK_DONE", {r.scriptFirstTickDone});
  if (r.unitCount >= 0) line("UNIT_COUNT", {r.unitCount});
  for (const TRunState::TAction& a : r.actions) line("ACTION", {a.id, a.total, a.done});
  // Writes a keyword, a number, how many values follow, and the values: "UNIT 7 3 a b c" for unit
  // 7 with three of them. The count lets the reader take a list whose length differs from its own
  // table.
  auto values = [&f](const char* keyword, int32_t number, const std::vector<int32_t>& list) {
    WriteDataWord(f, keyword);
    WriteDataInt(f, number);
    WriteDataInt(f, static_cast<int32_t>(list.size()));
    for (const int32_t v : list) WriteDataInt(f, v);
    WriteDataLn(f);
  };
  // These three lists belong to no unit or slot. The 1 fills the place of the number, and
  // ParseRunState demands exactly that.
  if (!r.search.empty()) values("SEARCH", 1, r.search);
  if (!r.sideSwitches.empty()) values("SIDE_SWITCHES", 1, r.sideSwitches);
  if (!r.returnedUnitIds.empty()) values("RETURNED_UNIT_IDS", 1, r.returnedUnitIds);
  for (const TRunState::TUnitValues& u : r.units) values("UNIT", u.id, u.values);
  for (const TRunState::TUnitValues& c : r.crates) values("CRATE", c.id, c.values);
  for (const TRunState::TCommanderValues& c : r.commanders) values("MC", c.slot, c.values);
  if (r.hasLinks) {
    // The section word is written even if no LINK follows, so that "no records" can be told from
    // "nothing known about records".
    WriteDataWord(f, "LINKS");
    WriteDataLn(f);
    for (size_t k = 0; k < r.links.size(); ++k) {
      const TRunState::TLink& l = r.links[k];
      WriteDataWord(f, "LINK");
      // The last number is the count of hexes without entry 0, so 3 hexes are announced as 2 and
      // followed by 6 numbers. The holders come after all the links, since the reader checks a
      // holder's link against those it has read.
      for (const int32_t v : {static_cast<int32_t>(k), l.requester, l.references, static_cast<int32_t>(l.hexes.size() / 2) - 1})
        WriteDataInt(f, v);
      for (const int32_t v : l.hexes) WriteDataInt(f, v);
      WriteDataLn(f);
    }
    for (const TRunState::THolder& h : r.holders) line("LINK_HOLDER", {h.unit, h.link});
  }
  for (const TRunState::TCrateTarget& t : r.crateTargets) line("CRATE_TARGET", {t.unit, t.slot, t.crate});
  for (const TRunState::TOrder& o : r.orders) {
    WriteDataWord(f, "ORDER");
    // The text is written as its length and one number per byte, so spaces, quotes or line ends in
    // it cannot be mistaken for the list's own words. "go" becomes 2 103 111. The unsigned cast
    // keeps bytes above 127 within 0..255, the range the reader accepts.
    for (const int32_t v : {o.tick, o.sender, static_cast<int32_t>(o.text.size())}) WriteDataInt(f, v);
    for (const char c : o.text) WriteDataInt(f, static_cast<uint8_t>(c));
    WriteDataLn(f);
  }
  if (r.hasFiringWalks) {
    // The tick is unsigned but written as a signed number; the reader's cast turns it back. A tick
    // of 4000000000 stands in the file as -294967296. The field used of a walk is treated alike.
    line("KEPT_FIRING_WALKS", {static_cast<int32_t>(r.firingWalks.tick)});
    for (const TKeptFiringWalk& w : r.firingWalks.walks)
      line("FIRING_WALK", {w.x, w.y, w.range, w.minRange, w.leftOutA, w.leftOutB, w.lineOfFire, static_cast<int32_t>(w.used)});
  }
  if (r.hasSight) {
    WriteDataWord(f, "SIGHT_COUNTS");
    WriteDataLn(f);
    for (const TRunState::THexSight& s : r.sight) {
      WriteDataWord(f, "HEX_SIGHT");
      WriteDataInt(f, s.x);
      WriteDataInt(f, s.y);
      for (const int16_t c : s.counts) WriteDataInt(f, c);
      WriteDataLn(f);
    }
  }
  return EndSaveList(f, "END_OF_RUN_STATE");
}

TRunState ParseRunState(const std::string& text, const std::string& name) {
  tsoubor f;
  OpenDataBuffer(f, text, name);
  TRunState r;
  // Every number goes through here, so a word that is none, or a file that breaks off, is reported
  // with the file's name.
  auto number = [&f, &name]() { return ReadSaveListInt(f, name); };
  // A count and that many numbers; a count outside 0..most is a range error.
  auto valueList = [&](int32_t most, const std::string& owner) {
    // The limit is tested before anything is read, so a damaged count cannot make the list grow
    // without end.
    const int32_t n = number();
    if (n < 0 || n > most) RaiseDataError(f, name + ": " + std::to_string(n) + " values of " + owner + " is out of range");
    std::vector<int32_t> list;
    for (int32_t i = 0; i < n; ++i) list.push_back(number());
    return list;
  };
  // The head word is read and dropped without a test. A file of another kind is caught by the loop
  // below, which refuses a word it does not know.
  ReadDataWord(f);  // "RUN_STATE"
  for (std::string word; NextSaveListWord(f, "END_OF_RUN_STATE", name, word);) {
    if (word == "PATH_SEARCH_BUDGET") {
      r.pathSearchBudget = number();
    } else if (word == "ROUND_ROBIN_START") {
      r.roundRobinStart = number();
    } else if (word == "RESUME_UNIT") {
      r.resumeUnitId = number();
    } else if (word == "SCRIPT_FIRST_TICK_DONE") {
      r.scriptFirstTickDone = number();
      if (r.scriptFirstTickDone != 0 && r.scriptFirstTickDone != 1)
        RaiseDataError(f, name + ": SCRIPT_FIRST_TICK_DONE is 0 or 1, not " + std::to_string(r.scriptFirstTickDone));
    } else if (word == "VERSION") {
      r.version = number();
      if (r.version < 1 || r.version > kRunStateVersion)
        RaiseDataError(f, name + ": VERSION " + std::to_string(r.version) + " is not known");
    } else if (word == "LINKS") {
      r.hasLinks = true;
    } else if (word == "LINK") {
      const int32_t k = number();
      // The links must be numbered 0, 1, 2 in the order of the file. Holders and RestoreRunLinks
      // use the number as an index, so a gap or a repeat would shift every later record.
      if (k != static_cast<int32_t>(r.links.size())) RaiseDataError(f, name + ": LINK " + std::to_string(r.links.size()) + " expected");
      if (r.links.size() >= static_cast<size_t>(2 * kMaxUnits)) RaiseDataError(f, name + ": more LINK lines than units hold is out of range");
      // The calls inside the braces run from left to right, which the language promises for a
      // braced list but not for the arguments of a function call. The requester is therefore read
      // before the references. The other records below rely on the same order.
      TRunState::TLink l{number(), number(), {}};
      if (l.requester < 0 || l.requester > kMaxUnits) RaiseDataError(f, name + ": no unit " + std::to_string(l.requester));
      if (l.references < 0 || l.references > 2 * kMaxUnits)
        RaiseDataError(f, name + ": " + std::to_string(l.references) + " holders of link " + std::to_string(k) + " is out of range");
      const int32_t count = number();
      if (count < 0 || count > kMaxLinkHexCount)
        RaiseDataError(f, name + ": " + std::to_string(count) + " hexes of link " + std::to_string(k) + " is out of range");
      // count leaves out entry 0, so a count of 2 means 3 hexes and 6 numbers. With a count of 0
      // one hex is still read.
      for (int32_t i = 0; i < 2 * (count + 1); ++i) l.hexes.push_back(number());
      r.links.push_back(std::move(l));
    } else if (word == "LINK_HOLDER") {
      TRunState::THolder h{number(), number()};
      // A holder may be a unit (positive) or a crate (negative), but not 0, which means none.
      if (h.unit == 0 || h.unit > kMaxUnits || h.unit < -kMaxCrates) RaiseDataError(f, name + ": no unit " + std::to_string(h.unit));
      // Only links already read count, so LINK lines have to stand before the holders that name
      // them. This is what makes the plain indexing in RestoreRunLinks possible.
      if (h.link < 0 || h.link >= static_cast<int32_t>(r.links.size())) RaiseDataError(f, name + ": no link " + std::to_string(h.link));
      if (r.holders.size() >= static_cast<size_t>(kMaxUnits + kMaxCrates)) RaiseDataError(f, name + ": more LINK_HOLDER lines than units is out of range");
      r.holders.push_back(h);
    } else if (word == "CRATE_TARGET") {
      TRunState::TCrateTarget t{number(), number(), number()};
      if (t.unit < 1 || t.unit > kMaxUnits) RaiseDataError(f, name + ": no unit " + std::to_string(t.unit));
      // The reference must be a crate, hence negative. An upper limit for the slot is not needed:
      // a slot beyond the unit's tasks finds nothing when it is put back.
      if (t.slot < 0 || t.crate >= 0 || t.crate < -kMaxCrates)
        RaiseDataError(f, name + ": the crate target of unit " + std::to_string(t.unit) + " is out of range");
      if (r.crateTargets.size() >= static_cast<size_t>(kMaxUnits) * 64)
        RaiseDataError(f, name + ": more CRATE_TARGET lines than units is out of range");
      r.crateTargets.push_back(t);
    } else if (word == "ORDER") {
      TRunState::TOrder o{number(), number(), {}};
      if (o.tick < 0 || o.sender < 0 || o.sender > kMaxOrderSender)
        RaiseDataError(f, name + ": the order's tick or sender is out of range");
      // The list form brings the length test with it. Values outside 0..255 are refused rather
      // than cut down to a byte, which would change the order's text.
      for (const int32_t b : valueList(kMaxOrderLength, "an order")) {
        if (b < 0 || b > 255) RaiseDataError(f, name + ": " + std::to_string(b) + " is no byte of an order");
        o.text += static_cast<char>(b);
      }
      if (r.orders.size() >= static_cast<size_t>(kMaxUnits)) RaiseDataError(f, name + ": more ORDER lines than units is out of range");
      r.orders.push_back(std::move(o));
    } else if (word == "UNIT_COUNT") {
      r.unitCount = number();
      if (r.unitCount < 0 || r.unitCount > kMaxUnits)
        RaiseDataError(f, name + ": UNIT_COUNT " + std::to_string(r.unitCount) + " is out of range");
    } else if (word == "RETURNED_UNIT_IDS") {
      if (number() != 1) RaiseDataError(f, name + ": RETURNED_UNIT_IDS 1 expected");
      r.returnedUnitIds = valueList(kMaxUnits, "the returned unit identifiers");
      for (const int32_t id : r.returnedUnitIds)
        if (id < 1 || id > kMaxUnits) RaiseDataError(f, name + ": no unit " + std::to_string(id));
    } else if (word == "ACTION") {
      // The identifier is read inside the braces and the two numbers in statements of their own,
      // in the order in which RunStateText writes id, total and done.
      TRunState::TAction a{number(), 0, 0};
      a.total = number();
      a.done = number();
      if (a.id < 1 || a.id > kMaxUnits) RaiseDataError(f, name + ": no unit " + std::to_string(a.id));
      // An action counts its ticks up: values near the end of the counter would overflow.
      if (a.total < 0 || a.total > kMaxActionTicks || a.done < 0 || a.done > kMaxActionTicks)
        RaiseDataError(f, name + ": the action of unit " + std::to_string(a.id) + " is out of range");
      if (r.actions.size() >= static_cast<size_t>(kMaxUnits))
        RaiseDataError(f, name + ": more ACTION lines than units is out of range");
      r.actions.push_back(a);
    } else if (word == "UNIT") {
      TRunState::TUnitValues u{number(), {}};
      if (u.id < 1 || u.id > kMaxUnits) RaiseDataError(f, name + ": no unit " + std::to_string(u.id));
      // A later version may add values; more than a unit record holds is no run state.
      u.values = valueList(4 * kRunUnitFieldCount, "unit " + std::to_string(u.id));
      if (r.units.size() >= static_cast<size_t>(kMaxUnits)) RaiseDataError(f, name + ": more UNIT lines than units is out of range");
      r.units.push_back(std::move(u));
    } else if (word == "SEARCH") {
      if (number() != 1) RaiseDataError(f, name + ": SEARCH 1 expected");
      r.search = valueList(4 * static_cast<int32_t>(std::size(kRunSearchFields)), "the path search");
    } else if (word == "SIDE_SWITCHES") {
      if (number() != 1) RaiseDataError(f, name + ": SIDE_SWITCHES 1 expected");
      r.sideSwitches = valueList(kSideSwitchCount, "the sides' switches");
      // Unlike the unit and search lists this one must have its exact length, since the position
      // alone says which side a switch belongs to.
      if (r.sideSwitches.size() != kSideSwitchCount) RaiseDataError(f, name + ": the sides' switches are " + std::to_string(kSideSwitchCount) + " values");
    } else if (word == "CRATE") {
      TRunState::TUnitValues c{number(), {}};
      if (c.id < 0 || c.id >= kMaxCrates) RaiseDataError(f, name + ": no crate " + std::to_string(c.id));
      c.values = valueList(4 * kRunUnitFieldCount, "crate " + std::to_string(c.id));
      r.crates.push_back(std::move(c));
    } else if (word == "KEPT_FIRING_WALKS") {
      r.hasFiringWalks = true;
      // Turns the signed number of the file back into the unsigned tick.
      r.firingWalks.tick = static_cast<uint32_t>(number());
    } else if (word == "FIRING_WALK") {
      if (!r.hasFiringWalks) RaiseDataError(f, name + ": FIRING_WALK before KEPT_FIRING_WALKS");
      TKeptFiringWalk w{};
      // Fills the seven fields in the order in which RunStateText writes them; a field added to
      // one list must go to the same place in the other.
      for (int32_t* v : {&w.x, &w.y, &w.range, &w.minRange, &w.leftOutA, &w.leftOutB, &w.lineOfFire}) *v = number();
      w.used = static_cast<uint32_t>(number());
      // The position may lie up to 256 hexes outside the largest map, on any side, so a walk
      // around a point beyond the edge is accepted. The remaining values are held to their own
      // ranges.
      if (w.x < -256 || w.x >= kMaxHexCols + 256 || w.y < -256 || w.y >= kMaxHexRows + 256 || w.range < 0 ||
          w.range > 255 || w.minRange < 0 || w.minRange > 255 || w.leftOutA < 0 || w.leftOutA > kMaxUnits ||
          w.leftOutB < 0 || w.leftOutB > kMaxUnits || (w.lineOfFire != 0 && w.lineOfFire != 1))
        RaiseDataError(f, name + ": the kept firing walk at " + std::to_string(w.x) + "," + std::to_string(w.y) +
                              " is out of range");
      if (r.firingWalks.walks.size() >= kKeptFiringWalks)
        RaiseDataError(f, name + ": more FIRING_WALK lines than are kept is out of range");
      r.firingWalks.walks.push_back(w);
    } else if (word == "SIGHT_COUNTS") {
      r.hasSight = true;
    } else if (word == "HEX_SIGHT") {
      TRunState::THexSight h{number(), number(), {}};
      if (h.x < 0 || h.x >= kMaxHexCols || h.y < 0 || h.y >= kMaxHexRows)
        RaiseDataError(f, name + ": no hex " + std::to_string(h.x) + "," + std::to_string(h.y));
      for (int16_t& c : h.counts) {
        const int32_t v = number();
        if (v < INT16_MIN || v > INT16_MAX) RaiseDataError(f, name + ": sight count " + std::to_string(v) + " is out of range");
        c = static_cast<int16_t>(v);
      }
      if (r.sight.size() >= static_cast<size_t>(kMaxHexCols) * kMaxHexRows)
        RaiseDataError(f, name + ": more HEX_SIGHT lines than hexes is out of range");
      r.sight.push_back(h);
    } else if (word == "MC") {
      TRunState::TCommanderValues c{number(), {}};
      if (c.slot < 0 || c.slot >= kCommanderSlots) RaiseDataError(f, name + ": no commander slot " + std::to_string(c.slot));
      c.values = valueList(kMaxMcRunValues, "commander slot " + std::to_string(c.slot));
      r.commanders.push_back(std::move(c));
    } else {
      // Here an unknown word stops the reading, while ParseSaveDescription skips one. The words
      // carry differing numbers of values, so the reader could not tell where an unknown entry
      // ends. A new keyword therefore makes a file that readers without it refuse.
      RaiseDataError(f, name + ": END_OF_RUN_STATE expected but '" + word + "' found");
    }
  }
  // Checked after the loop, so that defaults left by missing lines are tested as well. The start
  // may be one past the last unit, and a resume unit of 0 is accepted.
  if (r.roundRobinStart < 1 || r.roundRobinStart > kMaxUnits + 1 || r.resumeUnitId < 0 || r.resumeUnitId > kMaxUnits)
    RaiseDataError(f, name + ": the unit loop's position is outside the unit table");
  return r;
}

// ---- unit identifiers --------------------------------------------------------------------------

void WriteUnitIdentifiers(const std::string& path) {
  TUnitIdentPairs pairs;
  // Without the hook an empty list is written. WriteSaveArchive gets here only when the
  // description names the file, that is, when the script had identifiers to give.
  if (SavedGameHooks().unitIdentifiers) SavedGameHooks().unitIdentifiers(pairs);
  const std::string text = UnitIdentifiersText(pairs);
  if (!fs::WriteWholeFile(path, text.data(), text.size())) throw EInOutError("Cannot create file " + path);
}

// A file the description names must exist; its absence stops the load. The text is parsed even
// when no hook takes the pairs, so damage is noticed either way.
void ReadUnitIdentifiers(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!ReadSaveFileBytes(path, bytes)) throw EReadException("The saved game has no " + path + ", which its description names");
  const TUnitIdentPairs pairs = ParseUnitIdentifiers(std::string(bytes.begin(), bytes.end()), path);
  if (SavedGameHooks().setUnitIdentifiers) SavedGameHooks().setUnitIdentifiers(pairs);
}

// ---- the archive writer ------------------------------------------------------------------------

namespace {

class TSavePakWriter : public TSaveArchiveWriter {
 public:
  bool Pack(const std::string& folder, const std::string& archivePath, std::string& error) override {
    TPakBuildSettings s;
    s.ArchivePath = archivePath;
    s.BaseFolder = folder;
    s.Label = "savepak";
    const TPakBuildResult r = BuildArchive(s, false);
    // An archive counts as packed only when the build neither failed nor left the file unwritten.
    // A failure without a message gets one here, so that the caller has something to show.
    if (r.Failed || !r.Written) {
      error = r.Error.empty() ? "Cannot write " + archivePath : r.Error;
      return false;
    }
    return true;
  }
};

// Null stands for the default writer. The pointer is borrowed and not deleted here, so a writer
// that is set must live until it is replaced.
TSaveArchiveWriter* g_saveArchiveWriter = nullptr;

TSaveArchiveWriter& SaveArchiveWriter() {
  return g_saveArchiveWriter ? *g_saveArchiveWriter : DefaultSaveArchiveWriter();
}

// Turns a failed write into an exception. WriteSaveArchive depends on that: it writes file after
// file without testing a result, and the first failure must keep the folder from being packed.
void PutSaveFile(const std::string& path, const void* data, size_t size) {
  if (!fs::WriteWholeFile(path, data, size)) throw EInOutError("Cannot write to file " + path + ". Disk full ?");
}
void PutSaveFile(const std::string& path, const std::string& text) { PutSaveFile(path, text.data(), text.size()); }
void PutSaveFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  PutSaveFile(path, bytes.data(), bytes.size());
}

// Packs a folder into the archive: first into a file beside it, which replaces the archive only
// when it is whole. On failure the old archive is untouched and no partial file stays.
void PackSaveArchive(const std::string& folder, const std::string& archive) {
  const std::string target = fs::NativePath(archive);
  const std::string fresh = target + ".new";
  // A leftover of an earlier attempt must not be taken for the new archive.
  fs::RemoveFile(fresh);
  std::string error;
  bool packed = false;
  // An exception from the writer becomes an error text, so that both kinds of failure pass through
  // the one clean-up below.
  try {
    packed = SaveArchiveWriter().Pack(folder, fresh, error);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!packed) {
    fs::RemoveFile(fresh);
    throw EInOutError(error.empty() ? "Cannot write " + archive : error);
  }
  if (!fs::RenameReplace(fresh, target)) {
    fs::RemoveFile(fresh);
    throw EInOutError("Cannot replace " + archive);
  }
}

// The files of the quick-restart save "___tmp" into the folder Q: from its archive, or from its
// folder. A quick-restart save that is not there, or is damaged, embeds nothing.
void EmbedQuickRestartSave(const std::string& q) {
  // The folder name must end in a separator, because the file names are appended to it as they
  // are.
  if (!EnsureDirectories(q)) throw EInOutError("Cannot create folder " + q);
  const std::string archive = fs::NativePath(SavedGamesFolder() + kQuickRestartSave + ".zkp");
  if (fs::FileExists(archive)) {
    std::unique_ptr<TPak> pak;
    try {
      // The last four characters, ".zkp", are cut off: the archive is named without its extension
      // here.
      pak = std::make_unique<TPak>("QuickSave", "", "|" + archive.substr(0, archive.size() - 4));
    } catch (const EPakError&) {
      return;  // a damaged quick-restart save cannot be restored anyway; it does not stop the save
    }
    // A file the quick-restart save has must come along whole, or the copy would be a broken one.
    for (const char* name : kQuickSaveFiles)
      if (const TPakEntry* entry = pak->FindFile(name)) {
        // The search just tells whether the archive has the file. Its entry is given back at once,
        // and ExtractFile looks the file up again by name.
        pak->UnFindFile(entry);
        if (!pak->ExtractFile(name, q + name)) throw EInOutError("Cannot copy " + std::string(name) + " of the quick-restart save");
      }
    return;
  }
  // Reached only when there is no archive. Files missing from the folder are passed over, but one
  // that exists and cannot be copied stops the save.
  const std::string folder = SaveNativeFolder(SavedGamesFolder() + kQuickRestartSave);
  for (const char* name : kQuickSaveFiles)
    if (fs::FileExists(folder + name) && !fs::CopyFile(folder + name, q + name))
      throw EInOutError("Cannot copy " + folder + name);
}

// Writes the session's save into the working folder and packs it into the archive.
void WriteSaveArchive(const std::string& archive, const std::string& work, const std::string& preview, bool embed) {
  const std::string w = SaveNativeFolder(work);
  // What an earlier failed save left there would otherwise be packed into this one.
  DeleteFolderTree(w);
  if (!EnsureDirectories(w)) throw EInOutError("Cannot create folder " + work);

  // Done before any file of the save is written, so that the map state and the run state below are
  // both taken from the recounted marks.
  RecountStaleShelterMarks();
  // One description serves the whole save: the files are written under the names it holds, and the
  // same object becomes description.txt. Taking it a second time later could give a text that does
  // not match the files.
  const TSaveDescription d = CurrentSaveDescription();
  if (!d.unitIdentifiers.empty()) WriteUnitIdentifiers(w + d.unitIdentifiers);
  if (!d.inputFile.empty()) SaveCampaignState(w + d.inputFile);
  MapValues.tick = GameTickCounter();  // the map state carries the session's tick
  const TMapImage image = WriteMapImage(true);
  PutSaveFile(w + "map.bin", image.map);
  PutSaveFile(w + kNodesFileName, image.nodes);
  const auto& writeScript = SavedGameHooks().writeScriptState;
  // The script file is written even without a hook, then empty, as the description names it in any
  // case.
  PutSaveFile(w + d.vesk, writeScript ? writeScript() : std::string());
  WriteDialogLog(w + d.dialogs);
  PutSaveFile(w + d.runState, RunStateText(CurrentRunState()));
  PutSaveFile(w + "description.txt", SaveDescriptionText(d));

  if (!preview.empty()) {
    const std::string target = w + "Preview.tga";
    fs::RemoveFile(target);
    // A move is tried first; where that fails, for instance between two drives, the picture is
    // copied and the source removed. Either way the preview given by the caller is used up.
    if (!fs::RenameReplace(fs::NativePath(preview), target) &&
        !(fs::CopyFile(preview, target) && fs::RemoveFile(preview)))
      throw EInOutError("Cannot move " + preview);
  }
  if (embed) EmbedQuickRestartSave(w + "QuickSave/");

  // The working folder is deleted after the archive stands in its place. If packing throws, this
  // line is not reached and the clean-up is left to the caller.
  PackSaveArchive(w, archive);
  DeleteFolderTree(w);
}

// The same, and a save that fails (a full disk, ...) leaves nothing of its work behind either.
void WriteSaveArchiveOrClean(const std::string& archive, const std::string& work, const std::string& preview,
                             bool embed) {
  // Catches everything, cleans up and throws the same exception on, so SaveGame still gets the
  // message for the player.
  try {
    WriteSaveArchive(archive, work, preview, embed);
  } catch (...) {
    DeleteFolderTree(SaveNativeFolder(work));
    throw;
  }
}

}  // namespace

TSaveArchiveWriter& DefaultSaveArchiveWriter() {
  static TSavePakWriter writer;
  return writer;
}

// Passing null goes back to the default writer. The caller keeps ownership.
void SetSaveArchiveWriter(TSaveArchiveWriter* writer) { g_saveArchiveWriter = writer; }

// A leading "@" sends the save to the folder of temporary saves: "@a" becomes "a.zkp" under
// TempSaves, "a" the same file under GameSaves. Such a save marks the session as having a
// quick-restart save and carries no embedded copy itself. Failures come back as false with a
// message, not as an exception.
bool SaveGame(const std::string& name, const std::string& preview, std::string& error) {
  const bool temp = !name.empty() && name[0] == '@';
  const std::string bare = temp ? name.substr(1) : name;
  // The test is made on the name without its "@", and before any folder is touched, since the name
  // is joined to a path below.
  if (!IsPlainSaveName(bare)) {
    error = "Cannot save the game: \"" + name + "\" is not a save name (a save name holds no folder).";
    return false;
  }
  TGameSessionState& g = GameSession();
  try {
    if (name == kAutoSave) ClearProfileSaveFolder(kAutoSave);
    std::string destination = SavedGamesFolder();
    bool embed = g.quickRestartSave;
    if (temp) {
      g.quickRestartSave = true;
      destination = TempSavesFolder();
      embed = false;
    }
    // Saves to the same destination share one working folder, "temp" beside the archives, which is
    // emptied at the start. Two of them must not run at the same time.
    WriteSaveArchiveOrClean(destination + bare + ".zkp", destination + "temp\\", preview, embed);
  } catch (const std::exception& e) {
    error = std::string("Cannot save the game: ") + e.what();
    return false;
  }
  return true;
}

bool SaveGame(const std::string& name, const std::string& preview) {
  std::string error;
  return SaveGame(name, preview, error);
}

bool WriteSavedGame(const std::string& name, std::string& error) { return SaveGame(name, "", error); }

bool SaveTempGame() { return SaveGame(kQuickRestartSave); }

bool WriteSavedGameFile(const std::string& path, std::string& error) {
  // This one works in a fresh temporary folder and not in the profile. It calls WriteSaveArchive
  // directly, because the removal below runs after success and after failure alike.
  const std::string work = fs::MakeTempFolder("save");
  bool saved = true;
  try {
    WriteSaveArchive(path, work, "", false);
  } catch (const std::exception& e) {
    error = std::string("Cannot save the game: ") + e.what();
    saved = false;
  }
  fs::RemoveTree(work);
  return saved;
}

// ---- reading -------------------------------------------------------------------------------------

bool LoadRestoresQuickRestartCopy = true;

namespace {

// The save's embedded quick-restart copy becomes the quick-restart save "___tmp".
bool RestoreQuickRestartCopy(const std::string& base, bool fromArchive) {
  // The old quick-restart folder is removed first, so that files the new copy lacks do not stay
  // behind from the old one.
  const std::string t = SaveNativeFolder(SavedGamesFolder() + kQuickRestartSave);
  DeleteFolderTree(t);
  if (!EnsureDirectories(t)) return false;
  // A file the copy does not hold is passed over; one that cannot be written throws, which
  // ReadSavedGame catches.
  for (const char* name : kQuickSaveFiles) {
    std::vector<uint8_t> bytes;
    if (ReadSaveFileBytes(base + "QuickSave\\" + name, bytes)) PutSaveFile(t + name, bytes);
  }
  // The copy takes the form of the save it came from: an archive gives an archive, and the folder
  // was then just a working place. For a save read from a folder, the folder itself stays as the
  // quick-restart save.
  if (fromArchive) {
    PackSaveArchive(t, SavedGameArchiveName(kQuickRestartSave) + ".zkp");
    DeleteFolderTree(t);
  }
  return true;
}

// The unit loop's values of the save being loaded, until the session is prepared.
std::optional<TRunState> g_pendingRunState;

// "map.txt" -> "map.bin": the extension from the first "." on (four characters) is replaced.
std::string SavedBinaryMapName(const std::string& name) {
  const size_t dot = name.find('.');
  // A name without a dot simply gets the extension: "map" becomes "map.bin".
  if (dot == std::string::npos) return name + ".bin";
  std::string bin = name;
  bin.erase(dot, 4);
  bin.insert(dot, ".bin");
  return bin;
}

void ReadSavedMap(const std::string& base, const TSaveDescription& d) {
  const std::string bin = SavedBinaryMapName(d.map);
  std::vector<uint8_t> probe;
  // The bytes are read to learn whether the file is there; ReadMapSections reads it again. The
  // binary map is preferred, and the text map is tried when there is none.
  const bool binary = ReadSaveFileBytes(base + bin, probe);
  if (!binary && !ReadSaveFileBytes(base + d.map, probe))
    throw EReadException("The saved game's map is missing: it holds neither " + bin + " nor " + d.map);
  // The binary mode and MapReadKeepsExplored are global switches meant for this one read. They are
  // put back on both ways out, as a later map load would otherwise run with the settings of a
  // save.
  SetSaveBinaryMode(binary);
  MapReadKeepsExplored = true;
  try {
    ReadMapSections(base, binary ? bin : d.map);
  } catch (...) {
    MapReadKeepsExplored = false;
    SetSaveBinaryMode(false);
    throw;
  }
  MapReadKeepsExplored = false;
  SetSaveBinaryMode(false);
  // The counterpart of WriteSaveArchive, which put the session's tick into the map values before
  // writing. FinishSavedGameLoad looks at this tick to decide about the options.
  SetGameTickCounter(MapValues.tick);
  const TSessionHooks& h = SessionHooks();
  if (h.loadColourProfiles) h.loadColourProfiles("Missions\\" + d.mission + "\\colors.txt");
  if (h.prepareAllUnitPalettes) h.prepareAllUnitPalettes();
  LoadingStatusHook(421, "");
  if (h.registerGroundPalettes) h.registerGroundPalettes();
  LoadingStatusHook(422, "");
  // Ready mission code is tried first. The sources are compiled if that hook is not set or reports
  // failure.
  if (!(h.loadMissionCode && h.loadMissionCode()) && h.compileMissionSources) h.compileMissionSources();
  GameSession().missionLoaded = true;
}

}  // namespace

// The last step of a load, to be called when the session has been prepared, because that
// preparation resets things this puts back. Without a kept run state just the options are applied.
void FinishSavedGameLoad() {
  // The options first: what they change of the units' sight, the running game changed at its
  // first tick, and the saved values below are what came of it.
  if (GameTickCounter() >= 1) ApplyGameOptions();
  if (g_pendingRunState) {
    PathSearchBudget = g_pendingRunState->pathSearchBudget;
    RoundRobinStart = g_pendingRunState->roundRobinStart;
    ResumeUnitId = g_pendingRunState->resumeUnitId;
    // After the session's preparation, which starts the turret sweeps afresh.
    RunRefVersion = g_pendingRunState->version;
    ApplyRunUnitValues(*g_pendingRunState);
    // Position i is split into side and switch, 14 to a side: 30 is side 2, switch 2. A list of
    // any other length, such as the empty one of a save without the line, leaves the switches as
    // they are.
    if (const std::vector<int32_t>& sw = g_pendingRunState->sideSwitches; sw.size() == kSideSwitchCount)
      for (size_t i = 0; i < sw.size(); ++i) SideBehaviourSwitches[i / 14][i % 14] = static_cast<uint8_t>(sw[i]);
    const std::vector<int32_t>& search = g_pendingRunState->search;
    // Stops at the shorter of list and table, so a shorter saved list leaves the remaining fields
    // as they are.
    for (size_t i = 0; i < search.size() && i < std::size(kRunSearchFields); ++i) kRunSearchFields[i].set(search[i]);
    if (g_pendingRunState->hasSight && CurrentMap) {
      // Every count goes to 0 first, because the save lists only hexes that have one. Otherwise
      // counts made while loading would remain on hexes the saved game had at 0.
      ForEachMapHex([](int x, int y) { std::fill(std::begin(HexAt(x, y).sightCount), std::end(HexAt(x, y).sightCount), int16_t{0}); });
      for (const TRunState::THexSight& s : g_pendingRunState->sight)
        if (!IsHexOutsideMap(s.x, s.y)) std::copy(std::begin(s.counts), std::end(s.counts), HexAt(s.x, s.y).sightCount);
    }
    // The reference form goes back to the current one now that the last saved reference has been
    // resolved.
    RunRefVersion = kRunStateVersion;
    // After the map and its buildings: the walks are kept for the world as it was saved.
    if (g_pendingRunState->hasFiringWalks) RestoreKeptFiringWalks(g_pendingRunState->firingWalks);
    // The session's preparation emptied the queue.
    for (const TRunState::TOrder& o : g_pendingRunState->orders) RequeueCommand(o.text, o.tick, o.sender);
    // Forgotten once applied, so a second call cannot put old values over a game that has moved
    // on.
    g_pendingRunState.reset();
  }
}

// The first part of putting a run state back, to be called as soon as the map's units and crates
// exist. What the session's preparation would undo is left to FinishSavedGameLoad. The name is
// used for the error message.
void ApplyRunStateAfterMap(const TRunState& run, const std::string& name) {
  // The numbering goes on where the saved game's was: never below a unit the map state holds.
  if (run.unitCount > UnitCount) UnitCount = run.unitCount;
  for (const int32_t id : run.returnedUnitIds) ReturnUnitId(id);
  // The requests, holders and crate targets are resolved in the form of this save, and the setting
  // is put back right after.
  RunRefVersion = run.version;
  RestoreRunLinks(run);
  RunRefVersion = kRunStateVersion;
  // A commander line must find a hook that accepts it. A missing hook counts as a failure too,
  // because the commander would otherwise go on without its saved values.
  for (const TRunState::TCommanderValues& c : run.commanders)
    if (!CommanderSaveHooks.setRunValues || !CommanderSaveHooks.setRunValues(c.slot, c.values))
      throw EReadException(name + ": the values of commander slot " + std::to_string(c.slot) + " do not fit it");
  // The table is indexed directly, as ParseRunState has limited the identifier to 1..kMaxUnits. A
  // line for a unit that is not there is dropped.
  for (const TRunState::TAction& a : run.actions)
    if (tclovek* u = UnitTable[a.id]) {
      u->actionTotal = a.total;
      u->actionDone = a.done;
    }
}

// For a caller that brings its own run state: it waits here until FinishSavedGameLoad uses it or
// ForgetSavedGameLoad drops it.
void KeepRunStateForFinish(TRunState run) { g_pendingRunState = std::move(run); }

// Loads a save up to the point where the session can be prepared; FinishSavedGameLoad must follow.
// The flag exists says that the save is read from its archive. Errors come as exceptions, and from
// the session reset below onwards they leave a session that is partly changed.
void ReadSavedGame(const std::string& name, bool exists) {
  if (!IsPlainSaveName(name))
    throw EInOutError("Cannot load the game: \"" + name + "\" is not a save name (a save name holds no folder).");
  // From the archive every file is found by its bare name; a save folder by its full path.
  const std::string base = exists ? std::string() : SavedGameFolderBase(name);
  std::vector<uint8_t> bytes;
  if (!ReadSaveFileBytes(base + "description.txt", bytes))
    throw EReadException("The saved game " + name + " has no description.txt");
  // The whole description is read before anything of the session changes.
  const TSaveDescription d = ParseSaveDescription(std::string(bytes.begin(), bytes.end()), base + "description.txt");
  // A run state that is named but not found is no error: run stays empty, and the load goes on as
  // for a save that has none. One that is found but damaged does stop the load, still before the
  // session changes.
  std::optional<TRunState> run;
  if (std::vector<uint8_t> text; !d.runState.empty() && ReadSaveFileBytes(base + d.runState, text))
    run = ParseRunState(std::string(text.begin(), text.end()), base + d.runState);
  // Drops what an earlier load may have left, so that a failure further down cannot leave the
  // wrong run state for the next finish.
  g_pendingRunState.reset();

  TGameSessionState& g = GameSession();
  // The session's campaign and state file values go back to their starting state, since the
  // description sets just those the save has. A save outside a campaign would otherwise keep the
  // campaign of the game played before.
  g.quickRestartSave = false;
  g.currentCampaignSave = nullptr;
  g.currentCampaignSaveName.clear();
  g.campaignMissionNumber = 1;
  g.stateInputFile.clear();
  g.stateOutputFile.clear();

  if (d.hasAnswer) g.campaignMissionNumber = d.answer;
  if (d.hasCampaign) {
    g.currentCampaignSave = LoadCampaignSaveOf(d.campaignPrefix, d.campaignSave + ".txt");
    // The name is kept only when the campaign save was found, so name and pointer are either both
    // set or both empty.
    if (g.currentCampaignSave) g.currentCampaignSaveName = d.campaignSave;
  }
  ReadMissionDescription(d.mission, false);
  if (!d.unitIdentifiers.empty()) ReadUnitIdentifiers(base + d.unitIdentifiers);
  if (!d.inputFile.empty()) g.stateInputFile = base + d.inputFile;
  g.stateOutputFile = d.outputFile;
  ReadSavedMap(base, d);
  if (!run) {
    // A save of an older version does not carry how far the units' steps are. A unit in the middle
    // of a step holds its hex and the one it steps to: it finishes the step, moving over, rather
    // than ending it where it stands and leaving the other hex pointing at it.
    for (int32_t id = 1; id <= kMaxUnits; ++id)
      if (tclovek* u = UnitTable[id]; u && u->moveFlag && u->action >= 1 && u->action <= 6) {
        u->actionTotal = 2;
        u->actionDone = 0;
      }
  }
  // Must come after ReadSavedMap: the references and actions name units and crates that the map
  // state has just created.
  if (run) ApplyRunStateAfterMap(*run, base + d.runState);
  // The script state is read after the map and the run state. With a hook set the script file has
  // to exist, though it may be empty; without one it is not looked for.
  if (SavedGameHooks().readScriptState) {
    std::vector<uint8_t> vesk;
    if (!ReadSaveFileBytes(base + d.vesk, vesk)) throw EReadException("The saved game " + name + " has no " + d.vesk);
    SavedGameHooks().readScriptState(std::string(vesk.begin(), vesk.end()));
    if (run && run->scriptFirstTickDone >= 0 && SavedGameHooks().setScriptFirstTickDone)
      SavedGameHooks().setScriptFirstTickDone(run->scriptFirstTickDone == 1);
  }
  // These flags are set when the description has them and otherwise left as they are, not cleared.
  if (d.savedAndLoaded) g.loadedPlayerSave = true;
  if (d.gameWasPaused) g.gamePaused = g.wasPaused = true;
  ReadDialogLog(base + d.dialogs);
  // Handed over once the dialogue log has been read as well, the last part that can still stop the
  // load. From here on it waits for FinishSavedGameLoad.
  g_pendingRunState = std::move(run);

  // Only a save that was read whole replaces the quick-restart save with the copy it carries: a
  // damaged save leaves the player's quick-restart save as it was.
  if (name == kQuickRestartSave) {
    // The quick-restart save itself carries no copy to restore; having loaded it shows that one
    // exists.
    g.quickRestartSave = true;
  } else if (std::vector<uint8_t> probe;
             LoadRestoresQuickRestartCopy && ReadSaveFileBytes(base + "QuickSave\\map.bin", probe)) {
    try {
      // Another save replaces the quick-restart save only if it carries an embedded map.bin, which
      // serves as the sign of a copy. Without one the flag stays false from the reset above.
      g.quickRestartSave = RestoreQuickRestartCopy(base, exists);
    } catch (const std::exception&) {
      g.quickRestartSave = false;  // the game loads; only the quick restart is not offered
    }
  }
}

// For a load that is given up before it is finished: the kept run state would otherwise be applied
// to the next session that calls FinishSavedGameLoad.
void ForgetSavedGameLoad() { g_pendingRunState.reset(); }

}  // namespace zk
