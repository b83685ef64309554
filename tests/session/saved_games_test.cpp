// Saved games: the description, the dialogue log and unit identifier files, and whole saves
// written into a game folder of their own and read back through the archive set.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/foundation/Global.h"
#include "engine/foundation/PPak.h"
#include "engine/foundation/PPakLink.h"
#include "engine/foundation/URegTree.h"
#include "engine/foundation/tsoubor.h"
#include "engine/behaviour/TTaskNode.h"
#include "engine/behaviour/UCommandQueue.h"
#include "engine/behaviour/UMikroSearch.h"
#include "engine/behaviour/UPeopleGoals.h"
#include "engine/behaviour/UUnitLink.h"
#include "engine/behaviour/UUnitLoop.h"
#include "engine/session/SMapState.h"
#include "engine/session/SMapValues.h"
#include "engine/session/UCampaignSaves.h"
#include "engine/session/UGameTick.h"
#include "engine/session/USavedGames.h"
#include "engine/session/USessionLife.h"
#include "engine/world/U_Map.h"
#include "engine/world/UCreation.h"
#include "engine/world/UExperience.h"
#include "engine/world/UUnitStats.h"
#include "engine/session/USessionState.h"
#include "platform/fs/FileSystem.h"
#include "tests/session/map_state_fixture.h"

namespace zk::saved_games_test {
namespace {

namespace stdfs = std::filesystem;

// Checks the files a saved game consists of, first one by one as bytes or text, then as whole
// saves in a temporary game folder. The file tests write a value, read it back, and feed damaged
// input whose error must name the file. The whole-save tests build a world, save it, clear the
// live state and load again, so that whatever is found afterwards came from the save. Script and
// session hooks are faked through one global pointer, and the world, the session, the dialogue log
// and the archive set are globals which the fixture sets up and tears down.
std::vector<uint8_t> SaveTestBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Gives the message of the exception thrown, or an empty string when the read succeeds. Callers
// search the result for a non-empty part, so input that is wrongly accepted fails the check too.
std::string ReadErrorOf(const std::function<void()>& read) {
  try {
    read();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// Texts a reader refuses, each with a part of the message it must give; every message also
// names the file.
struct TRefusedText {
  const char* text;
  const char* message;
};
// Both the message part and the file name are looked for in one error. A reader that accepts a bad
// text fails both checks, and the text is printed to tell the cases apart.
void ExpectRefused(const std::vector<TRefusedText>& cases, const std::string& file,
                   const std::function<void(const std::string& text, const std::string& file)>& read) {
  for (const auto& c : cases) {
    const std::string error = ReadErrorOf([&] { read(c.text, file); });
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
    EXPECT_NE(error.find(file), std::string::npos) << c.text;
  }
}

// ---- the dialogue log file ------------------------------------------------------------------------

std::vector<uint8_t> DialogHeaderBytes(int32_t count) {
  // The header is a length byte of 15, the 15 characters, then the count in four bytes, lowest
  // first: 20 bytes in all. The cast to unsigned lets a test write a negative count, so -1 becomes
  // four bytes of 0xFF.
  std::vector<uint8_t> b{15};
  const std::string h = "Dialogs Log 1.0";
  b.insert(b.end(), h.begin(), h.end());
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(count) >> (8 * i)));
  return b;
}

// Lowest byte first, so 0x1234 is appended as 34 12 00 00.
void PutLE32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

TEST(DialogLogFile, EmptyLogIsHeaderAndZeroCount) {
  EXPECT_EQ(DialogLogBytes({}), DialogHeaderBytes(0));
  EXPECT_TRUE(ParseDialogLog(DialogHeaderBytes(0), "dialogs.bin").empty());
}

TEST(DialogLogFile, EntriesRoundTripWithTheirByteCounts) {
  // The entries cover an empty text, characters beyond ASCII, a flag at the top of a byte and a
  // negative position, where a wrong width or sign would show.
  const std::vector<TDialogLog> log = {
      {u"Hello", 0, 1, 17, 0},
      {u"", 4, 0, 0, 0},
      {u"\u010Ce\u0161tina \u2014 ok", 10, 255, -5, 77},
  };
  const std::vector<uint8_t> bytes = DialogLogBytes(log);
  // The first text of 5 characters is written with the byte count 10.
  const size_t first = DialogHeaderBytes(0).size();
  // The length counts bytes, not characters: five UTF-16 units make 10. It takes two bytes, low
  // one first, directly after the 20-byte header.
  EXPECT_EQ(bytes[first], 10);
  EXPECT_EQ(bytes[first + 1], 0);
  const std::vector<TDialogLog> back = ParseDialogLog(bytes, "dialogs.bin");
  ASSERT_EQ(back.size(), log.size());
  for (size_t i = 0; i < log.size(); ++i) {
    EXPECT_EQ(back[i].text, log[i].text);
    EXPECT_EQ(back[i].kind, log[i].kind);
    EXPECT_EQ(back[i].flag, log[i].flag);
    EXPECT_EQ(back[i].unitOrX, log[i].unitOrX);
    EXPECT_EQ(back[i].y, log[i].y);
  }
}

TEST(DialogLogFile, KindAndFlagKeepTheirLowBytes) {
  // A hand-made entry: a two-byte length, the text, then four 32-bit numbers for kind, flag,
  // unitOrX and y. The kind 0x1234 must come back as 0x34 and the flag 0xFFFF01 as 0x01; the upper
  // bytes are dropped and are no error.
  std::vector<uint8_t> b = DialogHeaderBytes(1);
  b.insert(b.end(), {2, 0, 'A', 0});
  PutLE32(b, 0x1234);
  PutLE32(b, 0xFFFF01);
  PutLE32(b, 3);
  PutLE32(b, 4);
  const auto log = ParseDialogLog(b, "dialogs.bin");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].text, u"A");
  EXPECT_EQ(log[0].kind, 0x34);
  EXPECT_EQ(log[0].flag, 0x01);
}

TEST(DialogLogFile, OtherHeadersAreIgnoredAndDamageIsAnError) {
  EXPECT_TRUE(ParseDialogLog({}, "dialogs.bin").empty());
  // Empty input, or a well-formed header with another text, counts as no log at all. Only input
  // that begins with the right header can be damaged.
  EXPECT_TRUE(ParseDialogLog({3, 'a', 'b', 'c', 0, 0, 0, 0}, "dialogs.bin").empty());
  std::vector<uint8_t> cut = DialogLogBytes({{u"Hello", 0, 1, 17, 0}});
  // Three bytes fewer leave the entry's last number with a single byte.
  cut.resize(cut.size() - 3);
  std::vector<uint8_t> odd = DialogHeaderBytes(1);
  // The text length 3 is odd and so cannot hold whole UTF-16 units. The 16 zero bytes added next
  // supply the four numbers, which leaves the length as the only thing wrong.
  odd.insert(odd.end(), {3, 0, 'A', 0, 0});
  odd.resize(odd.size() + 16);
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } damaged[] = {
      {"the count alone", [] { auto b = DialogHeaderBytes(0); b.resize(b.size() - 2); return b; }()},
      {"an entry cut short", cut},
      {"more entries than bytes", DialogHeaderBytes(2000000000)},
      {"a negative count", DialogHeaderBytes(-1)},
      {"an odd text length", odd},
  };
  // The first case keeps 18 of the 20 header bytes, which is half the count. The two bad counts
  // have no entry bytes after them, so a reader that trusted the number would run past the end.
  for (const auto& c : damaged) {
    const std::string error = ReadErrorOf([&] { ParseDialogLog(c.bytes, "dialogs.bin"); });
    EXPECT_NE(error.find("dialogue log dialogs.bin is damaged"), std::string::npos) << c.what << ": " << error;
  }
}

// ---- the unit identifiers file --------------------------------------------------------------------

