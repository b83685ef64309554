// The end of a mission: the defeat question, the campaign progress of a victory, the next screen.
#include "engine/foundation/PLang.h"
#include "engine/foundation/URegTree.h"
#include "engine/session/UCampaignDefinition.h"
#include "engine/session/UCampaignSaves.h"
#include "engine/session/UCampaignState.h"
#include "engine/session/UMissionEnd.h"
#include "engine/session/USessionState.h"
#include "platform/fs/FileSystem.h"
#include "tests/common/TempGameFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zk {
namespace {

// Runs CheckMissionEnd and ShowMissionEnd with the dialogs, screens and save writing replaced by
// lambdas that take their answers from one shared recorder and log their calls in it. A test sets
// the recorder's inputs and the global session, calls the function, then compares the returned
// code, the session's campaign node and the logged calls. Hooks, session, campaign record and
// campaign tree are globals, so the fixture sets them up before each test and puts the old hooks
// back afterwards.
struct TMissionEndRecorder {
  // The result the missionResult hook reports. With 0 the hook returns false, so the mission has
  // no result yet; the default 1 lets a test that sets nothing end in a victory.
  int32_t code = 1;
  std::string reason;
  int32_t medals = 0;
  int32_t difficulty = 2;
  // Zero-based index of the button the question dialog pretends was pressed.
  int32_t answer = 0;
  int32_t debrief = 0;
  std::u16string question;
  size_t choiceCount = 0;
  // Calls in the order they were made; the tests compare the whole vector, so an extra, missing or
  // swapped call fails. State saves are kept apart in the next field.
  std::vector<std::string> events;
  std::vector<std::string> saved;  // path|set|pack
};

class MissionEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CurrentProfileName = u"Tester";
    ResetGameSessionState();
    CampaignRecord() = tcampaign();
    NewCampaignTreeRoot();
    // The three sets of hooks must be copied before the assignments below overwrite them, or
    // TearDown would have nothing to put back.
    savedResult_ = MissionResultHooks();
    savedEnd_ = MissionEndHooks();
    savedState_ = CampaignStateHooks();
    auto& r = MissionResultHooks();
    r.missionResult = [this](int32_t& code, std::string& reason) {
      if (rec_.code == 0) return false;
      code = rec_.code;
      reason = rec_.reason;
      return true;
    };
    r.gainedMedals = [this] { return rec_.medals; };
    r.difficulty = [this] { return rec_.difficulty; };
    auto& e = MissionEndHooks();
    // The reference names the global itself, so this empties the installed hooks; those not set
    // below stay at their defaults.
    e = TMissionEndHooks{};
    e.showQueryDialog = [this](const std::u16string& text, const std::vector<std::u16string>& choices) {
      rec_.question = text;
      rec_.choiceCount = choices.size();
      return rec_.answer;
    };
    e.showDebrief = [this] {
      rec_.events.push_back("debrief");
      return rec_.debrief;
    };
    e.hideGameScreen = [this] { rec_.events.push_back("hide"); };
    e.gameScreenCommand = [this](int32_t c) { rec_.events.push_back("command " + std::to_string(c)); };
    e.openCampaignNode = [this](tcampsave* n) { rec_.events.push_back("open " + n->name); };
    e.setCampaignRejected = [this] { rec_.events.push_back("rejected"); };
    e.setDemoWon = [this] { rec_.events.push_back("demo won"); };
    e.callReturnProcedure = [this] { rec_.events.push_back("return"); };
    // Only this hook of the campaign state is replaced. It writes nothing, so the tests look for a
    // state save in the recorder and not on disk.
    CampaignStateHooks().saveState = [this](const std::string& path, int set, bool pack) {
      rec_.saved.push_back(path + "|" + std::to_string(set) + "|" + (pack ? "packed" : "plain"));
    };
  }
  // The lambdas hold the fixture's address, and the fixture is destroyed after each test, so
  // leaving them installed would let a later call reach a dead object.
  void TearDown() override {
    MissionResultHooks() = savedResult_;
    MissionEndHooks() = savedEnd_;
    CampaignStateHooks() = savedState_;
    ResetGameSessionState();
    NewCampaignTreeRoot();
    CurrentProfileName.clear();
  }

  test::TempGameFolder folder_{"missionend"};
  TMissionEndRecorder rec_;
  TMissionResultHooks savedResult_;
  TMissionEndHooks savedEnd_;
  TCampaignStateHooks savedState_;
};

