// The main window's commands in the running editor on the sample skirmish: the layer items tick as
// the layer panel shows them and move its marker, the area items follow the selection and the
// active area, the Selected Hex's buttons raise and lower the selection with the status line
// following, the status line says "(out of map)" beyond the map, the memory report counts what
// is loaded, and the face gallery draws its faces and gives the clicked one to the Units page.
// The pictures of the window, its palette, the memory report and the gallery are kept under
// the build folder's shots-106.
#include "tests/editor/EditorPlay.h"

#include <filesystem>
#include <regex>

namespace zk::test {
namespace {

class WindowCommandsPlay : public TEditorPlayTest {
 protected:
  // The text of the first line of the tree naming that object, or "" without one.
  static std::string Line(const std::string& tree, const std::string& name) {
    const size_t at = tree.find(" " + name + " ");
    if (at == std::string::npos) return "";
    const size_t begin = tree.rfind('\n', at) + 1;
    return tree.substr(begin, tree.find('\n', at) - begin);
  }
  static long long Bytes(const std::string& tree, const std::string& row) {
    std::smatch m;
    if (!std::regex_search(tree, m, std::regex("(\\\\n|\")" + row + "=(-?[0-9]+)"))) return -2;
    return std::stoll(m[2]);
  }
};

TEST_F(WindowCommandsPlay, LayersAreasSelectedHexButtonsStatusLineMemoryAndGallery) {
  int code = 0;
  const std::string out = Play(
      "await ModNameEdit\nset ModNameEdit Commands\nset DirEdit commands\nclick Button1\nawait LaunchButton\nclick LaunchButton\n"
      "await-text FEdMain Skirmish]\nshot main.png\nshot palette.png Panel4\n"
      "menu Layers|Height Layer\nmenu Layers|Water Layer Visibility\ntree layers.txt\nclick GBTerrainLayer 30 30\n"
      "tree panel.txt\n"
      "hex 30 40\ntree selected.txt\nclick SpeedButton6\ntree raised.txt\nclick SpeedButton7\n"
      "tree lowered.txt\nmenu Areas|Create New Area\ntree area.txt\nmenu Selection|None\ntree unselected.txt\n"
      "click GameImage 3 3\ntree out.txt\n"
      "menu Windows|Memory Status\nawait FMemState\ntree labels.txt\nclick Button2\ntree mem.txt\nshot memstat.png FMemState\n"
      "click Button1\nawait-gone FMemState\n"
      "click ToolUnit\nset ChBFaceGalery 1\nclick ButBrowse\nawait FGallery\nshot gallery.png FGallery\n"
      "click Portraits 100 10\nawait-gone FGallery\ntree face.txt\n",
      code, "MAP=Skirmish --size 1024x768");
  ASSERT_EQ(code, 0) << out;
  const std::filesystem::path kept = std::filesystem::path(ZK_BINARY_DIR) / "shots-106";
  std::filesystem::create_directories(kept);
  for (const char* shot : {"main.png", "palette.png", "memstat.png", "gallery.png"})
    std::filesystem::copy_file(dir_ / shot, kept / shot, std::filesystem::copy_options::overwrite_existing);

  // The layer items tick with the panel: the height layer edited (its box holds the marker), the
  // water layer shown, nothing left to show.
  const std::string layers = Read("layers.txt");
  EXPECT_NE(Line(layers, "IHeightLayer").find("checked"), std::string::npos);
  EXPECT_EQ(Line(layers, "ITerrainLayer").find("checked"), std::string::npos);
  EXPECT_NE(Line(layers, "IWaterLayerVisibility").find("checked"), std::string::npos);
  EXPECT_NE(Line(layers, "IShowAll").find("disabled"), std::string::npos);
  // The window's own boxes (six blanks in), not the map view's hidden ones.
  const size_t box = layers.find("\n      GBHeightLayer QGroupBox"), next = layers.find("\n      GBTerrainLayer QGroupBox");
  ASSERT_NE(box, std::string::npos);
  const size_t marker = layers.find("ImActive QLabel", box);
  EXPECT_LT(marker, next) << "the marker stands in the edited layer's box";
  EXPECT_NE(layers.substr(marker, 60).find("visible"), std::string::npos);
  // A click on the terrain layer's box of the panel: the items follow.
  const std::string panel = Read("panel.txt");
  EXPECT_NE(Line(panel, "ITerrainLayer").find("checked"), std::string::npos);
  EXPECT_EQ(Line(panel, "IHeightLayer").find("checked"), std::string::npos);
  // Without a selection no area can be made; the active area's items wait for one.
  for (const char* item : {"ICreateArea", "IDeleteArea", "ISelectArea", "IModifyArea"})
    EXPECT_NE(Line(layers, item).find("disabled"), std::string::npos) << item;

  // One selected hex: the count, Create enabled; its height one up and one down again, shown.
  const std::string selected = Read("selected.txt");
  EXPECT_NE(Line(selected, "LabSel").find("\"Selected Hexes: 1\""), std::string::npos);
  EXPECT_NE(Line(selected, "ICreateArea").find("enabled"), std::string::npos);
  EXPECT_NE(Line(selected, "ButCreateArea").find("enabled"), std::string::npos);
  std::smatch h;
  const std::string before = Line(selected, "LabHeight");
  ASSERT_TRUE(std::regex_search(before, h, std::regex("Height: ([0-9]+)"))) << before;
  const int height = std::stoi(h[1]);
  EXPECT_NE(Line(Read("raised.txt"), "LabHeight").find("Height: " + std::to_string(height + 1) + "\""), std::string::npos);
  // (Lower than the hexes around it allow, the levelling would raise it again.)
  EXPECT_NE(Line(Read("lowered.txt"), "LabHeight").find("Height: " + std::to_string(height) + "\""), std::string::npos);
  // The new area is the active one: Delete and Select come.
  const std::string area = Read("area.txt");
  for (const char* item : {"IDeleteArea", "ISelectArea", "IModifyArea", "ButDeleteArea"})
    EXPECT_NE(Line(area, item).find("enabled"), std::string::npos) << item;
  // Selection > None clears the count and takes Create away again.
  const std::string none = Read("unselected.txt");
  EXPECT_EQ(Line(none, "LabSel").find("Selected"), std::string::npos) << Line(none, "LabSel");
  EXPECT_NE(Line(none, "ICreateArea").find("disabled"), std::string::npos);
  // Beyond the map's picture.
  EXPECT_NE(Line(Read("out.txt"), "LabInfoHexType").find("\"(out of map)\""), std::string::npos);

  // The memory report: names and limits first, then the bytes of what is loaded.
  const std::string labels = Read("labels.txt");
  EXPECT_EQ(Bytes(labels, "People"), -2) << "no bytes before Calculate";
  const std::string mem = Read("mem.txt");
  EXPECT_GT(Bytes(mem, "Units count"), 0);
  for (const char* row : {"People", "Vehicles", "Buildings", "Grass", "Cursors", "Ground", "Faces", "Areas", "Total",
                          "Heap", "All PICSETs", "All LAYERs"})
    EXPECT_GT(Bytes(mem, row), 0) << row << "\n" << Line(mem, "SG");
  EXPECT_GT(Bytes(mem, "All PICSETs"), Bytes(mem, "People"));

  // The gallery's second face went to the Units page.
  const std::string face = Read("face.txt");
  EXPECT_NE(Line(face, "ChBFaceGalery").find("checked"), std::string::npos);
  EXPECT_NE(Line(face, "EdGalery").find("\"sample\""), std::string::npos);
  EXPECT_NE(Line(face, "SEdXichtNum").find("\"2\""), std::string::npos);
  EXPECT_NE(Line(face, "UnitImage").find("visible"), std::string::npos);
}

}  // namespace
}  // namespace zk::test
