// The developer panel in the running editor: its two measure boxes show the performance meters
// over the map view at once (edit mode) and on the game screen (game mode); the panel stays open
// beside the map, goes while the game runs, and a panel left open is there again at the next start.
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <utility>

#include "tests/editor/EditorPlay.h"

namespace zk::test {
namespace {

class DevelopPanelPlay : public TEditorPlayTest {
 protected:
  // A shot of the test's folder; an empty picture when it can't be read.
  TRgbaImage Shot(const std::string& name) const {
    TRgbaImage picture;
    std::string why;
    if (!ReadPngFile((dir_ / name).string(), picture, why)) return {};
    return picture;
  }
  // Keeps a shot beside the build for the eye.
  void Keep(const std::string& name, const std::string& as) const {
    const std::filesystem::path kept = std::filesystem::path(ZK_BINARY_DIR) / "editor_shots";
    std::filesystem::create_directories(kept);
    std::filesystem::copy_file(dir_ / name, kept / as, std::filesystem::copy_options::overwrite_existing);
  }
};

// A meter's full-scale line leaves out its end point: 149 of its 150 columns.
constexpr int kMeterLine = 149, kMeterSpacing = 155;

// Where a picture has a white line of a meter's width (each meter's full-scale line): the left
// end of every run of at least 149 white pixels.
uint32_t Pixel(const TRgbaImage& picture, int x, int y) {
  const size_t at = (size_t(y) * size_t(picture.width) + size_t(x)) * 4;
  return uint32_t(picture.rgba[at]) << 16 | uint32_t(picture.rgba[at + 1]) << 8 | picture.rgba[at + 2];
}

std::set<std::pair<int, int>> WhiteLines(const TRgbaImage& picture) {
  std::set<std::pair<int, int>> lines;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width;) {
      int end = x;
      while (end < picture.width && Pixel(picture, end, y) == 0xFFFFFF) ++end;
      if (end - x >= kMeterLine) lines.insert({x, y});
      x = end > x ? end : x + 1;
    }
  return lines;
}

// The left edge of the three meters side by side (each with its line, 155 pixels apart), or -1.
int MetersLeft(const TRgbaImage& picture) {
  const auto lines = WhiteLines(picture);
  std::set<int> lefts;
  for (const auto& l : lines) lefts.insert(l.first);
  for (int x : lefts)
    if (lefts.count(x + kMeterSpacing) && lefts.count(x + 2 * kMeterSpacing)) return x;
  return -1;
}

// The pixels of a rectangle (left, top, width, height) alike in two pictures.
bool SameIn(const TRgbaImage& a, const TRgbaImage& b, int left, int top, int width, int height) {
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x)
      if (Pixel(a, x, y) != Pixel(b, x, y)) return false;
  return true;
}

bool Empty(const TRgbaImage& picture) { return picture.width == 0 || picture.height == 0; }

constexpr const char* kOpenSkirmish = "await LaunchButton\nclick LaunchButton\nawait-text FEdMain Skirmish\n";

TEST_F(DevelopPanelPlay, MeasureInEditorShowsTheMetersOverTheMapAndHidesThemAtOnce) {
  MakeMod("Alpha", "Alpha");
  int code = 0;
  const std::string out = Play(std::string(kOpenSkirmish) +
                                   "shot before.png GameImage\nmenu Windows|Develop Visible\nawait FDevelop\n"
                                   "click ChBMereniEditor\nshot on.png GameImage\nshot main_on.png\n"
                                   "click ChBMereniEditor\nshot off.png GameImage\nclick ChBMereniEditor\n",
                               code, "MAP=Skirmish");
  ASSERT_EQ(code, 0) << out;
  const TRgbaImage before = Shot("before.png"), on = Shot("on.png"), off = Shot("off.png");
  ASSERT_FALSE(Empty(before) || Empty(on) || Empty(off)) << out;
  EXPECT_EQ(MetersLeft(before), -1);
  // The meters at the game screen's places: from x 10, below the top edge by 30.
  EXPECT_EQ(MetersLeft(on), 10);
  for (const auto& [x, y] : WhiteLines(on))
    if (x == 10) {
      EXPECT_TRUE(y >= 30 && y < 80) << y;
    }
  EXPECT_EQ(MetersLeft(off), -1);
  // Gone again, the map is as it was under them.
  EXPECT_TRUE(SameIn(before, off, 10, 30, 3 * kMeterSpacing, 50));
  EXPECT_FALSE(SameIn(before, on, 10, 30, 3 * kMeterSpacing, 50));
  Keep("main_on.png", "develop_measure_editor.png");
  // Left on, the meters are there at the next start.
  EXPECT_NE(StoredSettings().find("show_measure_editor=1"), std::string::npos) << StoredSettings();
  const std::string again = Play(std::string(kOpenSkirmish) + "shot again.png GameImage\n", code, "MAP=Skirmish");
  ASSERT_EQ(code, 0) << again;
  EXPECT_EQ(MetersLeft(Shot("again.png")), 10);
}

