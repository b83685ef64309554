#include "editor/ui/EdPlay.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QListWidget>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QInputDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "editor/map/EdWorld.h"
#include "editor/ui/EdForms.h"
#include "editor/ui/EdGameMode.h"
#include "editor/ui/EdMain.h"
#include "editor/ui/EdMenuWalk.h"
#include "editor/ui/EdMapViewSlot.h"
#include "engine/ui/UDXControls.h"
#include "platform/text/CodePage.h"

namespace zk::ed {

namespace {

// A caption as the user reads it: without the accelerator marks ("&&" stays one "&").
QString PlainCaption(QString text) {
  text.replace("&&", QString(QChar(0x1)));
  text.remove('&');
  text.replace(QChar(0x1), "&");
  return text.trimmed();
}

QMainWindow* EditorMainWindow(TFEdMain* main) {
  if (main) return main;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "FEdMain") return qobject_cast<QMainWindow*>(w);
  return nullptr;
}

// A widget's class without its namespace.
std::string ClassName(const QObject* o) {
  std::string name = o->metaObject()->className();
  const size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

// The text a widget shows, for the tree.
QString ShownText(const QWidget* w) {
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
  if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
  if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return s->text();
  if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
  if (auto* s = qobject_cast<const QStatusBar*>(w)) return s->currentMessage();
  if (auto* t = qobject_cast<const QTabWidget*>(w)) return t->tabText(t->currentIndex());
  if (auto* p = qobject_cast<const QPlainTextEdit*>(w)) return p->toPlainText().left(80);
  if (auto* t = qobject_cast<const QTextEdit*>(w)) return t->toPlainText().left(80);
  if (auto* l = qobject_cast<const QListWidget*>(w)) {
    // A list shows its items, one a line.
    QStringList items;
    for (int i = 0; i < l->count() && i < 200; ++i) items << l->item(i)->text();
    return items.join('\n').left(2000);
  }
  // A widget of our own may show its text through the property "shownText".
  if (const QVariant v = w->property("shownText"); v.isValid()) return v.toString().left(400);
  if (w->isWindow()) return w->windowTitle();
  return {};
}

void MenuBarTreeOf(const QMenuBar* bar, int depth, std::string& out);

void TreeOf(const QWidget* w, int depth, std::string& out) {
  const QRect g = w->geometry();
  QString text = ShownText(w);
  text.replace('\n', "\\n");
  out += std::string(size_t(depth) * 2, ' ');
  out += (w->objectName().isEmpty() ? QString("-") : w->objectName()).toStdString();
  out += " " + ClassName(w);
  out += " " + std::to_string(g.x()) + "," + std::to_string(g.y()) + " " + std::to_string(g.width()) + "x" +
         std::to_string(g.height());
  out += w->isVisible() ? " visible" : " hidden";
  out += w->isEnabled() ? " enabled" : " disabled";
  if (auto* b = qobject_cast<const QAbstractButton*>(w); b && b->isChecked()) out += " checked";
  if (!text.isEmpty()) out += " \"" + text.toStdString() + "\"";
  out += "\n";
  if (auto* bar = qobject_cast<const QMenuBar*>(w)) MenuBarTreeOf(bar, depth + 1, out);
  for (QObject* o : w->children())
    if (auto* c = qobject_cast<QWidget*>(o); c && !c->isWindow()) TreeOf(c, depth + 1, out);
}

// The menus of the command table, with their items, as "tree" lists them after the widgets.
void MenuTreeOf(const QMenu* menu, int depth, std::string& out) {
  for (QAction* a : menu->actions()) {
    if (a->isSeparator()) continue;
    out += std::string(size_t(depth) * 2, ' ');
    out += (a->objectName().isEmpty() ? QString("-") : a->objectName()).toStdString() + " QAction";
    out += a->isVisible() ? " visible" : " hidden";
    out += a->isEnabled() ? " enabled" : " disabled";
    if (a->isChecked()) out += " checked";
    out += " \"" + a->text().toStdString() + "\"";
    if (!a->shortcut().isEmpty()) out += " " + a->shortcut().toString().toStdString();
    out += "\n";
    if (a->menu()) MenuTreeOf(a->menu(), depth + 1, out);
  }
}

void MenuBarTreeOf(const QMenuBar* bar, int depth, std::string& out) {
  for (QAction* a : bar->actions())
    if (a->menu()) {
      out += std::string(size_t(depth) * 2, ' ');
      out += (a->menu()->objectName().isEmpty() ? QString("-") : a->menu()->objectName()).toStdString() + " QMenu";
      out += a->isVisible() ? " visible" : " hidden";
      out += a->isEnabled() ? " enabled" : " disabled";
      out += " \"" + a->text().toStdString() + "\"\n";
      MenuTreeOf(a->menu(), depth + 1, out);
    }
}

// Widgets whose name matches, visible windows first.
QWidget* FindIn(const QString& name, bool visibleOnly) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (visibleOnly && !top->isVisible()) continue;
    if (top->objectName() == name) return top;
    for (QWidget* w : top->findChildren<QWidget*>(name))
      if (!visibleOnly || w->isVisible()) return w;
  }
  return nullptr;
}

// The window of the widget a line named, for the keys that follow; a window named again moves to
// the end.
void RememberWindow(std::vector<QPointer<QWidget>>& windows, QWidget* w) {
  if (!w) return;
  QWidget* top = w->window();
  windows.erase(std::remove_if(windows.begin(), windows.end(), [top](const QPointer<QWidget>& p) { return !p || p == top; }),
                windows.end());
  windows.push_back(top);
  if (windows.size() > 16) windows.erase(windows.begin());
}

