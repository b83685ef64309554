// Nothing a designer makes is lost, tried in the running editor: script modules saved by Save and
// asked for at Exit, a save blocked half way leaving the mission as it was (and the game timer
// running), Open Campaign Save followed by Save leaving the open mission alone, damaged stores,
// lists and profiles left as they were, the skill of a unit across a save, the Areas page's keys,
// the windows' places across starts, the unsaved edits kept across game mode and a mission's end
// in game mode coming back to editing by itself.
#include "tests/editor/EditorPlay.h"

#include <filesystem>
#include <map>
#include <regex>

namespace zk::test {
namespace {

namespace sfs = std::filesystem;

class LostWorkPlay : public TEditorPlayTest {
 protected:
  // The lines that start the editor on the mod "Lost" (made by the test) with the saved mission.
  static constexpr const char* kStart = "await LaunchButton\nclick LaunchButton\nawait-text FEdMain Missions\\\n";
  static constexpr const char* kMission = "'MAP=_test\\Lost'";

  void SetUp() override {
    TEditorPlayTest::SetUp();
    MakeMod("Lost", "Lost");
  }
  sfs::path Mission() const { return game_ / "mods" / "Lost" / "Missions" / "_test" / "Lost"; }
  // The sample skirmish saved as the mission "_test\Lost" of the mod.
  void SaveSampleMission() {
    int code = 0;
    const std::string out = Play(std::string(kStart) +
                                     "menu Files|Save As\nset EdDir _test\nset EdName Lost\nclick ButOk\n",
                                 code, "MAP=Skirmish");
    ASSERT_EQ(code, 0) << out;
    ASSERT_TRUE(sfs::exists(Mission() / "map.bin")) << out;
    ASSERT_TRUE(sfs::exists(Mission() / "main.src")) << out;
  }
  static std::string Bytes(const sfs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Every plain file of a folder by name, with its bytes.
  static std::map<std::string, std::string> Files(const sfs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : sfs::directory_iterator(folder))
      if (e.is_regular_file()) files[e.path().filename().string()] = Bytes(e.path());
    return files;
  }
  static void ExpectSameFiles(const std::map<std::string, std::string>& before, const sfs::path& folder,
                              const std::string& out) {
    const auto after = Files(folder);
    EXPECT_EQ(after.size(), before.size()) << out;
    for (const auto& [name, bytes] : before) {
      const auto it = after.find(name);
      EXPECT_TRUE(it != after.end() && it->second == bytes) << name << " changed\n" << out;
    }
  }
  // The stored value NAME of the settings, -100000 when none.
  int Stored(const std::string& name) const {
    std::smatch m;
    const std::string all = StoredSettings();
    if (!std::regex_search(all, m, std::regex("(^|\n)" + name + "=(-?[0-9]+)"))) return -100000;
    return std::stoi(m[2]);
  }
};

TEST_F(LostWorkPlay, SaveWritesTheModulesAndExitAsksForThem) {
  SaveSampleMission();
  int code = 0;
  const std::string out = Play(std::string(kStart) +
                                   // A marker typed into the module, then Ctrl+S in the main window.
                                   "show ScriptEdit2\ntext {MARKER_SAVED}\nshow GameImage\nkey ctrl+s\n"
                                   // A second marker; Restart asks and Cancel keeps the mission; Exit
                                   // asks, Cancel keeps the editor; No exits.
                                   "show ScriptEdit2\ntext {MARKER_DROPPED}\nmenu Files|Restart\nawait SaveChangesBox\n"
                                   "answer Cancel\nawait-gone SaveChangesBox\nmenu Files|Exit ZK\nawait SaveChangesBox\n"
                                   "answer Cancel\nawait-gone SaveChangesBox\ntree kept.txt\nmenu Files|Exit ZK\nawait SaveChangesBox\n"
                                   "answer No\n",
                               code, kMission);
  ASSERT_EQ(code, 0) << out;
  const std::string module = Bytes(Mission() / "main.src");
  EXPECT_NE(module.find("{MARKER_SAVED}"), std::string::npos) << module.substr(0, 300);
  EXPECT_EQ(module.find("{MARKER_DROPPED}"), std::string::npos);
  EXPECT_NE(Read("kept.txt").find("{MARKER_DROPPED}"), std::string::npos);
  EXPECT_TRUE(std::regex_search(Read("kept.txt"), std::regex("FEdMain TFEdMain -?[0-9]+,-?[0-9]+ [0-9]+x[0-9]+ visible")));
}

TEST_F(LostWorkPlay, ABlockedSaveLeavesTheMissionAsItWasAndTheGameRuns) {
  SaveSampleMission();
  // A folder where the new map.bin is written first: the save fails half way.
  sfs::create_directory(Mission() / "map.bin.tmp");
  const auto before = Files(Mission());
  int code = 0;
  const std::string out = Play(std::string(kStart) +
                                   "click ToolRaiseHeight\nhex 40 40\nhex 41 40\nclick ToolHand\n"
                                   "menu Files|Save\nawait ErrorBox\ntree error.txt\nanswer OK\nawait-gone ErrorBox\n"
                                   "menu Mode|Go to Game Mode\nawait-ticks 20\nmenu Mode|Go to Edit Mode\nawait-gone GameDisplay\n",
                               code, kMission);
  ASSERT_EQ(code, 0) << out;
  EXPECT_NE(Read("error.txt").find("map.bin"), std::string::npos);
  ExpectSameFiles(before, Mission(), out);
  EXPECT_FALSE(sfs::exists(Mission() / "map.txt.tmp"));
  EXPECT_FALSE(sfs::exists(Mission() / "nodes.bin.tmp"));
}

TEST_F(LostWorkPlay, OpenCampaignSaveThenSaveLeavesTheOpenMissionAlone) {
  SaveSampleMission();
  // A save of the sample campaign's first mission, won: the far shore follows it.
  const sfs::path saves = game_ / "UserProfiles" / "Lost" / "Player" / "CampaignSaves";
  sfs::create_directories(saves);
  sfs::copy_file(sfs::path(ZK_SOURCE_DIR) / "data" / "sample" / "Data1" / "Campaigns" / "Am" / "Start.txt",
                 saves / "Am01-0$N.txt");
  const auto before = Files(Mission());
  int code = 0;
  const std::string out = Play(std::string(kStart) +
                                   "menu Testing|Open Campaign Save\nawait FCampSave\nclick ButOpen\nawait-text FEdMain __Am\n"
                                   "tree camp.txt\nmenu Files|Save\n",
                               code, kMission);
  ASSERT_EQ(code, 0) << out;
  ExpectSameFiles(before, Mission(), out);
  // The caption names the campaign's mission, which Save wrote into its own folder.
  const std::string camp = Read("camp.txt");
  EXPECT_NE(camp.find("Missions\\__Am\\02]"), std::string::npos) << camp.substr(0, 2000) << out;
  EXPECT_TRUE(sfs::exists(game_ / "mods" / "Lost" / "Missions" / "__Am" / "02" / "map.bin")) << out;
}

TEST_F(LostWorkPlay, DamagedFilesAreSaidAndLeftAsTheyWere) {
  SaveSampleMission();
  // A damaged notes file beside intact descriptions; a garbled module list and colour profile.
  const std::string descriptions("\x01\x00\x04\x00Wait\x05\x00{\\rtf\x00", 16);
  { std::ofstream(game_ / "IdentDescripts.dat", std::ios::binary) << descriptions; }
  { std::ofstream(game_ / "IdentNotes.dat", std::ios::binary) << std::string("\x05\x00\x04", 3); }
  { std::ofstream(Mission() / "sources.txt", std::ios::binary) << "\x7f garbled SOURCES beyond repair"; }
  { std::ofstream(Mission() / "colors.txt", std::ios::binary) << "colours once stood here ! rgb 1 2 3"; }
  const std::string ident = Bytes(game_ / "IdentDescripts.dat"), notes = Bytes(game_ / "IdentNotes.dat");
  const std::string sources = Bytes(Mission() / "sources.txt"), colours = Bytes(Mission() / "colors.txt");
  int code = 0;
  const std::string out = Play("answer OK\nawait LaunchButton\nclick LaunchButton\nawait qt_msgbox_label\ntree opened.txt\nanswer OK\n"
                                   "await-text FEdMain Missions\\\n"
                                   "menu-in FHEdit Tools|Identify\nawait FrmIdentify\nclick Button1\nawait-gone FrmIdentify\n"
                                   "menu Files|Save\n",
                               code, kMission);
  ASSERT_EQ(code, 0) << out;
  EXPECT_EQ(Bytes(game_ / "IdentDescripts.dat"), ident);
  EXPECT_EQ(Bytes(game_ / "IdentNotes.dat"), notes);
  EXPECT_EQ(Bytes(game_ / "IdentNotes.dat.damaged"), notes);
  EXPECT_EQ(Bytes(Mission() / "sources.txt"), sources);
  EXPECT_EQ(Bytes(Mission() / "colors.txt"), colours);
  const std::string opened = Read("opened.txt");
  EXPECT_NE(opened.find("The file sources.txt of the mission _test\\Lost could not be read"), std::string::npos) << opened.substr(0, 600);
  EXPECT_NE(opened.find("The file colors.txt of the mission _test\\Lost could not be read"), std::string::npos);
  // The rest of the mission was saved.
  EXPECT_TRUE(sfs::exists(game_ / "mods" / "BackupData" / "Missions" / "_test" / "Lost" / "BACKUP" / "map.bin"));
}

TEST_F(LostWorkPlay, ASoldiersSkillAndTheAreasKeysSurviveASave) {
  int code = 0;
  std::string out = Play(std::string(kStart) +
                             // A soldier with combat skill 5.
                             "click ToolUnit\nset EdIdent Skilled\nset SEdCombat 5\nhex 30 44 shift\n"
                             // Two areas after the sample's five; the keys move to the first new one
                             // (the sixth row), Delete removes it.
                             "click ToolHand\nhex 26 36\nset PageControl Areas\nclick ButCreateArea\n"
                             "hex 28 36\nclick ButCreateArea\ncell SG 5 0\nclick ButDeleteArea\n"
                             // The page's Select goes on the undo list.
                             "click ButSelectArea\ntree areas.txt\n"
                             "menu Files|Save As\nset EdDir _test\nset EdName Lost\nclick ButOk\n",
                         code, "MAP=Skirmish");
  ASSERT_EQ(code, 0) << out;
  const std::string map = Bytes(Mission() / "map.txt");
  EXPECT_EQ(map.find("Area01"), std::string::npos) << out;
  EXPECT_NE(map.find("Area02"), std::string::npos) << out;
  EXPECT_NE(map.find("WestBase"), std::string::npos) << out;
  EXPECT_NE(Read("areas.txt").find("\"&Undo Select Area\""), std::string::npos);
  // Reopened (the engine's loader reads the soldier back), the unit list finds the soldier and
  // its page shows skill 5.
  const std::string listed = (dir_ / "units.txt").string();
  out = Play(std::string(kStart) + "set PageControl Unit List\nclick ButWri\nanswer " + listed + "\n", code,
             kMission);
  ASSERT_EQ(code, 0) << out;
  std::smatch row;
  const std::string units = Read("units.txt");
  ASSERT_TRUE(std::regex_search(units, row, std::regex("(^|\n) *([0-9]+)[^\n]* Skilled"))) << units << out;
  out = Play(std::string(kStart) + "set PageControl Unit List\ncell SGUnit " + std::to_string(std::stoi(row[2]) - 1) +
                 " 0\nclick BtnEdit\nawait-text EdSkillCombat 5\ntree edit.txt\n",
             code, kMission);
  ASSERT_EQ(code, 0) << out;
  std::smatch shown;
  const std::string edit = Read("edit.txt");
  ASSERT_TRUE(std::regex_search(edit, shown, std::regex("EdSkillCombat [^\n]*\"([0-9]+)\""))) << out;
  EXPECT_EQ(shown[1], "5");
}

TEST_F(LostWorkPlay, DefWaterColTakesEffectWithAcceptOnly) {
  SaveSampleMission();
  const auto waterLine = [](const std::string& map) {
    const size_t at = map.find("WATER_COLORS");
    return at == std::string::npos ? std::string("<none>") : map.substr(at, map.find('\n', at) - at);
  };
  const std::string before = waterLine(Bytes(Mission() / "map.txt"));
  int code = 0;
  const std::string out = Play(std::string(kStart) +
                                   "menu Files|Map  Preferences\nawait FMapOpt\nclick Button3\nclick ButCancel\nawait-gone FMapOpt\n"
                                   "menu Files|Save As\nset EdDir _test\nset EdName Cancelled\nclick ButOk\nawait-gone FSaveAs\n"
                                   "menu Files|Map  Preferences\nawait FMapOpt\nclick Button3\nclick ButAccept\nawait-gone FMapOpt\n"
                                   "menu Files|Save As\nset EdDir _test\nset EdName Accepted\nclick ButOk\nawait-gone FSaveAs\n",
                               code, kMission);
  ASSERT_EQ(code, 0) << out;
  const sfs::path missions = Mission().parent_path();
  EXPECT_EQ(waterLine(Bytes(missions / "Cancelled" / "map.txt")), before);
  // The default water colour red 0, green 117, blue 115 and the first wave colour 181, 231, 222.
  const std::string accepted = waterLine(Bytes(missions / "Accepted" / "map.txt"));
  EXPECT_NE(accepted, before);
  EXPECT_NE(accepted.find("737500"), std::string::npos) << accepted;
  EXPECT_NE(accepted.find("DEE7B5"), std::string::npos) << accepted;
}

TEST_F(LostWorkPlay, WindowsComeBackWhereTheyWereLeft) {
  const char* const kForms[] = {"FEdMain", "FHEdit", "FMinimap"};
  std::map<std::string, int> first;
  for (int start = 0; start < 3; ++start) {
    int code = 0;
    const std::string out = Play(std::string(kStart) + "show ScriptEdit2\n", code, "MAP=Skirmish");
    ASSERT_EQ(code, 0) << out;
    for (const char* form : kForms)
      for (const char* value : {"Left", "Top", "Width", "Height"}) {
        const std::string name = std::string(form) + value;
        const int v = Stored(name);
        EXPECT_NE(v, -100000) << name;
        if (start == 0) first[name] = v;
        else EXPECT_EQ(v, first[name]) << name << " at start " << start + 1;
      }
  }
  // A place off every screen comes back onto the screen.
  std::string settings;
  sfs::path file;
  for (const auto& e : sfs::recursive_directory_iterator(dir_ / "config"))
    if (e.is_regular_file() && Bytes(e.path()).find("FHEditLeft=") != std::string::npos) file = e.path();
  ASSERT_FALSE(file.empty());
  settings = std::regex_replace(Bytes(file), std::regex("FHEditLeft=-?[0-9]+"), "FHEditLeft=-9000");
  settings = std::regex_replace(settings, std::regex("FHEditTop=-?[0-9]+"), "FHEditTop=-7000");
  { std::ofstream(file, std::ios::binary) << settings; }
  int code = 0;
  const std::string out = Play(std::string(kStart) + "show ScriptEdit2\n", code, "MAP=Skirmish");
  ASSERT_EQ(code, 0) << out;
  EXPECT_GE(Stored("FHEditLeft"), 0);
  EXPECT_GE(Stored("FHEditTop"), 0);
}

TEST_F(LostWorkPlay, GameModeAndBackKeepsTheUnsavedEdits) {
  SaveSampleMission();
  int code = 0;
  const std::string out =
      Play(std::string(kStart) +
               // The author and the campaign, and a marker in the module, none of them saved.
               "menu Files|Map  Preferences\nawait FMapOpt\nset PageControl Description\nset CBCampaign 2\n"
               "set CBAuthor Newcomer\nclick ButAccept\nawait-gone FMapOpt\n"
               "show ScriptEdit2\ntext {KEPT_MARKER}\n"
               "menu Mode|Go to Game Mode\nawait GameDisplay\nawait-ticks 20\nmenu Mode|Go to Edit Mode\nawait-gone GameDisplay\n"
               "menu Files|Save\n",
           code, kMission);
  ASSERT_EQ(code, 0) << out;
  const std::string description = Bytes(Mission() / "description.txt");
  EXPECT_NE(description.find("AUTOR Newcomer"), std::string::npos) << description;
  EXPECT_TRUE(std::regex_search(description, std::regex("CAMPAIGN 2 "))) << description;
  EXPECT_NE(Bytes(Mission() / "main.src").find("{KEPT_MARKER}"), std::string::npos);
}

TEST_F(LostWorkPlay, AMissionWonOrLostInGameModeReturnsToEditModeByItself) {
  SaveSampleMission();
  for (const char* end : {"YouWin;", "YouLost('Late');"}) {
    SCOPED_TRACE(end);
    // The mission ends at its start.
    { std::ofstream(Mission() / "main.src", std::ios::binary) << "starting\r\nbegin\r\n  " << end << "\r\nend;\r\n"; }
    sfs::remove(Mission() / "code.bin");
    sfs::remove(Mission() / "crc.bin");
    const auto before = Files(Mission());
    int code = 0;
    // No Go to Edit Mode: the end of the mission comes back by itself; a save then writes the map
    // as it was before the game.
    const std::string out = Play(std::string(kStart) +
                                     "menu Mode|Go to Game Mode\nawait-ticks 1\nawait-gone GameDisplay\n"
                                     "await-text FEdMain Missions\\\ntree edit.txt\nmenu Files|Save\n",
                                 code, kMission);
    ASSERT_EQ(code, 0) << out;
    EXPECT_NE(Read("edit.txt").find("FEdMain TFEdMain"), std::string::npos);
    ExpectSameFiles(before, Mission(), out);
  }
}

// The text of map.txt from the keyword's line to the end of its section.
std::string MapSection(const std::string& map, const std::string& keyword) {
  const size_t at = map.find("\n" + keyword + "\r\n");
  if (at == std::string::npos) return "<no " + keyword + ">";
  return map.substr(at, map.find("END_OF_" + keyword, at) - at);
}

TEST_F(LostWorkPlay, EnterInTheTablesDoesWhatTheTableGivesTheKey) {
  SaveSampleMission();
  const std::string before = Bytes(Mission() / "map.txt");
  int code = 0;
  const std::string out = Play(std::string(kStart) +
                                   // The technologies as OK alone leaves them, saved as _test\Plain,
                                   // the mission the editor goes on with.
                                   "menu Mission|Technologies\nawait FTech\nclick ButOK\nawait-gone FTech\n"
                                   "menu Files|Save As\nset EdDir _test\nset EdName Plain\nclick ButOk\nawait-gone FSaveAs\n"
                                   // Enter on side 1's view of side 2 (enemy) cycles that cell to
                                   // friend, and its mirror with it; the table is not reset.
                                   "menu Mission|Attitudes\nawait FAttitudes\ncell StringGrid 1 2\nkey Return StringGrid\n"
                                   "tree attitudes.txt\nclick ButOK\nawait-gone FAttitudes\n"
                                   // Enter on a technology's caption changes nothing.
                                   "menu Mission|Technologies\nawait FTech\ncell StringGrid 1 0\nkey Return StringGrid\n"
                                   "tree technologies.txt\nclick ButOK\nawait-gone FTech\n"
                                   // Enter in Birds Requested presses no fog button.
                                   "menu Files|Map  Preferences\nawait FMapOpt\nkey Return SEdEagles\ntree options.txt\n"
                                   "click ButAccept\nawait-gone FMapOpt\n"
                                   // Enter in the conditions grid edits the condition: it adds no command.
                                   "menu Windows|Inter. configs Visible\nawait BtnComAdd\nclick BtnComAdd\nclick BtnCondAdd\nawait CBCond\n"
                                   "click BtnOk\nawait-gone CBCond\ncell SGCond 0 1\nkey Return SGCond\nawait CBCond\n"
                                   "click BtnCancel\nawait-gone CBCond\ntree configs.txt\nclick BtnCancel\nawait-gone FConfigsInt\n"
                                   "menu Files|Save\n",
                               code, kMission);
  ASSERT_EQ(code, 0) << out;
  // (the first save of _test\Plain, kept in its backup slot by the second)
  const std::string plain = Bytes(game_ / "mods" / "BackupData" / "Missions" / "_test" / "Plain" / "BACKUP" / "map.txt");
  const std::string after = Bytes(Mission().parent_path() / "Plain" / "map.txt");
  std::string attitudes = MapSection(before, "ATTITUDES");
  // Side 1's row and side 2's row, the second number of the one and the first of the other.
  const size_t row1 = attitudes.find("\n0 1 2 1 2 2"), row2 = attitudes.find("\n0 2 1 2 2 2");
  ASSERT_NE(row1, std::string::npos) << attitudes;
  ASSERT_NE(row2, std::string::npos) << attitudes;
  attitudes[row1 + 5] = '1';
  attitudes[row2 + 3] = '1';
  EXPECT_EQ(MapSection(after, "ATTITUDES"), attitudes);
  EXPECT_EQ(MapSection(after, "TECHS"), MapSection(plain, "TECHS"));
  EXPECT_EQ(MapSection(after, "RESTRICTS"), MapSection(plain, "RESTRICTS"));
  const auto fogSides = [](const std::string& map) {
    const size_t at = map.find("FOGSIDES");
    return at == std::string::npos ? std::string("<none>") : map.substr(at, map.find('\n', at) - at);
  };
  EXPECT_EQ(fogSides(after), fogSides(before));
  // One command, with the one condition.
  std::smatch commands;
  const std::string configs = Read("configs.txt");
  ASSERT_TRUE(std::regex_search(configs, commands, std::regex("LBCommands [^\n]*"))) << configs.substr(0, 3000);
  EXPECT_EQ(commands.str().find("\\n"), std::string::npos) << commands.str();
}

TEST_F(LostWorkPlay, TheCompletionListClosesWhenTheFocusLeavesIt) {
  SaveSampleMission();
  int code = 0;
  // The list opened for "Ad", then the module's window taken back: the list goes, and what is
  // typed on the next line stays as typed.
  const std::string out = Play(std::string(kStart) +
                                   "show ScriptEdit2\ntext Ad\nkey ctrl+space\nawait InsightForm\n"
                                   "show ScriptEdit2\nawait-gone InsightForm\nkey Return\ntext {OTHER_LINE}\nkey Return\n"
                                   "menu-in FHEdit File|Save Module\n",
                               code, kMission);
  ASSERT_EQ(code, 0) << out;
  const std::string module = Bytes(Mission() / "main.src");
  EXPECT_EQ(module.substr(0, module.find('{', 1)), "Ad\r\n") << module.substr(0, 200);
  EXPECT_NE(module.find("\r\n{OTHER_LINE}\r\n"), std::string::npos) << module.substr(0, 200);
}

TEST_F(LostWorkPlay, ClosingAsksAboutUnsavedMapEdits) {
  SaveSampleMission();
  const auto before = Files(Mission());
  int code = 0;
  // A placed unit, then the window closed: No leaves the mission as it was.
  std::string out = Play(std::string(kStart) +
                             "click ToolUnit\nset EdIdent Placed\nhex 30 44 shift\nclick ToolHand\n"
                             "menu Files|Exit ZK\nawait SaveMapChangesBox\nanswer No\n",
                         code, kMission);
  ASSERT_EQ(code, 0) << out;
  ExpectSameFiles(before, Mission(), out);
  // Raised hexes: Cancel keeps the editor open, Yes saves them.
  out = Play(std::string(kStart) +
                 "click ToolRaiseHeight\nhex 40 40\nhex 41 40\nclick ToolHand\n"
                 "menu Files|Exit ZK\nawait SaveMapChangesBox\nanswer Cancel\nawait-gone SaveMapChangesBox\ntree kept.txt\n"
                 "menu Files|Exit ZK\nawait SaveMapChangesBox\nanswer Yes\n",
             code, kMission);
  ASSERT_EQ(code, 0) << out;
  EXPECT_TRUE(std::regex_search(Read("kept.txt"), std::regex("FEdMain TFEdMain -?[0-9]+,-?[0-9]+ [0-9]+x[0-9]+ visible")));
  EXPECT_NE(Bytes(Mission() / "map.bin"), before.at("map.bin"));
  // Saved, nothing is asked.
  const auto saved = Files(Mission());
  out = Play(std::string(kStart) + "click ToolRaiseHeight\nhex 40 40\nclick ToolHand\nmenu Files|Save\nmenu Files|Exit ZK\n", code,
             kMission);
  ASSERT_EQ(code, 0) << out;
  EXPECT_NE(Bytes(Mission() / "map.bin"), saved.at("map.bin"));
}

// Open of another mission and Restart after map edits not saved (a placed unit, raised hexes)
// ask as closing does: No goes on without them, Cancel keeps the mission with its edits, Yes
// saves them first.
TEST_F(LostWorkPlay, OpenAndRestartAskAboutUnsavedMapEdits) {
  SaveSampleMission();
  sfs::copy(Mission(), Mission().parent_path() / "Other");
  const auto before = Files(Mission());
  const std::string placeUnit = "click ToolUnit\nset EdIdent Placed\nhex 30 44 shift\nclick ToolHand\n";
  const std::string raiseHexes = "click ToolRaiseHeight\nhex 40 40\nhex 41 40\nclick ToolHand\n";
  const std::string open = "menu Files|Open\nawait LBMissions\nset LBMissions Other\nclick ButOpen\n";
  const std::string restart = "menu Files|Restart\n";
  const std::string asked = "await SaveMapChangesBox\ntree asked.txt\nanswer ";
  // After the answer: the mission the editor goes on with, then Exit, asking no more.
  const std::string onOther = "await-text FEdMain _test\\Other]\nmenu Files|Exit ZK\n";
  const std::string onLost = "await-gone SaveMapChangesBox\nawait-text FEdMain _test\\Lost]\nmenu Files|Exit ZK\n";
  struct TCase {
    const char* name;
    std::string lines;
    bool saved;  // the edits are in the mission's files afterwards
  } cases[] = {
      {"Open, No", placeUnit + open + asked + "No\n" + onOther, false},
      {"Open, Yes", raiseHexes + open + asked + "Yes\n" + onOther, true},
      {"Restart, No", placeUnit + restart + asked + "No\n" + onLost, false},
      {"Restart, Yes", raiseHexes + restart + asked + "Yes\n" + onLost, true},
      // Cancel keeps the edits: the Exit that follows asks again, and its Yes saves them.
      {"Open, Cancel", raiseHexes + open + asked + "Cancel\nawait-gone SaveMapChangesBox\ntree kept.txt\n"
                           "menu Files|Exit ZK\nawait SaveMapChangesBox\nanswer Yes\n",
       true},
      {"Restart, Cancel", raiseHexes + restart + asked + "Cancel\nawait-gone SaveMapChangesBox\ntree kept.txt\n"
                              "menu Files|Exit ZK\nawait SaveMapChangesBox\nanswer Yes\n",
       true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    sfs::remove_all(Mission());
    sfs::create_directories(Mission());
    for (const auto& [name, bytes] : before) std::ofstream(Mission() / name, std::ios::binary) << bytes;
    sfs::remove(dir_ / "kept.txt");
    int code = 0;
    const std::string out = Play(std::string(kStart) + c.lines, code, kMission);
    EXPECT_EQ(code, 0) << out;
    if (code != 0) continue;
    EXPECT_NE(Read("asked.txt").find("The map of the mission _test\\Lost was changed since it was saved. Save changes ?"),
              std::string::npos);
    if (c.saved) {
      EXPECT_NE(Bytes(Mission() / "map.bin"), before.at("map.bin")) << out;
    } else {
      ExpectSameFiles(before, Mission(), out);
    }
    if (sfs::exists(dir_ / "kept.txt")) {
      EXPECT_NE(Read("kept.txt").find("_test\\Lost]"), std::string::npos);
    }
  }
}

TEST_F(LostWorkPlay, SaveAsAsksBeforeItReplacesAnotherMission) {
  SaveSampleMission();
  const auto before = Files(Mission());
  int code = 0;
  // The editor goes on with _test\Other, edited; Save As onto _test\Lost asks: No keeps Lost as
  // it was, Yes replaces it.
  const std::string out = Play(std::string(kStart) +
                                   "menu Files|Save As\nset EdDir _test\nset EdName Other\nclick ButOk\nawait-gone FSaveAs\n"
                                   "click ToolRaiseHeight\nhex 40 40\nclick ToolHand\n"
                                   "menu Files|Save As\nset EdDir _test\nset EdName Lost\nclick ButOk\nawait ReplaceMissionBox\n"
                                   "tree asked.txt\nanswer No\nawait-gone ReplaceMissionBox\ntree declined.txt\n"
                                   "menu Files|Save As\nset EdDir _test\nset EdName Lost\nclick ButOk\nawait ReplaceMissionBox\n"
                                   "answer Yes\nawait-text FEdMain _test\\Lost]\n",
                               code, kMission);
  ASSERT_EQ(code, 0) << out;
  EXPECT_NE(Read("asked.txt").find("The mission _test\\Lost exists already. Replace it ?"), std::string::npos);
  EXPECT_NE(Read("declined.txt").find("_test\\Other]"), std::string::npos);
  EXPECT_NE(Bytes(Mission() / "map.bin"), before.at("map.bin"));
  EXPECT_EQ(Bytes(Mission().parent_path() / "Other" / "map.bin"), before.at("map.bin"));
}

// Intact descriptions beside notes that are a folder, or that are missing: the descriptions are
// never written over by a store that holds less than they do.
TEST_F(LostWorkPlay, TheIdentifierStoreIsNotWrittenOverWhenItWasNotReadWhole) {
  const std::string descriptions("\x01\x00\x04\x00Wait\x05\x00{\\rtf\x00", 16);
  for (const bool folder : {false, true}) {
    SCOPED_TRACE(folder ? "notes a folder" : "notes missing");
    sfs::remove_all(game_ / "IdentNotes.dat");
    if (folder) sfs::create_directory(game_ / "IdentNotes.dat");
    { std::ofstream(game_ / "IdentDescripts.dat", std::ios::binary) << descriptions; }
    int code = 0;
    const std::string out = Play(std::string(folder ? "await IdentFilesDamaged\ntree damaged.txt\nanswer OK\n" : "") + kStart +
                                     "menu-in FHEdit Tools|Identify\nawait FrmIdentify\nclick Button1\nawait-gone FrmIdentify\n",
                                 code, "MAP=Skirmish");
    ASSERT_EQ(code, 0) << out;
    EXPECT_EQ(Bytes(game_ / "IdentDescripts.dat"), descriptions);
    EXPECT_EQ(sfs::is_directory(game_ / "IdentNotes.dat"), folder);
    if (folder) {
      EXPECT_NE(Read("damaged.txt").find("IdentNotes.dat is a folder"), std::string::npos);
    }
  }
}

// A unit off the map, texts with bytes that are no text and a global colour profile that can't be
// read: opening says each (file, line, what was dropped), and the files stay as they were.
TEST_F(LostWorkPlay, WhatOpeningDropsIsSaidAndKept) {
  SaveSampleMission();
  std::string map = Bytes(Mission() / "map.txt");
  const size_t pos = map.find("      POS ");
  ASSERT_NE(pos, std::string::npos);
  map.insert(pos + 10, "5");
  // (the text form is read when there is no binary one)
  { std::ofstream(Mission() / "map.txt", std::ios::binary) << map; }
  sfs::remove(Mission() / "map.bin");
  const std::string texts = "# Start\r\nADD MAIN X\r\n\x01\x02garbled\r\n";
  { std::ofstream(Mission() / "texts.txt", std::ios::binary) << texts; }
  const sfs::path global = game_ / "mods" / "Lost" / "data" / "GlobalColorProfile";
  sfs::create_directories(global);
  { std::ofstream(global / "colors.txt", std::ios::binary) << "no rules ! here"; }
  int code = 0;
  const std::string out = Play("await LaunchButton\nclick LaunchButton\nawait UnreadFilesWarning\ntree opened.txt\nanswer OK\n"
                               "await-text FEdMain Missions\\\nmenu Files|Save\n",
                               code, kMission);
  ASSERT_EQ(code, 0) << out;
  const std::string opened = Read("opened.txt");
  EXPECT_TRUE(std::regex_search(opened, std::regex("dropped the unit [0-9]+ at 5[0-9]+,[0-9]+ not created: its creation test failed at line [0-9]+ of Missions._test.Lost.map.txt"))) << opened.substr(0, 3000);
  EXPECT_NE(opened.find("Version 00"), std::string::npos);
  EXPECT_NE(opened.find("The file texts.txt of the mission _test\\Lost could not be read: line 3 holds bytes that are no text"), std::string::npos);
  EXPECT_NE(opened.find("The global colour profile data\\GlobalColorProfile\\colors.txt could not be read"), std::string::npos);
  EXPECT_EQ(Bytes(game_ / "mods" / "BackupData" / "Missions" / "_test" / "Lost" / "Version 00" / "map.txt"), map);
  EXPECT_EQ(Bytes(Mission() / "texts.txt"), texts);
  EXPECT_EQ(Bytes(global / "colors.txt"), "no rules ! here");
}

// Shallow water set on selected hexes raises their water level, which no file keeps: the error
// bar says so at once.
TEST_F(LostWorkPlay, AWaterLevelNoFileKeepsIsSaidWhenItIsSet) {
  int code = 0;
  const std::string out = Play(std::string(kStart) +
                                   "click ToolHand\nhex 40 40\nset CBInfoTerrain Shallow_water\nclick SpeedButton1\n"
                                   "await-text ErrorBar no file of the mission keeps water levels\n",
                               code, "MAP=Skirmish");
  ASSERT_EQ(code, 0) << out;
}

}  // namespace
}  // namespace zk::test
