// The scripted driver of the editor ("zk_editor --play SCRIPT"): feeds the running editor the
// script's lines, one after the other, from Qt's event loop:
//   wait MS                  the event loop runs on for MS milliseconds
//   menu PATH                the command of the main menu whose captions (without "&") are joined
//                            by "|", e.g. "Files|Save"
//   click NAME [X Y]         a left click on the widget with that object name (at X Y inside it;
//                            a button without X Y is pressed as by the mouse; on a scroll area,
//                            such as a list or a text editor, X Y lie in its viewport)
//   dclick NAME [X Y]        a double click, as click
//   click-item LIST TEXT     a click on the first item of the list widget whose text holds TEXT
//   dclick-item LIST TEXT    a double click on that item
//   key KEY [NAME]           a key with modifiers ("ctrl+s", "Ctrl+Shift+F1", "escape") sent to the
//                            widget of that name (which takes the focus), by default to the
//                            widget taking the keys: the focus widget of the open popup or modal
//                            dialog, else of the last window a line named (show, click, dclick,
//                            click-item, dclick-item, set, cell, menu-in, rclick, drag, await; menu
//                            and the hex lines name the main window) that is still shown, else of
//                            the main window. That window is made active first, whichever window
//                            the window system activated meanwhile
//   text STRING              the characters of STRING typed into the widget taking the keys
//   set NAME VALUE           a spin box, combo box (item text or number), check box (0 or 1),
//                            line edit, slider, page control (page caption without "&" or
//                            number) or radio group (a group box of radio buttons: the caption of
//                            the one to click, without "&", or its number) of that object name
//                            takes VALUE
//   hex C R [shift|alt|ctrl] a click on the map view at hex (column C, row R)
//   drag-hex C1 R1 C2 R2 [shift|alt|ctrl]
//                            a drag on the map view from one hex to another (the view centred
//                            between them when either is out of it; fails when the two lie
//                            farther apart than the view shows)
//   hold-hex C R MS [shift|alt|ctrl]
//                            the left button pressed on the map view at hex (C, R), held there
//                            while the event loop runs on for MS milliseconds, then released
//   answer TEXT              a modal dialog or message box gets TEXT: the caption of a button to
//                            press, or the text to enter and confirm. The one open now, unless a
//                            line of the script already worked in it; else the next one to open
//   shot FILE.png [NAME]     the main window (or the window of that object name) grabbed as PNG,
//                            in edit mode after the map view drew its frame;
//                            prints "shot FILE WxH"
//   show NAME                the window of that object name (or holding that widget) is shown and
//                            activated; the named widget takes the focus when it takes keys, else
//                            the window's focus widget
//   await-ticks N            the script goes on once game mode has run N ticks in all (fails
//                            after five minutes)
//   await NAME               the script goes on once a widget of that object name is visible
//   await-text NAME TEXT     ... once the widget of that name (visible or not) shows a text
//                            holding TEXT
//   await-match NAME REGEX   ... once its text matches the regular expression REGEX
//   await-gone NAME          ... once no widget of that name is visible and a closed modal dialog
//                            of that name (or holding it) has ended its loop, so that the work its
//                            closing started is done (unless a dialog that work opened is open);
//                            the awaits fail after a minute, naming what did not come
//   tree FILE                every window's widget tree: object name, class, geometry, visible,
//                            enabled and text (a list's items, one a line), indented by depth
//   menu-in NAME PATH        the command of the menu bar of the window of that object name (or
//                            holding that widget), e.g. "menu-in FHEdit File|New module"
//   line STRING              the characters of STRING typed, then Return (as "text")
//   cell NAME ROW COLUMN     the table of that object name gets that current cell and the focus
//   rclick NAME X Y          a right click on the widget at X Y (the game display: an order)
//   drag NAME X1 Y1 X2 Y2    a left drag inside the widget (the game display: a selection frame),
//                            a step of it after each frame the game draws, as a hand drags
//   orders FILE              every order text a player sent from then on as a line "TICK PLAYER TEXT" (the
//                            tick counter when it was sent), as zktool sim --orders reads them
//   checks on|off            every 20th tick of game mode prints "tick T check V", as zktool sim
//   pass-shots N NAME        NAME-1.png ... NAME-N.png: the map view drawn at each of the next N
//                            edit-mode passes; the script goes on after the last
//   walk-menus FILE          every visible item of the main menu chosen, its dialogs cancelled;
//                            what each changed written to FILE (see EdMenuWalk.h)
// The script ends once every answer it gave went to a dialog (it fails after a minute naming the
// answer that none took). Empty lines and lines starting with "#" are skipped. A failed line is reported as
// "SCRIPT:LINE: message" and makes the exit code 1; the editor is closed at the end.
// The driver is strict, as a person at the editor would be:
// - click, dclick, set and "key KEY NAME" fail on a widget that is not visible;
// - a script whose program ends before its last line ran fails, naming the first line that did
//   not run (a script may end the program only with its own last line);
// - a script that ends (or fails) with a modal dialog open, the editor's or a game form in game
//   mode, fails naming the dialog, and the program ends at once.
#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editor/scripting/EdPlayScript.h"

class QMenuBar;
class QTimer;
class QWidget;