// The window that takes the script's keys, whichever window the window system made active
// meanwhile: an open popup or modal dialog (nothing else takes keys then), else the window the
// script last named that is still shown, else the main window.
QWidget* KeyWindow(const std::vector<QPointer<QWidget>>& named, QMainWindow* main) {
  QWidget* window = QApplication::activePopupWidget();
  if (!window) window = QApplication::activeModalWidget();
  for (auto it = named.rbegin(); !window && it != named.rend(); ++it)
    if (*it && (*it)->isVisible() && !(*it)->isMinimized()) window = *it;
  if (!window && main && main->isVisible()) window = main;
  if (!window) window = QApplication::activeWindow();
  return window;
}

// Makes `window` active, as a shortcut reaches the commands of the active window only (and the
// window system may have handed the activation to another window since the last line); the
// widget with its focus, or the window itself, takes the keys.
QWidget* ActivateForKeys(QWidget* window) {
  if (window != QApplication::activeWindow()) {
    window->activateWindow();
    QApplication::setActiveWindow(window);
  }
  QWidget* to = window->focusWidget();
  return to ? to : window;
}

// The characters typed into the window taking the keys (see KeyWindow), once the event loop
// runs; with `endLine`, Return after them.
void TypeInto(std::vector<QPointer<QWidget>> named, QPointer<QMainWindow> main, const QString& text, bool endLine) {
  QTimer::singleShot(0, [named, main, text, endLine] {
    QWidget* window = KeyWindow(named, main);
    if (!window) return;
    QPointer<QWidget> to = ActivateForKeys(window);
    QTest::keyClicks(to, text);
    if (endLine && to) QTest::keyClick(to, Qt::Key_Return);
  });
}

// The radio button of a group box by its caption (without "&") or, for `number` >= 0, by its
// place among the group's radio buttons; null when `group` holds no such button.
QRadioButton* RadioOfGroup(QWidget* group, const QString& caption, int number) {
  if (!qobject_cast<QGroupBox*>(group)) return nullptr;
  const auto radios = group->findChildren<QRadioButton*>();
  for (QRadioButton* r : radios)
    if (PlainCaption(r->text()) == caption) return r;
  return number >= 0 && number < radios.size() ? radios[number] : nullptr;
}

// A double click as the mouse makes it: a click, then the second press that the window system
// reports as a double click, and its release.
void DoubleClick(QWidget* w, QPoint at) {
  QPointer<QWidget> t = w;
  QTest::mouseClick(w, Qt::LeftButton, {}, at);
  if (t) QTest::mouseDClick(t, Qt::LeftButton, {}, at);
  if (t) QTest::mouseRelease(t, Qt::LeftButton, {}, at);
}

// The failure of a line on a widget that is not shown: a person works only in what is shown.
std::string HiddenWidget(const std::string& name) {
  return "the widget \"" + name +
         "\" is not visible: click, dclick, set and key work only on a shown widget (show its window, page or"
         " panel first, as a person would)";
}

// The widget that takes the mouse for `w`: a scroll area's pointer goes to its viewport, as
// the mouse over it reaches the viewport.
QWidget* PointerTarget(QWidget* w) {
  if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) return area->viewport();
  return w;
}

}  // namespace

bool ParsePlayScript(const std::string& path, std::vector<TPlayLine>& lines) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "Cannot read the script %s\n", path.c_str());
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string errors;
  const bool ok = ParsePlayText(text.str(), path, lines, errors);
  std::fputs(errors.c_str(), stderr);
  return ok;
}

TEdPlay::TEdPlay(std::string script, std::vector<TPlayLine> lines, std::filesystem::path here)
    : script_(std::move(script)), lines_(std::move(lines)), here_(std::move(here)) {}

TEdPlay::~TEdPlay() {
  delete timer_;
  delete endCancel_;
}

void TEdPlay::Start() {
  timer_ = new QTimer();
  timer_->setInterval(5);
  QObject::connect(timer_, &QTimer::timeout, [this] { Step(); });
  timer_->start();
}

std::filesystem::path TEdPlay::PathOf(const std::string& name) const {
  const std::filesystem::path p(name);
  return p.is_absolute() ? p : here_ / p;
}

void TEdPlay::Fail(const TPlayLine& line, const std::string& message) {
  std::fprintf(stderr, "%s:%d: %s\n", script_.c_str(), line.number, message.c_str());
  failed_ = true;
}

void TEdPlay::Stop() {
  done_ = true;
  if (timer_) timer_->stop();
}

void TEdPlay::ProgramEnded() {
  if (finished_) return;
  Stop();
  if (failed_) return;
  // An await the program ended first did not run either.
  const bool waiting = !awaitWidget_.isEmpty() || awaitTicks_ > 0 || EditModePassesAwaited() > 0;
  const size_t first = waiting && next_ > 0 ? next_ - 1 : next_;
  if (first < lines_.size()) {
    const TPlayLine& line = lines_[first];
    Fail(line, "the editor ended before this line (\"" + line.verb + (line.rest.empty() ? "" : " ") + line.rest +
                   "\") ran: a script runs to its last line, or ends the editor with its last line");
  } else if (!answers_.empty()) {
    std::fprintf(stderr, "%s:%d: the answer \"%s\" came to no dialog before the editor ended\n", script_.c_str(),
                 answers_.front().line, answers_.front().text.toStdString().c_str());
    failed_ = true;
  }
}

