// The map view's overlay in the running editor on the sample skirmish, the Height layer hidden (a
// flat overlay): the
// grid with and without the Info layer, the water outlines of hexes flooded through the selection
// panel, the selection's dither. (A shot of the view draws its frame first, with every change made
// so far.) Each shot is compared with the pixels its rules put there; the shots are kept under
// the build folder's shots-108 to be looked at.
#include "tests/editor/EditorPlay.h"

#include <QImage>

#include <filesystem>

namespace zk::test {
namespace {

class MapOverlayPlay : public TEditorPlayTest {
 protected:
  QImage Shot(const char* name) {
    QImage image(QString::fromStdString((dir_ / name).string()));
    const std::filesystem::path kept = std::filesystem::path(ZK_BINARY_DIR) / "shots-108";
    std::filesystem::create_directories(kept);
    std::filesystem::copy_file(dir_ / name, kept / name, std::filesystem::copy_options::overwrite_existing);
    return image.convertToFormat(QImage::Format_RGB32);
  }
};

bool White(const QImage& image, int x, int y);
// The grid's pixels, except those the area tints' dither (x even, x + y odd) may cover after it.
bool GridWhite(const QImage& image, int x, int y) { return (x % 2 == 0 && (x + y) % 2 == 1) || White(image, x, y); }

bool White(const QImage& image, int x, int y) {
  if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return true;
  const QRgb p = image.pixel(x, y);
  return qRed(p) >= 248 && qGreen(p) >= 248 && qBlue(p) >= 248;
}

// The view's origin once the bars are set: hex (c, r) has its centre at (28c - 14r - 400, 18r - 560).
constexpr int kOriginX = 400, kOriginY = 560;

TEST_F(MapOverlayPlay, GridWaterOutlinesAndSelectionAsTheirRulesDrawThem) {
  int code = 0;
  const std::string out = Play(
      "await ModNameEdit\nset ModNameEdit Overlay\nset DirEdit overlay\nclick Button1\nawait LaunchButton\nclick LaunchButton\n"
      "await-text FEdMain Skirmish]\nclick ImVisHeightLayer\n"
      // Two hexes selected, then the view set: the selection shot.
      "hex 45 40\nhex 46 40 shift\n"
      "set ScreenScroll_H 400\nset ScreenScroll_V 560\n"
      "shot overlay_selection.png GameImage\n"
      // The grid, with the Info layer and without.
      "menu View|Grid Visible\nshot overlay_grid.png GameImage\n"
      "click ImVisInfoLayer\nshot overlay_grid_no_info.png GameImage\nclick ImVisInfoLayer\n"
      "menu View|Grid Visible\n"
      // A flooded patch: water ground with its water level raised five times, the water layer shown.
      "hex 50 44\nhex 51 44 shift\nhex 50 45 shift\n"
      "set CBInfoTerrain 4\nclick SpeedButton1\nclick SpeedButton1\nclick SpeedButton1\nclick SpeedButton1\nclick SpeedButton1\n"
      "hex 10 10\n"
      "set ScreenScroll_H 400\nset ScreenScroll_V 560\n"
      "shot overlay_no_water.png GameImage\n"
      "click ImVisWaterLayer\nshot overlay_water.png GameImage\nclick ImVisWaterLayer\n",
      code, "MAP=Skirmish --size 1100x800");
  ASSERT_EQ(code, 0) << out;
  const QImage grid = Shot("overlay_grid.png"), noInfo = Shot("overlay_grid_no_info.png");
  const QImage selection = Shot("overlay_selection.png"), water = Shot("overlay_water.png"), dry = Shot("overlay_no_water.png");
  ASSERT_FALSE(grid.isNull() || noInfo.isNull() || selection.isNull() || water.isNull() || dry.isNull()) << out;
  // The grid: every hex's centre cross and its two vertical sides are white, wherever they fall.
  int hexes = 0, whiteWithoutInfo = 0;
  for (int r = 32; r < 62; ++r)
    for (int c = (r + 1) / 2 + 14; c < (r + 1) / 2 + 14 + 30; ++c) {
      const int x = 28 * c - 14 * r - kOriginX, y = 18 * r - kOriginY;
      if (x < 16 || y < 14 || x + 16 >= grid.width() || y + 14 >= grid.height()) continue;
      ++hexes;
      for (auto [dx, dy] : {std::pair{-1, 0}, {0, 0}, {1, 0}, {0, -1}, {0, 1}}) EXPECT_TRUE(GridWhite(grid, x + dx, y + dy)) << c << "," << r;
      for (int dy = -6; dy <= 6; ++dy) {
        EXPECT_TRUE(GridWhite(grid, x - 14, y + dy)) << c << "," << r << " " << dy;
        EXPECT_TRUE(GridWhite(grid, x + 14, y + dy)) << c << "," << r << " " << dy;
      }
      whiteWithoutInfo += White(noInfo, x, y) && White(noInfo, x - 14, y) && White(noInfo, x + 14, y);
    }
  EXPECT_GT(hexes, 300);
  EXPECT_LT(whiteWithoutInfo, hexes / 20);
  // The selection: every pixel of each cell's dither (x odd, x + y odd between the cell's edges) is
  // white, and so are the sides toward the unselected neighbours; the other pixels are the map's.
  int ground = 0;
  for (int c : {45, 46}) {
    const int left = 28 * c - 14 * 40 - kOriginX - 14, top = 18 * 40 - kOriginY - 12;
    for (int i = 0; i < 14; ++i)
      for (auto [px, y0, y1] : {std::tuple{left + i, top + 6 - 6 * i / 13, top + 18 + 6 * i / 13},
                                {left + 14 + i, top + 6 * i / 13, top + 24 - 6 * i / 13}})
        for (int py = y0; py <= y1; ++py) {
          if (px % 2 == 1 && (px + py) % 2 == 1) {
            EXPECT_TRUE(White(selection, px, py)) << px << "," << py;
          } else if (i > 1 && py > y0 + 1 && py < y1 - 1) {
            ground += !White(selection, px, py);
          }
        }
  }
  EXPECT_GT(ground, 300);
  for (int dy = -5; dy <= 5; ++dy) {
    EXPECT_TRUE(White(selection, 28 * 45 - 560 - kOriginX - 14, 160 + dy)) << dy;  // the left side of (45, 40)
    EXPECT_TRUE(White(selection, 28 * 46 - 560 - kOriginX + 14, 160 + dy)) << dy;  // the right side of (46, 40)
  }
  // The water outlines: light blue (128, 128, 255) around the flooded hexes with the water layer shown only.
  auto blue = [](const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QRgb p = image.pixel(x, y);
        n += qRed(p) >= 120 && qRed(p) <= 136 && qGreen(p) >= 120 && qGreen(p) <= 136 && qBlue(p) >= 248;
      }
    return n;
  };
  EXPECT_GT(blue(water), 20) << out;
  EXPECT_EQ(blue(dry), 0);
}

}  // namespace
}  // namespace zk::test

