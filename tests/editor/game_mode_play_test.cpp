// Game mode in the running editor: the sample skirmish saved under a new name runs 2000 ticks at
// the game's pace in the game's display; back in edit mode the map is the one saved, whatever the
// game did on it.
#include "tests/editor/EditorPlay.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace zk::test {
namespace {

class GameModePlay : public TEditorPlayTest {};

std::string FileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(GameModePlay, TheMissionRunsAndEditModeGetsTheEditedMapBack) {
  namespace sfs = std::filesystem;
  int code = 0;
  const std::string out = Play(
      "await ModNameEdit\nset ModNameEdit Playing\nset DirEdit playing\nclick Button1\nawait LaunchButton\nclick LaunchButton\n"
      "await-text FEdMain Skirmish\n"
      "click ToolRaiseHeight\nhex 40 40\nclick ToolHand\n"
      "menu Files|Save As\nset EdDir _test\nset EdName Played\nclick ButOk\nawait-gone FSaveAs\n"
      "menu Mode|Go to Game Mode\nawait-ticks 2000\nshot game.png GameDisplay\ntree game.txt\n"
      "menu Mode|Go to Edit Mode\nawait-gone GameDisplay\ntree edit.txt\nshot edit.png\n"
      "menu Files|Save\n",
      code, "MAP=Skirmish");
  ASSERT_EQ(code, 0) << out;
  // The game's display showed the world while the game ran, and was gone once back in edit mode.
  EXPECT_NE(Read("game.txt").find("GameDisplay"), std::string::npos);
  EXPECT_EQ(Read("edit.txt").find("GameDisplay"), std::string::npos);
  EXPECT_NE(Read("edit.txt").find("Go to Gam"), std::string::npos);
  const sfs::path kept = sfs::path(ZK_BINARY_DIR) / "editor_shots";
  sfs::create_directories(kept);
  for (const char* name : {"game.png", "edit.png"}) {
    ASSERT_TRUE(sfs::exists(dir_ / name)) << name << "\n" << out;
    sfs::copy_file(dir_ / name, kept / (std::string("game_mode_") + name), sfs::copy_options::overwrite_existing);
  }
  // The save after game mode wrote what was saved before it: the replaced file went to BACKUP.
  const sfs::path mission = game_ / "mods" / "playing" / "Missions" / "_test" / "Played";
  const sfs::path backup = game_ / "mods" / "BackupData" / "Missions" / "_test" / "Played" / "BACKUP";
  ASSERT_TRUE(sfs::exists(backup / "map.bin")) << out;
  EXPECT_EQ(FileBytes(mission / "map.bin"), FileBytes(backup / "map.bin"));
  EXPECT_EQ(FileBytes(mission / "map.txt"), FileBytes(backup / "map.txt"));
}

}  // namespace
}  // namespace zk::test