void TEdPlay::Finish() {
  done_ = true;
  finished_ = true;
  timer_->stop();
  // A dialog the script opened is closed by the script: one left open is what went wrong. A game
  // form's modal loop in game mode would run on after the editor's loops end: the program ends
  // here.
  const TDXForm* form = OpenModalForm();
  if (QWidget* modal = QApplication::activeModalWidget(); modal || form) {
    const std::string name = form ? WideToUtf8(form->Name)
                                  : modal->windowTitle().toStdString() + "\" (" + modal->objectName().toStdString() + ")";
    const int at = next_ > 0 ? lines_[std::min(next_, lines_.size()) - 1].number : 0;
    if (failed_)
      std::fprintf(stderr, "%s:%d: (the dialog \"%s was open when the script failed)\n", script_.c_str(), at,
                   (form ? name + "\"" : name).c_str());
    else
      std::fprintf(stderr,
                   "%s:%d: the script ended with the dialog \"%s open: a script closes the dialogs it opens (answer,"
                   " a key or a click on its button) before its end\n",
                   script_.c_str(), at, (form ? name + "\"" : name).c_str());
    failed_ = true;
    if (form) {
      std::fflush(nullptr);
      std::_Exit(1);
    }
  }
  // The editor closes as its user would close it: modal dialogs first, then the main window.
  QTimer::singleShot(0, [this] {
    for (int i = 0; i < 16; ++i) {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) break;
      if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
      else modal->close();
      QApplication::processEvents();
    }
    // A question the closing asks (a modified script module) is cancelled: the script's end
    // writes nothing it did not ask for.
    // (Also after the loop, while the windows close: it lasts as long as the driver.)
    delete endCancel_;
    endCancel_ = new QTimer();
    QObject::connect(endCancel_, &QTimer::timeout, [] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
    });
    endCancel_->start(20);
    QApplication::closeAllWindows();
    // Ends the loop even when a window stayed open (quit would ask the windows again).
    QCoreApplication::exit(0);
  });
}

void TEdPlay::NoteModalLoops(QWidget* modal, int level) {
  // A dialog closed whose loop has ended (or that ran none) is done with.
  std::erase_if(modalLoops_, [level](const TModalLoop& m) {
    return !m.dialog || (!m.dialog->isVisible() && (level < m.level || m.level <= m.outer));
  });
  if (!modal) return;
  for (TModalLoop& m : modalLoops_)
    if (m.dialog == modal) {
      m.level = std::max(m.level, level);
      return;
    }
  // Below it: the main loop and the loops of the dialogs still open under it (the start-up's
  // dialogs, seen before the main loop ran, are taken to run none).
  int outer = baseLevel_ < 0 ? level : baseLevel_;
  for (const TModalLoop& m : modalLoops_)
    if (m.dialog && m.dialog->isVisible() && m.level > m.outer) ++outer;
  modalLoops_.push_back({modal, level, std::min(outer, level)});
}

bool TEdPlay::ModalLoopRunsOn(const QString& name, int level) const {
  QWidget* active = QApplication::activeModalWidget();
  for (size_t i = 0; i < modalLoops_.size(); ++i) {
    const TModalLoop& m = modalLoops_[i];
    if (!m.dialog || m.dialog->isVisible() || level < m.level || m.level <= m.outer) continue;
    if (m.dialog->objectName() != name && !m.dialog->findChild<QWidget*>(name)) continue;
    // A dialog that opened after it (what its closing led to) is the user's now.
    const bool later = std::any_of(modalLoops_.begin() + long(i) + 1, modalLoops_.end(),
                                   [active](const TModalLoop& n) { return active && n.dialog == active; });
    if (!later) return true;
  }
  return false;
}

