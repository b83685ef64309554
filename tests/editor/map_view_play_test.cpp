// The map view in the running editor: the sample skirmish opened in edit mode, scrolled with the
// bars, each world layer hidden in turn with its eye, hexes clicked and dragged with the hand
// tool. The pictures are kept under the build folder (editor_shots) to be looked at.
#include "tests/editor/EditorPlay.h"

#include <filesystem>
#include <map>

#include "engine/graphics/PngFiles.h"

namespace zk::test {
namespace {

class MapViewPlay : public TEditorPlayTest {};

TEST_F(MapViewPlay, ScrollsHidesEachLayerAndSelectsHexes) {
  int code = 0;
  const std::string out = Play(
      // A first start: a mod is made and chosen.
      "await ModNameEdit\nset ModNameEdit Map View\nset DirEdit mapview\nclick Button1\nawait LaunchButton\n"
      "click LaunchButton\nawait-text FEdMain Skirmish\n"
      "shot map.png GameImage\n"
      "set ScreenScroll_H 400\n"
      "set ScreenScroll_V 560\n"
      "shot scrolled.png GameImage\n"
      "click ImVisTerrainLayer\nshot no_terrain.png GameImage\nclick ImVisTerrainLayer\n"
      "click ImVisGrassLayer\nshot no_grass.png GameImage\nclick ImVisGrassLayer\n"
      "click ImVisEnvLayer\nshot no_environment.png GameImage\nclick ImVisEnvLayer\n"
      "click ImVisUnitLayer\nshot no_units.png GameImage\nclick ImVisUnitLayer\n"
      "shot shown_again.png GameImage\ntree shown_again.txt\n"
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
  std::map<std::string, TRgbaImage> pictures;
  const std::filesystem::path kept = std::filesystem::path(ZK_BINARY_DIR) / "editor_shots";
  std::filesystem::create_directories(kept);
  for (const char* name : names) {
    std::string why;
    ASSERT_TRUE(ReadPngFile((dir_ / name).string(), pictures[name], why)) << name << ": " << why << "\n" << out;
    std::filesystem::copy_file(dir_ / name, kept / name, std::filesystem::copy_options::overwrite_existing);
  }
  // The pixels that differ between two shots of the view.
  const auto differing = [&](const char* a, const char* b) {
    const TRgbaImage& x = pictures[a];
    const TRgbaImage& y = pictures[b];
    EXPECT_EQ(x.width, y.width) << a << " " << b;
    EXPECT_EQ(x.height, y.height) << a << " " << b;
    if (x.rgba.size() != y.rgba.size()) return size_t(-1);
    size_t n = 0;
    for (size_t i = 0; i < x.rgba.size(); i += 4)
      if (x.rgba[i] != y.rgba[i] || x.rgba[i + 1] != y.rgba[i + 1] || x.rgba[i + 2] != y.rgba[i + 2]) ++n;
    return n;
  };
  const size_t viewPixels = size_t(pictures["scrolled.png"].width) * size_t(pictures["scrolled.png"].height);
  ASSERT_GT(viewPixels, 0u);
  // Scrolled, most of the view shows another part of the map.
  EXPECT_GT(differing("map.png", "scrolled.png"), viewPixels / 4);
  // Each hidden layer takes something away; shown again, the view is the one before, pixel for pixel.
  // (The sample skirmish has no grass in this view; the in-process test hides grass it plants.)
  for (const char* hidden : {"no_terrain.png", "no_environment.png", "no_units.png"})
    EXPECT_GT(differing(hidden, "scrolled.png"), 0u) << hidden;
  EXPECT_EQ(differing("no_grass.png", "scrolled.png"), 0u);
  EXPECT_EQ(differing("shown_again.png", "scrolled.png"), 0u);
  // The selection marks a few hexes: a part of the view changes, not the whole of it.
  const size_t marked = differing("selected.png", "scrolled.png");
  EXPECT_GT(marked, 0u);
  EXPECT_LT(marked, viewPixels / 4);
  // The layer panel's eyes are all open again after each layer was hidden and shown.
  const std::string tree = Read("shown_again.txt");
  for (const char* layer : {"Height", "Terrain", "Grass", "Enviroment", "Unit", "Info"}) {
    const std::string name = std::string("ImVis") + layer + "Layer QToolButton";
    const size_t at = tree.find(name);
    ASSERT_NE(at, std::string::npos) << name << "\n" << tree.substr(0, 400);
    const std::string line = tree.substr(at, tree.find('\n', at) - at);
    EXPECT_NE(line.find(" checked"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace zk::test