TEST_F(MissionEndTest, NoResultMeansTheMissionGoesOn) {
  rec_.code = 0;
  EXPECT_EQ(CheckMissionEnd(), 0);
  EXPECT_TRUE(rec_.events.empty());
}

TEST_F(MissionEndTest, DefeatChoicesKeepTheirCodesWithAndWithoutAQuickRestart) {
  struct Case {
    bool quick;
    int32_t answer, code;
  };
  // With a quick restart there are four choices, and answer n gives -(n+1). Without one the second
  // choice drops out: answer 1 then gives -3 and answer 2 gives -4, so -2 cannot come back and the
  // later choices keep their meaning.
  const Case cases[] = {{true, 0, -1}, {true, 1, -2}, {true, 2, -3}, {true, 3, -4},
                        {false, 0, -1}, {false, 1, -3}, {false, 2, -4}};
  rec_.code = -1;
  for (const Case& c : cases) {
    GameSession().quickRestartSave = c.quick;
    rec_.answer = c.answer;
    EXPECT_EQ(CheckMissionEnd(), c.code) << c.quick << " " << c.answer;
    EXPECT_EQ(rec_.choiceCount, c.quick ? 4u : 3u);
  }
  EXPECT_TRUE(rec_.events.empty());  // a defeat shows no debriefing
}

TEST_F(MissionEndTest, TheDefeatTextComesFromTheLineAfterTheReasonKey) {
  // The tail starts with its own blank, which stays even when no defeat text precedes it.
  const std::u16string tail = u" " + GetText(605);
  struct Case {
    std::vector<std::u16string> lines;
    std::string reason;
    std::u16string text;
  };
  // A full stop is added only where the text lacks one: "You lost your men" gains it, "Too slow."
  // does not get a second. A key on the last line has no text after it, and an empty list has no
  // first line to fall back on, so both leave the tail alone.
  const std::vector<Case> cases = {
      {{u"| lost", u"You lost your men", u"| slow", u"Too slow."}, "lost", u"You lost your men." + tail},
      {{u"| lost", u"You lost your men", u"| slow", u"Too slow."}, "slow", u"Too slow." + tail},
      {{u"| lost", u"You lost your men"}, "missing", u"| lost." + tail},  // the first line
      {{u"First", u"| last"}, "last", tail},
      {{}, "any", tail},
  };
  rec_.code = -1;
  for (const Case& c : cases) {
    GameSession().missionTexts.Clear();
    for (const auto& l : c.lines) GameSession().missionTexts.Add(l);
    rec_.reason = c.reason;
    CheckMissionEnd();
    EXPECT_EQ(rec_.question, c.text) << c.reason;
  }
}

TEST_F(MissionEndTest, AVictoryInACampaignAddsItsNodeWithMedalsClamped) {
  CampaignRecord().missions[1].map = "01";
  struct Case {
    int32_t medals;
    bool loadedSave;
    const char* name;
  };
  // Medal counts beyond 0..3 are clamped; a loaded player save clears the flag.
  for (const Case& c : {Case{5, false, "Am01-0$W"}, Case{0, false, "Am01-1$N"}, Case{-3, true, "Am01-2$B"}}) {
    // A victory moves the current save to the new node. Going back to the root each time makes the
    // three nodes siblings, and their names count up from 0 to 2. The second and third case both
    // end with no medals, so N against B comes from loadedSave alone.
    GameSession().currentCampaignSave = CampaignTreeRoot();
    GameSession().loadedPlayerSave = c.loadedSave;
    rec_.medals = c.medals;
    rec_.difficulty = 2;
    rec_.saved.clear();
    EXPECT_EQ(CheckMissionEnd(), 1);
    tcampsave* node = GameSession().currentCampaignSave;
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->parent, CampaignTreeRoot());
    EXPECT_EQ(node->name, c.name);
    EXPECT_EQ(rec_.saved, std::vector<std::string>{CampaignSavesFolder() + c.name + ".txt|0|packed"});
  }
  EXPECT_TRUE(fs::DirExists(CampaignSavesFolder()));
}

