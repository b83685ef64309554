// The script window's line look-up shows the line found (a compile error's, the debugger's place)
// in the marked-line colours, black on aqua, over the whole row, until the text changes.
#include "editor/ui/EdMyEdit.h"
#include "editor/ui/EdScriptWindow.h"
#include "tests/editor/EditorApp.h"

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace zk::test {
namespace {

// The rows of the editor's picture whose pixels are aqua across most of its width.
int AquaRows(const QImage& image) {
  int rows = 0;
  for (int y = 0; y < image.height(); ++y) {
    int aqua = 0;
    for (int x = 0; x < image.width(); ++x) aqua += image.pixel(x, y) == qRgb(0, 255, 255);
    rows += aqua > image.width() / 2;
  }
  return rows;
}

TEST(ScriptErrorLine, TheLineFoundIsShownInTheMarkedLineColours) {
  EditorTestApp();
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / ("zk_error_line_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "main.src", std::ios::binary) << "var a;\r\nstarting begin\r\nbad line\r\nend;\r\n";
  {
    ed::TFHEdit w;
    w.resize(500, 300);
    ASSERT_TRUE(w.OpenModule((dir / "main.src").string()));
    w.show();
    ed::TMyEdit* edit = w.ActiveEditor();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(AquaRows(edit->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32)), 0);
    ASSERT_TRUE(w.GotoModuleLine("MAIN.SRC", 3));
    EXPECT_EQ(edit->Text().MarkedLine(), 3);
    EXPECT_EQ(edit->Text().Cursor().line, 3);
    EXPECT_EQ(edit->Text().Cursor().column, 1);
    const QImage marked = edit->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int rows = AquaRows(marked);
    EXPECT_GT(rows, 5);  // one text row
    EXPECT_LT(rows, 40);
    // The text on it is black.
    int black = 0;
    for (int y = 0; y < marked.height(); ++y)
      for (int x = 0; x < marked.width(); ++x) black += marked.pixel(x, y) == qRgb(0, 0, 0);
    EXPECT_GT(black, 5);
    // A change takes the mark away.
    edit->Text().InsertText("x");
    EXPECT_EQ(edit->Text().MarkedLine(), 0);
    EXPECT_EQ(AquaRows(edit->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32)), 0);
    w.hide();
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zk::test
