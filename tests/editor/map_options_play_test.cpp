// The Map Preferences window in the running editor: the digit keys of the two side lists, the
// water and wave colour panels with their colour dialog (kept by Accept, dropped by Cancel), the
// ground animation's frames field, the read-only briefing and coordinates memos, and the sides'
// check boxes in their colours keeping their flags. The shots are kept under the build folder's shots-108.
#include "tests/editor/EditorPlay.h"

#include <QImage>

#include <filesystem>

namespace zk::test {
namespace {

class MapOptionsPlay : public TEditorPlayTest {
 protected:
  // The pixels of a shot of exactly the colour (red, green, blue), the shot kept.
  int Pixels(const char* name, int red, int green, int blue) {
    const std::filesystem::path kept = std::filesystem::path(ZK_BINARY_DIR) / "shots-108";
    std::filesystem::create_directories(kept);
    std::filesystem::copy_file(dir_ / name, kept / name, std::filesystem::copy_options::overwrite_existing);
    const QImage image = QImage(QString::fromStdString((dir_ / name).string())).convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == qRgb(red, green, blue);
    return n;
  }
};

TEST_F(MapOptionsPlay, DigitKeysColourPanelsFramesMemosAndSides) {
  int code = 0;
  const std::string out = Play(
      "await ModNameEdit\nset ModNameEdit Options\nset DirEdit options\nclick Button1\nawait LaunchButton\nclick LaunchButton\n"
      "await GameImage\n"
      "menu Files|Map  Preferences\nawait FMapOpt\n"
      // Digits choose the sides: 5 the player's side 5, 3 the fog side 3, 0 no fog side.
      "show CBPlayer\nkey 5\nshow CBCiFog\nkey 3\nkey 0\ntree keys.txt\n"
      // The colour panels through the colour dialog; side 3's flag cleared; a ground animation of 5 frames.
      "click PanWaterCol\nawait CDWaterColors\nanswer #204060\nawait-gone CDWaterColors\n"
      "click PanWaveCol1\nawait CDWaterColors\nanswer #a0b0c0\nawait-gone CDWaterColors\n"
      "set ChBSide3 0\nset PageControl Ground Animations\nclick GA_new\nclick-item GA_list 0\nset GA_frames 5\n"
      "set PageControl 0\n"
      "shot options_chosen.png FMapOpt\nclick ButAccept\nawait-gone FMapOpt\n"
      // Opened again: what Accept stored; then a colour chosen and cancelled.
      "menu Files|Map  Preferences\nawait FMapOpt\nclick-item GA_list 0\ntree again.txt\nshot options_again.png FMapOpt\n"
      "click PanWaterCol\nawait CDWaterColors\nanswer #01ff02\nawait-gone CDWaterColors\nclick ButCancel\nawait-gone FMapOpt\n"
      "menu Files|Map  Preferences\nawait FMapOpt\nshot options_cancelled.png FMapOpt\nclick ButCancel\n",
      code, "MAP=Skirmish");
  ASSERT_EQ(code, 0) << out;
  const std::string keys = Read("keys.txt"), again = Read("again.txt");
  EXPECT_NE(keys.find("CBPlayer QComboBox"), std::string::npos) << out;
  auto line = [](const std::string& tree, const std::string& name) {
    const size_t at = tree.find(" " + name + " ");
    return at == std::string::npos ? std::string() : tree.substr(at, tree.find('\n', at) - at);
  };
  EXPECT_NE(line(keys, "CBPlayer").find("\"Side 5\""), std::string::npos) << line(keys, "CBPlayer");
  EXPECT_NE(line(keys, "CBCiFog").find("\"Side 3\""), std::string::npos) << line(keys, "CBCiFog");
  // The memos: the briefing "No briefing", the coordinates empty, both read-only displays.
  EXPECT_NE(line(again, "MemBriefing").find("\"No briefing\""), std::string::npos) << line(again, "MemBriefing");
  EXPECT_NE(line(again, "LabMissionName").find("\"Unnamed\""), std::string::npos);
  EXPECT_NE(line(again, "MemCoordinates"), "");
  // Accept kept the side flag, the frames and the side.
  EXPECT_EQ(line(again, "ChBSide3").find(" checked"), std::string::npos) << line(again, "ChBSide3");
  EXPECT_NE(line(again, "ChBSide2").find(" checked"), std::string::npos) << line(again, "ChBSide2");
  EXPECT_NE(line(again, "GA_frames").find("\"5\""), std::string::npos) << line(again, "GA_frames");
  EXPECT_NE(line(again, "CBPlayer").find("\"Side 5\""), std::string::npos);
  // The panels show the colours chosen, after Accept too; a cancelled choice is gone.
  EXPECT_GT(Pixels("options_chosen.png", 0x20, 0x40, 0x60), 500);
  EXPECT_GT(Pixels("options_chosen.png", 0xa0, 0xb0, 0xc0), 500);
  EXPECT_GT(Pixels("options_again.png", 0x20, 0x40, 0x60), 500);
  EXPECT_GT(Pixels("options_again.png", 0xa0, 0xb0, 0xc0), 500);
  EXPECT_GT(Pixels("options_cancelled.png", 0x20, 0x40, 0x60), 500);
  EXPECT_EQ(Pixels("options_cancelled.png", 0x01, 0xff, 0x02), 0);
}

}  // namespace
}  // namespace zk::test