TEST_F(DevelopPanelPlay, MeasureInGameShowsTheMetersOnTheGameScreenAndTheToolWindowsWaitForEditMode) {
  MakeMod("Alpha", "Alpha");
  int code = 0;
  const std::string out = Play(
      std::string(kOpenSkirmish) +
          "menu Windows|Develop Visible\nawait FDevelop\n"
          "menu Mode|Go to Game Mode\nawait-ticks 40\nshot plain.png GameDisplay\ntree playing.txt\n"
          "show GameDisplay\nkey ctrl+e\nawait-gone GameDisplay\nawait FDevelop\n"
          "click ChBMereniHra\nshot edit.png GameImage\n"
          "menu Mode|Go to Game Mode\nawait-ticks 120\nshot measured.png GameDisplay\n"
          "show GameDisplay\nkey ctrl+e\nawait-gone GameDisplay\nawait FDevelop\nshot back.png GameImage\n"
          "await FMinimap\ntree edit.txt\n",
      code, "MAP=Skirmish");
  ASSERT_EQ(code, 0) << out;
  const TRgbaImage plain = Shot("plain.png"), measured = Shot("measured.png");
  ASSERT_FALSE(Empty(plain) || Empty(measured)) << out;
  EXPECT_EQ(MetersLeft(plain), -1);
  EXPECT_GE(MetersLeft(measured), 10);
  // Only the game's meters: edit mode shows none.
  EXPECT_EQ(MetersLeft(Shot("edit.png")), -1);
  EXPECT_EQ(MetersLeft(Shot("back.png")), -1);
  // While the game runs the panel and the minimap are closed; edit mode shows both again.
  const std::string playing = Read("playing.txt"), edit = Read("edit.txt");
  for (const char* form : {"FDevelop TFDevelop", "FMinimap TFMinimap"}) {
    std::smatch m;
    const std::regex line("\n" + std::string(form) + " [^\n]*");
    ASSERT_TRUE(std::regex_search(playing, m, line)) << form << "\n" << playing.substr(0, 400);
    EXPECT_NE(m.str().find(" hidden"), std::string::npos) << m.str();
    ASSERT_TRUE(std::regex_search(edit, m, line)) << form << "\n" << edit.substr(0, 400);
    EXPECT_NE(m.str().find(" visible"), std::string::npos) << m.str();
  }
  Keep("measured.png", "develop_measure_game.png");
}

TEST_F(DevelopPanelPlay, APanelLeftOpenIsThereAgainAtTheNextStartWhereItWasLeft) {
  MakeMod("Alpha", "Alpha");
  int code = 0;
  std::string out = Play(std::string(kOpenSkirmish) +
                             "menu Windows|Develop Visible\nawait FDevelop\ntree first.txt\nmenu Files|Exit ZK\n",
                         code, "MAP=Skirmish");
  ASSERT_EQ(code, 0) << out;
  std::smatch m;
  const std::regex panel(R"(\nFDevelop TFDevelop (-?[0-9]+,-?[0-9]+ [0-9]+x[0-9]+) (visible|hidden))");
  const std::string first = Read("first.txt");
  ASSERT_TRUE(std::regex_search(first, m, panel)) << first.substr(0, 400);
  EXPECT_EQ(m[2], "visible");
  const std::string place = m[1];
  // Non-modal: the main window still takes the user's commands while it is open (the menu's Exit
  // above ended the editor).
  EXPECT_NE(StoredSettings().find("IWinDevelop=1"), std::string::npos) << StoredSettings();
  out = Play(std::string(kOpenSkirmish) + "await FDevelop\ntree second.txt\nshow FDevelop\nkey escape\nawait-gone FDevelop\n",
             code, "MAP=Skirmish");
  ASSERT_EQ(code, 0) << out;
  const std::string second = Read("second.txt");
  ASSERT_TRUE(std::regex_search(second, m, panel)) << second.substr(0, 400);
  EXPECT_EQ(m[2], "visible");
  EXPECT_EQ(m[1], place);
  // Closed before the end, it stays closed at the start after.
  EXPECT_NE(StoredSettings().find("IWinDevelop=0"), std::string::npos) << StoredSettings();
}

}  // namespace
}  // namespace zk::test
