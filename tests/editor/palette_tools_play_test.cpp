// The tool palette in the running editor: each tool's button and hint, and the grass brush held
// on the map, which paints again every tick of the tool timer until the button is let go.
#include "tests/editor/EditorPlay.h"

#include <filesystem>

namespace zk::test {
namespace {

class PaletteToolsPlay : public TEditorPlayTest {};

// The grass brush set to change the hue moves each node it reaches one step a stroke, to at most
// three steps: a press held for 600 ms on a hex leaves the nodes as six clicks there do, and not as
// one click.
TEST_F(PaletteToolsPlay, AHeldGrassPressPaintsAgainUntilReleased) {
  namespace sfs = std::filesystem;
  const std::string start =
      "await ModNameEdit\nset ModNameEdit Grass\nset DirEdit grass\nclick Button1\nawait LaunchButton\n"
      "click LaunchButton\nawait-text FEdMain Skirmish\n"
      "click ToolGrass\nset RGGrassToolType Hue\n";
  const auto saveAs = [](const std::string& name) {
    return "menu Files|Save As\nset EdDir _test\nset EdName " + name + "\nclick ButOk\nawait-gone FSaveAs\n";
  };
  const auto nodes = [&](const std::string& name) {
    return Read((game_ / "mods" / "grass" / "Missions" / "_test" / name / "nodes.bin").string());
  };
  int code = 0;
  std::string out = Play(start + "hex 40 40 shift\n" + saveAs("Once") +
                             "hex 40 40 shift\nhex 40 40 shift\nhex 40 40 shift\nhex 40 40 shift\nhex 40 40 shift\n" +
                             saveAs("Six"),
                         code, "MAP=Skirmish");
  ASSERT_EQ(code, 0) << out;
  const std::string once = nodes("Once"), six = nodes("Six");
  sfs::remove_all(game_ / "mods");
  sfs::remove_all(dir_ / "config");
  out = Play(start + "hold-hex 40 40 600 shift\n" + saveAs("Held"), code, "MAP=Skirmish");
  ASSERT_EQ(code, 0) << out;
  const std::string held = nodes("Held");
  ASSERT_FALSE(once.empty()) << out;
  ASSERT_TRUE(once != six) << "six clicks painted as one";
  EXPECT_TRUE(held == six) << (held == once ? "the held press painted once" : "the held press painted otherwise") << "\n"
                           << out;
}

}  // namespace
}  // namespace zk::test
