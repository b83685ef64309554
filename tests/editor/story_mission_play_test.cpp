// A mission with a story made from nothing in the running editor by the play script kept beside
// the tests (scripts/crossing.play): a new mod, the wizard's 60 x 80 map, hills, a river with a
// ford, grass and woods, two bases, two areas, technologies and attitudes, the mission's texts, two
// modules and a library, compiled and saved, and game mode run and left. The game then plays it:
// the simulation to a win with one recorded order file and to a loss with another, and the game
// program, with the new mod chosen in its menu, lists it among the skirmishes and starts it. The
// pictures of every step are kept in build/.../editor_shots/story.
#include "tests/editor/EditorPlay.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace zk::test {
namespace {

namespace sfs = std::filesystem;

std::string FileText(const sfs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class StoryMissionPlay : public TEditorPlayTest {
 protected:
  static sfs::path Scripts() { return sfs::path(ZK_SOURCE_DIR) / "tests" / "editor" / "scripts"; }
  static sfs::path Kept() { return sfs::path(ZK_BINARY_DIR) / "editor_shots" / "story"; }
  sfs::path Mission() const { return game_ / "mods" / "story" / "Missions" / "_skirmish" / "Crossing"; }
  // "zktool ARGUMENTS"; its output, the exit code in `code`.
  static std::string Tool(const std::string& arguments, int& code) {
    return RunShellCommand(std::string(ZK_TOOL_PATH) + " " + arguments + " 2>&1", code);
  }
  // The saved mission played from its folder with the recorded orders of `orders`.
  std::string Simulate(const std::string& orders, int& code) const {
    return Tool("sim " + Mission().string() + " --game " + game_.string() + " --ticks 4000 --orders " +
                    (Scripts() / orders).string(),
                code);
  }
  // Copies the pictures named into the kept folder; false (with the failure) when one is missing.
  void Keep(const std::vector<std::string>& names, const std::string& prefix = "") {
    sfs::create_directories(Kept());
    for (const std::string& name : names) {
      ASSERT_TRUE(sfs::exists(dir_ / name)) << name;
      sfs::copy_file(dir_ / name, Kept() / (prefix + name), sfs::copy_options::overwrite_existing);
    }
  }
};

TEST_F(StoryMissionPlay, TheEditorsMissionIsWonLostAndStartedFromTheGamesMenu) {
  int code = 0;
  const std::string out = Play(FileText(Scripts() / "crossing.play"), code, "--size 1100x800");
  ASSERT_EQ(code, 0) << out;
  Keep({"01_wizard.png", "02_river.png", "03_ground.png", "04_areas.png", "05_units.png", "06_map.png",
        "07_technologies.png", "08_attitudes.png", "09_script.png", "10_saved.png", "11_game_mode.png",
        "12_edit_mode.png"});

  // The mission's folder holds the map, its texts, the modules and the compiled script; the
  // library went to the game's libraries; the texts' tab left the modules.
  for (const char* name : {"description.txt", "map.txt", "map.bin", "nodes.bin", "texts.txt", "main.src",
                           "triggers.src", "code.bin", "crc.bin", "output.txt"})
    EXPECT_TRUE(sfs::exists(Mission() / name)) << name << "\n" << out;
  EXPECT_NE(FileText(game_ / "VESK" / "Libraries" / "Story.src").find("export function PeopleIn"), std::string::npos);
  const std::string sources = FileText(Mission() / "sources.txt");
  EXPECT_NE(sources.find("ENABLED main"), std::string::npos) << sources;
  EXPECT_NE(sources.find("ENABLED triggers"), std::string::npos) << sources;
  EXPECT_EQ(sources.find("texts"), std::string::npos) << sources;
  EXPECT_NE(FileText(Mission() / "libarysources.txt").find("Story"), std::string::npos);
  EXPECT_NE(FileText(Mission() / "texts.txt").find("$ DScout1"), std::string::npos);
  const std::string map = FileText(Mission() / "map.txt");
  EXPECT_NE(map.find("TECHS"), std::string::npos);
  // Sides 1 and 2 enemies (2), 1 and 3 made friends (1) both ways (the map's lines end in CR LF).
  EXPECT_NE(map.find("ATTITUDES\r\nPARAMS 8\r\n1 0 0 0 0 0 0 0 0\r\n0 1 2 1 2 2 2 2 2\r\n0 2 1 2 2 2 2 2 2\r\n"
                     "0 1 2 1 2 2 2 2 2\r\n"),
            std::string::npos);
  // Game mode was left: its display is gone and the mode menu offers it again.
  EXPECT_EQ(FileText(dir_ / "edit_mode.txt").find("GameDisplay"), std::string::npos);
  EXPECT_NE(FileText(dir_ / "edit_mode.txt").find("Go to Gam"), std::string::npos);
  int infoCode = 0;
  const std::string info = MapInfo(Mission() / "map.bin", infoCode);
  ASSERT_EQ(infoCode, 0) << info;
  EXPECT_EQ(info.find("skipped"), std::string::npos) << info;

  // Across the ford to the far bank: won, with the scout's line and the debriefing. The game
  // loads the editor's compiled script (it compiles no library itself).
  int simCode = 0;
  const std::string won = Simulate("crossing_win.txt", simCode);
  ASSERT_EQ(simCode, 0) << won;
  EXPECT_NE(won.find("speech unit 1 Mp\\00\\00_Scout1\n"), std::string::npos) << won;
  EXPECT_NE(won.find("debrief answer"), std::string::npos) << won;
  EXPECT_EQ(won.find("query answer"), std::string::npos) << won;
  EXPECT_NE(won.find("\nresult -4 tick 560\norders refused 0\n"), std::string::npos) << won;
  // Off west along the near bank: the time runs out, and the mission is lost with its question.
  const std::string lost = Simulate("crossing_lose.txt", simCode);
  ASSERT_EQ(simCode, 0) << lost;
  EXPECT_EQ(lost.find("debrief answer"), std::string::npos) << lost;
  EXPECT_NE(lost.find("query answer"), std::string::npos) << lost;
  EXPECT_NE(lost.find("\nresult -4 tick 3150\norders refused 0\n"), std::string::npos) << lost;

  // The game program: the mod chosen in the menu's mod list, the mission among the skirmishes,
  // started on the game screen. (Without the intro film the menu comes first.)
  sfs::remove(game_ / "data4.zkp");
  // Positions at 800 x 600: the menu's Mods and Skirmish buttons, the mod list's second row (the
  // first is "Default") and its OK, the skirmish list's first row and its OK.
  std::ofstream(dir_ / "menu.play") << "open MainMenu\nwait 100\n"
                                    << "click 388 345\nwait 100\ntree " << (dir_ / "mods.txt").string()
                                    << "\nclick 300 274\nwait 50\nshot " << (dir_ / "13_game_mods.png").string()
                                    << "\nclick 316 457\nwait 200\n"
                                    << "click 388 505\nwait 100\ntree " << (dir_ / "skirmish.txt").string()
                                    << "\nshot " << (dir_ / "14_game_skirmish_list.png").string() << "\n"
                                    << "click 318 271\nwait 50\nclick 316 445\nwait 3000\n"
                                    << "shot " << (dir_ / "15_game_started.png").string() << "\ntree "
                                    << (dir_ / "started.txt").string()
                                    << "\nclick 400 273\nwait 100\n";  // the objectives' Continue
  const std::string menu = Tool("play " + (dir_ / "menu.play").string() + " --game " + game_.string() +
                                    " --size 800x600 --game-size 800x600",
                                code);
  ASSERT_EQ(code, 0) << menu;
  Keep({"13_game_mods.png", "14_game_skirmish_list.png", "15_game_started.png"});
  EXPECT_NE(FileText(dir_ / "mods.txt").find("Lst TDXImageTEXT [TDXImageText] (6,21,144,15) visible enabled \"Story\""),
            std::string::npos);
  const std::string list = FileText(dir_ / "skirmish.txt");
  EXPECT_NE(list.find("Skirmish listbox:|Lst TDXImageTEXT [TDXImageText] (6,6,144,15) visible enabled \"Crossing\""),
            std::string::npos)
      << list;
  // On the game screen: the objectives of the mission's texts, the menu gone.
  const std::string started = FileText(dir_ / "started.txt");
  EXPECT_NE(started.find("MainMenu [TMainMenu_ver2] (232,164,336,372) hidden"), std::string::npos);
  EXPECT_NE(started.find("Mission objectives [TDXImageFrame]"), std::string::npos) << started;
  EXPECT_NE(started.find("\"Cross the river at the ford and reach the far bank.\""), std::string::npos) << started;
}

}  // namespace
}  // namespace zk::test