TEST(UnitIdentifiersFile, SortedOnceAndQuotedWhenBlank) {
  // ALPHA repeats Alpha in other letters. Names are compared without regard to case and the first
  // one wins, so 9 stays and 4 is dropped. The input is out of order to show that the writer
  // sorts.
  const TUnitIdentPairs pairs = {{"zed", 3}, {"Alpha", 9}, {"two words", 12}, {"ALPHA", 4}, {"beta", 1}};
  const std::string text = UnitIdentifiersText(pairs);
  EXPECT_EQ(text,
            "UNIT_IDENTIFIERS\r\n  Alpha 9\r\n  beta 1\r\n  \"two words\" 12\r\n  zed 3\r\n"
            "END_OF_UNIT_IDENTIFIERS\r\n");
  // Reading takes the quotes off again, so the list equals the sorted one without the duplicate
  // and not the list first passed in.
  const TUnitIdentPairs back = ParseUnitIdentifiers(text, "unit_idents.txt");
  const TUnitIdentPairs expected = {{"Alpha", 9}, {"beta", 1}, {"two words", 12}, {"zed", 3}};
  EXPECT_EQ(back, expected);
}

TEST(UnitIdentifiersFile, DamagedFilesNameTheFileAndLine) {
  // The last case stops between a name and its number. It asks only for the file name, while the
  // first also wants the bad word and a line.
  ExpectRefused({
      {"UNIT_IDENTIFIERS\r\n  a 1\r\n  b x\r\nEND_OF_UNIT_IDENTIFIERS\r\n", "'x' is not a valid integer value (at line"},
      {"UNIT_IDENTIFIERS\r\n  a 1\r\n", "END_OF_UNIT_IDENTIFIERS expected"},
      {"", "END_OF_UNIT_IDENTIFIERS expected"},
      {"UNIT_IDENTIFIERS a", "unit_idents.txt"},
      },
      "unit_idents.txt", [](const std::string& t, const std::string& f) { ParseUnitIdentifiers(t, f); });
}

// ---- the description ------------------------------------------------------------------------------

TEST(SaveDescription, WriterOrderAndRoundTrip) {
  // The names of the map, script state and dialogue files are not set here, yet the expected text
  // has them: they come from the defaults of the structure.
  TSaveDescription d;
  d.hasAnswer = true;
  d.answer = 2;
  d.hasCampaign = true;
  d.campaignPrefix = "Am";
  d.campaignSave = "Am05a-0$1$M";
  d.mission = "__Am\\am05";
  d.unitIdentifiers = "unit_idents.txt";
  d.inputFile = "input.txt";
  d.outputFile = "Missions\\__Am\\out.txt";
  d.savedAndLoaded = true;
  d.gameWasPaused = true;
  const std::string text = SaveDescriptionText(d);
  EXPECT_EQ(text,
            "SAVE\r\n  ANSWER 2\r\n  CAMPAIGN Am Am05a-0$1$M\r\n  MISSION __Am\\am05\r\n"
            "  UNIT_IDENTIFIERS unit_idents.txt\r\n  INPUT_FILE input.txt\r\n  OUTPUT_FILE Missions\\__Am\\out.txt\r\n"
            "  MAP map.txt\r\n  VESK vesk.txt\r\n  SAVED_AND_LOADED\r\n  DIALOGS dialogs.bin\r\n  GAMEWASPAUSED\r\n"
            "END_OF_SAVE\r\n");
  // The parsed description is written out again and the texts compared, so a field lost or changed
  // in reading shows up without comparing the members one by one.
  const TSaveDescription back = ParseSaveDescription(text, "description.txt");
  EXPECT_EQ(SaveDescriptionText(back), text);

  // Outside a campaign only the keywords that are always written remain; unknown words are skipped.
  const TSaveDescription plain =
      ParseSaveDescription("SAVE MISSION Sample NEWTHING MAP map.txt VESK vesk.txt DIALOGS dialogs.bin END_OF_SAVE", "d");
  EXPECT_EQ(SaveDescriptionText(plain),
            "SAVE\r\n  MISSION Sample\r\n  MAP map.txt\r\n  VESK vesk.txt\r\n  DIALOGS dialogs.bin\r\nEND_OF_SAVE\r\n");
}

TEST(SaveDescription, DamagedOrUnsafeDescriptionsAreRefused) {
  // The refusals differ in strictness. MAP, VESK and DIALOGS may name no folder at all, so a/b is
  // refused, while OUTPUT_FILE may lie in a subfolder of the game, as Missions\__Am\out.txt does
  // in the test before, but may not be absolute, climb with .. or name a drive. Both kinds of
  // slash are tried.
  ExpectRefused({
      {"", "END_OF_SAVE expected"},
      {"SAVE MISSION m MAP map.txt", "END_OF_SAVE expected"},
      {"SAVE MAP map.txt END_OF_SAVE", "MISSION expected"},
      {"SAVE MISSION m END_OF_SAVE", "MAP expected"},
      {"SAVE MISSION", "value of MISSION is missing"},
      {"SAVE ANSWER x MISSION m MAP map.txt END_OF_SAVE", "ANSWER"},
      {"SAVE MISSION ..\\..\\etc MAP map.txt END_OF_SAVE", "not a mission name"},
      {"SAVE MISSION /etc MAP map.txt END_OF_SAVE", "not a mission name"},
      {"SAVE MISSION m MAP ..\\map.txt END_OF_SAVE", "MAP names a file outside the save"},
      {"SAVE MISSION m MAP map.txt VESK /etc/passwd END_OF_SAVE", "VESK names a file outside the save"},
      {"SAVE MISSION m MAP map.txt DIALOGS a/b END_OF_SAVE", "DIALOGS names a file outside the save"},
      {"SAVE CAMPAIGN Am ..\\x MISSION m MAP map.txt END_OF_SAVE", "CAMPAIGN names a file outside the save"},
      {"SAVE MISSION m MAP map.txt OUTPUT_FILE /tmp/x END_OF_SAVE", "OUTPUT_FILE names a file outside the game"},
      {"SAVE MISSION m MAP map.txt OUTPUT_FILE ..\\x END_OF_SAVE", "OUTPUT_FILE names a file outside the game"},
      {"SAVE MISSION m MAP map.txt OUTPUT_FILE C:\\x END_OF_SAVE", "OUTPUT_FILE names a file outside the game"},
      },
      "description.txt", [](const std::string& t, const std::string& f) { ParseSaveDescription(t, f); });
}

// ---- whole saves ----------------------------------------------------------------------------------

// Script hooks standing in for the script: a text state and an identifier list.
struct TFakeScript {
  // What a save asks for and what a load hands back are separate fields, so a test can change the
  // state after saving and still see which one the save held.
  std::string state = "script state 1";
  std::string restored;
  // When false, the hook reports that there is no identifier list, even though the list itself is
  // filled.
  bool hasList = true;
  TUnitIdentPairs list = {{"Hero", 5}, {"big tank", 7}};
  TUnitIdentPairs restoredList;
  int missionCodeLoads = 0;
};
// The hook lambdas capture nothing and reach the running test's script through this pointer. It is
// null outside a test.
TFakeScript* g_savedGamesFakeScript = nullptr;

