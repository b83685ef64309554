// Campaign variables and characters and their state files.
#include "engine/foundation/EReadException.h"
#include "engine/foundation/URegTree.h"
#include "engine/script/SCampaignVariables.h"
#include "engine/script/SGameVariables.h"
#include "engine/session/UCampaignState.h"
#include "engine/session/UMissionEnd.h"
#include "engine/world/UUnitTable.h"
#include "engine/world/UWorldState.h"
#include "platform/fs/FileSystem.h"
#include "tests/common/TempGameFolder.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace zk {
namespace {

// Every test works on campaign variable sets 0 and 1 and the unit table, which outlive a single
// test. By habit set 0 is the source and set 1 receives what was written and read back, so a value
// found in set 1 must have come through the text.
class CampaignVariablesTest : public ::testing::Test {
 protected:
  // The sets are cleared here as well as in TearDown, so the first test of the fixture also starts
  // empty, whatever ran before it in the same process.
  void SetUp() override {
    ClearCampaignVariableSet(0);
    ClearCampaignVariableSet(1);
    ResetUnitTable();
  }
  void TearDown() override {
    ClearCampaignVariableSet(0);
    ClearCampaignVariableSet(1);
    ResetUnitTable();
    ResetGameVariables();
  }
  // Puts a person into the unit table under the given id. Passing 0 for lives makes a dead one,
  // which the character tests need; side and nation are fixed so they can be recognised later.
  static pjednotka Person(int32_t id, const char* name, int32_t lives = 1000) {
    TCreationBlock block;
    pjednotka u = NewUnitRecord(block, kKindPerson, id);
    EXPECT_NE(u, nullptr);
    u->lives = lives;
    u->side = 3;
    u->nation = 2;
    std::strncpy(u->person.name, name, sizeof u->person.name - 1);
    return u;
  }
  test::TempGameFolder folder_{"campvars"};
};

// One value that covers the hard parts of the format: the blank in "a b" needs quotes, and the
// inner list needs a second level of indentation.
TScriptValue MixedList() {
  return TScriptValue::List({TScriptValue::Integer(1), TScriptValue::String("a b"),
                             TScriptValue::List({TScriptValue::Real(2.5)})});
}

TEST_F(CampaignVariablesTest, AListIsWrittenLineByLineAndReadBackEqual) {
  // The result tells whether the name was there before, not whether the store worked: a new name
  // gives false.
  EXPECT_FALSE(StoreCampaignVariable("Mixed", MixedList(), 0));
  const std::string text = WriteCampaignStateText(0);
  // The number after VARIABLES counts variables, and the number after L counts that list's direct
  // elements, so the outer list says 3 although four values lie below it. Elements stand two
  // blanks deeper than their list.
  EXPECT_EQ(text,
            "VARIABLES 1\r\n"
            "  Mixed L 3\r\n"
            "    I 1\r\n"
            "    S \"a b\"\r\n"
            "    L 1\r\n"
            "      R 2.5\r\n"
            "CHARACTERS 0\r\n"
            "END\r\n");
  ReadCampaignStateText(text, "state.txt", 1);
  TScriptValue back;
  ASSERT_TRUE(GetCampaignVariable("MIXED", back, 1));
  EXPECT_EQ(ValueToText(back), ValueToText(MixedList()));
  EXPECT_EQ(back.ListElement(2).ListElement(0).Kind(), TValueKind::Real);
  // Byte equality also proves that the name keeps its first spelling: the lookup above used
  // "MIXED", yet "Mixed" is written again.
  EXPECT_EQ(WriteCampaignStateText(1), text);
}

TEST_F(CampaignVariablesTest, VariablesAreFoundWithoutRegardToCase) {
  TScriptValue cell = TScriptValue::Integer(-1);
  EXPECT_FALSE(GetCampaignVariable("gold", cell, 0));
  EXPECT_EQ(cell.IntegerPayload(), -1);  // untouched
  EXPECT_FALSE(StoreCampaignVariable("Gold", TScriptValue::Integer(5), 0));
  // "GOLD" hits the entry stored as "Gold", so the result is true and 5 becomes 7; no second
  // variable appears.
  EXPECT_TRUE(StoreCampaignVariable("GOLD", TScriptValue::Integer(7), 0));
  EXPECT_TRUE(CampaignVarExists("gOLd", 0));
  EXPECT_FALSE(CampaignVarExists("gold", 1));
  ASSERT_TRUE(GetCampaignVariable("gold", cell, 0));
  EXPECT_EQ(cell.IntegerPayload(), 7);
  EXPECT_TRUE(DeleteCampaignVariable("Gold", 0));
  EXPECT_FALSE(DeleteCampaignVariable("Gold", 0));
}

TEST_F(CampaignVariablesTest, TheReaderTakesEveryKindSkipsUnknownWordsAndKeepsTheFirstOfANameAndIlseIsHalvorsen) {
  // The count 6 includes the second "a", which is read and then dropped. The text also holds a
  // decimal comma (1,5 is 1.5), "-" for an empty value, and &" for a quote inside a string. "junk"
  // and "SHOE 4" are words the reader does not know and must step over.
  ReadCampaignStateText(
      "junk VARIABLES 6 a A -3 12 b R 1,5 c - d S \"x &\"y\" a I 9 e L 0\r\n"
      "CHARACTERS 2 Ilse 1 DEFINE NAME \"Ilse H.\" SHOE 4 HUMAN 2 3 1 END_OF_DEFINE\r\n"
      "  Halvorsen 0\r\nEND VARIABLES 1 late I 1",
      "s.txt", 0);
  TScriptValue v;
  ASSERT_TRUE(GetCampaignVariable("a", v, 0));
  EXPECT_EQ(v.Kind(), TValueKind::Address);
  EXPECT_EQ(v.AddressScope(), -3);
  EXPECT_EQ(v.AddressIndex(), 12);
  ASSERT_TRUE(GetCampaignVariable("b", v, 0));
  EXPECT_EQ(v.RealPayload(), 1.5);
  ASSERT_TRUE(GetCampaignVariable("c", v, 0));
  EXPECT_TRUE(v.IsEmpty());
  ASSERT_TRUE(GetCampaignVariable("d", v, 0));
  EXPECT_EQ(v.StringView(), "x \"y");
  ASSERT_TRUE(GetCampaignVariable("e", v, 0));
  EXPECT_EQ(v.Kind(), TValueKind::List);
  EXPECT_FALSE(CampaignVarExists("late", 0));  // after END
  // The entry headed "Ilse" is filed under "Halvorsen", so the old key finds nothing. The later
  // "Halvorsen 0" is then a repeated name, and its empty list must not displace the one person
  // already there.
  EXPECT_FALSE(CampaignCharacterExists("Ilse", 0));
  EXPECT_EQ(CountCampaignCharacters("Halvorsen", 0), 1);
  thumancreate h;
  ASSERT_TRUE(GetCampaignCharacter("halvorsen", h, 1, 0));
  EXPECT_EQ(h.name, "Ilse H.");
  EXPECT_EQ(h.class_, 3);
}

TEST_F(CampaignVariablesTest, DataEndingEarlyKeepsWhatWasReadAndABadNumberIsAnError) {
  // The four texts stop inside a list that promises 4 elements, inside a NAME block, inside a
  // portrait, and after a variable name without its value. In each of them "a" was complete before
  // the cut and has to survive.
  for (const char* cut : {"VARIABLES 3 a I 1 b L 4 I 2", "VARIABLES 1 a I 1 CHARACTERS 1 P 2 DEFINE NAME x",
                          "VARIABLES 1 a I 1 CHARACTERS 1 P 1 DEFINE VOICE 2 PORTRET w1 w2", "VARIABLES 2 a I 1 b"}) {
    ReadCampaignStateText(cut, "cut.txt", 0);
    EXPECT_TRUE(CampaignVarExists("a", 0)) << cut;
  }
  try {
    ReadCampaignStateText("VARIABLES 1\r\n  a I one\r\nEND", "Campaigns\\Am\\Start.txt", 0);
    ADD_FAILURE();
  } catch (const EReadException& e) {
    EXPECT_NE(std::string(e.what()).find("Campaigns\\Am\\Start.txt"), std::string::npos) << e.what();
    // The message must quote the offending word. The match ends at "line", so the line number
    // itself is not pinned.
    EXPECT_NE(std::string(e.what()).find("'one' is not a valid integer value (at line"), std::string::npos) << e.what();
  }
  EXPECT_THROW(ReadCampaignStateText("VARIABLES 1 a L -5", "s", 0), EReadException);
  // The text nests nine lists, one more than the limit of 8 set here. The limits are shared and
  // TearDown does not touch them, so they have to be put back below or later tests would run with
  // 8.
  ScriptValueLimits().maxNesting = 8;
  EXPECT_THROW(ReadCampaignStateText("VARIABLES 1 a L 1 L 1 L 1 L 1 L 1 L 1 L 1 L 1 L 1 I 1", "s", 0), EReadException);
  ScriptValueLimits() = TScriptValueLimits();
}

TEST_F(CampaignVariablesTest, CharactersAreTheLivingPeopleOfTheList) {
  // Ann gets a different value in nearly every field, so that a swapped or forgotten field shows
  // up at the end. Attributes and skills count from 1 in the unit record but from 0 in the
  // creation record: attr[1] = 11 is expected as attr[0].
  pjednotka ann = Person(1, "Ann");
  ann->person.sex = 2;
  ann->person.class_ = 4;
  ann->person.attr[1] = 11;
  ann->person.attr[2] = 12;
  ann->person.skill[1] = 3;
  ann->person.experience[1] = 3100;
  ann->person.skill[4] = 7;
  ann->person.experience[4] = 9900;
  ann->person.lastMission = 2;
  ann->person.speaker = 'A';
  ann->person.importance = 1;
  ann->person.aggressivity = -20;
  ann->person.randomSeed = 4242;
  ann->person.voice = 5;
  ann->person.portraitMode = 1;
  ann->person.gallery = "gal";
  ann->person.face = 17;
  Person(2, "Dead Bob", 0);
  TCreationBlock block;
  NewUnitRecord(block, kKindVehicle, 3);
  Person(4, "Cid");
  auto ids = [](std::vector<int32_t> list) {
    std::vector<TScriptValue> v;
    for (int32_t i : list) v.push_back(TScriptValue::Integer(i));
    return TScriptValue::List(std::move(v));
  };
  // Of the six ids only 1 and 4 are kept: 2 has no lives, 3 is a vehicle, and 0 and 2001 have no
  // unit made for them here.
  EXPECT_FALSE(StoreCampaignCharacter("Team", ids({1, 2, 3, 4, 0, 2001}), 0));
  EXPECT_EQ(CountCampaignCharacters("team", 0), 2);
  // The map is keyed by the name in capitals, so direct access needs "TEAM". The entries follow
  // the order of the id list, which makes Cid the second.
  const auto& team = CampaignSet(0).characters.at("TEAM").entries;
  EXPECT_EQ(team[1].person.name, "Cid");
  EXPECT_EQ(team[1].person.portraitMode, 0);  // no face made yet: its seed makes it again
  EXPECT_TRUE(StoreCampaignCharacter("Team", ids({1}), 0));  // replaces the chain
  EXPECT_EQ(CountCampaignCharacters("Team", 0), 1);
  // Neither id is a living person, yet the name is stored with an empty chain. Its count is 0,
  // just like that of an absent name, so only CampaignCharacterExists tells the two apart.
  EXPECT_FALSE(StoreCampaignCharacter("Nobody", ids({2, 3}), 0));
  EXPECT_TRUE(CampaignCharacterExists("Nobody", 0));
  EXPECT_EQ(CountCampaignCharacters("Nobody", 0), 0);
  EXPECT_EQ(CountCampaignCharacters("Absent", 0), 0);

  // Through the file and back, then into a creation record.
  ReadCampaignStateText(WriteCampaignStateText(0), "t.txt", 1);
  thumancreate h;
  // Side and position are set beforehand to show that the call leaves them alone: Ann's own side
  // is 3, but 6 must remain.
  h.side = 6;
  h.x = 33;
  uint8_t voice = 0;
  // Positions count from 1; with 0 the call still finds the only entry. The voice comes back
  // through the separate pointer.
  ASSERT_TRUE(GetCampaignCharacter("TEAM", h, 0, 1, &voice));
  EXPECT_EQ(h.name, "Ann");
  EXPECT_EQ(h.side, 6);  // left as it was
  EXPECT_EQ(h.x, 33);
  EXPECT_EQ(h.nation, 2);
  EXPECT_EQ(h.sex, 2);
  EXPECT_EQ(h.class_, 4);
  EXPECT_EQ(h.attr[0], 11);
  EXPECT_EQ(h.attr[1], 12);
  EXPECT_EQ(h.basicSkill[0], 3);
  EXPECT_EQ(h.skillOrExperience[0], 3100);
  EXPECT_EQ(h.basicSkill[3], 7);
  EXPECT_EQ(h.skillOrExperience[3], 9900);
  EXPECT_TRUE(h.isExperience);
  EXPECT_EQ(h.lastMission, 2);
  EXPECT_EQ(h.speaker, 'A');
  EXPECT_EQ(h.importance, 1);
  EXPECT_EQ(h.aggressivity, -20);
  EXPECT_EQ(h.randomSeed, 4242);
  EXPECT_EQ(voice, 5);
  EXPECT_EQ(h.portraitMode, 1);
  EXPECT_EQ(h.gallery, "gal");
  EXPECT_EQ(h.face, 17);
  EXPECT_EQ(h.lives, 1000);
  // Only the range is checked, as the direction is not tied to one value.
  EXPECT_LT(h.dir, 6);
  EXPECT_FALSE(GetCampaignCharacter("Team", h, 2, 1));
  EXPECT_TRUE(CampaignCharacterExists("Nobody", 1));
  EXPECT_TRUE(DeleteCampaignCharacter("nobody", 1));
  EXPECT_FALSE(DeleteCampaignCharacter("nobody", 1));
}

TEST_F(CampaignVariablesTest, ADeadEntryIsNotCountedButTakesItsPlaceAndAFaceKeepsItsWords) {
  const std::string text =
      "CHARACTERS 1\r\n  Crew 3\r\n"
      "    DEFINE\r\n      NAME One\r\n      CHAR \"\" 0 0\r\n      VOICE 1 PORTRET 5 \"two words\" 7 END_OF_PORTRET\r\n"
      "    END_OF_DEFINE\r\n    DEAD\r\n"
      "    DEFINE\r\n      NAME Three\r\n      VOICE 0 RANDFACE\r\n    END_OF_DEFINE\r\nEND\r\n";
  ReadCampaignStateText(text, "crew.txt", 0);
  // Two of the three entries are alive, but "Three" is still reached at position 3 and not 2,
  // because the DEAD entry holds its position. Loops over positions therefore cannot stop at the
  // count.
  EXPECT_EQ(CountCampaignCharacters("Crew", 0), 2);
  thumancreate h;
  ASSERT_TRUE(GetCampaignCharacter("Crew", h, 3, 0));
  EXPECT_EQ(h.name, "Three");
  EXPECT_EQ(h.portraitMode, 0);
  EXPECT_FALSE(GetCampaignCharacter("Crew", h, 4, 0));
  ASSERT_TRUE(GetCampaignCharacter("Crew", h, 1, 0));
  EXPECT_EQ(h.portraitMode, 2);
  EXPECT_EQ(h.speaker, '\0');
  const auto& entries = CampaignSet(0).characters.at("CREW").entries;
  EXPECT_FALSE(entries[1].alive);
  // The portrait words are kept as text, numbers included, and a quoted pair stays one word.
  EXPECT_EQ(entries[0].portraitWords, (std::vector<std::string>{"5", "two words", "7"}));
  // Written again, read again: the same state.
  const std::string again = WriteCampaignStateText(0);
  // The second text is compared with the first written one, not with the hand-made input, whose
  // layout need not match the writer's.
  ReadCampaignStateText(again, "crew.txt", 1);
  EXPECT_EQ(WriteCampaignStateText(1), again);
}

TEST_F(CampaignVariablesTest, PackedStateInTheProfileFolderAndPlainStateElsewhere) {
  StoreCampaignVariable("Gold", TScriptValue::Integer(5), 0);
  // Outside the player-profile folder the pack switch writes plain text.
  const std::string plain = folder_.Dir() + "Missions/out.txt";
  SaveCampaignState(plain, 0, true);  // through the session's call: the hooks are not installed here
  InstallCampaignScriptHooks();
  SaveCampaignState(plain, 0, true);
  EXPECT_TRUE(std::filesystem::exists(plain));

  const std::string folder = folder_.Dir() + "UserProfiles/normal/Tester/CampaignSaves/";
  std::filesystem::create_directories(folder);
  // An older plain file lies in the way. The packed save must put the .zkp in its place and remove
  // it, or two states would exist for one save.
  std::ofstream(folder + "Am01-0$M.txt") << "VARIABLES 1 Old I 1 END";
  SaveCampaignState(folder + "Am01-0$M.txt", 0, true);
  EXPECT_TRUE(std::filesystem::exists(folder + "Am01-0$M.zkp"));
  EXPECT_FALSE(std::filesystem::exists(folder + "Am01-0$M.txt"));
  EXPECT_FALSE(std::filesystem::exists(folder + "temp"));

  // The second path still ends in .txt although only the .zkp exists there, so callers can keep
  // using the plain name for loading.
  for (const std::string& path : {plain, folder + "Am01-0$M.txt"}) {
    LoadCampaignState(path, 1);
    TScriptValue v;
    ASSERT_TRUE(GetCampaignVariable("gold", v, 1)) << path;
    EXPECT_EQ(v.IntegerPayload(), 5);
    EXPECT_FALSE(CampaignVarExists("Old", 1));
  }
  // Saved again, the archive holds the new state.
  StoreCampaignVariable("Gold", TScriptValue::Integer(6), 0);
  SaveCampaignState(folder + "Am01-0$M.txt", 0, true);
  LoadCampaignState(folder + "Am01-0$M.txt", 1);
  TScriptValue again;
  ASSERT_TRUE(GetCampaignVariable("gold", again, 1));
  EXPECT_EQ(again.IntegerPayload(), 6);
  // A missing file is no error: it empties the set, which held Gold 6 from the load before.
  LoadCampaignState(folder + "missing.txt", 1);
  EXPECT_TRUE(CampaignSet(1).variables.empty());
  ClearCampaignSet(0);
  EXPECT_TRUE(CampaignSet(0).variables.empty());
}

// A plain campaign-state file is replaced whole or not at all: a write that fails half-way (here
// at a file-size limit) leaves the progress that was there.
TEST_F(CampaignVariablesTest, AFailedWriteKeepsThePlainStateThatWasThere) {
  InstallCampaignScriptHooks();
  const std::string plain = folder_.Dir() + "Missions/state.txt";
  StoreCampaignVariable("Gold", TScriptValue::Integer(5), 0);
  SaveCampaignState(plain, 0, false);
  std::ifstream first(plain, std::ios::binary);
  const std::string before(std::istreambuf_iterator<char>(first), {});
  // Without this check an empty first file would make the comparison at the end pass for nothing.
  ASSERT_FALSE(before.empty());
  // With 4096 characters the new text is sure to cross the limit of 1024 bytes set below.
  StoreCampaignVariable("Story", TScriptValue::String(std::string(4096, 'x')), 0);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // Crossing the file-size limit raises SIGXFSZ, which ends the process by default. Once it is
  // ignored, the write fails with an error that the save can report.
  const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
  // without special rights.
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The outcome is kept in a flag and checked after the limit is lifted, since the limit holds for
  // every file this process writes.
  bool thrown = false;
  try {
    SaveCampaignState(plain, 0, false);
  } catch (const std::exception&) {
    thrown = true;
  }
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldSignal);
  EXPECT_TRUE(thrown);
  std::ifstream second(plain, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(second), {}), before);
  EXPECT_FALSE(std::filesystem::exists(plain + ".new"));
}