void TEdPlay::Step() {
  if (done_) return;
  // The depth of the event loops this pass runs in (a modal dialog's loop is one deeper).
  const int level = QThread::currentThread()->loopLevel();
  // A modal dialog that came up is answered from the answers given before it.
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal && !QApplication::activePopupWidget()) baseLevel_ = baseLevel_ < 0 ? level : std::min(baseLevel_, level);
  NoteModalLoops(modal, level);
  if (modal && modal != answered_ && !answers_.empty() && modal != answers_.front().notThis) {
    const QString text = answers_.front().text;
    answers_.pop_front();
    answered_ = modal;
    if (!AnswerModal(modal, text)) {
      std::fprintf(stderr, "%s: the dialog \"%s\" has no answer \"%s\"\n", script_.c_str(),
                   modal->windowTitle().toStdString().c_str(), text.toStdString().c_str());
      failed_ = true;
    }
    return;
  }
  // A dialog closed: the next one to open (the same window shown again too) takes the answers.
  if (!modal) answered_ = nullptr, workedOn_ = nullptr;
  if (QDateTime::currentMSecsSinceEpoch() < waitUntil_) return;
  if (heldColumn_ >= 0) {
    auto* mw = dynamic_cast<TFEdMain*>(EditorMainWindow(main_));
    if (IEdMapView* view = mw ? mw->MapView() : nullptr) view->PressHex(heldColumn_, heldRow_, false, heldModifiers_);
    heldColumn_ = heldRow_ = -1;
  }
  if (awaitTicks_ > 0) {
    if (GameModeTicksRun() < awaitTicks_) {
      if (QDateTime::currentMSecsSinceEpoch() < awaitDeadline_) return;
      std::fprintf(stderr, "%s:%d: game mode ran %d of the %d ticks awaited\n", script_.c_str(), awaitLine_,
                   GameModeTicksRun(), awaitTicks_);
      failed_ = true;
      Finish();
      return;
    }
    awaitTicks_ = 0;
  }
  if (EditModePassesAwaited() > 0) {
    if (QDateTime::currentMSecsSinceEpoch() < awaitDeadline_) return;
    std::fprintf(stderr, "%s:%d: edit mode ran too few passes\n", script_.c_str(), awaitLine_);
    failed_ = true;
    Finish();
    return;
  }
  if (!AwaitedWidgetCame()) return;
  if (!RunStagedInput()) return;
  while (next_ < lines_.size()) {
    const TPlayLine& line = lines_[next_++];
    static const bool trace = std::getenv("ZK_PLAY_TRACE") != nullptr;
    if (trace) std::fprintf(stderr, "%s:%d: %s %s\n", script_.c_str(), line.number, line.verb.c_str(), line.rest.c_str());
    if (!Run(line)) return;  // it waits: the event loop runs on
    if (failed_) break;
    // Whatever the line started happens before the next line.
    return;
  }
  // The script ends once every answer it gave went to its dialog.
  if (next_ >= lines_.size() && !failed_ && !answers_.empty()) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (endDeadline_ == 0) endDeadline_ = now + kAwaitSeconds * 1000;
    if (now < endDeadline_) return;
    std::fprintf(stderr, "%s: the answer \"%s\" came to no dialog within %d seconds\n", script_.c_str(),
                 answers_.front().text.toStdString().c_str(), kAwaitSeconds);
    failed_ = true;
  }
  if (next_ >= lines_.size() || failed_) Finish();
}

bool TEdPlay::AnswerModal(QWidget* modal, const QString& text) {
  const QString want = PlainCaption(text);
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    for (QAbstractButton* b : box->buttons())
      if (PlainCaption(b->text()).compare(want, Qt::CaseInsensitive) == 0) {
        b->click();
        return true;
      }
    return false;
  }
  if (auto* input = qobject_cast<QInputDialog*>(modal)) {
    if (want.compare("Cancel", Qt::CaseInsensitive) == 0) input->reject();
    else {
      input->setTextValue(text);
      input->accept();
    }
    return true;
  }
  if (auto* files = qobject_cast<QFileDialog*>(modal)) {
    if (want.compare("Cancel", Qt::CaseInsensitive) == 0) files->reject();
    else {
      // The name typed into the dialog's own field, as a user would.
      if (auto* field = files->findChild<QLineEdit*>("fileNameEdit")) field->setText(text);
      else files->selectFile(text);
      static_cast<QDialog*>(files)->accept();
    }
    return true;
  }
  // A colour dialog takes a colour written as #RRGGBB.
  if (auto* colours = qobject_cast<QColorDialog*>(modal); colours && QColor::isValidColorName(text)) {
    colours->setCurrentColor(QColor::fromString(text));
    colours->accept();
    return true;
  }
  for (QAbstractButton* b : modal->findChildren<QAbstractButton*>())
    if (b->isVisible() && b->isEnabled() && PlainCaption(b->text()).compare(want, Qt::CaseInsensitive) == 0) {
      QTimer::singleShot(0, b, [b] { b->click(); });
      return true;
    }
  // No button of that caption: the text goes into the dialog's edit with the focus (or its first
  // edit) and the dialog is confirmed.
  auto* dialog = qobject_cast<QDialog*>(modal);
  QLineEdit* edit = qobject_cast<QLineEdit*>(modal->focusWidget());
  if (!edit) {
    const auto edits = modal->findChildren<QLineEdit*>();
    for (QLineEdit* e : edits)
      if (e->isVisible() && e->isEnabled()) {
        edit = e;
        break;
      }
  }
  if (!edit || !dialog) return false;
  edit->setText(text);
  QTimer::singleShot(0, dialog, [dialog] { dialog->accept(); });
  return true;
}

std::string TEdPlay::WidgetTree() {
  std::string out;
  // The windows in the order the start-up made them, then any other window by name.
  std::vector<QWidget*> tops = CreatedWindows();
  std::vector<QWidget*> others;
  for (QWidget* top : QApplication::topLevelWidgets())
    // Menus and the drop-down lists of combo boxes are parts of their owners, not windows.
    if (std::find(tops.begin(), tops.end(), top) == tops.end() && !qobject_cast<QMenu*>(top) &&
        !top->inherits("QComboBoxPrivateContainer"))
      others.push_back(top);
  std::sort(others.begin(), others.end(),
            [](QWidget* a, QWidget* b) { return a->objectName() < b->objectName(); });
  tops.insert(tops.end(), others.begin(), others.end());
  for (QWidget* top : tops) {
    if (!top->isWindow()) continue;
    TreeOf(top, 0, out);
  }
  return out;
}

QWidget* TEdPlay::FindWidget(const QString& name) {
  // The open modal dialog comes first: it is the one the user works in.
  if (QWidget* modal = QApplication::activeModalWidget()) {
    if (modal->objectName() == name) return modal;
    for (QWidget* w : modal->findChildren<QWidget*>(name))
      if (w->isVisible()) return w;
  }
  if (QWidget* w = FindIn(name, true)) return w;
  return FindIn(name, false);
}

