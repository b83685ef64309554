// The script window's module tabs and the identifier browser, made in the test program.
#include "editor/scripting/EdIdentDescripts.h"
#include "editor/ui/EdDebugForm.h"
#include "editor/ui/EdIdentifyForm.h"
#include "editor/map/EdState.h"
#include "editor/ui/EdMain.h"
#include "editor/ui/EdMyEdit.h"
#include "editor/ui/EdScriptCommands.h"
#include "editor/ui/EdScriptWindow.h"
#include "engine/script/SSchedulerBuiltins.h"
#include "engine/session/USessionState.h"
#include "engine/foundation/URegTree.h"
#include "platform/fs/FileSystem.h"
#include "platform/settings/settings.h"
#include "engine/script/SScriptDebug.h"
#include "tests/script/compiler_fixture.h"
#include "tests/editor/EditorApp.h"

#include <QApplication>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>
#include <QComboBox>
#include <QInputDialog>
#include <QMessageBox>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QTimer>
#include <gtest/gtest.h>
#include <QTextCursor>
#include <QTextList>
#include <QToolButton>
#include <QTextEdit>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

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
  // The mission "M" of the game folder in the test's folder, with the editor's key in a store of
  // its own and these module files; EndMission puts the game folder back.
  sfs::path BeginMission(std::initializer_list<std::pair<const char*, const char*>> files) {
    settings::SetStore(std::make_unique<settings::MemoryStore>());
    EditorKey = CreateRegTree(u"Editor");
    ed::ResetEditorState();
    keptFolder_ = fs::GameFolder();
    fs::SetGameFolder(dir_.string() + "/");
    const sfs::path folder = dir_ / "Missions" / "M";
    sfs::create_directories(folder);
    for (const auto& [name, text] : files) std::ofstream(folder / name) << text;
    return folder;
  }
  void EndMission() {
    GameSession().missionModules.clear();
    GameSession().libraries.clear();
    EditorKey.reset();
    fs::SetGameFolder(keptFolder_);
  }
  sfs::path dir_;
  std::string keptFolder_;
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

// The notes tool bar: a bullet list, bold text and a font size go into the notes kept for the
// identifier, and the bar follows the text under the cursor.
TEST_F(ScriptWindow, TheNotesToolBarFormatsTheNotesAndFollowsTheCursor) {
  const std::string folder = dir_.string() + "/";
  ed::TFrmIdentify browser(folder);
  const std::string constant = ed::IdentNames(ed::TIdentKind::kConstant).back();
  browser.SetLookupWord(constant);
  QTimer::singleShot(0, &browser, [&] {
    auto* notes = browser.findChild<QTextEdit*>("NotesEdit");
    ASSERT_NE(notes, nullptr);
    notes->setPlainText("first");
    notes->selectAll();
    browser.findChild<QToolButton*>("BoldButton")->setChecked(true);
    browser.findChild<QSpinBox*>("FontSize")->setValue(18);
    browser.findChild<QToolButton*>("BulletsButton")->setChecked(true);
    EXPECT_NE(notes->textCursor().currentList(), nullptr);
    // A cursor moved into plain text takes the bar's Bold and Bullets up.
    notes->moveCursor(QTextCursor::End);
    notes->insertPlainText("\n");
    browser.findChild<QToolButton*>("BulletsButton")->setChecked(false);
    notes->setCurrentCharFormat(QTextCharFormat());
    EXPECT_FALSE(browser.findChild<QToolButton*>("BoldButton")->isChecked());
    browser.findChild<QPushButton*>("Button1")->click();
  });
  browser.exec();
  ed::TIdentDescripts back;
  ASSERT_TRUE(back.LoadFromFiles(folder + "IdentDescripts.dat", folder + "IdentNotes.dat"));
  const int at = back.FindIndex(constant);
  ASSERT_GE(at, 0);
  // Kept as RTF: the bullet, the bold run of 18 points.
  const std::string& rtf = back.Entries()[size_t(at)].notes;
  ASSERT_TRUE(ed::IsRtfText(rtf)) << rtf;
  EXPECT_NE(rtf.find("{\\pntext"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\fs36\\b first}"), std::string::npos) << rtf;
  // Opened again, the notes show as they were made.
  ed::TFrmIdentify again(folder);
  again.SetLookupWord(constant);
  QTimer::singleShot(0, &again, [&] {
    auto* notes = again.findChild<QTextEdit*>("NotesEdit");
    ASSERT_NE(notes, nullptr);
    const QTextBlock first = notes->document()->begin();
    EXPECT_EQ(first.text().toStdString(), "first");
    EXPECT_NE(first.textList(), nullptr);
    const QTextCharFormat look = first.begin().fragment().charFormat();
    EXPECT_GE(look.fontWeight(), QFont::Bold);
    EXPECT_EQ(look.fontPointSize(), 18);
    EXPECT_EQ(first.next().textList(), nullptr);
    again.findChild<QPushButton*>("Button1")->click();
  });
  again.exec();
}

}  // namespace
}  // namespace zk::test

