// Saved games: one archive a save with its description, map state, script state, dialogue log,
// unit identifiers, input and preview.
//
// A save is written whole into a working folder, packed into a new archive beside the old one,
// and only then takes the old one's place: a save that fails leaves the older save of that name as
// it was and says why. Save names are plain names: a name that holds a folder, "." or ".." is
// refused. A description names only files of its own save and a mission under "Missions\".
#pragma once
#include "engine/behaviour/UPeopleGoals.h"
#include "engine/foundation/UHookSlots.h"
#include "engine/session/USaveLists.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zk {

// Restores the world, the script state and the dialogue log from the save "name"; exists: the
// save's archive is mounted in the archive set (its files are found by their bare names),
// otherwise they are read from the save's folder. A missing or damaged description, an unsafe
// name and the errors of the readers raise an exception; a description that cannot be read
// changes nothing.
void ReadSavedGame(const std::string& name, bool exists);
// Writes the save "name" of the running session; false (with the reason) when it failed, and
// then any older save of that name is still there.
bool WriteSavedGame(const std::string& name, std::string& error);
// The same with a preview picture (a file moved into the save; empty for none).
bool SaveGame(const std::string& name, const std::string& preview, std::string& error);
bool SaveGame(const std::string& name, const std::string& preview = "");
// The quick-restart save "___tmp".
bool SaveTempGame();
// Writes the running session's save into the archive file at a native path, through a working
// folder of its own (for the tools); the same guarantees as a save by name.
bool WriteSavedGameFile(const std::string& path, std::string& error);

// Whether loading a save makes the quick-restart copy it carries the quick-restart save "___tmp"
// (true for the game's saves by name; a save file loaded from elsewhere by the tools leaves the
// game folder's saves alone and offers no quick restart).
extern bool LoadRestoresQuickRestartCopy;

constexpr const char* kQuickRestartSave = "___tmp";
constexpr const char* kAutoSave = "AutoSave";
constexpr const char* kInterruptSave = "___interrupt";

// "UserProfiles\" + profile path + "\GameSaves\" and "...\TempSaves\", relative to the game folder.
std::string SavedGamesFolder();
std::string TempSavesFolder();
// The archive name of a save as the archive set links it: saved-games folder + name.
std::string SavedGameArchiveName(const std::string& name);
// The folder a save that is not an archive is read from: its native path with a trailing "/"
// (the archive set finds plain files by their full paths only).
std::string SavedGameFolderBase(const std::string& name);
// Whether a save name stays inside its folder (not empty, no separator, drive or "." / "..").
bool IsPlainSaveName(const std::string& name);

// The save description ("description.txt").
struct TSaveDescription {
  bool hasAnswer = false;
  int32_t answer = 1;  // the campaign mission number
  bool hasCampaign = false;
  std::string campaignPrefix, campaignSave;
  std::string mission;
  std::string unitIdentifiers;  // empty: none
  std::string inputFile;        // empty: none
  std::string outputFile;       // empty: none
  std::string map = "map.txt";
  std::string vesk = "vesk.txt";
  bool savedAndLoaded = false;
  std::string dialogs = "dialogs.bin";
  bool gameWasPaused = false;
  std::string runState;  // empty: none (a save of an older version)
};
std::string SaveDescriptionText(const TSaveDescription& d);
// Reads a description; a missing "END_OF_SAVE", a missing "MISSION", a value that is not what
// its keyword takes and a file name that leaves the save's folder raise EReadException.
// Unknown words are skipped.
TSaveDescription ParseSaveDescription(const std::string& text, const std::string& name);
// The description of the running session.
TSaveDescription CurrentSaveDescription();

