// The play driver in the test program. Its keys and typing: two windows with the same shortcut,
// the window system handing the activation to the other window after the script named one (as it
// does when it activates a window shown earlier); the keys still reach the window the script
// named, or the open dialog. Its wait for a closed dialog: the work after the dialog is done.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "editor/scripting/EdPlayScript.h"
#include "editor/ui/EdPlay.h"
#include "tests/editor/EditorApp.h"

namespace zk::test {
namespace {

// A window with a line edit and a Ctrl+F9 command that counts its runs.
struct TKeyWindow {
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  QLineEdit* edit = nullptr;
  int runs = 0;
  TKeyWindow(const QString& name, QPoint at) {
    window->setObjectName(name);
    window->setGeometry(QRect(at, QSize(200, 80)));
    auto* layout = new QVBoxLayout(window.get());
    edit = new QLineEdit(window.get());
    edit->setObjectName(name + "Edit");
    layout->addWidget(edit);
    auto* action = new QAction("Compile", window.get());
    action->setShortcut(QKeySequence("Ctrl+F9"));
    window->addAction(action);
    QObject::connect(action, &QAction::triggered, [this] { ++runs; });
    window->show();
  }
};

// Hands the activation to `other` once, after `watched` was activated: what the window system
// does when an activation it was asked for earlier arrives late.
class THandBack : public QObject {
 public:
  THandBack(QWidget* watched, QWidget* other) : other_(other) { watched->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::WindowActivate && !done_) {
      done_ = true;
      QTimer::singleShot(0, other_, [w = other_] { QApplication::setActiveWindow(w); });
    }
    return false;
  }

 private:
  QPointer<QWidget> other_;
  bool done_ = false;
};

// Runs the script's lines in this program's event loop; false when a line failed.
bool RunPlay(const std::string& text) {
  std::vector<ed::TPlayLine> lines;
  std::string errors;
  if (!ed::ParsePlayText(text, "keys.play", lines, errors)) {
    ADD_FAILURE() << errors;
    return false;
  }
  ed::TEdPlay play("keys.play", std::move(lines), ".");
  play.Start();
  QApplication::exec();
  return !play.Failed();
}

TEST(PlayKeys, KeysReachTheWindowTheScriptNamedThoughAnotherWasActivated) {
  EditorTestApp();
  const struct {
    const char* script;
    int scriptRuns, mainRuns;
    const char* scriptText;
    const char* mainText;
  } cases[] = {
      // The window shown takes the shortcut and the typing, though the other one was activated.
      {"show ScriptWin\nkey ctrl+f9\ntext abc\nline de\n", 1, 0, "abcde", ""},
      // A key line that names its widget: that window, though the script named the other before;
      // it is the window named last then.
      {"show MainWin\nkey ctrl+f9 ScriptWinEdit\ntext x\n", 1, 0, "x", ""},
      // A click names its window too.
      {"click ScriptWinEdit\nkey ctrl+f9\n", 1, 0, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    TKeyWindow main("MainWin", {0, 0}), script("ScriptWin", {300, 0});
    QApplication::setActiveWindow(main.window.get());
    // Once the script window is active, the window system gives the activation back to the main
    // window.
    THandBack toMain(script.window.get(), main.window.get());
    ASSERT_TRUE(RunPlay(c.script));
    EXPECT_EQ(script.runs, c.scriptRuns);
    EXPECT_EQ(main.runs, c.mainRuns);
    EXPECT_EQ(script.edit->text().toStdString(), c.scriptText);
    EXPECT_EQ(main.edit->text().toStdString(), c.mainText);
  }
}

TEST(PlayKeys, AnOpenDialogTakesTheKeysAndANamedWindowBehindItFails) {
  EditorTestApp();
  TKeyWindow main("MainWin", {0, 0});
  QDialog dialog(main.window.get());
  dialog.setObjectName("Question");
  dialog.setWindowTitle("Question");
  auto* edit = new QLineEdit(&dialog);
  edit->setObjectName("Answer");
  bool closed = false;
  QTimer::singleShot(0, [&] {
    dialog.exec();
    closed = true;
  });
  // Typed into the dialog the script awaited, though the main window was named before it.
  EXPECT_TRUE(RunPlay("show MainWinEdit\nawait Answer\ntext yes\nkey escape\nawait-gone Question\n"));
  EXPECT_TRUE(closed);
  EXPECT_EQ(edit->text().toStdString(), "yes");
  EXPECT_EQ(main.edit->text().toStdString(), "");
  // A key line may not reach past the open dialog (the script's end closed the windows).
  main.window->show();
  QTimer::singleShot(0, [&] { dialog.exec(); });
  EXPECT_FALSE(RunPlay("await Answer\nkey ctrl+f9 MainWinEdit\n"));
  EXPECT_EQ(main.runs, 0);
}

// A button whose dialog, once closed, takes thirty turns of a 1 ms timer in its closing (the
// driver's passes run meanwhile) before the button's work after it is done.
TEST(PlayDialogs, AClosedDialogIsGoneOnceTheWorkAfterItIsDone) {
  EditorTestApp();
  QWidget window;
  window.setObjectName("Window");
  auto* open = new QPushButton("Open", &window);
  open->setObjectName("Open");
  auto* state = new QLabel("waiting", &window);
  state->setObjectName("State");
  state->move(0, 40);
  QObject::connect(open, &QPushButton::clicked, [&] {
    QDialog dialog(&window);
    dialog.setObjectName("Question");
    auto* ok = new QPushButton("OK", &dialog);
    ok->setObjectName("Ok");
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(&dialog, &QDialog::finished, [] {
      QEventLoop closing;
      int turns = 0;
      QTimer turn;
      QObject::connect(&turn, &QTimer::timeout, [&] {
        if (++turns == 30) closing.quit();
      });
      turn.start(1);
      closing.exec();
    });
    dialog.exec();
    state->setText("done");
  });
  window.show();
  const std::string tree = (std::filesystem::path(testing::TempDir()) / "play_dialogs_tree.txt").string();
  ASSERT_TRUE(RunPlay("click Open\nawait Ok\nclick Ok\nawait-gone Question\ntree " + tree + "\n"));
  std::ifstream in(tree);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("State QLabel 0,40"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("\"done\""), std::string::npos) << text.str();
  std::filesystem::remove(tree);
}

}  // namespace
}  // namespace zk::test