// A game folder of its own with a folder archive set over it, a profile and a world.
class SavedGamesTest : public map_state_test::MapStateTest {
 protected:
  void SetUp() override {
    MapStateTest::SetUp();
    oldGame_ = fs::GameFolder();
    folder_ = fs::MakeTempFolder("saved_games");
    // Paths are made by plain concatenation from here on, so the folder must end in a slash.
    if (folder_.back() != '/') folder_ += '/';
    fs::SetGameFolder(folder_);
    stdfs::create_directories(folder_ + "Missions/Sample");
    std::ofstream(folder_ + "Missions/Sample/description.txt") << "MISSION\r\nMAP \"map.bin\"\r\nEND_OF_MISSION\r\n";
    // The archive set covers the temporary folder, which therefore must exist first. The hook
    // below reads through GameReadFile and turns the bytes into a string.
    GameArchive = std::make_unique<TPak>("GamePak", folder_, "");
    GetDataFileHooks().LoadGameFile = [](const std::string& n, std::string& out) {
      std::vector<uint8_t> bytes;
      if (!GameReadFile(n, bytes)) return false;
      out.assign(bytes.begin(), bytes.end());
      return true;
    };
    oldProfile_ = CurrentProfileName;
    CurrentProfileName = u"Tester";
    ResetGameSessionState();
    GameSession().missionName = "Sample";
    ClearDialogLog();
    // Two entries to start with; later tests count on this number to see whether a log was
    // restored, kept or extended.
    DialogLog() = {{u"Briefing", 0, 4, 0, 0}, {u"Hero: go", 0, 1, 5, 0}};
    script_ = TFakeScript{};
    g_savedGamesFakeScript = &script_;
    TSavedGameHooks& h = SavedGameHooks();
    oldHooks_ = h;
    // The old hooks are copied first, then all are emptied, so that none left over from elsewhere
    // takes part in a save.
    h = TSavedGameHooks{};
    h.writeScriptState = [] { return g_savedGamesFakeScript->state; };
    h.readScriptState = [](const std::string& text) { g_savedGamesFakeScript->restored = text; };
    h.unitIdentifiers = [](TUnitIdentPairs& pairs) {
      pairs = g_savedGamesFakeScript->list;
      return g_savedGamesFakeScript->hasList;
    };
    h.setUnitIdentifiers = [](const TUnitIdentPairs& pairs) { g_savedGamesFakeScript->restoredList = pairs; };
    oldSessionHooks_ = SessionHooks();
    SessionHooks().loadMissionCode = [] {
      ++g_savedGamesFakeScript->missionCodeLoads;
      return true;
    };
    map_state_test::BuildEveryKindWorld();
    // The tick counter is brought in line with the tick of the world just built, which is 1234 as
    // the first test finds after loading.
    SetGameTickCounter(MapValues.tick);
  }
  // Undoes SetUp. The archive set is released before the folder under it is deleted, and the base
  // class, set up first, is torn down last.
  void TearDown() override {
    // The writers a test installs are its local objects, so the pointer must not outlive the test.
    SetSaveArchiveWriter(nullptr);
    SavedGameHooks() = oldHooks_;
    SessionHooks() = oldSessionHooks_;
    g_savedGamesFakeScript = nullptr;
    GameArchive.reset();
    ResetDataFileHooks();
    CurrentProfileName = oldProfile_;
    ResetGameSessionState();
    ClearDialogLog();
    fs::SetGameFolder(oldGame_);
    fs::RemoveTree(folder_);
    MapStateTest::TearDown();
  }

  // The folder depends on the profile name that SetUp stores, Tester.
  std::string SavesPath() const { return folder_ + "UserProfiles/normal/Tester/GameSaves/"; }
  std::string ArchiveOf(const std::string& name) const { return SavesPath() + name + ".zkp"; }

  std::vector<std::string> EntriesOf(const std::string& archive) {
    // The archive is opened by its path without the extension, so the four characters of ".zkp"
    // are cut off. The names are sorted because the tests compare them with a sorted list.
    TPak pak("t", "", "|" + archive.substr(0, archive.size() - 4));
    std::vector<std::string> names;
    for (size_t i = 0; i < pak.EntryCount(); ++i) names.push_back(pak.EntryAt(i).Name);
    std::sort(names.begin(), names.end());
    return names;
  }

  // Loads the save as the session does: its archive mounted in the archive set.
  void LoadSave(const std::string& name) {
    // A save may be an archive or a plain folder, and only an archive is mounted. Without the
    // archive the same call reads the folder, which several tests use to load hand-made saves.
    const bool exists = fs::FileExists(ArchiveOf(name));
    if (exists) AddPakFile(*GameArchive, SavedGameArchiveName(name), false);
    try {
      ReadSavedGame(name, exists);
    } catch (...) {
      // A failed load must unmount as well, or the next load would still find the broken save's
      // files in the archive set. The exception goes on to the caller, which checks its message.
      if (exists) RemovePakFile(*GameArchive, SavedGameArchiveName(name));
      throw;
    }
    if (exists) RemovePakFile(*GameArchive, SavedGameArchiveName(name));
  }

  // ASSERT_TRUE leaves only this helper when it fails; the calling test goes on and reports its
  // own failures after it.
  void Save(const std::string& name) {
    std::string error;
    ASSERT_TRUE(SaveGame(name, "", error)) << error;
  }

  std::string folder_, oldGame_;
  std::u16string oldProfile_;
  TSavedGameHooks oldHooks_;
  TSessionHooks oldSessionHooks_;
  TFakeScript script_;
};

TEST_F(SavedGamesTest, SaveAndLoadRestoreWorldScriptLogAndIdentifiers) {
  // Flags that differ from a fresh session, so the reset before loading cannot hide that they were
  // not saved.
  GameSession().loadedPlayerSave = true;
  GameSession().wasPaused = true;
  const TMapImage before = WriteMapImage(true);
  Save("First");
  EXPECT_EQ(EntriesOf(ArchiveOf("First")),
            (std::vector<std::string>{"description.txt", "dialogs.bin", "map.bin", "nodes.bin", "run_state.txt",
                                      "unit_idents.txt", "vesk.txt"}));
  EXPECT_FALSE(stdfs::exists(SavesPath() + "temp")) << "the working folder goes once the archive is whole";

  ClearMapState();
  ClearDialogLog();
  ResetGameSessionState();
  // With the script's own state emptied, the text found after loading can only come from the save.
  script_.state.clear();
  LoadSave("First");
  const TMapImage after = WriteMapImage(true);
  EXPECT_EQ(after.map, before.map);
  EXPECT_EQ(after.nodes, before.nodes);
  EXPECT_EQ(GameTickCounter(), 1234);
  EXPECT_TRUE(GameSession().missionLoaded);
  EXPECT_EQ(script_.restored, "script state 1");
  // The list was given with Hero first and comes back sorted without regard to case, so "big tank"
  // leads.
  EXPECT_EQ(script_.restoredList, (TUnitIdentPairs{{"big tank", 7}, {"Hero", 5}}));
  EXPECT_EQ(script_.missionCodeLoads, 1);
  ASSERT_EQ(DialogLog().size(), 2u);
  EXPECT_EQ(DialogLog()[1].text, u"Hero: go");
  EXPECT_EQ(DialogLog()[1].unitOrX, 5);
  const TGameSessionState& g = GameSession();
  EXPECT_TRUE(g.loadedPlayerSave);
  // One keyword in the description brings back both: the loaded game is paused, and it remembers
  // that it was.
  EXPECT_TRUE(g.gamePaused && g.wasPaused);
  EXPECT_FALSE(g.quickRestartSave);
  EXPECT_EQ(g.campaignMissionNumber, 1);
}

// The unit loop and the actions in progress go on where the save left them, once the session
// is prepared (which starts the unit loop afresh).
TEST_F(SavedGamesTest, TheUnitLoopAndActionsInProgressGoOnAfterLoading) {
  const std::string sample = std::string(ZK_BINARY_DIR) + "/generated/Data1/Missions/SampleWorld/";
  ReadMapImage({SaveTestBytes(sample + "map.bin"), SaveTestBytes(sample + "nodes.bin")}, true);
  tclovek* unit = nullptr;
  // Takes the first unit present. Which one it is does not matter, so only its identifier is
  // remembered: the pointer is worthless once the map state is cleared.
  for (int32_t id = 1; id <= kMaxUnits && !unit; ++id) unit = UnitTable[id];
  ASSERT_NE(unit, nullptr);
  const int32_t id = unit->id;
  unit->action = 2;  // a move: the map state keeps no progress for it
  unit->actionTotal = 20;
  unit->actionDone = 7;
  // Three values other than those of a fresh loop, so that none can pass by standing at its
  // default.
  PathSearchBudget = 4000;
  RoundRobinStart = 19;
  ResumeUnitId = 3;
  Save("Running");
  ClearMapState();
  ResetUnitLoopState();
  LoadSave("Running");
  ASSERT_NE(UnitTable[id], nullptr);
  EXPECT_EQ(UnitTable[id]->actionTotal, 20);
  EXPECT_EQ(UnitTable[id]->actionDone, 7);
  // The order matters. ReadSavedGame keeps the loop's values aside, preparing the session resets
  // the loop, and only then may FinishSavedGameLoad put them in place; called earlier, its work
  // would be wiped out by the reset.
  ResetUnitLoopState();  // as the session's preparation does
  FinishSavedGameLoad();
  EXPECT_EQ(PathSearchBudget, 4000);
  EXPECT_EQ(RoundRobinStart, 19);
  EXPECT_EQ(ResumeUnitId, 3);
  ResetUnitLoopState();
  // A second call finds nothing kept aside, so the start stays at the reset value 1. Otherwise a
  // later session could take over the numbers of an old save.
  FinishSavedGameLoad();
  EXPECT_EQ(RoundRobinStart, 1) << "the values are taken once";
}

