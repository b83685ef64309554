// The script window's information list under its tab control: hidden, and with it the bottom
// splitter bar; shown, the bar (3 pixels) moves between them but leaves each at least 20 pixels.
#include "editor/ui/EdScriptWindow.h"
#include "tests/editor/EditorApp.h"

#include <QApplication>
#include <QListWidget>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace zk::test {
namespace {

TEST(ScriptWindowSplit, TheBottomBarComesWithTheListAndKeepsTwentyPixelsEachSide) {
  EditorTestApp();
  ed::TFHEdit w;
  w.resize(600, 400);
  w.show();
  auto* split = w.findChild<QSplitter*>("SplitClientBottom");
  ASSERT_NE(split, nullptr);
  ASSERT_NE(w.InfoList(), nullptr);
  EXPECT_EQ(w.InfoList()->objectName(), "InfoList");
  EXPECT_EQ(split->orientation(), Qt::Vertical);
  EXPECT_EQ(split->handleWidth(), 3);
  EXPECT_FALSE(w.InfoList()->isVisible());
  EXPECT_FALSE(split->handle(1)->isVisible());
  w.InfoList()->show();
  QApplication::processEvents();
  EXPECT_TRUE(split->handle(1)->isVisible());
  const int total = split->sizes()[0] + split->sizes()[1];
  for (const QList<int>& wanted : {QList<int>{0, total}, QList<int>{total, 0}}) {
    split->setSizes(wanted);
    EXPECT_GE(split->sizes()[0], 20);
    EXPECT_GE(split->sizes()[1], 20);
  }
  w.hide();
}

}  // namespace
}  // namespace zk::test