namespace zk::ed {

class TFEdMain;

// Reads and checks a script; false with every error printed to stderr.
bool ParsePlayScript(const std::string& path, std::vector<TPlayLine>& lines);

class TEdPlay {
 public:
  // `here` is the folder the script's file names are taken from.
  TEdPlay(std::string script, std::vector<TPlayLine> lines, std::filesystem::path here);
  ~TEdPlay();

  // Starts feeding the lines once the event loop runs; `main` is the editor's main window (may be
  // null while the start-up's dialogs are shown, set later with SetMainWindow).
  void Start();
  void SetMainWindow(TFEdMain* main) { main_ = main; }
  bool Done() const { return done_; }
  // Stops feeding lines (the program ends before the script did).
  void Stop();
  // The program ends: unless the driver ended it at the script's end, the script fails naming
  // the first line that did not run (an await the program ended first among them), or an answer
  // no dialog took; a script whose last line ran (the command that ends the program) passes.
  void ProgramEnded();
  bool Failed() const { return failed_; }

  // Answers the open modal dialog with `text`; false when nothing matched.
  static bool AnswerModal(QWidget* modal, const QString& text);
  // The widget tree of every top-level window, as "tree" writes it.
  static std::string WidgetTree();
  // The widget of that object name: among the visible windows first, then the hidden ones.
  static QWidget* FindWidget(const QString& name);

 private:
  void Step();
  // Runs one line; false while it is still waiting.
  bool Run(const TPlayLine& line);
  // The lines "dclick", "click-item", "dclick-item", "await", "await-text" and "await-gone";
  // false for a line of another verb.
  bool RunClickOrAwaitLine(const TPlayLine& line);
  bool AwaitedWidgetCame();
  // "await NAME", "await-text NAME TEXT" and "await-gone NAME": the widget awaited (empty when
  // none), its text (null for "await") and whether it is awaited to go.
  static constexpr int kAwaitSeconds = 60;
  QString awaitWidget_, awaitText_;
  bool awaitGone_ = false;
  bool awaitMatch_ = false;  // awaitText_ is a regular expression ("await-match")
  void Fail(const TPlayLine& line, const std::string& message);
  // The command at the end of `captions` ("A|B|C") in the menu bar; a failure is reported.
  void RunMenuPath(const TPlayLine& line, QMenuBar* bar, const std::string& captions);
  // "menu-in", "line" and "cell"; false for any other line.
  bool RunWindowLine(const TPlayLine& line);
  // "rclick", "drag", "orders" and "checks" (EdPlayGame.cpp); false for any other line.
  bool RunGameLine(const TPlayLine& line);
  // The mouse input of a line that comes over several frames (a drag on the game display, which
  // the game follows frame by frame, as it does a hand's): one step after each new frame; false
  // while steps are left.
  std::deque<std::function<void()>> staged_;
  size_t framesAtStage_ = 0;
  qint64 stageDeadline_ = 0;
  bool RunStagedInput();
  void Finish();
  std::filesystem::path PathOf(const std::string& name) const;

  std::string script_;
  std::vector<TPlayLine> lines_;
  std::filesystem::path here_;
  size_t next_ = 0;
  TFEdMain* main_ = nullptr;
  QTimer* timer_ = nullptr;
  // After the script's end: cancels the questions the closing windows ask.
  QTimer* endCancel_ = nullptr;
  qint64 waitUntil_ = 0;
  // "hold-hex": the hex whose press is released once the wait is over.
  int heldColumn_ = -1, heldRow_ = -1;
  Qt::KeyboardModifiers heldModifiers_;
  // "await-ticks N": the script goes on once game mode has run N ticks, or fails at the deadline.
  int awaitTicks_ = 0;
  qint64 awaitDeadline_ = 0;
  int awaitLine_ = 0;
  // An answer waits for a modal dialog other than the one open when it was given.
  struct TAnswer {
    QString text;
    QPointer<QWidget> notThis;
    int line = 0;
  };
  std::deque<TAnswer> answers_;
  // When the script's last line ran with answers still waiting: the time they may take.
  qint64 endDeadline_ = 0;
  QPointer<QWidget> answered_;
  // The modal dialog a line of the script worked in (an answer then waits for the next one).
  QPointer<QWidget> workedOn_;
  // The windows the lines named (the last one last): the last one still shown takes the keys.
  std::vector<QPointer<QWidget>> keyWindows_;
  // The modal dialogs seen, in the order they came, with the depth of the event loop they were
  // seen in and of the loops under theirs (the same when the dialog runs no loop of its own): a
  // closed dialog's loop may run on a while, and the work after it with it.
  struct TModalLoop {
    QPointer<QWidget> dialog;
    int level = 0, outer = 0;
  };
  std::vector<TModalLoop> modalLoops_;
  // The depth of the main loop: the least the script's passes ran in without a dialog.
  int baseLevel_ = -1;
  void NoteModalLoops(QWidget* modal, int level);
  // Whether a closed modal dialog of that name (or holding a widget of that name) still runs its
  // loop, a dialog opened after it not being open.
  bool ModalLoopRunsOn(const QString& name, int level) const;
  bool done_ = false;
  bool finished_ = false;  // the driver ended the program (Finish)
  bool failed_ = false;
};

}  // namespace zk::ed