// The walks kept when the game was saved are kept in the loaded game: they are handed out free
// over the tick's fresh walks, as in the game that went on, while the others wait.
TEST_F(SavedGamesTest, TheKeptFiringWalksAreKeptAfterLoading) {
  const std::string sample = std::string(ZK_BINARY_DIR) + "/generated/Data1/Missions/SampleWorld/";
  ReadMapImage({SaveTestBytes(sample + "map.bin"), SaveTestBytes(sample + "nodes.bin")}, true);
  std::vector<tclovek*> units;
  for (int32_t id = 1; id <= kMaxUnits && units.size() < 2; ++id)
    if (UnitTable[id] && UnitTable[id]->kind == kKindPerson) units.push_back(UnitTable[id]);
  ASSERT_EQ(units.size(), 2u);
  const int32_t shooterId = units[0]->id, targetId = units[1]->id;
  // The weapon is set by hand and again after loading, because a walk is found again only if the
  // same question is asked.
  const auto arm = [](tclovek* u) {
    u->weaponKind = 1;
    u->range = 6;
    u->minRange = 0;
  };
  arm(units[0]);
  // Identifiers are used, not unit pointers, since loading creates new units. The walks start at
  // different hexes, number 3 at 19,15 for example, so that each is an entry of its own.
  const auto walkAt = [&](int i) {
    return FiringPositionCells(UnitTable[shooterId], UnitTable[targetId], 10 + 3 * i, 12 + i);
  };
  std::vector<std::vector<uint32_t>> unmetered;
  // The results found with no limit in force serve as the reference for the loaded game.
  for (int i = 0; i < 8; ++i) unmetered.push_back(walkAt(i));
  ResetUnitLoopState();
  // Walks are kept only between these two calls, so the save holds numbers 0 to 3 and knows
  // nothing of 4 to 7.
  KeepFiringWalks(true);
  for (int i = 0; i < 4; ++i) walkAt(i);
  KeepFiringWalks(false);
  Save("Walks");
  ClearMapState();
  ResetUnitLoopState();
  LoadSave("Walks");
  ResetUnitLoopState();  // as the session's preparation does
  FinishSavedGameLoad();
  arm(UnitTable[shooterId]);  // the loaded unit's weapon comes from its class again
  KeepFiringWalks(true);
  // No fresh walk is allowed and the limit is on, so an answer can only come from the kept walks.
  // Numbers 0 to 3 must be answered with the cells found before, and 4 to 7 must be refused.
  FreshFiringWalksLeft = 0;
  MeterFreshFiringWalks = true;
  for (int i = 0; i < 8; ++i) {
    // Cleared each time so that a refusal is counted for its own walk and not for the ones after
    // it.
    FreshFiringWalkRefused = false;
    const std::vector<uint32_t> cells = walkAt(i);
    EXPECT_EQ(FreshFiringWalkRefused, i >= 4) << i;
    if (i < 4) {
      EXPECT_EQ(cells, unmetered[static_cast<size_t>(i)]) << i;
    }
  }
  // These are globals shared by the test program; a limit left on would refuse walks in later
  // tests.
  MeterFreshFiringWalks = false;
  FreshFiringWalkRefused = false;
  KeepFiringWalks(false);
  RefillFreshFiringWalks();
  ResetUnitLoopState();
}

// A person whose experience has just reached a threshold keeps the level the game gave it: the
// map state holds the experience, from which the level made again at loading is one higher.
TEST_F(SavedGamesTest, APersonKeepsItsSkillLevelsAfterLoading) {
  const auto oldSkills = CreationHooks.skillsFromExperience;
  CreationHooks.skillsFromExperience = RecomputeSkillLevels;  // as the game's start-up joins them
  const std::string sample = std::string(ZK_BINARY_DIR) + "/generated/Data1/Missions/SampleWorld/";
  ReadMapImage({SaveTestBytes(sample + "map.bin"), SaveTestBytes(sample + "nodes.bin")}, true);
  // The basic skill must be below 9 so that there is room for the level above, which the loaded
  // person must not get.
  tclovek* person = nullptr;
  for (int32_t id = 1; id <= kMaxUnits && !person; ++id)
    if (IsPersonUnit(UnitTable[id]) && UnitTable[id]->person.basicSkill[2] < 9) person = UnitTable[id];
  ASSERT_NE(person, nullptr);
  const int32_t id = person->id;
  TPersonTail& h = person->person;
  // The level is set to the basic one while the experience stands exactly at the first threshold.
  // Loading works out one level more from these numbers, so the saved level has to win over the
  // one worked out.
  h.skill[2] = h.basicSkill[2];
  h.experience[2] = CurrentExpThresholds()[1];  // reached, not passed: no level up in the game
  // The damage is taken after the stats were made from the lower level. Comparing it later shows
  // that the stats follow the restored level too, not just the number itself.
  RecomputeUnitAndHostStats(person);
  const int32_t damage = person->damageVs[1];
  Save("Threshold");
  ClearMapState();
  LoadSave("Threshold");
  ResetUnitLoopState();
  FinishSavedGameLoad();
  ASSERT_TRUE(IsPersonUnit(UnitTable[id]));
  EXPECT_EQ(UnitTable[id]->person.skill[2], UnitTable[id]->person.basicSkill[2]);
  EXPECT_EQ(UnitTable[id]->person.experience[2], CurrentExpThresholds()[1]);
  EXPECT_EQ(UnitTable[id]->damageVs[1], damage);
  CreationHooks.skillsFromExperience = oldSkills;
}

