// The mission windows in the running editor: the wizard makes an Arabian 60 x 80 mission from
// nothing, the map preferences and the technologies are set, a colour profile is made in the rule
// editor and saved; the game, with the mission packed into its last archive, plays it and draws it
// with those colours. The pictures stay under the test's folder in build/ when it fails, and the
// two frames of the game are kept as mission_dialogs_*.png beside the test program.
#include "tests/editor/EditorPlay.h"

#include <filesystem>

#include "engine/graphics/PngFiles.h"

namespace zk::test {
namespace {

class MissionDialogsPlay : public TEditorPlayTest {
 protected:
  // The mean of red, green and blue over a picture's lower half (the map, without the black edge).
  static double MeanBrightness(const std::string& path) {
    TRgbaImage image;
    std::string why;
    EXPECT_TRUE(ReadPngFile(path, image, why)) << why;
    double sum = 0;
    size_t n = 0;
    for (int y = image.height / 2; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        const uint8_t* p = &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
        sum += p[0] + p[1] + p[2];
        ++n;
      }
    return n ? sum / double(n) : 0;
  }
  std::string Tool(const std::string& arguments, int& code) {
    return RunShellCommand(std::string(ZK_TOOL_PATH) + " " + arguments + " 2>&1", code);
  }
  void Pack(const std::filesystem::path& mission, bool withColours) {
    namespace sfs = std::filesystem;
    const sfs::path packed = dir_ / "packed";
    sfs::remove_all(packed);
    sfs::create_directories(packed / "Missions" / "__AR");
    sfs::copy(mission, packed / "Missions" / "__AR" / "Dunes");
    if (!withColours) sfs::remove(packed / "Missions" / "__AR" / "Dunes" / "colors.txt");
    sfs::remove(game_ / "data5.zkp");
    int code = 0;
    const std::string out = Tool("pak build " + packed.string() + " " + (game_ / "data5.zkp").string(), code);
    ASSERT_EQ(code, 0) << out;
  }
};

TEST_F(MissionDialogsPlay, WizardOptionsTechnologiesAndColoursReachTheGame) {
  namespace sfs = std::filesystem;
  int code = 0;
  const std::string out = Play(
      "await ModNameEdit\nset ModNameEdit Colours\nset DirEdit colours\nclick Button1\nawait LaunchButton\nclick LaunchButton\nawait FEdMain\n"
      // The wizard: a single-player Arabian mission of 60 x 80 hexes named Dunes.
      "menu Files|Wizard\nawait RBArabian\nclick RBArabian\nclick Button2\nawait EdName\n"
      "set EdName Du/nes\nset SEdDX 60\nset SEdDY 80\nclick ButOK\nawait-text FEdMain Dunes\nshot wizard.png\n"
      // Map preferences: the campaign needs an author; then the waves, the birds and side 2's fog group;
      // the whole map visible (the game draws a fogged map with no units of the player black).
      "menu Files|Map  Preferences\nawait FMapOpt\nset PageControl Description\nset CBCampaign 2\nset CBMissionNumber 3\n"
      "click ButAccept\nanswer OK\nset CBAuthor Designer\nset PageControl Miscellaneous\nset SEdWaves 5\nset SEdEagles 7\nclick ButFog2\nclick RGFog2\nclick ButAccept\nawait-gone FMapOpt\n"
      // Technologies: everything enabled, then made consistent.
      "menu Mission|Technologies\nawait FTech\nclick ButEnableAll\nclick ButConD\nclick ButOK\nawait-gone FTech\n"
      // The text window (its menu item is hidden): a first version of the profile, kept in the history.
      "show FConfigs\nawait Memo\nset Memo begin ? type human ! all 90 end\nclick SaveBt\n"
      "key escape\nawait-gone FConfigs\n"
      // The rule editor starts from it: one more command, terrain at half brightness, saved and used.
      "menu Windows|Inter. configs Visible\nawait BtnComAdd\nclick BtnComAdd\nclick BtnCondAdd\nawait CBCond\n"
      "set CBCond type\nset CBValue terrain\nclick BtnOk\nawait-gone CBCond\nclick BtnActAdd\nawait CBComm\n"
      "set CBComm Brightness\nset SEValue1 50\nclick BtnOk\nawait-gone CBComm\ntree configs.txt\nshot configs.png FConfigsInt\n"
      "click BtnSave\nanswer Yes\nclick BtnCancel\nawait-gone FConfigsInt\n"
      // Saved with the whole map visible: the editor warns of the open fog.
      "menu Files|Save\nawait FogWarning\nanswer OK\nshot saved.png\n"
      // The relief of the new (flat) map as a picture in the working folder.
      "menu Files|Export Height Map\nawait EdPath\nset EdPath .\nclick BtnExport\nawait-gone EdPath\n"
      // A new folder of missions from the save-as dialog: its name stays inside Missions.
      "menu Files|Save As\nawait BtnNewDir\nclick BtnNewDir\nanswer ../Ex tra\nawait-text EdDir Ex tra\ntree saveas.txt\nclick ButCancel\n",
      code);
  ASSERT_EQ(code, 0) << out;
  const sfs::path mission = game_ / "mods" / "colours" / "Missions" / "__AR" / "Dunes";
  for (const char* name : {"description.txt", "map.txt", "map.bin", "nodes.bin", "colors.txt"})
    ASSERT_TRUE(sfs::exists(mission / name)) << name << "\n" << out;
  // (a relative path is taken from the working folder, the mod's; the mission's folder below it)
  EXPECT_GT(sfs::file_size(game_ / "mods" / "colours" / "__AR" / "Dunes_vysky.bmp"), 1000u) << out;
  EXPECT_TRUE(sfs::is_directory(game_ / "mods" / "colours" / "Missions" / "Ex tra")) << out;
  EXPECT_FALSE(sfs::exists(game_ / "mods" / "colours" / "Ex tra"));
  EXPECT_NE(Read("saveas.txt").find("EdDir QLineEdit"), std::string::npos);
  EXPECT_NE(Read("saveas.txt").find("\"Ex tra\""), std::string::npos);
  // The rule editor worked on the mission's own profile.
  EXPECT_NE(Read("configs.txt").find("FConfigsInt TFConfigsInt"), std::string::npos);
  EXPECT_NE(Read("configs.txt").find("\"Local configs: default\""), std::string::npos);
  auto file = [&](const char* name) {
    std::ifstream in(mission / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  EXPECT_EQ(file("Colors.00"), "begin ? type human ! all 90 end");
  EXPECT_EQ(file("colors.txt"), "begin\n? type human\n ! all 90\nnew\n? type terrain\n ! all 50\nend\n");
  const std::string description = file("description.txt");
  EXPECT_NE(description.find("CAMPAIGN 2 3"), std::string::npos) << description;
  EXPECT_NE(description.find("AUTOR Designer"), std::string::npos) << description;
  const std::string map = file("map.txt");
  EXPECT_NE(map.find("WAVES 5"), std::string::npos);
  EXPECT_NE(map.find("EAGLES 7"), std::string::npos);
  EXPECT_NE(map.find("FOGSIDES 1 3 3 4 5 6 7 8"), std::string::npos);
  EXPECT_NE(map.find("FOG_TYPE 2"), std::string::npos);
  EXPECT_NE(map.find("TECHS"), std::string::npos);

  // The game plays the mission and draws its terrain at half brightness; without the profile at full.
  Pack(mission, true);
  int simCode = 0;
  const std::string sim = Tool("sim '__AR\\Dunes' --game " + game_.string() + " --ticks 200", simCode);
  ASSERT_EQ(simCode, 0) << sim;
  EXPECT_NE(sim.find("result 0 tick 200"), std::string::npos) << sim;
  // The shots are taken in the test's own folder (another run of the tests may take its own at the
  // same time) and kept beside the build's other pictures.
  const std::string taken = (dir_ / "mission_dialogs_").string();
  int shotCode = 0;
  std::string shot = Tool("shot '__AR\\Dunes' --game " + game_.string() + " --out " + taken + "colours.png", shotCode);
  ASSERT_EQ(shotCode, 0) << shot;
  Pack(mission, false);
  shot = Tool("shot '__AR\\Dunes' --game " + game_.string() + " --out " + taken + "plain.png", shotCode);
  ASSERT_EQ(shotCode, 0) << shot;
  const double coloured = MeanBrightness(taken + "colours.png"), plain = MeanBrightness(taken + "plain.png");
  for (const char* name : {"colours.png", "plain.png"})
    sfs::copy_file(taken + name, sfs::current_path() / (std::string("mission_dialogs_") + name),
                   sfs::copy_options::overwrite_existing);
  EXPECT_GT(plain, 30.0);
  EXPECT_NEAR(coloured, plain / 2, plain * 0.08) << coloured << " " << plain;
}

}  // namespace
}  // namespace zk::test