void TEdPlay::RunMenuPath(const TPlayLine& line, QMenuBar* bar, const std::string& captions) {
  const QStringList path = QString::fromStdString(captions).split('|');
  QList<QAction*> actions = bar->actions();
  QAction* found = nullptr;
  QString walked;
  for (int i = 0; i < path.size(); ++i) {
    found = nullptr;
    for (QAction* a : actions)
      if (!a->isSeparator() && a->isVisible() && PlainCaption(a->text()) == PlainCaption(path[i])) {
        found = a;
        break;
      }
    // A hidden item of that caption is named as such, when no shown one has it.
    if (!found)
      for (QAction* a : actions)
        if (!a->isSeparator() && PlainCaption(a->text()) == PlainCaption(path[i])) found = a;
    walked += (i ? "|" : "") + path[i];
    if (!found) return Fail(line, "no menu item \"" + walked.toStdString() + "\"");
    if (!found->isVisible() || !found->isEnabled())
      return Fail(line, "the menu item \"" + walked.toStdString() + "\" is " + (found->isVisible() ? "disabled" : "hidden"));
    if (i + 1 < path.size()) {
      if (!found->menu()) return Fail(line, "\"" + walked.toStdString() + "\" is not a menu");
      // Opening a menu runs what its opening runs.
      emit found->menu()->aboutToShow();
      actions = found->menu()->actions();
    }
  }
  if (found->menu()) {
    emit found->menu()->aboutToShow();
    return;
  }
  QPointer<QAction> target = found;
  QTimer::singleShot(0, [target] {
    if (target) target->trigger();
  });
}

// The lines that work in the editor's other windows: their menus, their text and their tables.
bool TEdPlay::RunWindowLine(const TPlayLine& line) {
  const auto& w = line.words;
  if (line.verb == "menu-in") {
    // "menu-in NAME PATH": the menu bar of the window of that object name (or holding that widget).
    QWidget* target = FindWidget(QString::fromStdString(w[0]));
    if (!target) return Fail(line, "no window \"" + w[0] + "\""), true;
    QMenuBar* bar = target->window()->findChild<QMenuBar*>();
    if (auto* mw = qobject_cast<QMainWindow*>(target->window())) bar = mw->menuBar();
    if (!bar) return Fail(line, "the window \"" + w[0] + "\" has no menu"), true;
    const size_t at = line.rest.find(w[0]) + w[0].size();
    RunMenuPath(line, bar, line.rest.substr(line.rest.find_first_not_of(' ', at)));
    return true;
  }
  if (line.verb == "line") {
    // The characters typed, then Return, as a user ends a line.
    TypeInto(keyWindows_, EditorMainWindow(main_), QString::fromStdString(line.rest), true);
    return true;
  }
  if (line.verb == "cell") {
    // "cell NAME ROW COLUMN": the table's current cell, the table taking the focus.
    auto* table = qobject_cast<QTableWidget*>(FindWidget(QString::fromStdString(w[0])));
    if (!table) return Fail(line, "no table \"" + w[0] + "\""), true;
    int row = 0, column = 0;
    PlayScriptNumber(w[1], row);
    PlayScriptNumber(w[2], column);
    if (row < 0 || row >= table->rowCount() || column < 0 || column >= table->columnCount())
      return Fail(line, "the table \"" + w[0] + "\" has no cell " + w[1] + " " + w[2]), true;
    table->setCurrentCell(row, column);
    table->setFocus();
    return true;
  }
  return false;
}