// What the map state cannot say comes back from the run state: the numbering of the units (a
// unit gone above the others, an identifier given back), a builder's reserved identifier, every
// request record of a requester with its holders, the actions, tasks and attacks aimed at
// crates, which all share one identifier, and the orders still waiting in the queue.
TEST_F(SavedGamesTest, NumberingRequestsAndCrateTargetsComeBack) {
  const std::string sample = std::string(ZK_BINARY_DIR) + "/generated/Data1/Missions/SampleWorld/";
  ReadMapImage({SaveTestBytes(sample + "map.bin"), SaveTestBytes(sample + "nodes.bin")}, true);
  std::vector<pjednotka> people, crates;
  for (int32_t id = 1; id <= UnitCount; ++id)
    if (UnitTable[id] && UnitTable[id]->kind == kKindPerson) people.push_back(UnitTable[id]);
  // The crates are gathered in list order. As they share one identifier, their place in this list
  // is what tells them apart, before and after loading.
  for (TCrateNode* c = CrateList; c; c = c->next) crates.push_back(c->unit);
  ASSERT_GE(people.size(), 5u);
  ASSERT_GE(crates.size(), 3u);
  // Of the three numbers above the old top, the first is given back, the second is held by a
  // builder and the third is simply used up. None of them has a unit, so the units on the map
  // alone would give a lower count.
  const int32_t highest = UnitCount;
  UnitCount = highest + 3;  // the three newest units are gone
  ReturnUnitId(highest + 1);
  people[4]->person.reservedBuildingId = static_cast<int16_t>(highest + 2);

  // The requester's list holds its newest record first.
  pjednotka requester = people[0];
  // The two records get different counts, and different numbers at different places, so a swap of
  // the records or of their indexes is noticed.
  TUnitLink* older = AddUnitLinkRecord(requester);
  older->count = 1;
  older->hexes[1][0] = 11;
  TUnitLink* newer = AddUnitLinkRecord(requester);
  newer->count = 2;
  newer->hexes[2][1] = 22;
  older->references = 1;
  // The newer record says 2 though only one unit holds it. Counting the holders at loading would
  // give 1, so the number itself must be saved.
  newer->references = 2;  // one holder gone
  people[1]->serveFor = older;
  people[2]->serveFor = newer;

  pjednotka hunter = people[3];
  // The action and the attack aim at different crates. If both came back through the shared
  // identifier, they would point at the same one.
  hunter->actionTarget = crates[1];
  hunter->attackTarget = crates[2];
  // The first task has no target and the second has one; a restored target must land on the right
  // task and leave the other empty.
  TTaskNode* task = AppendTask(hunter, 0);
  AppendTask(hunter, 0)->target = crates[2];
  task->code = 'A';

  // An order made after the tick's orders were carried out waits for the next tick.
  ClearCommandQueue();
  RequeueCommand("000000>M0001:0019 to:0040,0040 ", 1234, 2);
  // Pointers to units do not survive the clearing of the map, so the people are looked up again by
  // these numbers.
  const int32_t ids[] = {requester->id, people[1]->id, people[2]->id, hunter->id, people[4]->id};
  Save("Numbering");
  FreeAllUnitLinks();  // the fixture's world frees no link records with its units
  ClearMapState();
  ResetUnitLoopState();
  LoadSave("Numbering");
  ResetUnitLoopState();
  // The queue is emptied before FinishSavedGameLoad, which then has to add the waiting order. In
  // the other order the restored command would be lost.
  ClearCommandQueue();  // as the session's preparation does
  FinishSavedGameLoad();
  // A copy is taken for the checks and the queue emptied at once, so the order cannot reach a
  // later test.
  const std::vector<TWaitingOrder> orders = QueuedCommands();
  ClearCommandQueue();
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0].text, "000000>M0001:0019 to:0040,0040 ");
  EXPECT_EQ(orders[0].tick, 1234);
  EXPECT_EQ(orders[0].sender, 2);

  std::vector<pjednotka> after;
  for (TCrateNode* c = CrateList; c; c = c->next) after.push_back(c->unit);
  ASSERT_EQ(after.size(), crates.size());
  requester = UnitById(ids[0]);
  hunter = UnitById(ids[3]);
  ASSERT_TRUE(requester && hunter && UnitById(ids[1]) && UnitById(ids[2]) && UnitById(ids[4]));
  // The list starts with the newest record again, so the one with count 2 is first and the one
  // with count 1 follows, with nothing after it.
  auto* first = static_cast<TUnitLink*>(requester->request);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->next, nullptr);
  EXPECT_EQ(first->next->next, nullptr);
  EXPECT_EQ(first->count, 2);
  EXPECT_EQ(first->hexes[2][1], 22);
  EXPECT_EQ(first->references, 2);
  EXPECT_EQ(first->next->count, 1);
  EXPECT_EQ(first->next->hexes[1][0], 11);
  EXPECT_EQ(first->next->references, 1);
  // The holders must point at the very records in the requester's list, not at copies with equal
  // contents, hence the comparison of pointers.
  EXPECT_EQ(UnitById(ids[1])->serveFor, first->next);
  EXPECT_EQ(UnitById(ids[2])->serveFor, first);
  EXPECT_EQ(first->requester, requester);

  EXPECT_EQ(hunter->actionTarget, after[1]);
  EXPECT_EQ(hunter->attackTarget, after[2]);
  ASSERT_TRUE(hunter->tasks && hunter->tasks->next);
  EXPECT_EQ(hunter->tasks->target, nullptr);
  EXPECT_EQ(hunter->tasks->next->target, after[2]);
  EXPECT_EQ(UnitById(ids[4])->person.reservedBuildingId, highest + 2);

  // New units get the identifiers they would have got: the one given back, then the next new one.
  EXPECT_EQ(UnitCount, highest + 3);
  // With the old top at 50, for example, the count is 53 and 51 was given back: the first request
  // gets 51 and the second 54. The builder's 52 is not handed out.
  EXPECT_EQ(ReserveUnitId(), highest + 1);
  EXPECT_EQ(ReserveUnitId(), highest + 4);
  // Clearing the world does not free the request records, so the test frees the restored ones
  // itself.
  FreeAllUnitLinks();
}

TEST(RunStateFile, RoundTripAndDamage) {
  // Fills the optional parts and several extremes: a negative budget, unit 2000 at the top of the
  // table and a negative sight count. A number cut or read with the wrong sign changes the second
  // text.
  TRunState r;
  r.pathSearchBudget = -12;
  r.roundRobinStart = 5;
  r.resumeUnitId = 9;
  r.actions = {{3, 20, 7}, {2000, 0, 1}};
  r.units = {{3, {4, -1, 7}}};
  r.crates = {{0, {1, 2}}};
  r.commanders = {{127, {0}}};
  r.search = {5, 6};
  // The switches must be exactly 9 times 14, or 126 values; any other count is refused, as one of
  // the cases below shows.
  r.sideSwitches.assign(9 * 14, 1);
  r.hasSight = true;
  r.sight = {{3, 4, {0, 1, 2, 3, 4, 5, 6, 7, -16384}}};
  r.scriptFirstTickDone = 0;
  r.version = 2;
  r.unitCount = 2000;
  r.returnedUnitIds = {4, 1999};
  r.hasLinks = true;
  r.links = {{3, 2, {1, 2, 3, 4}}, {0, 1, {5, 6}}};
  // The holder -2 is a valid entry although unit 0 is refused below: negative numbers are not
  // units here.
  r.holders = {{7, 0}, {-2, 1}};
  r.crateTargets = {{3, 0, -1}, {3, 2, -4}};
  // The second order contains a zero byte and 0xFF. Its length 3 is given because a string made
  // from the literal alone would be empty, ending at the zero.
  r.orders = {{7, 0, "000007>x0001:0003 "}, {8, 3, std::string("\0\xff ", 3)}};
  r.hasFiringWalks = true;
  // 4000000000 does not fit a signed 32-bit number, so these values must be written and read as
  // unsigned.
  r.firingWalks = {4000000000u, {{3, 4, 7, 0, 0, 12, 1, 3999999999u}, {-2, 200, 1, 1, 5, 0, 0, 17}}};
  const std::string text = RunStateText(r);
  // The text is parsed and written again. Equal texts show that nothing was lost in either
  // direction, without comparing the members one by one.
  EXPECT_EQ(RunStateText(ParseRunState(text, "run_state.txt")), text);
  // A file of an older version: crates named by their identifier, no numbering, no request records.
  const TRunState old = ParseRunState("RUN_STATE PATH_SEARCH_BUDGET 1 UNIT 3 1 0 END_OF_RUN_STATE", "run_state.txt");
  EXPECT_EQ(old.version, 1);
  EXPECT_EQ(old.unitCount, -1);
  EXPECT_FALSE(old.hasLinks);
  EXPECT_FALSE(old.hasFiringWalks);
  // A state read from an older file stays one when written: it gains no VERSION line, which would
  // promise the newer parts it lacks.
  EXPECT_EQ(RunStateText(old).find("VERSION"), std::string::npos);
  std::string tooMany = "RUN_STATE";
  // The loop runs up to and including kMaxUnits, which gives one line more than there can be
  // units. Each line is valid by itself; only their number is wrong.
  for (int i = 0; i <= kMaxUnits; ++i) tooMany += " ACTION 1 1 1";
  tooMany += " END_OF_RUN_STATE";
  // Many cases stand just past a limit: unit 2001, crate -1, commander 128, sender 256 and 31
  // hexes. Others break the order, such as a first link numbered 1 or a firing walk before its
  // heading. Where a list is too short, the closing keyword is read as a number and named in the
  // error. The table points into tooMany, which must not change or go until the call returns.
  ExpectRefused({
      {"RUN_STATE ACTION 5 1073741825 1 END_OF_RUN_STATE", "the action of unit 5 is out of range"},
      {"RUN_STATE ACTION 5 1 -1 END_OF_RUN_STATE", "the action of unit 5 is out of range"},
      {"RUN_STATE ACTION 5 2147483647 2147483647 END_OF_RUN_STATE", "out of range"},
      {tooMany.c_str(), "more ACTION lines than units is out of range"},
      {"RUN_STATE UNIT 3 -1 END_OF_RUN_STATE", "-1 values of unit 3 is out of range"},
      {"RUN_STATE UNIT 3 999999 END_OF_RUN_STATE", "999999 values of unit 3 is out of range"},
      {"RUN_STATE CRATE -1 0 END_OF_RUN_STATE", "no crate -1"},
      {"RUN_STATE MC 128 0 END_OF_RUN_STATE", "no commander slot 128"},
      {"RUN_STATE HEX_SIGHT 300 1 0 0 0 0 0 0 0 0 0 END_OF_RUN_STATE", "no hex 300,1"},
      {"RUN_STATE HEX_SIGHT 3 1 40000 0 0 0 0 0 0 0 0 END_OF_RUN_STATE", "sight count 40000 is out of range"},
      {"RUN_STATE SIDE_SWITCHES 1 3 1 1 1 END_OF_RUN_STATE", "the sides' switches are 126 values"},
      {"RUN_STATE SCRIPT_FIRST_TICK_DONE 2 END_OF_RUN_STATE", "SCRIPT_FIRST_TICK_DONE is 0 or 1"},
      {"RUN_STATE ACTION 2001 1 1 END_OF_RUN_STATE", "no unit 2001"},
      {"RUN_STATE ACTION 0 1 1 END_OF_RUN_STATE", "no unit 0"},
      {"RUN_STATE ACTION 5 x 1 END_OF_RUN_STATE", "'x' is not a valid integer"},
      {"RUN_STATE ROUND_ROBIN_START 5000 END_OF_RUN_STATE", "outside the unit table"},
      {"RUN_STATE RESUME_UNIT -1 END_OF_RUN_STATE", "outside the unit table"},
      {"RUN_STATE PATH_SEARCH_BUDGET 1", "END_OF_RUN_STATE expected"},
      {"RUN_STATE OTHER 1 END_OF_RUN_STATE", "END_OF_RUN_STATE expected but 'OTHER' found"},
      {"RUN_STATE VERSION 3 END_OF_RUN_STATE", "VERSION 3 is not known"},
      {"RUN_STATE UNIT_COUNT 2001 END_OF_RUN_STATE", "UNIT_COUNT 2001 is out of range"},
      {"RUN_STATE RETURNED_UNIT_IDS 1 2 5 0 END_OF_RUN_STATE", "no unit 0"},
      {"RUN_STATE LINKS LINK 1 3 1 0 0 0 END_OF_RUN_STATE", "LINK 0 expected"},
      {"RUN_STATE LINKS LINK 0 2001 1 0 0 0 END_OF_RUN_STATE", "no unit 2001"},
      {"RUN_STATE LINKS LINK 0 3 -1 0 0 0 END_OF_RUN_STATE", "-1 holders of link 0 is out of range"},
      {"RUN_STATE LINKS LINK 0 3 1 31 END_OF_RUN_STATE", "31 hexes of link 0 is out of range"},
      {"RUN_STATE LINKS LINK 0 3 1 1 0 0 END_OF_RUN_STATE", "'END_OF_RUN_STATE' is not a valid integer"},
      {"RUN_STATE LINKS LINK_HOLDER 5 0 END_OF_RUN_STATE", "no link 0"},
      {"RUN_STATE LINKS LINK 0 3 1 0 0 0 LINK_HOLDER 0 0 END_OF_RUN_STATE", "no unit 0"},
      {"RUN_STATE CRATE_TARGET 3 1 2 END_OF_RUN_STATE", "the crate target of unit 3 is out of range"},
      {"RUN_STATE CRATE_TARGET 3 -1 -1 END_OF_RUN_STATE", "the crate target of unit 3 is out of range"},
      {"RUN_STATE ORDER -1 0 0 END_OF_RUN_STATE", "the order's tick or sender is out of range"},
      {"RUN_STATE ORDER 5 256 0 END_OF_RUN_STATE", "the order's tick or sender is out of range"},
      {"RUN_STATE ORDER 5 0 256 END_OF_RUN_STATE", "256 values of an order is out of range"},
      {"RUN_STATE ORDER 5 0 1 300 END_OF_RUN_STATE", "300 is no byte of an order"},
      {"RUN_STATE FIRING_WALK 1 1 5 0 0 0 1 0 END_OF_RUN_STATE", "FIRING_WALK before KEPT_FIRING_WALKS"},
      {"RUN_STATE KEPT_FIRING_WALKS 1 FIRING_WALK 1 1 300 0 0 0 1 0 END_OF_RUN_STATE",
       "the kept firing walk at 1,1 is out of range"},
      {"RUN_STATE KEPT_FIRING_WALKS 1 FIRING_WALK 1 1 5 0 0 2001 1 0 END_OF_RUN_STATE",
       "the kept firing walk at 1,1 is out of range"},
      {"RUN_STATE KEPT_FIRING_WALKS 1 FIRING_WALK 9 1 5 0 0 0 2 0 END_OF_RUN_STATE",
       "the kept firing walk at 9,1 is out of range"},
      {"RUN_STATE KEPT_FIRING_WALKS 1 FIRING_WALK 1 1 5 END_OF_RUN_STATE", "'END_OF_RUN_STATE' is not a valid integer"},
      },
      "run_state.txt", [](const std::string& t, const std::string& f) { ParseRunState(t, f); });
}

