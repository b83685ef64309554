// The focus command's blink in the running editor: the map view's picture after each edit-mode
// pass shows the lime ring around the focused hex on every other pass, 15 times in 30 passes, and
// then no more.
#include <QColor>
#include <QImage>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/editor/EditorPlay.h"

namespace zk::test {
namespace {

class FocusBlinkPlay : public TEditorPlayTest {};

int LimePixels(const QImage& picture) {
  int n = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (picture.pixel(x, y) == qRgb(0, 255, 0)) ++n;
  return n;
}

TEST_F(FocusBlinkPlay, TheFocusedHexBlinksOnAlternatePassesFor30Passes) {
  constexpr int kPasses = 40;
  int code = 0;
  const std::string out = Play(
      "await ModNameEdit\nset ModNameEdit Playing\nset DirEdit playing\nclick Button1\nawait LaunchButton\nclick LaunchButton\n"
      "await-text FEdMain Skirmish\npass-shots 1 before\n"
      "show ScriptEdit2\ntext 30 40\nkey Home\nmenu-in FHEdit Commands|Focus hex\n"
      "show FEdMain\npass-shots " + std::to_string(kPasses) + " blink\n",
      code, "MAP=Skirmish");
  ASSERT_EQ(code, 0) << out;
  QImage before(QString::fromStdString((dir_ / "before-1.png").string()));
  ASSERT_FALSE(before.isNull()) << out;
  EXPECT_EQ(LimePixels(before), 0);
  std::vector<bool> ring;
  for (int pass = 1; pass <= kPasses; ++pass) {
    QImage p(QString::fromStdString((dir_ / ("blink-" + std::to_string(pass) + ".png")).string()));
    ASSERT_FALSE(p.isNull()) << pass;
    ring.push_back(LimePixels(p) > 0);
  }
  // A pass or two may run between the focus command and the first picture; from the first ring
  // on, a ring on every other pass until the counter ran out, and none after.
  int first = -1, last = -1, rings = 0;
  for (int i = 0; i < kPasses; ++i)
    if (ring[size_t(i)]) {
      if (first < 0) first = i;
      last = i;
      ++rings;
    }
  ASSERT_GE(first, 0) << out;
  EXPECT_LE(first, 3);
  for (int i = first; i <= last; ++i) EXPECT_EQ(ring[size_t(i)], (i - first) % 2 == 0) << "pass " << i + 1;
  EXPECT_LE(rings, 15);
  EXPECT_GE(rings, 13);
  EXPECT_LE(last + 1, kPasses - 8);  // then the ring is gone
  const std::filesystem::path kept = std::filesystem::path(ZK_BINARY_DIR) / "shots-107b";
  std::filesystem::create_directories(kept);
  for (int i : {first, first + 1})
    std::filesystem::copy_file(dir_ / ("blink-" + std::to_string(i + 1) + ".png"),
                               kept / ("focus_blink_pass" + std::to_string(i - first + 1) + ".png"),
                               std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace zk::test