bool TEdPlay::Run(const TPlayLine& line) {
  const auto& w = line.words;
  auto num = [&](size_t i) {
    int v = 0;
    PlayScriptNumber(w[i], v);
    return v;
  };
  if (line.verb == "wait") {
    waitUntil_ = QDateTime::currentMSecsSinceEpoch() + num(0);
    return true;
  }
  if (line.verb == "await-ticks") {
    awaitTicks_ = std::max(1, num(0));
    awaitDeadline_ = QDateTime::currentMSecsSinceEpoch() + 300000;
    awaitLine_ = line.number;
    return true;
  }
  if (line.verb == "answer") {
    QWidget* modal = QApplication::activeModalWidget();
    const QString text = QString::fromStdString(line.rest);
    if (modal && modal != answered_ && modal != workedOn_) {
      answered_ = modal;
      if (!AnswerModal(modal, text))
        Fail(line, "the dialog \"" + modal->windowTitle().toStdString() + "\" has no answer \"" + line.rest + "\"");
    } else {
      answers_.push_back({text, modal, line.number});
    }
    return true;
  }
  // Waiting, looking and the shots do not work in the open dialog.
  if (line.verb != "wait" && line.verb != "shot" && line.verb != "tree" && line.verb.rfind("await", 0) != 0)
    if (QWidget* modal = QApplication::activeModalWidget()) workedOn_ = modal;
  // The window a line works in takes the keys of the lines after it.
  static const std::set<std::string> kNamingVerbs = {"show", "click",  "dclick", "click-item", "dclick-item",
                                                     "set",  "cell",   "menu-in", "rclick",    "drag"};
  if (kNamingVerbs.count(line.verb) && !w.empty()) RememberWindow(keyWindows_, FindWidget(QString::fromStdString(w[0])));
  if (line.verb == "menu" || line.verb == "hex" || line.verb == "drag-hex" || line.verb == "hold-hex") RememberWindow(keyWindows_, EditorMainWindow(main_));
  if (line.verb == "menu") {
    QMainWindow* mw = EditorMainWindow(main_);
    if (!mw) return Fail(line, "no main window"), true;
    RunMenuPath(line, mw->menuBar(), line.rest);
    return true;
  }
  if (RunWindowLine(line)) return true;
  if (RunGameLine(line)) return true;
  if (RunClickOrAwaitLine(line)) return true;
  if (line.verb == "click") {
    QWidget* target = PointerTarget(FindWidget(QString::fromStdString(w[0])));
    if (!target) return Fail(line, "no widget \"" + w[0] + "\""), true;
    if (!target->isVisible()) return Fail(line, HiddenWidget(w[0])), true;
    if (!target->isEnabled()) return Fail(line, "the widget \"" + w[0] + "\" is disabled"), true;
    QPointer<QWidget> t = target;
    if (w.size() == 1) {
      if (qobject_cast<QAbstractButton*>(target)) {
        QTimer::singleShot(0, [t] {
          if (t) static_cast<QAbstractButton*>(t.data())->click();
        });
        return true;
      }
      const QPoint at = target->rect().center();
      QTimer::singleShot(0, [t, at] {
        if (t) QTest::mouseClick(t, Qt::LeftButton, {}, at);
      });
      return true;
    }
    const QPoint at(num(1), num(2));
    QTimer::singleShot(0, [t, at] {
      if (t) QTest::mouseClick(t, Qt::LeftButton, {}, at);
    });
    return true;
  }
  if (line.verb == "key") {
    QString name = QString::fromStdString(w[0]);
    const QKeySequence seq = QKeySequence::fromString(name.replace('+', "+"), QKeySequence::PortableText);
    if (seq.isEmpty() || seq[0].key() == Qt::Key_unknown) return Fail(line, "no key \"" + w[0] + "\""), true;
    const QKeyCombination combo = seq[0];
    // "key KEY NAME": the widget of that name takes the focus, as "show" gives it, and the key.
    QPointer<QWidget> named;
    if (w.size() == 2) {
      named = FindWidget(QString::fromStdString(w[1]));
      if (!named) return Fail(line, "no widget \"" + w[1] + "\""), true;
      if (!named->isVisible()) return Fail(line, HiddenWidget(w[1])), true;
      QWidget* modal = QApplication::activeModalWidget();
      if (modal && named->window() != modal && !modal->isAncestorOf(named))
        return Fail(line, "the dialog \"" + modal->windowTitle().toStdString() + "\" is open"), true;
      RememberWindow(keyWindows_, named);
    }
    QTimer::singleShot(0, [combo, named, windows = keyWindows_, main = QPointer<QMainWindow>(EditorMainWindow(main_))] {
      QWidget* window = named ? named->window() : KeyWindow(windows, main);
      if (!window) return;
      QPointer<QWidget> to = ActivateForKeys(window);
      if (named) {
        if (named->focusPolicy() != Qt::NoFocus) named->setFocus();
        to = named;
      }
      if (to) QTest::keyClick(to, combo.key(), combo.keyboardModifiers());
    });
    return true;
  }
  if (line.verb == "text") {
    TypeInto(keyWindows_, EditorMainWindow(main_), QString::fromStdString(line.rest), false);
    return true;
  }
  if (line.verb == "set") {
    QWidget* target = FindWidget(QString::fromStdString(w[0]));
    if (!target) return Fail(line, "no widget \"" + w[0] + "\""), true;
    if (!target->isVisible()) return Fail(line, HiddenWidget(w[0])), true;
    const size_t at = line.rest.find(w[0]) + w[0].size();
    const QString value = QString::fromStdString(line.rest.substr(at + 1));
    bool isNumber = false;
    const int n = value.toInt(&isNumber);
    if (auto* s = qobject_cast<QSpinBox*>(target)) {
      if (!isNumber) return Fail(line, "\"" + value.toStdString() + "\" is not a number"), true;
      s->setValue(n);
    } else if (auto* d = qobject_cast<QDoubleSpinBox*>(target)) {
      bool ok = false;
      const double v = value.toDouble(&ok);
      if (!ok) return Fail(line, "\"" + value.toStdString() + "\" is not a number"), true;
      d->setValue(v);
    } else if (auto* c = qobject_cast<QComboBox*>(target)) {
      int index = c->findText(value);
      if (index < 0 && isNumber && n >= 0 && n < c->count()) index = n;
      if (index < 0 && c->isEditable()) c->setEditText(value);
      else if (index < 0) return Fail(line, "the list \"" + w[0] + "\" has no item \"" + value.toStdString() + "\""), true;
      else c->setCurrentIndex(index);
    } else if (auto* b = qobject_cast<QAbstractButton*>(target); b && b->isCheckable()) {
      if (value != "0" && value != "1") return Fail(line, "a check takes 0 or 1"), true;
      b->setChecked(value == "1");
    } else if (auto* e = qobject_cast<QLineEdit*>(target)) {
      e->setText(value);
      emit e->editingFinished();
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(target)) {
      p->setPlainText(value);
    } else if (auto* sl = qobject_cast<QAbstractSlider*>(target)) {
      if (!isNumber) return Fail(line, "\"" + value.toStdString() + "\" is not a number"), true;
      sl->setValue(n);
    } else if (auto* lw = qobject_cast<QListWidget*>(target)) {
      int index = -1;
      for (int i = 0; i < lw->count(); ++i)
        if (lw->item(i)->text() == value) index = i;
      if (index < 0 && isNumber && n >= 0 && n < lw->count()) index = n;
      if (index < 0) return Fail(line, "the list \"" + w[0] + "\" has no item \"" + value.toStdString() + "\""), true;
      lw->setCurrentRow(index);
    } else if (QRadioButton* radio = RadioOfGroup(target, value, isNumber ? n : -1)) {
      // A radio group takes the caption (without "&") or the number of one of its buttons, which
      // is clicked as by the mouse.
      radio->click();
    } else if (qobject_cast<QGroupBox*>(target) && !target->findChildren<QRadioButton*>().isEmpty()) {
      return Fail(line, "the group \"" + w[0] + "\" has no button \"" + value.toStdString() + "\""), true;
    } else if (auto* tw = qobject_cast<QTabWidget*>(target)) {
      int index = -1;
      for (int i = 0; i < tw->count(); ++i)
        if (tw->tabText(i).remove('&') == value) index = i;
      if (index < 0 && isNumber && n >= 0 && n < tw->count()) index = n;
      if (index < 0) return Fail(line, "the pages \"" + w[0] + "\" have no page \"" + value.toStdString() + "\""), true;
      tw->setCurrentIndex(index);
    } else {
      return Fail(line, "the widget \"" + w[0] + "\" (" + target->metaObject()->className() + ") takes no value"), true;
    }
    return true;
  }
  if (line.verb == "hold-hex") {
    auto* mw = dynamic_cast<TFEdMain*>(EditorMainWindow(main_));
    IEdMapView* view = mw ? mw->MapView() : nullptr;
    if (!view) return Fail(line, "no map view"), true;
    heldModifiers_ = {};
    if (w.size() == 4)
      heldModifiers_ = w[3] == "shift" ? Qt::ShiftModifier : w[3] == "alt" ? Qt::AltModifier : Qt::ControlModifier;
    if (!view->PressHex(num(0), num(1), true, heldModifiers_)) return Fail(line, "the hex is not on the map"), true;
    heldColumn_ = num(0);
    heldRow_ = num(1);
    waitUntil_ = QDateTime::currentMSecsSinceEpoch() + num(2);
    return true;
  }
  if (line.verb == "hex" || line.verb == "drag-hex") {
    auto* mw = dynamic_cast<TFEdMain*>(EditorMainWindow(main_));
    IEdMapView* view = mw ? mw->MapView() : nullptr;
    if (!view) return Fail(line, "no map view"), true;
    bool ok = false;
    const size_t modAt = line.verb == "hex" ? 2 : 4;
    Qt::KeyboardModifiers mods;
    if (w.size() == modAt + 1)
      mods = w[modAt] == "shift" ? Qt::ShiftModifier : w[modAt] == "alt" ? Qt::AltModifier : Qt::ControlModifier;
    if (line.verb == "hex")
      ok = view->ClickHex(num(0), num(1), mods);
    else
      ok = view->DragHexWith(num(0), num(1), num(2), num(3), mods);
    if (!ok)
      Fail(line, line.verb == "hex" ? "the hex is not on the map"
                                    : "a hex is not on the map, or the two lie farther apart than the view shows");
    return true;
  }
  if (line.verb == "shot") {
    QWidget* target = w.size() == 2 ? FindWidget(QString::fromStdString(w[1])) : EditorMainWindow(main_);
    if (!target) return Fail(line, w.size() == 2 ? "no window \"" + w[1] + "\"" : "no main window"), true;
    // The map view shows the edits made so far: its frame is drawn before the grab, as the next
    // pass of its timer would draw it.
    if (zk::editor::EditMode)
      if (auto* mw = dynamic_cast<TFEdMain*>(EditorMainWindow(main_)))
        if (IEdMapView* view = mw->MapView()) view->DrawNow();
    const QPixmap picture = target->grab();
    const std::string file = PathOf(w[0]).string();
    if (!picture.save(QString::fromStdString(file), "PNG")) return Fail(line, "cannot write " + file), true;
    std::printf("shot %s %dx%d\n", w[0].c_str(), picture.width(), picture.height());
    std::fflush(stdout);
    return true;
  }
  if (line.verb == "show") {
    // The window system's pending events first: a window shown before (and activated by the
    // window system later) would take the activation back.
    QApplication::processEvents();
    QWidget* target = FindWidget(QString::fromStdString(w[0]));
    if (!target) return Fail(line, "no window \"" + w[0] + "\""), true;
    QWidget* top = target->window();
    top->show();
    top->raise();
    top->activateWindow();
    // Active at once, as the next line's keys are meant for it; a named widget that takes the
    // keyboard takes the focus, else the window's focus widget.
    QApplication::setActiveWindow(top);
    QWidget* focus = target != top && target->focusPolicy() != Qt::NoFocus ? target : top->focusWidget();
    // A window that takes the keys itself (the game display) takes the focus.
    if (!focus && top->focusPolicy() != Qt::NoFocus) focus = top;
    if (focus) focus->setFocus();
    return true;
  }
  if (line.verb == "walk-menus") {
    if (!main_) {
      Fail(line, "no main window");
      return true;
    }
    const std::string file = PathOf(w[0]).string();
    std::ofstream out(file, std::ios::binary);
    out << WalkMenus(*main_);
    if (!out) Fail(line, "cannot write " + file);
    return true;
  }
  if (line.verb == "tree") {
    const std::string file = PathOf(w[0]).string();
    std::ofstream out(file, std::ios::binary);
    out << WidgetTree();
    if (!out) Fail(line, "cannot write " + file);
    return true;
  }
  Fail(line, "unknown line \"" + line.verb + "\"");
  return true;
}