namespace zk::test {
namespace {

class MinimapPlay : public TEditorPlayTest {};

// The minimap window after a click: the white corner marks of the view's frame stand around the
// point clicked, inside the part of the picture the map is drawn in.
TEST_F(MinimapPlay, AfterAClickTheFrameStandsAroundThePoint) {
  int code = 0;
  const std::string out = Play(
      "await ModNameEdit\nset ModNameEdit Minimap\nset DirEdit minimap\nclick Button1\nawait LaunchButton\nclick LaunchButton\n"
      "await-text FEdMain Skirmish]\nmenu Windows|Minimap Visible\nawait FMinimap\n"
      "click FMinimap 100 60\nshot minimap_click.png FMinimap\n",
      code, "MAP=Skirmish --size 1100x800");
  ASSERT_EQ(code, 0) << out;
  const std::filesystem::path kept = std::filesystem::path(ZK_BINARY_DIR) / "shots-108";
  std::filesystem::create_directories(kept);
  std::filesystem::copy_file(dir_ / "minimap_click.png", kept / "minimap_click.png",
                             std::filesystem::copy_options::overwrite_existing);
  const QImage shot = QImage(QString::fromStdString((dir_ / "minimap_click.png").string())).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(shot.isNull()) << out;
  int left = shot.width(), right = -1, top = shot.height(), bottom = -1;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QRgb p = shot.pixel(x, y);
      if (qRed(p) < 250 || qGreen(p) < 250 || qBlue(p) < 250) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  ASSERT_GE(right, 0) << out;
  EXPECT_LE(std::abs((left + right) / 2 - 100), 2) << left << ".." << right;
  EXPECT_LE(std::abs((top + bottom) / 2 - 60), 2) << top << ".." << bottom;
  // The skirmish is drawn 160 x 160 from the top left: the frame stays on it.
  EXPECT_LT(right, 161);
  EXPECT_LT(bottom, 161);
}

}  // namespace
}  // namespace zk::test