TEST_F(SavedGamesTest, ASaveFileOutsideTheProfileLoadsUnderAnyName) {
  const TMapImage before = WriteMapImage(true);
  std::string error;
  // The archive goes straight to the path given, without a save name or a profile folder.
  ASSERT_TRUE(WriteSavedGameFile(folder_ + "elsewhere.zkp", error)) << error;
  EXPECT_FALSE(stdfs::exists(SavesPath())) << "the profile's folders are not touched";
  // A missing folder is not created for such a path; the call fails and gives a reason with the
  // same opening words as SaveGame does.
  EXPECT_FALSE(WriteSavedGameFile(folder_ + "no/such/folder/x.zkp", error));
  EXPECT_EQ(error.rfind("Cannot save the game: ", 0), 0u) << error;
  // The profile's folder was not created by the write, so the copy needs it made first. The new
  // file name shows that a save does not depend on the name it was written under.
  stdfs::create_directories(SavesPath());
  stdfs::copy_file(folder_ + "elsewhere.zkp", ArchiveOf("Copied"));
  ClearMapState();
  LoadSave("Copied");
  EXPECT_EQ(WriteMapImage(true).map, before.map);
}

TEST_F(SavedGamesTest, ASaveWithoutIdentifierListOrInputLeavesThemOut) {
  // The list stays filled and only the hook's answer changes, so the answer alone must decide that
  // both the file and its keyword are left out.
  script_.hasList = false;
  Save("Plain");
  const auto entries = EntriesOf(ArchiveOf("Plain"));
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "unit_idents.txt"), 0);
  std::vector<uint8_t> description;
  {
    // The path again loses its ".zkp". The inner block closes the archive as soon as the
    // description has been read.
    TPak pak("t", "", "|" + ArchiveOf("Plain").substr(0, ArchiveOf("Plain").size() - 4));
    ASSERT_TRUE(pak.LoadFile("description.txt", description));
  }
  const std::string text(description.begin(), description.end());
  EXPECT_EQ(text.find("UNIT_IDENTIFIERS"), std::string::npos);
  EXPECT_EQ(text.find("INPUT_FILE"), std::string::npos);
  EXPECT_EQ(text.find("ANSWER"), std::string::npos);
  EXPECT_EQ(text.find("CAMPAIGN"), std::string::npos);
}

TEST_F(SavedGamesTest, ACampaignSaveNamesItsNodeAndTheChosenAlternative) {
  tcampsave node;
  node.name = "Am05a-0$1$M";
  TGameSessionState& g = GameSession();
  g.currentCampaignSave = &node;
  g.campaignPrefix = "Am";
  // Mission number 1 is the default and is not written, while 3 becomes ANSWER 3 ahead of the
  // campaign line. The expected text is compared from the first character, so nothing may stand
  // before it.
  const std::pair<int32_t, const char*> cases[] = {{1, "SAVE\r\n  CAMPAIGN Am Am05a-0$1$M\r\n  MISSION Sample"},
                                                   {3, "SAVE\r\n  ANSWER 3\r\n  CAMPAIGN Am Am05a-0$1$M\r\n"}};
  for (const auto& [number, start] : cases) {
    g.campaignMissionNumber = number;
    const std::string text = SaveDescriptionText(CurrentSaveDescription());
    EXPECT_EQ(text.rfind(start, 0), 0u) << text;
  }
  // The node is a local variable, gone before TearDown runs, so the session must not keep pointing
  // at it.
  g.currentCampaignSave = nullptr;
}

// Packs as the game does, then leaves half of the new archive and fails.
class THalfWayWriter : public TSaveArchiveWriter {
 public:
  // The real writer runs first, so the file that is cut in half is a true archive and not just
  // rubbish. Returning false with a reason is one of the two ways a writer can fail; the next
  // class shows the other.
  bool Pack(const std::string& folder, const std::string& archivePath, std::string& error) override {
    if (!DefaultSaveArchiveWriter().Pack(folder, archivePath, error)) return false;
    stdfs::resize_file(archivePath, stdfs::file_size(archivePath) / 2);
    error = "Disk full, cannot write " + archivePath;
    return false;
  }
};

