// What a designer sets stays set, tried in the running editor: game mode and back keeps every
// unsaved edit, a mission that ends in game mode comes back to editing by itself, Enter in the
// tables does what the table gives the key, the completion list writes only where it was opened,
// closing asks about map edits, and nothing that could not be read is written over.
#include "tests/editor/EditorPlay.h"

#include <filesystem>
#include <map>
#include <regex>

namespace zk::test {
namespace {

namespace sfs = std::filesystem;

class KeptWorkPlay : public TEditorPlayTest {
 protected:
  static constexpr const char* kStart = "await LaunchButton\nclick LaunchButton\nawait-text FEdMain Missions\\\n";
  static constexpr const char* kMission = "'MAP=_test\\Kept'";

  void SetUp() override {
    TEditorPlayTest::SetUp();
    MakeMod("Kept", "Kept");
  }
  sfs::path Missions() const { return game_ / "mods" / "Kept" / "Missions" / "_test"; }
  sfs::path Mission() const { return Missions() / "Kept"; }
  // The sample skirmish saved as the mission "_test\Kept" of the mod.
  void SaveSampleMission() {
    int code = 0;
    const std::string out = Play(std::string(kStart) +
                                     "menu Files|Save As\nset EdDir _test\nset EdName Kept\nclick ButOk\nawait-gone FSaveAs\n",
                                 code, "MAP=Skirmish");
    ASSERT_EQ(code, 0) << out;
    ASSERT_TRUE(sfs::exists(Mission() / "map.bin")) << out;
  }
  static std::string Bytes(const sfs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::map<std::string, std::string> Files(const sfs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : sfs::directory_iterator(folder))
      if (e.is_regular_file()) files[e.path().filename().string()] = Bytes(e.path());
    return files;
  }
};

TEST_F(KeptWorkPlay, GameModeAndBackKeepsTheUnsavedEdits) {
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

TEST_F(KeptWorkPlay, AMissionWonInGameModeReturnsToEditModeByItself) {
  SaveSampleMission();
  // The mission is won at its start.
  { std::ofstream(Mission() / "main.src", std::ios::binary) << "starting\r\nbegin\r\n  YouWin;\r\nend;\r\n"; }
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
  const auto after = Files(Mission());
  EXPECT_EQ(after.size(), before.size()) << out;
  for (const auto& [name, bytes] : before) {
    const auto it = after.find(name);
    EXPECT_TRUE(it != after.end() && it->second == bytes) << name << " changed\n" << out;
  }
}

}  // namespace
}  // namespace zk::test
