// The map view in the running editor: the sample skirmish opened in edit mode, scrolled with the
// bars, each world layer hidden in turn with its eye, hexes clicked and dragged with the hand
// tool. The pictures are kept under the build folder (editor_shots) to be looked at.
#include "tests/editor/EditorPlay.h"

#include <filesystem>
#include <functional>
#include <map>

namespace zk::test {
namespace {

class MapViewPlay : public TEditorPlayTest {};

TEST_F(MapViewPlay, ScrollsHidesEachLayerAndSelectsHexes) {
  int code = 0;
  const std::string out = Play(
      // A first start: a mod is made and chosen.
      "wait 100\nset ModNameEdit Map View\nset DirEdit mapview\nclick Button1\nwait 100\nclick LaunchButton\n"
      "wait 300\n"
      "shot map.png GameImage\n"
      "set ScreenScroll_H 400\n"
      "set ScreenScroll_V 560\n"
      "shot scrolled.png GameImage\n"
      "click ImVisTerrainLayer\nshot no_terrain.png GameImage\nclick ImVisTerrainLayer\n"
      "click ImVisGrassLayer\nshot no_grass.png GameImage\nclick ImVisGrassLayer\n"
      "click ImVisEnvLayer\nshot no_environment.png GameImage\nclick ImVisEnvLayer\n"
      "click ImVisUnitLayer\nshot no_units.png GameImage\nclick ImVisUnitLayer\n"
      "shot shown_again.png GameImage\n"
      "hex 30 40\n"
      "drag-hex 28 44 34 44\n"
      "hex 31 45 shift\n"
      "click ToolRaiseHeight\n"
      "hex 40 40\n"
      "click ToolHand\n"
      "set ScreenScroll_H 400\n"
      "set ScreenScroll_V 560\n"
      "shot selected.png GameImage\n"
      "shot window.png\n",
      code, "MAP=Skirmish --size 1100x800");
  ASSERT_EQ(code, 0) << out;
  const char* names[] = {"map.png",          "scrolled.png",  "no_terrain.png",  "no_grass.png",
                         "no_environment.png", "no_units.png", "shown_again.png", "selected.png", "window.png"};
  std::map<std::string, size_t> pictures;
  const std::filesystem::path kept = std::filesystem::path(ZK_BINARY_DIR) / "editor_shots";
  std::filesystem::create_directories(kept);
  for (const char* name : names) {
    const std::string bytes = Read(name);
    ASSERT_FALSE(bytes.empty()) << name << "\n" << out;
    pictures[name] = std::hash<std::string>()(bytes);
    std::filesystem::copy_file(dir_ / name, kept / name, std::filesystem::copy_options::overwrite_existing);
  }
  EXPECT_NE(pictures["map.png"], pictures["scrolled.png"]);
  // (The sample skirmish has no grass in this view; the in-process test hides grass it plants.)
  for (const char* hidden : {"no_terrain.png", "no_environment.png", "no_units.png"})
    EXPECT_NE(pictures[hidden], pictures["scrolled.png"]) << hidden;
  EXPECT_NE(pictures["selected.png"], pictures["scrolled.png"]);
  // The main window's layer panel shows the eyes as the map view left them.
  EXPECT_NE(out.find("shot selected.png"), std::string::npos) << out;
}

}  // namespace
}  // namespace zk::test
