// The script editor control draws again only the rows that a key, a click or an undo changed.
// After each step the picture kept from before, with only those rows drawn over it, must equal
// the whole view drawn afresh, pixel for pixel; and an ordinary key draws a row or two, not the
// view.
#include "editor/ui/EdMyEdit.h"
#include "tests/editor/EditorApp.h"

#include <QFocusEvent>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace zk::test {
namespace {

// Sixty lines of code, strings and line comments, a closed brace comment on line 50; a "}" in the
// string of line 29 ends a comment left open above it.
std::string Module() {
  std::string s;
  for (int i = 1; i <= 60; ++i) {
    switch (i % 4) {
      case 0: s += "  unit := AddUnit(side, " + std::to_string(i) + ");  // made here\r\n"; break;
      case 1: s += "  if Count(list) > 10 then SetText('line " + std::to_string(i) + (i == 29 ? " }" : "") + "');\r\n"; break;
      case 2: s += std::string("  for k := 1 to 20 do unit := k * 3; ") + (i == 50 ? "{ a comment }" : "// a note") + "\r\n"; break;
      default: s += "  every 0$5 do begin Wait(35); end;\r\n"; break;
    }
  }
  return s;
}

class ScriptEditorRows : public testing::Test {
 protected:
  void SetUp() override {
    edit_.resize(520, 300);
    edit_.show();
    edit_.Text().SetText(Module());
    // The caret is drawn while the control has the focus.
    QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(&edit_, &in);
    Shot();
  }

  QImage Shot() {
    QImage image(edit_.viewport()->size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);  // no colour of the editor's: a pixel nobody drew shows
    edit_.viewport()->render(&image);
    return image;
  }

  // Runs the step over the picture before it and compares with a fresh picture of the view;
  // returns the number of rows the control drew again.
  int Step(const std::string& what, const std::function<void()>& step) {
    QImage kept = Shot();
    step();
    const QRegion changed = edit_.PendingRegion();
    // (render puts the region's corner at the offset given)
    if (!changed.isEmpty()) edit_.viewport()->render(&kept, changed.boundingRect().topLeft(), changed);
    const QImage fresh = Shot();
    int differing = -1;
    for (int y = 0; y < fresh.height() && differing < 0; ++y)
      for (int x = 0; x < fresh.width(); ++x)
        if (kept.pixel(x, y) != fresh.pixel(x, y)) {
          differing = y;
          break;
        }
    EXPECT_EQ(differing, -1) << what << ": the rows drawn again leave pixel row " << differing << " (text row "
                             << (differing / edit_.CellHeight()) << ") as it was";
    return changed.boundingRect().height() / edit_.CellHeight();
  }

  void Key(Qt::Key key, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(&edit_, key, m); }
  void Type(const char* text) { QTest::keyClicks(&edit_, text); }

  QApplication& app_ = EditorTestApp();  // before the control
  ed::TMyEdit edit_;
};

TEST_F(ScriptEditorRows, KeysDrawTheRowsTheyChangeAndTheResultIsTheWholeView) {
  ed::TEdText& t = edit_.Text();
  t.SetCursorPos(10, 3);
  Shot();
  // Typing and deleting inside a line: that row (the caret stays on it).
  EXPECT_LE(Step("a letter typed", [&] { Type("x"); }), 1);
  EXPECT_LE(Step("Backspace", [&] { Key(Qt::Key_Backspace); }), 1);
  EXPECT_LE(Step("Delete", [&] { Key(Qt::Key_Delete); }), 1);
  // The caret going down: the row it leaves and the row it enters.
  EXPECT_LE(Step("Down", [&] { Key(Qt::Key_Down); }), 2);
  // A brace opened at the start of line 3 turns every line below it into comment; taking it
  // away turns them back; a closing brace typed further down ends the comment there.
  t.SetCursorPos(1, 3);
  Step("cursor to line 3", [] {});
  Step("{ opened", [&] { Type("{"); });
  EXPECT_TRUE(t.GetLine(5)->inComment);
  Step("} typed on line 6", [&] {
    t.SetCursorPos(3, 6);
    Type("}");
  });
  EXPECT_FALSE(t.GetLine(8)->inComment);
  Step("} taken away", [&] { Key(Qt::Key_Backspace); });
  Step("{ taken away", [&] {
    t.SetCursorPos(1, 3);
    Key(Qt::Key_Delete);
  });
  EXPECT_FALSE(t.GetLine(5)->inComment);
  // Lines split and joined: the rows below move.
  Step("Enter", [&] {
    t.SetCursorPos(8, 4);
    Key(Qt::Key_Return);
  });
  Step("Backspace at the line start", [&] { Key(Qt::Key_Backspace); });
  Step("Ctrl+Y", [&] { Key(Qt::Key_Y, Qt::ControlModifier); });
  // A block chosen with Shift, typing before it on its line, a click elsewhere removing it.
  Step("Shift+Down twice", [&] {
    t.SetCursorPos(5, 5);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_Down, Qt::ShiftModifier);
  });
  ASSERT_TRUE(t.BlockVisible());
  Step("typed before the block on its first line", [&] {
    t.SetCursorPos(2, 5);
    Type("ab");
  });
  Step("click in the text", [&] {
    QTest::mouseClick(edit_.viewport(), Qt::LeftButton, {}, QPoint(ed::TMyEdit::kGutter + 3 + 4 * edit_.CellWidth(), 9 * edit_.CellHeight() + 2));
  });
  // Scrolling: a page down, Ctrl+Down moving the view by one line, then Ctrl+PgUp back.
  Step("PgDn", [&] { Key(Qt::Key_PageDown); });
  Step("Ctrl+Down", [&] { Key(Qt::Key_Down, Qt::ControlModifier); });
  Step("Ctrl+PgUp", [&] { Key(Qt::Key_PageUp, Qt::ControlModifier); });
  // The marked line loses its colours with the next change; Undo gives back a whole group.
  Step("a line marked", [&] { t.GotoAndMarkLine(7); });
  Step("typed on the line below the mark", [&] {
    t.SetCursorPos(3, 8);
    Type("q");
  });
  EXPECT_EQ(t.MarkedLine(), 0);
  Step("Undo", [&] { Key(Qt::Key_Backspace, Qt::AltModifier); });
}

}  // namespace
}  // namespace zk::test
