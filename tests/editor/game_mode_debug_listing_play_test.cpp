// The debugger's code listing in the running editor: shown before the mission runs, it is read
// afresh when a breakpoint stops the script, and drawn with its margin, the breakpoint's circle
// and the colours of its fields.
#include <QColor>
#include <QImage>

#include <filesystem>
#include <set>
#include <string>

#include "tests/editor/EditorPlay.h"

namespace zk::test {
namespace {

class DebugListingPlay : public TEditorPlayTest {};

TEST_F(DebugListingPlay, TheListingShowsTheStopAtTheBreakpointInItsColours) {
  MakeMod("Scripts", "Scripts");
  std::string lines =
      "await LaunchButton\nclick LaunchButton\nawait-text StatusPanel4 Skirmish/main.src\n"
      "show ScriptEdit2\nkey ctrl+f9\nawait-text ErrorBar Compiled.\n"
      "menu Windows|Debug Visible\nawait LBVars\nshow ScriptEdit2\nkey ctrl+pgup\n";
  // The breakpoint on line 138 of the starting block, by a click in the gutter; Run (F9).
  for (int i = 1; i < 138; ++i) lines += "key ctrl+down\n";
  lines += "click ScriptEdit2 10 3\nkey ctrl+pgup\nkey f9\nawait-ticks 1\nawait FHEdit\nawait LBCode\n"
           "shot code.png LBCode\nshot debug.png FDebug\n";
  int code = 0;
  const std::string out = Play(lines, code, "MAP=Skirmish");
  ASSERT_EQ(code, 0) << out;
  QImage shot(QString::fromStdString((dir_ / "code.png").string()));
  ASSERT_FALSE(shot.isNull()) << out;
  const QRgb navy = qRgb(0, 0, 128), aqua = qRgb(0, 255, 255), red = qRgb(255, 0, 0), yellow = qRgb(255, 255, 0);
  int navyRows = 0, aquaRows = 0, circleRows = 0, yellowText = 0, aquaText = 0;
  std::set<QRgb> margin;
  for (int y = 2; y < shot.height() - 2; ++y) {
    const QRgb body = shot.pixel(shot.width() - 30, y);
    if (body == navy) ++navyRows;
    if (body == aqua) ++aquaRows;
    margin.insert(shot.pixel(3, y));
    for (int x = 1; x < 13; ++x)
      if (shot.pixel(x, y) == red) {
        ++circleRows;
        break;
      }
    for (int x = 16; x < shot.width() - 20; ++x) {
      if (shot.pixel(x, y) == yellow) ++yellowText;
      if (body == navy && shot.pixel(x, y) == aqua) ++aquaText;
    }
  }
  // The stopped line (also the breakpoint's) black on aqua with the circle in the margin; the
  // others on navy, their addresses in aqua and operands in yellow; the margin is not navy.
  EXPECT_GE(aquaRows, 10) << out;
  EXPECT_GE(navyRows, 100);
  EXPECT_GE(circleRows, 6);
  EXPECT_LE(circleRows, 12);
  EXPECT_GT(yellowText, 0);
  EXPECT_GT(aquaText, 0);
  EXPECT_EQ(margin.count(navy), 0u);
  const std::filesystem::path kept = std::filesystem::path(ZK_BINARY_DIR) / "shots-107b";
  std::filesystem::create_directories(kept);
  for (const char* name : {"code.png", "debug.png"})
    std::filesystem::copy_file(dir_ / name, kept / (std::string("debug_listing_") + name),
                               std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace zk::test
