// The mission dialogs as windows of the test program: their buttons work whatever was shown before.
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "editor/ui/EdMissionDialogs.h"
#include "engine/foundation/UGameState.h"
#include "tests/editor/EditorApp.h"

namespace zk::test {
namespace {

// OK and Reset of an attitudes dialog that was never shown: the cells are there (empty), OK keeps
// every attitude, Reset fills the cells without touching the mission's attitudes.
TEST(MissionDialogsWindow, AttitudesNeverShownKeepTheMissionsAttitudes) {
  EditorTestApp();
  SideAttitudes[1][2] = 2;
  SideAttitudes[2][1] = 2;
  SideAttitudes[1][3] = 1;
  ed::TFAttitudes dialog;
  auto* grid = dialog.findChild<QTableWidget*>("StringGrid");
  ASSERT_NE(grid, nullptr);
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 9; ++c) ASSERT_NE(grid->item(r, c), nullptr) << r << " " << c;
  dialog.findChild<QPushButton*>("ButOK")->click();
  EXPECT_EQ(SideAttitudes[1][2], 2);
  EXPECT_EQ(SideAttitudes[2][1], 2);
  EXPECT_EQ(SideAttitudes[1][3], 1);
  dialog.findChild<QPushButton*>("ButReset")->click();
  EXPECT_FALSE(grid->item(1, 2)->text().isEmpty());
  EXPECT_EQ(SideAttitudes[1][3], 1);
}

}  // namespace
}  // namespace zk::test
