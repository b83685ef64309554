// The script window's module tabs and the identifier browser, made in the test program.
#include "editor/tools/EdIdentDescripts.h"
#include "editor/ui/EdIdentifyForm.h"
#include "editor/ui/EdMyEdit.h"
#include "editor/ui/EdScriptWindow.h"
#include "tests/editor/EditorApp.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace zk::test {
namespace {

namespace sfs = std::filesystem;

class ScriptWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    EditorTestApp();
    dir_ = sfs::path(testing::TempDir()) / ("zk_hedit_" + std::to_string(getpid()));
    sfs::create_directories(dir_);
  }
  void TearDown() override { sfs::remove_all(dir_); }
  std::string File(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return (dir_ / name).string();
  }
  sfs::path dir_;
};

TEST_F(ScriptWindow, OpeningReplacesAnUntouchedNewModuleAndCaptionsDropTheDefaultExtension) {
  ed::TFHEdit w;
  ASSERT_EQ(w.ModuleCount(), 1);
  EXPECT_EQ(w.TabCaption(0), "New");
  ASSERT_TRUE(w.OpenModule(File("Main.PAS", "a\r\nb\r\n")));
  EXPECT_EQ(w.ModuleCount(), 1);
  EXPECT_EQ(w.TabCaption(0), "Main");
  ASSERT_TRUE(w.OpenModule(File("Main.src", "x")));
  EXPECT_EQ(w.TabCaption(1), "Main.src");
  EXPECT_FALSE(w.OpenModule((dir_ / "missing.src").string()));
  EXPECT_EQ(w.ModuleCount(), 2);
  EXPECT_EQ(w.FindModule("MAIN"), w.Module(0));
}

TEST_F(ScriptWindow, LinesBreakpointsAndClosingFollowTheirRules) {
  ed::TFHEdit w;
  w.autoCreateNewFile = false;
  const std::string one = File("Main.src", "l1\r\nl2\r\nl3\r\n");
  std::filesystem::create_directories(dir_ / "other");
  const std::string two = (dir_ / "other" / "main.src").string();
  std::ofstream(two) << "m1\r\nm2\r\nm3\r\nm4\r\nm5\r\n";
  ASSERT_TRUE(w.OpenModule(one));
  ASSERT_TRUE(w.OpenModule(File("Side.src", "s")));
  ASSERT_TRUE(w.OpenModule(two));
  // Both Main.src and main.src match a line look-up, the later one wins.
  EXPECT_TRUE(w.GotoModuleLine("MAIN.SRC", 4));
  EXPECT_EQ(w.GetActiveIndex(), 2);
  EXPECT_EQ(w.ActiveEditor()->Text().Cursor().line, 4);
  EXPECT_FALSE(w.GotoModuleLine("Main.src", 9));
  EXPECT_EQ(w.GetModuleLineText("main.src", 2), "l2");
  w.Module(0)->Text().ToggleBreakPoint(2, true);
  EXPECT_EQ(w.GetBreakpointLines("Main.src"), std::vector<int>{2});
  EXPECT_TRUE(w.GetBreakpointLines("main.src").empty());
  // Closing the middle tab activates the module that moved into its place.
  w.SetActiveModule(1);
  ASSERT_TRUE(w.CloseModule(1));
  EXPECT_EQ(w.GetActiveIndex(), 1);
  EXPECT_EQ(w.ActiveEditor()->Text().FileName(), two);
  ASSERT_TRUE(w.CloseModule(1));
  EXPECT_EQ(w.GetActiveIndex(), 0);
}

TEST_F(ScriptWindow, TheBrowserOpensOnTheLookupWordsKindAndItsCloseWritesBothFiles) {
  const std::string folder = dir_.string() + "/";
  ed::TFrmIdentify browser(folder);
  const std::string constant = ed::IdentNames(ed::TIdentKind::kConstant).back();
  ed::TIdentKind kind{};
  ASSERT_TRUE(ed::FindIdentKind(constant, kind));
  ASSERT_EQ(kind, ed::TIdentKind::kConstant);
  browser.SetLookupWord(constant);
  QTimer::singleShot(0, &browser, [&] {
    auto* list = browser.findChild<QListWidget*>("IdentList");
    EXPECT_EQ(browser.findChild<QComboBox*>("ComboBox1")->currentIndex(), 3);
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_EQ(list->currentItem()->text().toStdString(), constant);
    browser.findChild<QPushButton*>("Button1")->click();
  });
  browser.exec();
  ASSERT_TRUE(sfs::exists(dir_ / "IdentDescripts.dat"));
  ASSERT_TRUE(sfs::exists(dir_ / "IdentNotes.dat"));
  ed::TIdentDescripts back;
  ASSERT_TRUE(back.LoadFromFiles(folder + "IdentDescripts.dat", folder + "IdentNotes.dat"));
  EXPECT_GE(back.FindIndex(constant), 0);
}

}  // namespace
}  // namespace zk::test