namespace zk::test {
namespace {

// A script stopped at a breakpoint: the debugger shows its variables and its thread, a variable
// is changed in the value editor, Trace steps one source line and Run lets the script go on.
TEST_F(ScriptWindow, TheDebuggerShowsAStoppedThreadChangesAVariableStepsAndRunsOn) {
  TCompileFixture fx;
  ASSERT_EQ(fx.Compile("var a, c;\n"
                       "every 1 do begin\n"
                       "  a := a + 1;\n"
                       "  c := a * 10;\n"
                       "  enable;\n"
                       "end;\n"),
            "");
  RegisterSchedulerBuiltins();
  auto& s = ScriptScheduler();
  ResetScheduler(s);
  s.rt = &fx.rt();
  s.running = true;
  TScriptDebugger& d = ed::EditorScriptDebugger();
  ResetDebugTables(d, fx.rt().code);
  ASSERT_TRUE(SetLineBreakpoint(d, fx.rt().code, 0, 4, 1));
  AttachScriptDebugger(s, &d);
  for (int t = 0; t < 2; ++t) {
    s.gameTick = t;
    ScriptTick(s);
  }
  ASSERT_NE(s.breakThread, nullptr);
  ed::TFDebug debug;
  int runs = 0;
  debug.onRun = [&] {
    ++runs;
    s.gameTick = 2;
    ScriptTick(s);
  };
  debug.show();
  auto* vars = debug.findChild<QListWidget*>("LBVars");
  auto* state = debug.findChild<QListWidget*>("LBState");
  auto row = [vars](const std::string& text) {
    for (int i = 0; i < vars->count(); ++i)
      if (vars->item(i)->text().toStdString() == text) return i;
    return -1;
  };
  ASSERT_GE(row("      main         a: 1"), 0);
  ASSERT_GE(row("      main         c: ---"), 0);
  ASSERT_GT(state->count(), 1);
  EXPECT_EQ(state->item(1)->text().toStdString(), "PC: " + std::to_string(s.breakThread->position));
  // a := 41 in the value editor.
  QTimer::singleShot(0, &debug, [&debug] {
    auto* editor = debug.findChild<QDialog*>("FEditValue");
    ASSERT_NE(editor, nullptr);
    editor->findChild<QSpinBox*>("SEdInteger")->setValue(41);
    editor->findChild<QPushButton*>("ButOk")->click();
  });
  emit vars->itemDoubleClicked(vars->item(row("      main         a: 1")));
  EXPECT_EQ(fx.Int("a"), 41);
  ASSERT_GE(row("      main         a: 41"), 0);
  auto* trace = debug.findChild<QPushButton*>("ButTrace");
  ASSERT_TRUE(trace->isEnabled());
  trace->click();
  EXPECT_EQ(fx.Int("c"), 410);
  debug.findChild<QPushButton*>("ButRun")->click();
  EXPECT_EQ(runs, 1);
  AttachScriptDebugger(s, nullptr);
  s = TScriptScheduler{};
}

}  // namespace
}  // namespace zk::test

namespace zk::test {
namespace {

// A mission whose second module and one library are missing: both are reported with their paths in one box,
// every other module and library opens under its caption.
TEST_F(ScriptWindow, MissingModulesAndLibrariesAreReportedAndSkipped) {
  const std::string kept = fs::GameFolder();
  fs::SetGameFolder(dir_.string() + "/");
  sfs::create_directories(dir_ / "Missions" / "M");
  sfs::create_directories(dir_ / "VESK" / "Libraries");
  std::ofstream(dir_ / "Missions" / "M" / "a.src") << "var a;";
  std::ofstream(dir_ / "Missions" / "M" / "c.src") << "var c;";
  std::ofstream(dir_ / "VESK" / "Libraries" / "lib.src") << "var l;";
  GameSession().missionModules = {"+a", "+b", "-c"};
  GameSession().libraries = {"gone", "lib"};
  ed::TFHEdit w;
  std::vector<std::string> reports;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&reports] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      reports.push_back(box->text().toStdString());
      box->accept();
    }
  });
  closer.start(5);
  ed::LoadMissionScripts(w, "M");
  closer.stop();
  std::vector<std::string> captions;
  for (int i = 0; i < w.ModuleCount(); ++i) captions.push_back(w.TabCaption(i));
  EXPECT_EQ(captions, (std::vector<std::string>{"+a", "-c", "*lib*"}));
  // One box lists them all.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], "Mission source code '" + (dir_ / "Missions" / "M" / "b.src").string() + "' not found\n" +
                            "Library source code '" + (dir_ / "VESK" / "Libraries" / "gone.src").string() + "' not found");
  EXPECT_EQ(w.IncludesList()->count(), 2);
  EXPECT_EQ(w.GetActiveIndex(), 0);
  GameSession().missionModules.clear();
  GameSession().libraries.clear();
  fs::SetGameFolder(kept);
}

}  // namespace
}  // namespace zk::test