// Whether the widget awaited by "await" or "await-text" came (true when none is awaited); past
// the deadline the script fails, naming what did not come.
bool TEdPlay::AwaitedWidgetCame() {
  if (awaitWidget_.isEmpty()) return true;
  QWidget* w = FindWidget(awaitWidget_);
  // A closed modal dialog is gone once its loop has ended: what its closing started is done.
  const bool came = awaitGone_ ? (!w || !w->isVisible()) && !ModalLoopRunsOn(awaitWidget_, QThread::currentThread()->loopLevel())
                               : w && (awaitText_.isNull() ? w->isVisible()
                                     : awaitMatch_ ? QRegularExpression(awaitText_).match(ShownText(w)).hasMatch()
                                                   : ShownText(w).contains(awaitText_));
  if (came) {
    // A window awaited is the one the user turns to: it takes the keys that follow.
    if (!awaitGone_ && awaitText_.isNull()) RememberWindow(keyWindows_, w);
    awaitWidget_.clear();
    return true;
  }
  if (QDateTime::currentMSecsSinceEpoch() < awaitDeadline_) return false;
  const std::string what = awaitGone_ ? "the widget \"" + awaitWidget_.toStdString() + "\" did not go"
                           : awaitText_.isNull() ? "the widget \"" + awaitWidget_.toStdString() + "\" was not shown"
                                               : "the widget \"" + awaitWidget_.toStdString() + "\" did not show \"" +
                                                     awaitText_.toStdString() + "\"" +
                                                     (w ? " (it shows \"" + ShownText(w).left(200).toStdString() + "\")" : "");
  std::fprintf(stderr, "%s:%d: %s within %d seconds\n", script_.c_str(), awaitLine_, what.c_str(), kAwaitSeconds);
  awaitWidget_.clear();
  failed_ = true;
  Finish();
  return false;
}

