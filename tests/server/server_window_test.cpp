#ifdef ZK_SERVER_WINDOW
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>

#include "server/DedicatedCore.h"
#include "server/window/ServerWindow.h"
#include "tests/common/TempGameFolder.h"

// The font configuration library keeps a cache of its own to the end of the program.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace zk {
namespace {

// One application for the program's life, never destroyed: its end at exit would come after the
// platform plug-in it holds has been unloaded.
QApplication& App() {
  static int argc = 1;
  static char name[] = "zk_test_server";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// The window shows the core's log as it grows and writes each option at once.
TEST(ServerWindow, ShowsTheLogAndSavesOptions) {
  App();
  test::TempGameFolder dir("dedi_window");
  TDedicatedCore core(dir.Path().string(), nullptr, [] { return std::string("[t]"); });
  core.Settings().StartOnLaunch = false;
  SaveDedicatedSettings(core.IniPath(), core.Settings());
  core.Start();
  TServerWindow w(core);
  w.show();
  EXPECT_EQ(w.Pages()->tabText(0), "Status");
  int before = w.LogList()->count();
  ASSERT_GT(before, 0);
  core.Command("talk hello");
  ASSERT_EQ(w.LogList()->count(), before + 1);
  EXPECT_EQ(w.LogList()->currentRow(), before);

  w.AutoKickTimeEdit()->clear();
  QTest::keyClicks(w.AutoKickTimeEdit(), "1");
  EXPECT_EQ(LoadDedicatedSettings(core.IniPath()).AutoKickTime, 2u);
  w.ServerNameEdit()->clear();
  QTest::keyClicks(w.ServerNameEdit(), "Night");
  w.PasswordEdit()->clear();
  QTest::keyClicks(w.PasswordEdit(), "abcdefghijklmnopqrstuvwxyz0123");
  EXPECT_EQ(w.PasswordEdit()->text().size(), 25);
  w.HasWindowCombo()->setCurrentIndex(1);
  TDedicatedSettings saved = LoadDedicatedSettings(core.IniPath());
  EXPECT_EQ(saved.ServerName, "Night");
  EXPECT_EQ(saved.ServerPassword, "abcdefghijklmnopqrst");
  EXPECT_TRUE(saved.HasWindow);

  QTest::keyClicks(w.AllTalkEdit(), "hi all");
  QTest::keyClick(w.AllTalkEdit(), Qt::Key_Return);
  EXPECT_TRUE(w.LogList()->item(w.LogList()->count() - 1)->text().endsWith("SERVER: hi all"));
  core.Log().OnLine = nullptr;
}

}  // namespace
}  // namespace zk
#endif