class TThrowingWriter : public TSaveArchiveWriter {
 public:
  // Fails by an exception and leaves no archive. SaveGame must turn this into the same kind of
  // answer as a false return.
  bool Pack(const std::string&, const std::string&, std::string&) override {
    throw EPakFatal("Unable to create file");
  }
};

TEST_F(SavedGamesTest, AFailedSaveKeepsTheOldSaveAndSaysSo) {
  Save("Slot");
  const std::vector<uint8_t> old = SaveTestBytes(ArchiveOf("Slot"));
  ASSERT_FALSE(old.empty());
  // The log and the script state are changed after the first save, so a new archive would differ
  // from the old one and the comparison of bytes means something.
  DialogLog().push_back({u"later", 0, 0, 0, 0});
  script_.state = "script state 2";

  THalfWayWriter halfWay;
  TThrowingWriter throwing;
  TSaveArchiveWriter* writers[] = {&halfWay, &throwing};
  // Both failures must end alike: false, one fixed opening followed by the writer's reason, the
  // old archive unchanged byte for byte, and neither a ".new" file nor the working folder left
  // behind.
  for (TSaveArchiveWriter* writer : writers) {
    SetSaveArchiveWriter(writer);
    std::string error;
    EXPECT_FALSE(SaveGame("Slot", "", error));
    EXPECT_EQ(error.rfind("Cannot save the game: ", 0), 0u) << error;
    EXPECT_TRUE(error.find("Disk full, cannot write") != std::string::npos ||
                error.find("Unable to create file") != std::string::npos)
        << "the reason: " << error;
    EXPECT_EQ(SaveTestBytes(ArchiveOf("Slot")), old);
    EXPECT_FALSE(stdfs::exists(ArchiveOf("Slot") + ".new"));
    // The files gathered for the archive go with the failed save.
    EXPECT_FALSE(stdfs::exists(stdfs::path(ArchiveOf("Slot")).parent_path() / "temp")) << "temp left behind";
  }
  SetSaveArchiveWriter(nullptr);

  // The old save still loads whole; a later save that succeeds replaces it.
  ClearDialogLog();
  // This brings back the two entries and the first script state, although the live state had moved
  // on. Loading fills only the restored field, so the script still holds state 2 for the save
  // further down.
  LoadSave("Slot");
  EXPECT_EQ(DialogLog().size(), 2u);
  EXPECT_EQ(script_.restored, "script state 1");
  // Added to the two loaded entries, which makes the three that the replaced save must hold.
  DialogLog().push_back({u"later", 0, 0, 0, 0});
  Save("Slot");
  LoadSave("Slot");
  EXPECT_EQ(DialogLog().size(), 3u);
  EXPECT_EQ(script_.restored, "script state 2");
}

TEST_F(SavedGamesTest, SaveNamesStayInsideTheirFolder) {
  // Empty and dot names, both kinds of slash, a drive letter and a line break. The "@" mark does
  // not loosen the rules: what follows it must itself be a valid name, so "@" alone and "@.." are
  // refused.
  const char* unsafe[] = {"", "..", ".", "..\\x", "a/b", "a\\b", "/tmp/x", "C:x", "@", "@..", "@a/b", "bad\nname"};
  for (const char* name : unsafe) {
    std::string error;
    EXPECT_FALSE(SaveGame(name, "", error)) << name;
    EXPECT_NE(error.find("is not a save name"), std::string::npos) << name << ": " << error;
    if (name[0] != '@') {  // "@" marks a temporary save only when saving
      // The name is checked before anything is looked up, so the message is about the name and not
      // about a missing description.
      EXPECT_NE(ReadErrorOf([&] { ReadSavedGame(name, false); }).find("is not a save name"), std::string::npos)
          << name;
    }
  }
  EXPECT_FALSE(stdfs::exists(SavesPath())) << "nothing was written";
  EXPECT_FALSE(stdfs::exists(folder_ + "x.zkp"));
}

TEST_F(SavedGamesTest, AMissingOrDamagedDescriptionLoadsNothing) {
  // Serves as a marker: a save without the flag clears it on loading, so finding it still set
  // shows that the failed loads did not get as far as the session.
  GameSession().quickRestartSave = true;
  EXPECT_NE(ReadErrorOf([&] { LoadSave("Nothing"); }).find("has no description.txt"), std::string::npos);
  // A save folder whose description breaks off.
  stdfs::create_directories(SavesPath() + "Broken");
  // There is no archive of this name, so the save is read from its folder. The text lacks the
  // closing keyword, as if writing had stopped in the middle.
  std::ofstream(SavesPath() + "Broken/description.txt") << "SAVE\r\n  MISSION Sample\r\n  MAP map.txt\r\n";
  EXPECT_NE(ReadErrorOf([&] { LoadSave("Broken"); }).find("END_OF_SAVE expected"), std::string::npos);
  EXPECT_TRUE(GameSession().quickRestartSave) << "the session is left as it was";
  // The two entries from SetUp are still there, so the log was not emptied by the failed loads
  // either.
  EXPECT_EQ(DialogLog().size(), 2u);
  // A description naming an identifier list the save does not hold says which file is missing.
  stdfs::create_directories(SavesPath() + "NoIdents");
  std::ofstream(SavesPath() + "NoIdents/description.txt")
      << "SAVE\r\n  MISSION Sample\r\n  UNIT_IDENTIFIERS unit_idents.txt\r\n  MAP map.txt\r\nEND_OF_SAVE\r\n";
  // Loaded twice to check two parts of one message, the opening words and the missing file. The
  // path between them is left open.
  EXPECT_NE(ReadErrorOf([&] { LoadSave("NoIdents"); }).find("The saved game has no "), std::string::npos);
  EXPECT_NE(ReadErrorOf([&] { LoadSave("NoIdents"); }).find("unit_idents.txt, which its description names"),
            std::string::npos);
  // And one without its map.
  stdfs::create_directories(SavesPath() + "NoMap");
  std::ofstream(SavesPath() + "NoMap/description.txt") << "SAVE\r\n  MISSION Sample\r\n  MAP map.txt\r\nEND_OF_SAVE\r\n";
  EXPECT_NE(ReadErrorOf([&] { LoadSave("NoMap"); }).find("The saved game's map is missing: it holds neither map.bin nor map.txt"),
            std::string::npos);
}

TEST_F(SavedGamesTest, TemporarySaveGoesToTempSavesWithoutQuickSaveCopy) {
  // A quick-restart save has to exist first. Without one, its absence from the temporary save
  // would prove nothing.
  Save(kQuickRestartSave);
  // Cleared so that the check after the next save shows that saving a temporary game sets it.
  GameSession().quickRestartSave = false;
  Save("@Test");
  EXPECT_TRUE(GameSession().quickRestartSave);
  const std::string temp = folder_ + "UserProfiles/normal/Tester/TempSaves/Test.zkp";
  ASSERT_TRUE(stdfs::exists(temp));
  for (const std::string& entry : EntriesOf(temp)) EXPECT_NE(entry.rfind("QuickSave", 0), 0u) << entry;
  EXPECT_FALSE(stdfs::exists(ArchiveOf("@Test")));
}

TEST_F(SavedGamesTest, QuickRestartCopyTravelsWithASave) {
  // A save without the quick-restart flag leaves the flag clear on loading.
  Save("Without");
  LoadSave("Without");
  EXPECT_FALSE(GameSession().quickRestartSave);

  // Each save gets its own script text, so a load shows which of the two was read.
  script_.state = "at the restart point";
  ASSERT_TRUE(SaveTempGame());
  // The copy goes into a save only while this flag is set.
  GameSession().quickRestartSave = true;
  script_.state = "later on";
  Save("With");
  // The copied files keep their names behind a QuickSave folder, written with a backslash, and
  // each may occur only once.
  const auto entries = EntriesOf(ArchiveOf("With"));
  for (const char* name : {"QuickSave\\description.txt", "QuickSave\\map.bin", "QuickSave\\nodes.bin",
                           "QuickSave\\vesk.txt", "QuickSave\\dialogs.bin", "QuickSave\\unit_idents.txt",
                           "QuickSave\\run_state.txt"})
    EXPECT_EQ(std::count(entries.begin(), entries.end(), name), 1) << name;

  // With the player's quick-restart archive deleted and the flag cleared, loading "With" must
  // bring back both from the copy it carries.
  stdfs::remove(ArchiveOf(kQuickRestartSave));
  GameSession().quickRestartSave = false;
  LoadSave("With");
  EXPECT_TRUE(GameSession().quickRestartSave);
  EXPECT_EQ(script_.restored, "later on");
  ASSERT_TRUE(stdfs::exists(ArchiveOf(kQuickRestartSave)));
  EXPECT_FALSE(stdfs::exists(SavesPath() + kQuickRestartSave)) << "the rebuilt quick-restart folder is packed";
  LoadSave(kQuickRestartSave);
  // The rebuilt save is loaded in its own right and gives the earlier script text, so it is the
  // restart point and not a second copy of the save that carried it.
  EXPECT_EQ(script_.restored, "at the restart point");
  EXPECT_TRUE(GameSession().quickRestartSave);
}

