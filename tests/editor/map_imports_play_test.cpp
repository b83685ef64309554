// Imported pictures in the running editor's map view on the sample skirmish: a ground bitmap of
// the map's size is the ground the view shows (no cells drawn over it), and an imported water
// animation map goes into the ground's depth, which the Z-buffer view shows. The first run exports
// the map's ground picture for its size. The shots are kept under the build folder's shots-108.
#include "tests/editor/EditorPlay.h"

#include <QImage>

#include <array>
#include <map>
#include <set>
#include <filesystem>

#include "engine/render/UGroundImage.h"

namespace zk::test {
namespace {

class MapImportsPlay : public TEditorPlayTest {};

constexpr int kImportViewX = 400, kImportViewY = 560;

int ImportBmpInt(const std::string& b, size_t at) {
  return int(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 | uint32_t(uint8_t(b[at + 3])) << 24);
}

TEST_F(MapImportsPlay, AGroundBitmapIsTheViewsGroundAndAWaterMapItsDepth) {
  namespace sfs = std::filesystem;
  int code = 0;
  const std::string start = "await ModNameEdit\nset ModNameEdit Imports\nset DirEdit imports\nclick Button1\nawait LaunchButton\nclick LaunchButton\n"
                            "await-text FEdMain Skirmish]\n";
  std::string out = Play(start + "menu Files|Export Bitmaps\nawait EdPath\nset EdPath exports\nclick BtnExport\nawait-gone EdPath\n", code,
                         "MAP=Skirmish --size 1100x800");
  ASSERT_EQ(code, 0) << out;
  std::ifstream in(game_ / "mods" / "imports" / "exports" / "Skirmish.bmp", std::ios::binary);
  const std::string exported((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(exported.size(), 54u) << out;
  const int width = ImportBmpInt(exported, 18), height = std::abs(ImportBmpInt(exported, 22));
  ASSERT_GT(width, 400);
  ASSERT_GT(height, 300);
  // The ground: squares of 32 pixels in two colours, magenta and cyan.
  std::vector<uint8_t> squares(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) squares[size_t(y) * size_t(width) + size_t(x)] = uint8_t(1 + (x / 32 + y / 32) % 2);
  std::array<uint32_t, 256> palette{};
  palette[1] = 0xFF00FF;  // red in the low byte
  palette[2] = 0xFFFF00;
  const std::vector<uint8_t> ground = EncodeBmp8(width, height, squares, palette);
  std::ofstream(dir_ / "ground.bmp", std::ios::binary).write(reinterpret_cast<const char*>(ground.data()), std::streamsize(ground.size()));
  // The water map: bands of 64 rows, water (bit 7, phase 10) and the second mark (bit 6, phase 3) in
// turn; the depth view shows the phases.
  std::vector<uint8_t> bands(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bands[size_t(y) * size_t(width) + size_t(x)] = (y / 64) % 2 ? 0x80 | 10 : 0x40 | 3;
  const std::vector<uint8_t> water = EncodeBmp8(width, height, bands);
  std::ofstream(dir_ / "water.bmp", std::ios::binary).write(reinterpret_cast<const char*>(water.data()), std::streamsize(water.size()));

  out = Play("await LaunchButton\nclick LaunchButton\nawait-text FEdMain Skirmish]\n"
                 // Only the ground shown: the grass, environment, units and info layers hidden.
                 "click ImVisGrassLayer\nclick ImVisEnvLayer\nclick ImVisUnitLayer\nclick ImVisInfoLayer\n"
                 "set ScreenScroll_H 400\nset ScreenScroll_V 560\nshot import_before.png GameImage\n"
                 "menu Files|Import Bitmaps\nawait OpenDialog\nanswer " + (dir_ / "ground.bmp").string() + "\nawait-gone OpenDialog\n"
                 "shot import_ground.png GameImage\n"
                 "menu Files|Import Water Anim Map\nawait OpenDialog\nanswer " + (dir_ / "water.bmp").string() + "\nawait-gone OpenDialog\n"
                 "menu View|Z-Buffer View\nshot import_water_depth.png GameImage\n",
             code, "MAP=Skirmish --size 1100x800");
  ASSERT_EQ(code, 0) << out;
  const sfs::path kept = sfs::path(ZK_BINARY_DIR) / "shots-108";
  sfs::create_directories(kept);
  for (const char* name : {"import_before.png", "import_ground.png", "import_water_depth.png"})
    sfs::copy_file(dir_ / name, kept / name, sfs::copy_options::overwrite_existing);
  const QImage before = QImage(QString::fromStdString((dir_ / "import_before.png").string())).convertToFormat(QImage::Format_RGB32);
  const QImage shot = QImage(QString::fromStdString((dir_ / "import_ground.png").string())).convertToFormat(QImage::Format_RGB32);
  const QImage depth = QImage(QString::fromStdString((dir_ / "import_water_depth.png").string())).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(before.isNull() || shot.isNull() || depth.isNull()) << out;
  // Every pixel of the view is the picture's at (x + view x + 56, y + view y + 96).
  int wrong = 0, all = 0, changed = 0;
  for (int y = 0; y < shot.height(); y += 3)
    for (int x = 0; x < shot.width(); x += 3) {
      const int px = x + kImportViewX + 56, py = y + kImportViewY + 96;
      if (px >= width || py >= height) continue;
      const bool magenta = (px / 32 + py / 32) % 2 == 0;
      const QRgb p = shot.pixel(x, y);
      const bool ok = magenta ? qRed(p) >= 240 && qGreen(p) <= 8 && qBlue(p) >= 240 : qRed(p) <= 8 && qGreen(p) >= 240 && qBlue(p) >= 240;
      wrong += !ok;
      changed += before.pixel(x, y) != p;
      ++all;
    }
  EXPECT_GT(all, 10000);
  EXPECT_LT(wrong, all / 100) << out;  // the animated ground item of the lake is drawn over it
  EXPECT_GT(changed, all * 9 / 10);
  // The depth view: each band of the water map one colour, the two kinds of band two colours.
  std::map<int, std::set<QRgb>> colours;
  for (int y = 0; y < depth.height(); y += 5) {
    const int py = (y + kImportViewY + 96) % height;
    if (py % 64 < 2 || py % 64 > 61) continue;
    for (int x = 0; x < depth.width(); x += 5) colours[(py / 64) % 2].insert(depth.pixel(x, y));
  }
  ASSERT_EQ(colours.size(), 2u);
  EXPECT_EQ(colours[0].size(), 1u);
  EXPECT_EQ(colours[1].size(), 1u);
  EXPECT_NE(*colours[0].begin(), *colours[1].begin());
}

}  // namespace
}  // namespace zk::test