TEST_F(CampaignVariablesTest, TheMissionEndReadsTheResultMedalsAndDifficultyFromTheGameVariables) {
  InstallCampaignScriptHooks();
  const auto& h = MissionResultHooks();
  int32_t code = 0;
  std::string reason;
  struct Case {
    TScriptValue value;
    bool ended;
    int32_t code;
    std::string reason;
  };
  // Only a list with at least one element ends the mission: the first element is the code, the
  // optional second the reason. A bare 1 or an empty list means it is still running.
  const std::vector<Case> cases = {
      {TScriptValue::Integer(1), false, 0, ""},
      {TScriptValue::EmptyList(), false, 0, ""},
      {TScriptValue::List({TScriptValue::Integer(1)}), true, 1, ""},
      {TScriptValue::List({TScriptValue::Integer(-1), TScriptValue::String("lost")}), true, -1, "lost"},
  };
  for (const Case& c : cases) {
    WriteGameVariable(60, c.value);
    // Cleared for each case, because the cases that have not ended expect 0 and no reason.
    code = 0;
    reason.clear();
    EXPECT_EQ(h.missionResult(code, reason), c.ended) << ValueToText(c.value);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(reason, c.reason);
  }
  // Medals may be given as a list or as a number: five list elements give 5, the integer 2 gives
  // 2, and an empty value gives 0.
  WriteGameVariable(61, TScriptValue::List(std::vector<TScriptValue>(5, TScriptValue::Integer(1))));
  EXPECT_EQ(h.gainedMedals(), 5);
  WriteGameVariable(61, TScriptValue::Integer(2));
  EXPECT_EQ(h.gainedMedals(), 2);
  WriteGameVariable(61, TScriptValue());
  EXPECT_EQ(h.gainedMedals(), 0);
  WriteGameVariable(67, TScriptValue::Integer(3));
  EXPECT_EQ(h.difficulty(), 3);
}

}  // namespace
}  // namespace zk