// A save that breaks off after its map (here its dialogue log) loads nothing: no half-loaded
// session stays, the error names the player's save, and the quick-restart save it carries has not
// replaced the player's own.
TEST_F(SavedGamesTest, ADamagedSaveHarmsNeitherTheSessionNorTheQuickRestartSave) {
  script_.state = "at the restart point";
  ASSERT_TRUE(SaveTempGame());
  GameSession().quickRestartSave = true;
  script_.state = "later on";
  Save("Carrier");
  // The player's quick-restart archive as it is before the damaged load; it must still have
  // exactly these bytes at the end.
  const std::vector<uint8_t> quick = SaveTestBytes(ArchiveOf(kQuickRestartSave));
  const std::string dir = SavesPath() + "Damaged/";
  // The subfolder is made beforehand because the files of the copy are extracted into it.
  stdfs::create_directories(dir + "QuickSave");
  {
    TPak pak("t", "", "|" + SavesPath() + "Carrier");
    for (size_t i = 0; i < pak.EntryCount(); ++i) {
      std::string name = pak.EntryAt(i).Name;
      // Entry names use backslashes, which are turned into slashes to give real subfolders on
      // disk. The extraction itself still asks for the entry by its unchanged name.
      std::replace(name.begin(), name.end(), '\\', '/');
      ASSERT_TRUE(pak.ExtractFile(pak.EntryAt(i).Name, dir + name)) << name;
    }
  }
  // The quick-restart copy it carries differs from the player's quick-restart save.
  std::ofstream(dir + "QuickSave/vesk.txt") << "another restart point";
  // A correct header with the count -1, which the log reader refuses as damaged. The map and the
  // other files are good, so the load fails only after the map was found.
  const std::vector<uint8_t> broken = DialogHeaderBytes(-1);
  std::ofstream(dir + "dialogs.bin", std::ios::binary) << std::string(broken.begin(), broken.end());
  // Goes through the session's own LoadSavedGame and not the fixture's LoadSave, because clearing
  // up after a failed load is what the checks below look at.
  const std::string error = ReadErrorOf([] { LoadSavedGame("Damaged"); });
  EXPECT_NE(error.find("Cannot load the saved game"), std::string::npos) << error;
  EXPECT_NE(error.find("Damaged"), std::string::npos) << error;
  EXPECT_NE(error.find("dialogue log"), std::string::npos) << error;
  EXPECT_EQ(CurrentMap, nullptr);
  EXPECT_FALSE(GameSession().missionLoaded);
  EXPECT_EQ(SaveTestBytes(ArchiveOf(kQuickRestartSave)), quick);
}

TEST_F(SavedGamesTest, QuickRestartFlagWithoutAQuickRestartSaveStillSaves) {
  // The flag promises a quick-restart save that is not there. The save must go through all the
  // same and simply carry no copy.
  GameSession().quickRestartSave = true;
  Save("Lonely");
  for (const std::string& entry : EntriesOf(ArchiveOf("Lonely"))) EXPECT_NE(entry.rfind("QuickSave", 0), 0u);
  // A damaged quick-restart archive does not stop a save either.
  std::ofstream(ArchiveOf(kQuickRestartSave)) << "no archive at all";
  Save("Lonely");
  for (const std::string& entry : EntriesOf(ArchiveOf("Lonely"))) EXPECT_NE(entry.rfind("QuickSave", 0), 0u);
}

TEST_F(SavedGamesTest, AutoSaveClearsItsFolderAndLeftoversAreNotPacked) {
  // Stands for an earlier automatic save kept as a folder. It must be gone once the archive is
  // written.
  stdfs::create_directories(SavesPath() + "AutoSave/sub");
  std::ofstream(SavesPath() + "AutoSave/sub/old.txt") << "old";
  // What a failed save left in the working folder is not packed into the next one.
  stdfs::create_directories(SavesPath() + "temp/QuickSave");
  // These names would look quite normal inside an archive, so only emptying the working folder
  // first keeps them out.
  std::ofstream(SavesPath() + "temp/QuickSave/map.bin") << "stale";
  std::ofstream(SavesPath() + "temp/Preview.tga") << "stale";
  Save(kAutoSave);
  EXPECT_FALSE(stdfs::exists(SavesPath() + "AutoSave"));
  const auto entries = EntriesOf(ArchiveOf(kAutoSave));
  // Seven entries are the files of a complete save, as listed in the first test of the fixture, so
  // nothing stale came along.
  EXPECT_EQ(entries.size(), 7u);
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "Preview.tga"), 0);
}

TEST_F(SavedGamesTest, PreviewIsMovedIntoTheSave) {
  const std::string preview = folder_ + "shot.tga";
  std::ofstream(preview) << "TGA bytes";
  std::string error;
  // The picture is moved, not copied: the file outside is gone afterwards and its bytes are found
  // in the archive as Preview.tga.
  ASSERT_TRUE(SaveGame("Shot", preview, error)) << error;
  EXPECT_FALSE(stdfs::exists(preview));
  TPak pak("t", "", "|" + ArchiveOf("Shot").substr(0, ArchiveOf("Shot").size() - 4));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(pak.LoadFile("Preview.tga", bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "TGA bytes");
}

TEST_F(SavedGamesTest, TextMapIsReadWhenNoBinaryMapIsThere) {
  // Builds a save as a plain folder with a text map only and no map.bin, which makes the reader
  // fall back to the text form.
  stdfs::create_directories(SavesPath() + "Folder");
  const TMapImage text = WriteMapImage(false);
  // Opened in binary mode so the bytes reach the file as they are, with no line ends changed on a
  // platform that would do so.
  std::ofstream(SavesPath() + "Folder/map.txt", std::ios::binary)
      .write(reinterpret_cast<const char*>(text.map.data()), static_cast<std::streamsize>(text.map.size()));
  std::ofstream(SavesPath() + "Folder/vesk.txt") << "from a folder";
  std::ofstream(SavesPath() + "Folder/description.txt")
      << "SAVE MISSION Sample MAP map.txt VESK vesk.txt DIALOGS dialogs.bin END_OF_SAVE";
  const TMapImage before = WriteMapImage(false);
  ClearMapState();
  LoadSave("Folder");
  // Compared in text form, the form the map was stored in, so a failure prints as readable lines.
  EXPECT_EQ(map_state_test::TextOf(WriteMapImage(false)), map_state_test::TextOf(before));
  EXPECT_EQ(script_.restored, "from a folder");
  EXPECT_TRUE(DialogLog().empty()) << "a save without dialogs.bin has an empty log";
}

TEST(SaveFolders, EnsureDirectoriesOfShortAndEmptyPaths) {
  // An empty path and a drive by itself leave nothing to create and count as success.
  EXPECT_TRUE(EnsureDirectories(""));
  EXPECT_TRUE(EnsureDirectories("C:"));
  EXPECT_TRUE(EnsureDirectories("C:\\"));
  const std::string base = fs::MakeTempFolder("ensure_dirs");
  // Mixes both kinds of slash and ends in one; all three levels must be created, the last one
  // included.
  EXPECT_TRUE(EnsureDirectories(base + "/a/b/c\\"));
  EXPECT_TRUE(IsDirectory(base + "/a/b/c"));
  // Removing the top level must take the nested folders with it. The base folder is removed
  // separately at the end.
  DeleteFolderTree(base + "/a");
  EXPECT_FALSE(IsDirectory(base + "/a"));
  fs::RemoveTree(base);
}

}  // namespace
}  // namespace zk::saved_games_test
