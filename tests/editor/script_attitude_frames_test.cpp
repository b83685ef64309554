// The attitude grid's cells framed by their attitude: 2 pixels wide, 1 pixel inside the cell, red
// for enemy, lime for friend, yellow for neutral (after Reset: friends on the diagonal, side 0's
// row and column neutral, the rest enemies).
#include "editor/ui/EdMissionDialogs.h"
#include "tests/editor/EditorApp.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace zk::test {
namespace {

TEST(AttitudeFrames, EachCellIsFramedInItsAttitudesColour) {
  EditorTestApp();
  ed::TFAttitudes w;
  w.resize(1000, 600);
  w.show();
  w.findChild<QPushButton*>("ButReset")->click();
  QApplication::processEvents();
  auto* grid = w.findChild<QTableWidget*>("StringGrid");
  ASSERT_NE(grid, nullptr);
  const QImage image = grid->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int checked = 0;
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 9; ++c) {
      const QRect cell = grid->visualRect(grid->model()->index(r, c));
      if (!image.rect().contains(cell)) continue;
      const QRgb want = r == c ? qRgb(0, 255, 0) : r == 0 || c == 0 ? qRgb(255, 255, 0) : qRgb(255, 0, 0);
      const int midY = cell.center().y(), midX = cell.center().x();
      for (auto [x, y] : {std::pair{cell.left() + 1, midY}, {cell.left() + 2, midY}, {cell.right() - 1, midY},
                          {cell.right() - 2, midY}, {midX, cell.top() + 1}, {midX, cell.top() + 2},
                          {midX, cell.bottom() - 1}, {midX, cell.bottom() - 2}})
        EXPECT_EQ(image.pixel(x, y), want) << r << "," << c << " at " << x << "," << y;
      EXPECT_NE(image.pixel(cell.left() + 3, midY), want) << r << "," << c;
      EXPECT_NE(image.pixel(midX, cell.top() + 3), want) << r << "," << c;
      ++checked;
    }
  EXPECT_GT(checked, 20);
  w.hide();
}

}  // namespace
}  // namespace zk::test