namespace zk::test {
namespace {

// The main window's module commands on a mission of two modules: the right click switches the
// mark, Rename binds the new name in the mission's folder, Remove closes the module's own tab.
TEST_F(ScriptWindow, ModuleCommandsMarkRenameAndRemoveModules) {
  const sfs::path folder = BeginMission({{"a.src", "var a;"}, {"c.src", "var c;"}});
  GameSession().missionModules = {"+a", "+b", "+c"};
  GameSession().libraries.clear();
  {
    ed::TFEdMain main;
    ed::TFHEdit hedit;
    ed::InstallScriptModuleCommands(main, hedit, {});
    ed::EditorState().CurrentMission = "M";
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* input = qobject_cast<QInputDialog*>(modal)) {
        input->setTextValue("renamed");
        input->accept();
      } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        box->accept();
      }
    });
    answer.start(5);
    ed::LoadMissionScripts(hedit, "M");
    ASSERT_EQ(hedit.ModuleCount(), 2);
    // The right click on +a makes it -a, in the tab and in the list.
    hedit.SetActiveModule(0);
    hedit.onPageRightClick();
    EXPECT_EQ(hedit.TabCaption(0), "-a");
    EXPECT_EQ(GameSession().missionModules[0], "-a");
    // Remove on c: the list loses its third entry and the tab of c (the second tab) closes.
    hedit.SetActiveModule(1);
    main.RunHandler("mnRemoveModuleClick");
    EXPECT_EQ(GameSession().missionModules, (std::vector<std::string>{"-a", "+b"}));
    ASSERT_EQ(hedit.ModuleCount(), 1);
    EXPECT_EQ(hedit.TabCaption(0), "-a");
    // Rename binds the module in the mission's folder and Save All writes it there.
    hedit.SetActiveModule(0);
    main.RunHandler("mnRenameModuleClick");
    answer.stop();
    EXPECT_EQ(hedit.TabCaption(0), "-renamed");
    EXPECT_EQ(hedit.ActiveEditor()->Text().FileName(), (folder / "renamed.src").string());
    EXPECT_TRUE(sfs::exists(folder / "renamed.src"));
    EXPECT_TRUE(sfs::exists(folder / "a.src"));
    std::ifstream list(folder / "sources.txt");
    std::stringstream text;
    text << list.rdbuf();
    EXPECT_NE(text.str().find("DISABLED renamed"), std::string::npos) << text.str();
  }
  EndMission();
}

}  // namespace
}  // namespace zk::test

namespace zk::test {
namespace {

// The includes panel: Add picks a library of the game's "VESK/Libraries", opens it under its
// starred caption and writes the mission's list; the same library is not added twice; Remove
// takes it out again.
TEST_F(ScriptWindow, TheIncludesPanelAddsAndRemovesALibrary) {
  const sfs::path folder = BeginMission({{"a.src", "var a;"}});
  sfs::create_directories(dir_ / "VESK" / "Libraries");
  std::ofstream(dir_ / "VESK" / "Libraries" / "tools.src") << "var t;";
  GameSession().missionModules = {"+a"};
  GameSession().libraries.clear();
  {
    ed::TFEdMain main;
    ed::TFHEdit hedit;
    ed::InstallScriptModuleCommands(main, hedit, {});
    ed::EditorState().CurrentMission = "M";
    ed::LoadMissionScripts(hedit, "M");
    QTimer picker;
    QObject::connect(&picker, &QTimer::timeout, [] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal && modal->objectName() == "FrmAddIncludes") {
        auto* list = modal->findChild<QListWidget*>("IncludesLB");
        if (list && list->count() == 1 && list->currentItem()) modal->findChild<QPushButton*>("ButOpen")->click();
      }
    });
    picker.start(5);
    auto* add = hedit.findChild<QPushButton*>("AddInclude");
    ASSERT_NE(add, nullptr);
    add->click();
    add->click();  // already included: nothing more
    picker.stop();
    EXPECT_EQ(GameSession().libraries, std::vector<std::string>{"tools"});
    ASSERT_EQ(hedit.ModuleCount(), 2);
    EXPECT_EQ(hedit.TabCaption(1), "*tools*");
    EXPECT_EQ(hedit.IncludesList()->count(), 1);
    std::ifstream list(folder / "libarysources.txt");
    std::stringstream text;
    text << list.rdbuf();
    EXPECT_NE(text.str().find("tools"), std::string::npos) << text.str();
    hedit.IncludesList()->setCurrentRow(0);
    hedit.findChild<QPushButton*>("RemoveInclude")->click();
    EXPECT_TRUE(GameSession().libraries.empty());
    EXPECT_EQ(hedit.ModuleCount(), 1);
  }
  EndMission();
}

}  // namespace
}  // namespace zk::test