// The double click, the clicks on list items and the waits for a widget; false for the other
// verbs.
bool TEdPlay::RunClickOrAwaitLine(const TPlayLine& line) {
  const auto& w = line.words;
  const bool twice = line.verb == "dclick" || line.verb == "dclick-item";
  if (line.verb == "await" || line.verb == "await-text" || line.verb == "await-match" || line.verb == "await-gone") {
    awaitWidget_ = QString::fromStdString(w[0]);
    awaitText_ = QString();
    awaitGone_ = line.verb == "await-gone";
    awaitMatch_ = line.verb == "await-match";
    if (line.verb == "await-text" || awaitMatch_) {
      const size_t from = line.rest.find(w[0]) + w[0].size() + 1;
      awaitText_ = QString::fromStdString(line.rest.substr(std::min(from, line.rest.size())));
    }
    awaitDeadline_ = QDateTime::currentMSecsSinceEpoch() + kAwaitSeconds * 1000;
    awaitLine_ = line.number;
    return true;
  }
  if (line.verb == "dclick") {
    QWidget* target = PointerTarget(FindWidget(QString::fromStdString(w[0])));
    if (!target) return Fail(line, "no widget \"" + w[0] + "\""), true;
    if (!target->isVisible()) return Fail(line, HiddenWidget(w[0])), true;
    if (!target->isEnabled()) return Fail(line, "the widget \"" + w[0] + "\" is disabled"), true;
    int x = 0, y = 0;
    const bool at = w.size() == 3 && PlayScriptNumber(w[1], x) && PlayScriptNumber(w[2], y);
    const QPoint point = at ? QPoint(x, y) : target->rect().center();
    QPointer<QWidget> t = target;
    QTimer::singleShot(0, [t, point] {
      if (t) DoubleClick(t, point);
    });
    return true;
  }
  if (line.verb != "click-item" && line.verb != "dclick-item") return false;
  QWidget* target = FindWidget(QString::fromStdString(w[0]));
  auto* list = qobject_cast<QListWidget*>(target);
  if (!list) return Fail(line, target ? "\"" + w[0] + "\" is not a list" : "no widget \"" + w[0] + "\""), true;
  if (!list->isEnabled()) return Fail(line, "the list \"" + w[0] + "\" is disabled"), true;
  const size_t from = line.rest.find(w[0]) + w[0].size() + 1;
  const QString text = QString::fromStdString(line.rest.substr(std::min(from, line.rest.size())));
  QListWidgetItem* item = nullptr;
  for (int i = 0; i < list->count() && !item; ++i)
    if (list->item(i)->text().contains(text)) item = list->item(i);
  if (!item) return Fail(line, "the list \"" + w[0] + "\" has no item with \"" + text.toStdString() + "\""), true;
  list->scrollToItem(item);
  const QPoint point = list->visualItemRect(item).center();
  QPointer<QWidget> view = list->viewport();
  QTimer::singleShot(0, [view, point, twice] {
    if (!view) return;
    if (twice) DoubleClick(view, point);
    else QTest::mouseClick(view, Qt::LeftButton, {}, point);
  });
  return true;
}

}  // namespace zk::ed
