// The Units page's face in the running editor: ticking "Gallery" shows "Browse" and the face in
// place of the voice and names the gallery window's gallery; the face shown follows the number,
// and the unit made carries the face the page showed; the gallery's fields go when its name is
// left empty.
#include "tests/editor/EditorPlay.h"

#include <filesystem>
#include <regex>

namespace zk::test {
namespace {

class UnitsPagePlay : public TEditorPlayTest {
 protected:
  // The line of a widget in a "tree" file.
  static std::string Line(const std::string& tree, const std::string& name) {
    const std::regex row("(^|\n) *" + name + " [^\n]*");
    std::smatch m;
    return std::regex_search(tree, m, row) ? m.str() : std::string();
  }
};

TEST_F(UnitsPagePlay, AGalleryFaceIsShownAsTheNumberSaysAndTheUnitKeepsIt) {
  namespace sfs = std::filesystem;
  int code = 0;
  const std::string out = Play(
      "await ModNameEdit\nset ModNameEdit Faces\nset DirEdit faces\nclick Button1\nawait LaunchButton\n"
      "click LaunchButton\nawait-text FEdMain Skirmish]\n"
      "click ToolUnit\nset EdIdent Faced\ntree plain.txt\nset ChBFaceGalery 1\ntree ticked.txt\n"
      "set SEdXichtNum 1\nshot face1.png UnitImage\nset SEdXichtNum 2\nshot face2.png UnitImage\ntree second.txt\n"
      "hex 30 44 shift\n"
      "menu Files|Save As\nset EdDir _test\nset EdName Faces\nclick ButOk\nawait-gone FSaveAs\n"
      // The gallery's name cleared and left: its fields go.
      "key Ctrl+A EdGalery\nkey Backspace EdGalery\nkey Tab EdGalery\ntree emptied.txt\n",
      code, "MAP=Skirmish");
  ASSERT_EQ(code, 0) << out;
  // Unticked: the voice shows, the face's picture and "Browse" don't; ticked the other way round,
  // with the gallery window's gallery named.
  const std::string plain = Read("plain.txt"), ticked = Read("ticked.txt");
  EXPECT_NE(Line(plain, "SEdVoice").find(" visible"), std::string::npos) << Line(plain, "SEdVoice");
  EXPECT_EQ(Line(plain, "ButBrowse").find(" visible"), std::string::npos) << Line(plain, "ButBrowse");
  EXPECT_EQ(Line(ticked, "SEdVoice").find(" visible"), std::string::npos) << Line(ticked, "SEdVoice");
  EXPECT_NE(Line(ticked, "ButBrowse").find(" visible"), std::string::npos) << Line(ticked, "ButBrowse");
  EXPECT_NE(Line(ticked, "UnitImage").find(" visible"), std::string::npos) << Line(ticked, "UnitImage");
  EXPECT_NE(Line(ticked, "EdGalery").find("\"sample\""), std::string::npos) << Line(ticked, "EdGalery");
  // A soldier has skills and no aggressivity: its field and the field's caption are hidden.
  const std::regex caption("[^\n]*QLabel[^\n]*\"Agresivity:\"");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(plain, m, caption));
  EXPECT_NE(m.str().find(" hidden"), std::string::npos) << m.str();
  for (const char* field : {"EdGalery", "SEdXichtNum"})
    EXPECT_NE(Line(Read("emptied.txt"), field).find(" hidden"), std::string::npos) << Line(Read("emptied.txt"), field);
  // Another number, another face.
  EXPECT_GT(DifferingPixels("face1.png", "face2.png"), 0);
  EXPECT_NE(Line(Read("second.txt"), "SEdXichtNum").find("\"2\""), std::string::npos);
  // The unit made has the gallery's second face.
  const std::string map = Read((game_ / "mods" / "faces" / "Missions" / "_test" / "Faces" / "map.txt").string());
  const size_t at = map.find("Faced");
  ASSERT_NE(at, std::string::npos) << out;
  const std::string unit = map.substr(at, map.find("END_OF_DEFINITION", at) - at);
  EXPECT_NE(unit.find("GALERY sample 2 "), std::string::npos) << unit;
}

}  // namespace
}  // namespace zk::test