TEST_F(MissionEndTest, ANextMissionChoiceIsStoredInTheNodeAndItsSnmFile) {
  // Mission 1 lists NEXTM 4 9; SetNextMission(1) chose 2, the first entry.
  auto& m1 = CampaignRecord().missions[1];
  m1.map = "01";
  m1.nextCount = 1;
  m1.nextMissions = {0, 4, 4, 9, 0};
  GameSession().currentCampaignSave = CampaignTreeRoot();
  ChooseNextMission(1);
  EXPECT_EQ(CheckMissionEnd(), 1);
  tcampsave* node = GameSession().currentCampaignSave;
  // The choice must show in the node, in the file beside its save and in the mission that follows;
  // the session must forget it, or the next victory would inherit it.
  EXPECT_EQ(node->nextOverride, 4);
  EXPECT_EQ(ReadCampaignSnm(CampaignSavesFolder() + node->name + ".snm"), 4);
  EXPECT_FALSE(GameSession().nextMissionChosen);
  EXPECT_EQ(GameSession().nextMissionChoice, 0);
  EXPECT_EQ(NextCampaignMission(node, 1), 4);

  // The same title won again without a choice leaves no override behind.
  const std::string title = node->name;
  // With the node gone its title is free again, so the second victory gets the same name and meets
  // the stale file written next. The length 4 is passed because the bytes contain zeros, at which
  // a plain C string would end.
  RemoveCampaignTreeNode(node);
  fs::WriteWholeFile(CampaignSavesFolder() + title + ".snm", "\x09\0\0\0", 4);
  GameSession().currentCampaignSave = CampaignTreeRoot();
  EXPECT_EQ(CheckMissionEnd(), 1);
  EXPECT_EQ(GameSession().currentCampaignSave->name, title);
  EXPECT_EQ(GameSession().currentCampaignSave->nextOverride, 0);
  EXPECT_FALSE(fs::FileExists(CampaignSavesFolder() + GameSession().currentCampaignSave->name + ".snm"));
}

TEST_F(MissionEndTest, AVictoryOutsideACampaignWritesOnlyTheOutputFileAndMapsTheDebriefing) {
  EXPECT_EQ(CheckMissionEnd(), 1);
  EXPECT_TRUE(rec_.saved.empty());
  EXPECT_EQ(rec_.events, std::vector<std::string>{"debrief"});
  GameSession().stateOutputFile = "/tmp/out.txt";
  // The debriefing's answer can replace the victory code: 700 becomes -4, 701 and 702 become 4,
  // and 3 leaves the 1 as it was. Each of the four rounds also writes the output file, hence four
  // saves below.
  for (const auto& [debrief, code] : std::vector<std::pair<int32_t, int32_t>>{{700, -4}, {701, 4}, {702, 4}, {3, 1}}) {
    rec_.debrief = debrief;
    EXPECT_EQ(CheckMissionEnd(), code) << debrief;
  }
  EXPECT_EQ(rec_.saved.size(), 4u);
  EXPECT_EQ(rec_.saved[0], "/tmp/out.txt|0|plain");
  rec_.code = 11;  // other codes pass unchanged
  EXPECT_EQ(CheckMissionEnd(), 11);
}

TEST_F(MissionEndTest, TheEndCodeChoosesTheNextScreen) {
  CampaignRecord().missions[1].map = "01";
  // A real node is needed because the openCampaignNode lambda reads its name.
  tcampsave* node = AddCampaignTreeNode(CampaignTreeRoot(), 1, 1, 0, true, 0);
  struct Case {
    int32_t code;
    bool campaign;
    std::vector<std::string> events;
  };
  const std::vector<Case> cases = {
      {1, false, {"hide"}},
      {2, false, {"hide", "rejected", "return"}},
      {3, false, {"hide", "demo won", "return"}},
      {4, true, {"open " + node->name, "command 701"}},
      {4, false, {"hide", "return"}},  // nothing to open: left as by "leave"
      {-1, false, {"command 596"}},
      {-2, false, {"command 595"}},
      {-3, false, {"command 590"}},
      {-4, false, {"hide", "return"}},
      {10, false, {}},
  };
  for (const Case& c : cases) {
    rec_.events.clear();
    GameSession().currentCampaignSave = c.campaign ? node : nullptr;
    // ShowMissionEnd takes its code from the session, not as an argument, so each case stores it
    // there first.
    GameSession().missionEndCode = c.code;
    ShowMissionEnd();
    EXPECT_EQ(rec_.events, c.events) << c.code;
  }
}

}  // namespace
}  // namespace zk