// What a running game keeps beyond the map state so that a loaded game goes on exactly as the
// saved one would have ("run_state.txt"): the unit loop's path-search budget, its first unit
// and the unit it resumes at, the progress of every unit's current action and, for every unit,
// the values of its record that the map state has no place for ("UNIT id n v1 .. vn", in the
// order of RunUnitValueNames; a file of an older version gives fewer values, the rest stay as
// the map state left them).
struct TRunState {
  int32_t pathSearchBudget = 0;
  int32_t roundRobinStart = 1;
  int32_t resumeUnitId = 0;
  struct TAction {
    int32_t id, total, done;
  };
  std::vector<TAction> actions;
  struct TUnitValues {
    int32_t id;
    std::vector<int32_t> values;
  };
  std::vector<TUnitValues> units;
  // The same values of the crates ("CRATE i n v1 .. vn"), i counting the crate list from its head.
  std::vector<TUnitValues> crates;
  // What the commanders keep beyond their records ("MC slot n v1 .. vn").
  struct TCommanderValues {
    int32_t slot;
    std::vector<int32_t> values;
  };
  std::vector<TCommanderValues> commanders;
  // The sight counts of the hexes as the running game has them ("SIGHT_COUNTS", then
  // "HEX_SIGHT x y c0 .. c8" for every hex with a count that is not 0): drawing the sight anew
  // at loading need not give them. A file of an older version has none (hasSight false).
  // The kept firing-position walks ("KEPT_FIRING_WALKS tick", then "FIRING_WALK x y range
  // minRange leftOutA leftOutB lineOfFire used" for each); an older file has none (hasFiringWalks
  // false), and the loaded game makes its walks afresh.
  bool hasFiringWalks = false;
  TKeptFiringWalks firingWalks;
  bool hasSight = false;
  struct THexSight {
    int32_t x, y;
    int16_t counts[9];
  };
  std::vector<THexSight> sight;
  // What the last path search left that the next one reads ("SEARCH" and its values, in the
  // order of RunSearchValueNames): the goal hex, scores and flags of the search context, the
  // job choice and the job and attack distances. Empty in a file of an older version.
  std::vector<int32_t> search;
  // The sides' behaviour switches ("SIDE_SWITCHES" and 9 x 14 values); empty in an older file.
  std::vector<int32_t> sideSwitches;
  // Whether the script had its first tick; a file of an older version says nothing (-1).
  int32_t scriptFirstTickDone = -1;
  // The highest unit identifier handed out ("UNIT_COUNT"; -1 in a file of an older version), which
  // a unit gone since left above the units of the map state, and the identifiers given back for
  // the next new units ("RETURNED_UNIT_IDS 1 n id1 .. idn"): the units created after loading get
  // the identifiers they would have got.
  int32_t unitCount = -1;
  std::vector<int32_t> returnedUnitIds;
  // The form of the file ("VERSION"; 1 in a file without it, which names a crate in a unit's
  // values by the identifier all crates share; later forms by the crate's place in the crate
  // list, -1 the head, -2 the next ...).
  int32_t version = 1;
  // Every record of the units' requests to step aside and who holds which ("LINKS", then "LINK k
  // requester references count x0 y0 .. xc yc" for the records in the order of the requesters'
  // lists, followed by those whose requester is gone, and "LINK_HOLDER unit k"): the map state
  // keeps only a requester's first record. An older file has none (hasLinks false).
  bool hasLinks = false;
  struct TLink {
    int32_t requester;   // 0: gone
    int32_t references;
    std::vector<int32_t> hexes;  // entry 0 and the hexes to clear, column and row each
  };
  std::vector<TLink> links;
  struct THolder {
    int32_t unit;  // a unit's identifier or a crate's place as above
    int32_t link;
  };
  std::vector<THolder> holders;
  // A unit's action or task aimed at a crate, which the map state cannot name ("CRATE_TARGET unit
  // slot crate": slot 0 the action, k the k-th task of its list).
  struct TCrateTarget {
    int32_t unit, slot, crate;
  };
  std::vector<TCrateTarget> crateTargets;
  // The orders waiting in the local queue ("ORDER tick sender n b1 .. bn", the text's bytes).
  struct TOrder {
    int32_t tick, sender;
    std::string text;
  };
  std::vector<TOrder> orders;
};
// The names of the values of a "UNIT" line, in their order.
std::vector<std::string> RunUnitValueNames();
std::vector<std::string> RunSearchValueNames();
TRunState CurrentRunState();
std::string RunStateText(const TRunState& r);
// A unit number outside the unit table, a value that is no number and a file that ends before
// "END_OF_RUN_STATE" raise EReadException.
TRunState ParseRunState(const std::string& text, const std::string& name);
// The steps of loading a run state: what goes with the world just read from the map state (the
// numbering of the units, the request records, the commanders' values, the actions; a
// commander's values that do not fit raise EReadException naming the file), and the rest kept
// for FinishSavedGameLoad.
void ApplyRunStateAfterMap(const TRunState& run, const std::string& name);
void KeepRunStateForFinish(TRunState run);
// The last step of loading a save, once the session is prepared (which starts the unit loop
// afresh): the unit loop goes on where the save left it, and the player's game options apply, as
// a loaded game does not pass tick 1 again.
void FinishSavedGameLoad();
// What a load that failed had kept for FinishSavedGameLoad is dropped.
void ForgetSavedGameLoad();

// The unit identifier list of the running session in a file of its own.
void WriteUnitIdentifiers(const std::string& path);
void ReadUnitIdentifiers(const std::string& path);

// Folder helpers.
bool IsDirectory(const std::string& path);
bool EnsureDirectories(const std::string& path);
void DeleteFolderFiles(const std::string& folder);
void DeleteFolderTree(const std::string& folder);
void ClearProfileSaveFolder(const std::string& name);

// Packs the working folder of a save into an archive file. The caller owns that file: it takes
// the old save's place only when Pack returned true.
class TSaveArchiveWriter {
 public:
  virtual ~TSaveArchiveWriter() = default;
  virtual bool Pack(const std::string& folder, const std::string& archivePath, std::string& error) = 0;
};
// The archive writer of the game ("savepak").
TSaveArchiveWriter& DefaultSaveArchiveWriter();
// The writer saves use; null gives the default back.
void SetSaveArchiveWriter(TSaveArchiveWriter* writer);

// What the saves need of the script beyond the life cycle's hooks: its state and its named units.
// The script fills the slots at start-up; an empty slot is skipped (its part is not saved or not
// restored).
struct TSavedGameHooks {
  // The running script state as the text of "vesk.txt", and restoring it into the loaded script
  // (which then does not run its starting block again).
  std::function<std::string()> writeScriptState;
  std::function<void(const std::string& text)> readScriptState;
  // The unit identifier list: false when there is none; replacing it.
  std::function<bool(TUnitIdentPairs& pairs)> unitIdentifiers;
  std::function<void(const TUnitIdentPairs& pairs)> setUnitIdentifiers;
  // Whether the script has had its first tick (its starting block ran), and setting it after the
  // script state was restored (a game saved before its first tick still runs the block).
  std::function<bool()> scriptFirstTickDone;
  std::function<void(bool done)> setScriptFirstTickDone;
};
TSavedGameHooks& SavedGameHooks();
THookSlots SavedGameHookSlots();

}  // namespace zk
