/*
 * Shows the running script in a debugger window and edits single script values in a dialog. The
 * debugger keeps no copy of the threads, variables or breakpoints: its refresh methods read them
 * again from the global scheduler, runtime and debugger, and `current_` is only the index of the
 * thread on show. Gaining focus or a stop leads to `Activated`, which reloads the listing and
 * hands over to `UpdateThreadTabs`; a trace step ends in the latter too. `EditLine` opens the
 * value dialog and itself writes an accepted result back. Inside the dialog `value_` is what
 * counts, and the input widgets are redrawn from it by `ShowValue`.
 */
#include "editor/ui/EdDebugForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QVBoxLayout>

#include "editor/scripting/EdDebugPages.h"
#include "editor/ui/EdScriptCommands.h"
#include "engine/script/SGameVariables.h"
#include "engine/script/SScriptDebug.h"
#include "engine/script/SScriptDriver.h"
#include "engine/script/SScriptNames.h"
#include "engine/script/SScriptThreads.h"
#include "engine/foundation/UGameState.h"
#include "engine/session/SSessionRecords.h"
#include "platform/fs/FileSystem.h"

#include <climits>
#include <fstream>

namespace zk::ed {
namespace {

// Latin-1 maps each byte to one character, so script text with bytes above 127 survives the trip
// to the screen and back through `toLatin1`. The length is passed along, so a zero byte does not
// end the string.
QString DebugQ(const std::string& s) { return QString::fromLatin1(s.data(), int(s.size())); }

QRadioButton* Radio(QButtonGroup* group, QLayout* layout, QWidget* owner, const char* text, int id) {
  auto* b = new QRadioButton(text, owner);
  group->addButton(b, id);
  layout->addWidget(b);
  return b;
}

// The code address of a listing line ("  12: ..."), or -1 for a source line.
int ListingAddress(const QString& line) {
  // The address fills the first four columns and the colon stands in the fifth: "  12: " gives 12.
  // The size test has to come before `line[4]`, as a shorter line has no such character.
  if (line.startsWith('/') || line.size() < 5 || line[4] != ':') return -1;
  bool ok = false;
  const int address = line.left(4).trimmed().toInt(&ok);
  return ok ? address : -1;
}

// The code listing's lines as the debugger draws them: a 14-pixel margin in the button face with a
// light and a dark line, the text 16 pixels in; a source line silver on navy, the current thread's
// line black on aqua, a breakpoint's line white on red with a 10-pixel circle in the margin; other
// lines on navy with the address in aqua, the instruction name in white and the operands in yellow.
class TCodeLineDelegate : public QStyledItemDelegate {
 public:
  // `pc` is a callback rather than a number, so each paint asks for the position of the thread now
  // on show; after a step or a change of tab a repaint is enough.
  TCodeLineDelegate(QObject* parent, std::function<int()> pc) : QStyledItemDelegate(parent), pc_(std::move(pc)) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The 16 extra pixels make up for the text starting 16 pixels in; the fixed height of 15
    // leaves room for the 10-pixel circle.
    return {QStyledItemDelegate::sizeHint(option, index).width() + 16, 15};
  }
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QRect r = option.rect;
    const QString text = index.data().toString();
    const int address = ListingAddress(text);
    const int pc = pc_ ? pc_() : -1;
    const bool breakpoint = address >= 0 && EditorScriptDebugger().BreakAt(address) == 1;
    const QColor navy(0, 0, 128), aqua(0, 255, 255), silver(192, 192, 192);
    p->save();
    const QPalette& pal = option.palette;
    p->fillRect(QRect(r.left(), r.top(), 14, r.height()), pal.color(QPalette::Button));
    p->setPen(pal.color(QPalette::Light));
    p->drawLine(r.left() + 12, r.top(), r.left() + 12, r.bottom());
    p->setPen(pal.color(QPalette::Dark));
    p->drawLine(r.left() + 13, r.top(), r.left() + 13, r.bottom());
    const QRect body(r.left() + 14, r.top(), r.width() - 14, r.height());
    const int x = r.left() + 16;
    // Centres the text by its ascent and descent. With a height of 15, an ascent of 10 and a
    // descent of 3 the baseline lies (15 + 10 - 3) / 2 = 11 pixels below the top.
    const int base = r.top() + (r.height() + p->fontMetrics().ascent() - p->fontMetrics().descent()) / 2;
    auto one = [&](const QColor& fore, const QColor& back) {
      p->fillRect(body, back);
      p->setPen(fore);
      p->drawText(x, base, text);
    };
    // The order of the tests matters. Source lines go first because their address -1 would equal a
    // `pc` of -1, which means no live thread; the current line goes before the breakpoint, so a
    // line that is both is aqua and shows its breakpoint by the circle alone.
    if (address < 0) {
      one(silver, navy);
    } else if (address == pc) {
      one(Qt::black, aqua);
    } else if (breakpoint) {
      one(Qt::white, Qt::red);
    } else {
      p->fillRect(body, navy);
      // Columns 0 to 5 hold the address, the colon and a space, so the name starts at 6. "  12:
      // ADD 5" splits into "  12: ", "ADD" and " 5"; a line with no space after the name has empty
      // operands.
      const int nameEnd = text.indexOf(' ', 6);
      const QString fields[3] = {text.left(6), nameEnd < 0 ? text.mid(6) : text.mid(6, nameEnd - 6),
                                 nameEnd < 0 ? QString() : text.mid(nameEnd)};
      const QColor colours[3] = {aqua, Qt::white, Qt::yellow};
      int at = x;
      for (int i = 0; i < 3; ++i) {
        p->setPen(colours[i]);
        p->drawText(at, base, fields[i]);
        // Each field starts where the one before ended, so the three pieces line up as if drawn as
        // one string.
        at += p->fontMetrics().horizontalAdvance(fields[i]);
      }
    }
    if (breakpoint) {
      p->setRenderHint(QPainter::Antialiasing, false);
      p->setPen(Qt::black);
      p->setBrush(Qt::red);
      p->drawEllipse(QRect(r.left() + 1, r.top() + (r.height() - 10) / 2, 10, 10));
    }
    p->restore();
  }

 private:
  std::function<int()> pc_;
};

// The values are the ids of the page buttons, given out in order in the `TFDebug` constructor.
// `RefreshVars` and `EditLine` switch on them, so a page moved here must move there too.
enum TPage { kVarsPage = 0, kGameVarsPage, kTriggersPage, kTagsPage, kArtifactsPage };

}  // namespace

// ---------------------------------------------------------------------------------------------
// The value editor

TFEditValue::TFEditValue(QWidget* parent) : QDialog(parent) {
  setObjectName("FEditValue");
  setWindowTitle("Edit Value");
  auto* layout = new QVBoxLayout(this);
  auto* types = new QGroupBox(this);
  types->setObjectName("RGType");
  auto* tl = new QHBoxLayout(types);
  type_ = new QButtonGroup(this);
  int id = 0;
  // The ids 0 to 4 follow this order, and both the conversion switch below and `t` in `ShowValue`
  // depend on it.
  for (const char* t : {"&Undefined", "&Integer", "&Real", "&String", "&List"}) Radio(type_, tl, types, t, id++);
  layout->addWidget(types);
  integer_ = new QSpinBox(this);
  integer_->setObjectName("SEdInteger");
  // A spin box starts with the range 0 to 99 and would clamp other values, so it is opened to the
  // full range of an int.
  integer_->setRange(INT_MIN, INT_MAX);
  real_ = new QLineEdit(this);
  real_->setObjectName("EdReal");
  string_ = new QPlainTextEdit(this);
  string_->setObjectName("MemString");
  list_ = new QListWidget(this);
  list_->setObjectName("LBList");
  for (QWidget* w : {static_cast<QWidget*>(integer_), static_cast<QWidget*>(real_), static_cast<QWidget*>(string_),
                     static_cast<QWidget*>(list_)})
    layout->addWidget(w, 1);
  auto* row = new QHBoxLayout();
  ok_ = new QPushButton("Ok", this);
  ok_->setObjectName("ButOk");
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("ButCancel");
  row->addStretch(1);
  row->addWidget(ok_);
  row->addWidget(cancel);
  layout->addLayout(row);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // `idClicked` comes from a user's click only, not from `setChecked`, so `ShowValue` can mark the
  // type without starting a conversion. A click converts the present value to the new type, except
  // that Undefined discards it.
  connect(type_, &QButtonGroup::idClicked, this, [this](int t) {
    switch (t) {
      case 0: value_ = TScriptValue(); break;
      case 1: value_ = TScriptValue::Integer(ValueAsInteger(value_)); break;
      case 2: value_ = TScriptValue::Real(ValueAsReal(value_)); break;
      case 3: value_ = TScriptValue::String(ValueToCountedString(value_)); break;
      case 4: ValueAsList(value_); break;
      default: break;
    }
    ShowValue();
  });
  connect(integer_, &QSpinBox::valueChanged, this, [this](int v) {
    if (!showing_) value_ = TScriptValue::Integer(v);
  });
  connect(real_, &QLineEdit::textChanged, this, [this](const QString& text) {
    bool ok = false;
    const double v = text.toDouble(&ok);
    // Text that is not a number leaves the last good value in place: after "1.5" and then "1.5x"
    // the value is still 1.5, and Ok returns that.
    if (!showing_ && ok) value_ = TScriptValue::Real(v);
  });
  connect(string_, &QPlainTextEdit::textChanged, this, [this] {
    // Line breaks are taken out, so the box may show several lines while the value holds them
    // joined as one.
    if (!showing_) value_ = TScriptValue::String(string_->toPlainText().remove('\n').toLatin1().toStdString());
  });
  // The list's elements: a double click edits one; Insert, End and Delete add and remove.
  connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { EditElement(list_->row(item)); });
  list_->installEventFilter(this);
  resize(320, 260);
}

// Returns the dialog code. The caller's value is not written here: the caller takes `Value()`
// after Accepted. With `readOnly` the Ok button is disabled, though the input widgets still react.
int TFEditValue::Edit(const TScriptValue& value, bool readOnly) {
  value_ = value;
  readOnly_ = readOnly;
  ShowValue();
  ok_->setEnabled(!readOnly);
  return exec();
}

bool TFEditValue::eventFilter(QObject* watched, QEvent* event) {
  if (watched != list_ || event->type() != QEvent::KeyPress || value_.Kind() != TValueKind::List)
    return QDialog::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  // A list can have a current row that is not selected. Such a row counts as none, so Insert then
  // appends and Delete does nothing.
  const int row = list_->currentItem() && list_->currentItem()->isSelected() ? list_->currentRow() : -1;
  if (key == Qt::Key_Insert) InsertElement(row >= 0 ? row : value_.ListCount());
  else if (key == Qt::Key_End) InsertElement(value_.ListCount());
  else if (key == Qt::Key_Delete && row >= 0) DeleteElement(row);
  else return QDialog::eventFilter(watched, event);
  // Reporting the key as handled keeps the list widget from also acting on it, for example from
  // moving to the last row on End.
  return true;
}

std::vector<TScriptValue> TFEditValue::Elements() const {
  std::vector<TScriptValue> elements;
  for (int32_t i = 0; i < value_.ListCount(); ++i) elements.push_back(value_.ListElement(i));
  return elements;
}

// Replaces the whole list value and redraws it. The redraw empties the list widget and with it the
// selection, so the row is selected again afterwards; -1 or a row past the end selects nothing.
void TFEditValue::SetElements(std::vector<TScriptValue> elements, int selected) {
  value_ = TScriptValue::List(std::move(elements));
  ShowValue();
  if (selected >= 0 && selected < list_->count()) list_->setCurrentRow(selected);
}

void TFEditValue::EditElement(int i) {
  if (readOnly_ || i < 0 || i >= value_.ListCount()) return;
  // An element is edited in a second dialog of this same class, so lists within lists can be
  // edited to any depth. Each one opens 32 pixels further down and right, leaving the outer one in
  // sight.
  TFEditValue inner(this);
  inner.move(pos() + QPoint(32, 32));
  if (inner.Edit(value_.ListElement(i), false) != QDialog::Accepted) return;
  std::vector<TScriptValue> elements = Elements();
  elements[size_t(i)] = inner.Value();
  SetElements(std::move(elements), i);
}

// `i` may run from 0 to the element count, the count meaning append. The new element is an integer
// 0 that is in the list before its editor opens, so Cancel there leaves the 0 standing.
void TFEditValue::InsertElement(int i) {
  if (readOnly_) return;
  std::vector<TScriptValue> elements = Elements();
  elements.insert(elements.begin() + i, TScriptValue::Integer(0));
  SetElements(std::move(elements), i);
  EditElement(i);
}

// `i` must be an existing row, which the key handler sees to.
void TFEditValue::DeleteElement(int i) {
  if (readOnly_) return;
  std::vector<TScriptValue> elements = Elements();
  elements.erase(elements.begin() + i);
  const int left = int(elements.size());
  // The selection stays at the same place or moves to the new last row: deleting row 2 of 3 leaves
  // 2 elements and selects min(2, 1) = 1. Deleting the only element gives -1, no selection.
  SetElements(std::move(elements), std::min(i, left - 1));
}

// Shows the one widget that fits the kind of `value_` and hides the others; an undefined value
// shows none.
void TFEditValue::ShowValue() {
  // Filling the widgets sends their change signals. Without this flag the handlers would write the
  // displayed form back into `value_`: a real would be parsed again from its text and a string
  // would lose its line breaks just by being shown.
  showing_ = true;
  for (QWidget* w : {static_cast<QWidget*>(integer_), static_cast<QWidget*>(real_), static_cast<QWidget*>(string_),
                     static_cast<QWidget*>(list_)})
    w->hide();
  int t = 0;
  switch (value_.Kind()) {
    case TValueKind::Integer:
      t = 1;
      integer_->setValue(value_.IntegerPayload());
      integer_->show();
      break;
    case TValueKind::Real:
      t = 2;
      real_->setText(DebugQ(ValueToText(value_)));
      real_->show();
      break;
    case TValueKind::String:
      t = 3;
      string_->setPlainText(DebugQ(std::string(value_.StringView())));
      string_->show();
      break;
    case TValueKind::List:
      t = 4;
      list_->clear();
      for (int32_t i = 0; i < value_.ListCount(); ++i) list_->addItem(DebugQ(ValueToText(value_.ListElement(i))));
      list_->show();
      break;
    default:
      break;
  }
  type_->button(t)->setChecked(true);
  showing_ = false;
}

// ---------------------------------------------------------------------------------------------
// The debugger

TFDebug::TFDebug(QWidget* parent) : QDialog(parent) {
  setObjectName("FDebug");
  setWindowTitle("Debug");
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout();
  auto* display = new QGroupBox(this);
  display->setObjectName("RGDisplay");
  auto* dl = new QHBoxLayout(display);
  pages_ = new QButtonGroup(this);
  int id = 0;
  for (const char* t : {"&Vars", "&Vesk Vars", "Tri&ggers", "T&ags", "Arti&facts"}) Radio(pages_, dl, display, t, id++);
  pages_->button(0)->setChecked(true);
  top->addWidget(display, 1);
  run_ = new QPushButton("&Run", this);
  run_->setObjectName("ButRun");
  trace_ = new QPushButton("&Trace", this);
  trace_->setObjectName("ButTrace");
  top->addWidget(run_);
  top->addWidget(trace_);
  auto check = [this, top](const char* text, const char* name) {
    auto* c = new QCheckBox(text, this);
    c->setObjectName(name);
    c->setChecked(true);
    top->addWidget(c);
    return c;
  };
  traceSource_ = check("Trace &Source", "ChBTraceSource");
  code_ = check("&Code", "ChBCode");
  threads_ = check("&Threads", "ChBThread");
  layout->addLayout(top);
  lists_ = new QWidget(this);
  auto* split = new QHBoxLayout(lists_);
  split->setContentsMargins(0, 0, 0, 0);
  vars_ = new QListWidget(lists_);
  vars_->setObjectName("LBVars");
  split->addWidget(vars_, 2);
  listing_ = new QListWidget(lists_);
  listing_->setObjectName("LBCode");
  listing_->setFont(QFont("DejaVu Sans Mono", 9));
  // Mouse presses in a list arrive at its viewport, not at the list itself, so the filter for
  // breakpoint clicks has to sit there.
  listing_->viewport()->installEventFilter(this);
  listing_->setUniformItemSizes(true);
  listing_->setItemDelegate(new TCodeLineDelegate(listing_, [this] {
    const TScriptThread* t = Current();
    return t && t->alive ? int(t->position) : -1;
  }));
  split->addWidget(listing_, 2);
  threadPanel_ = new QWidget(lists_);
  auto* tp = new QVBoxLayout(threadPanel_);
  tp->setContentsMargins(0, 0, 0, 0);
  threadTabs_ = new QTabBar(threadPanel_);
  threadTabs_->setObjectName("TCThread");
  tp->addWidget(threadTabs_);
  auto stack = [this, tp](const char* caption, const char* name) {
    if (*caption) tp->addWidget(new QLabel(caption, threadPanel_));
    auto* l = new QListWidget(threadPanel_);
    l->setObjectName(name);
    tp->addWidget(l, 1);
    return l;
  };
  state_ = stack("", "LBState");
  callStack_ = stack("Call Stack", "LBCallStack");
  paramStack_ = stack("Param Stack", "LBParamStack");
  evalStack_ = stack("Eval Stack", "LBEvalStack");
  split->addWidget(threadPanel_, 1);
  layout->addWidget(lists_, 1);
  resize(900, 520);

  // The signals are connected once all the widgets exist and the boxes are checked.
  // `UpdateThreadTabs` reaches the listing, the tabs and all the stacks, so an earlier `toggled`
  // signal would meet pointers not yet set.
  connect(run_, &QPushButton::clicked, this, [this] {
    if (onRun) onRun();
  });
  connect(trace_, &QPushButton::clicked, this, [this] { Trace(); });
  connect(traceSource_, &QCheckBox::toggled, this, [](bool on) { EditorScriptDebugger().traceSource = on; });
  connect(code_, &QCheckBox::toggled, this, [this] { UpdateThreadTabs(); });
  connect(threads_, &QCheckBox::toggled, this, [this] { UpdateThreadTabs(); });
  connect(pages_, &QButtonGroup::idClicked, this, [this] { RefreshVars(); });
  connect(vars_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { EditLine(vars_->row(item)); });
  connect(threadTabs_, &QTabBar::currentChanged, this, [this](int index) {
    // The tab bar reports -1 when its last tab goes, and that must not become the shown thread.
    if (index < 0) return;
    current_ = index;
    RefreshThreadState();
    ScrollCodeToPC();
  });
}

// Looks the thread up by index on every call, since the scheduler's list can shrink between calls;
// an index that no longer fits gives null, which the callers must expect.
TScriptThread* TFDebug::Current() const {
  auto& s = ScriptScheduler();
  return current_ >= 0 && size_t(current_) < s.threads.size() ? s.threads[size_t(current_)].get() : nullptr;
}

void TFDebug::showEvent(QShowEvent* event) {
  lists_->setVisible(ScriptDriverState().scriptRunning);
  Activated();
  QDialog::showEvent(event);
}

void TFDebug::changeEvent(QEvent* event) {
  // The event comes both when the window gains and when it loses the focus; only the gain reloads
  // the contents.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) Activated();
  QDialog::changeEvent(event);
}

void TFDebug::Activated() {
  // With no script running only the Trace button changes; the lists keep what they showed, and
  // `showEvent` hides them the next time the window opens.
  if (!ScriptDriverState().scriptRunning) {
    trace_->setEnabled(false);
    return;
  }
  // Needed when the window was opened before the script started, as `showEvent` hid the lists
  // then.
  lists_->setVisible(true);
  listing_->clear();
  const TScriptRuntime& rt = ScriptScheduler().Runtime();
  // The listing is filled only for up to 20000 code words and when a path callback is set.
  // Otherwise, or if the file can't be opened, it stays empty and the rest of the window works on.
  if (rt.code.Count() < 20001 && listingPath) {
    std::ifstream in(fs::NativePath(listingPath()), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      // The file is opened in binary mode, so a carriage return before the line feed is still
      // there and has to be cut off.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      listing_->addItem(DebugQ(line));
    }
  }
  // Forgetting the shown thread makes `UpdateThreadTabs` pick the one that stopped, even if the
  // user had another tab open before.
  current_ = -1;
  UpdateThreadTabs();
}

void TFDebug::Stopped() {
  // A hidden window needs no update, since `showEvent` calls `Activated` anyway.
  if (isVisible()) Activated();
}

void TFDebug::UpdateThreadTabs() {
  auto& s = ScriptScheduler();
  // A thread that still exists stays on show, so stepping does not change the tab. Otherwise the
  // stopped thread is chosen, then the first one, and with no threads `current_` stays -1.
  if (!Current()) {
    current_ = -1;
    for (size_t i = 0; i < s.threads.size(); ++i)
      if (s.threads[i].get() == s.breakThread) current_ = int(i);
    if (current_ < 0 && !s.threads.empty()) current_ = 0;
  }
  // Rebuilding the tabs sends `currentChanged`, whose handler sets `current_`. Unblocked, the
  // first tab added would become current and turn a `current_` of 2 into 0 before it is used
  // below.
  const QSignalBlocker block(threadTabs_);
  // The captions only number the positions, so tabs need rebuilding only when the number of
  // threads differs.
  if (threadTabs_->count() != int(s.threads.size())) {
    while (threadTabs_->count() > 0) threadTabs_->removeTab(0);
    for (size_t i = 0; i < s.threads.size(); ++i) threadTabs_->addTab(QString("Thread%1").arg(i + 1));
  }
  if (current_ >= 0) threadTabs_->setCurrentIndex(current_);
  // Stepping needs a stopped thread that is still alive. The keyboard path in `Trace` relies on
  // this enabled state as well.
  trace_->setEnabled(s.breakThread && s.breakThread->alive);
  threads_->setEnabled(!s.threads.empty());
  threadPanel_->setVisible(threads_->isChecked() && threads_->isEnabled());
  listing_->setVisible(code_->isChecked());
  ScrollCodeToPC();
  RefreshVars();
  RefreshThreadState();
}

void TFDebug::RefreshVars() {
  TScriptRuntime& rt = ScriptScheduler().Runtime();
  std::vector<TDebugLine> lines;
  switch (pages_->checkedId()) {
    case kVarsPage: lines = DebugVarsPage(rt); break;
    case kGameVarsPage: lines = DebugGameVarsPage([](int32_t n) { return ReadGameVariable(n); }); break;
    case kTriggersPage:
      lines = DebugTriggersPage(rt, [this](int32_t source, int32_t line) {
        return sourceLineText ? sourceLineText(source, line) : std::string();
      });
      break;
    case kTagsPage: lines = DebugTagsPage(ScriptGameVars().tags); break;
    default:
      lines = DebugArtifactsPage([](int32_t side) { return SessionRecords.artifactResearch[side]; },
                                 [](int32_t side, int32_t n) {
                                   // The artifact number counts from 1 and the array from 0.
                                   const TSideSlot& slot = SideSlots15[side][n - 1];
                                   return std::pair<int32_t, int32_t>(slot.a, slot.b);
                                 });
      break;
  }
  vars_->clear();
  for (const TDebugLine& l : lines) {
    auto* item = new QListWidgetItem(DebugQ(l.text), vars_);
    // The tag travels with the line so that `EditLine` can tell which variable or trigger it
    // stands for; the row number alone would not say.
    item->setData(Qt::UserRole, l.tag);
  }
}

void TFDebug::RefreshThreadState() {
  auto fill = [](QListWidget* list, const std::vector<std::string>& lines) {
    list->clear();
    for (const std::string& l : lines) list->addItem(DebugQ(l));
    // The newest entry is last, so the list is scrolled to its end, with an empty line below it.
    list->addItem("");
    list->scrollToBottom();
  };
  const TScriptThread* t = Current();
  if (!t) {
    for (QListWidget* l : {state_, callStack_, paramStack_, evalStack_}) l->clear();
    return;
  }
  std::vector<std::string> call, param, eval;
  // The depth counters, not the sizes of the arrays, say how many entries are in use on each
  // stack.
  for (int32_t i = 0; i < t->callDepth; ++i) call.push_back(std::to_string(t->callStack[size_t(i)]));
  for (int32_t i = 0; i < t->paramDepth; ++i) param.push_back(DebugValueText(t->paramStack[size_t(i)]));
  for (int32_t i = 0; i < t->valueDepth; ++i) eval.push_back(DebugValueText(t->valueStack[size_t(i)]));
  const std::vector<std::string> st = DebugThreadState(*t);
  state_->clear();
  for (const std::string& l : st) state_->addItem(DebugQ(l));
  fill(callStack_, call);
  fill(paramStack_, param);
  fill(evalStack_, eval);
}

// Breakpoints and the current position are read while painting, so a repaint shows a change to
// either without touching the list items.
void TFDebug::PaintCode() { listing_->viewport()->update(); }

void TFDebug::ScrollCodeToPC() {
  // The repaint comes before the early return, so the aqua line also disappears when the thread
  // has ended or there is none.
  PaintCode();
  const TScriptThread* t = Current();
  if (!t || !t->alive) return;
  // Padding to four columns gives the form `ListingAddress` reads: position 12 becomes "  12", and
  // with the colon it matches the line "  12: ...". If no line matches, the listing stays where it
  // is.
  const QString head = QString("%1").arg(t->position, 4);
  for (int i = 0; i < listing_->count(); ++i)
    if (listing_->item(i)->text().startsWith(head + ":")) {
      listing_->scrollToItem(listing_->item(i), QAbstractItemView::PositionAtCenter);
      break;
    }
}

void TFDebug::Trace() {
  // F7 and F8 call this directly and a disabled button does not stop them, so the state is tested
  // here too.
  if (!trace_->isEnabled()) return;
  TraceStep(ScriptScheduler());
  UpdateThreadTabs();
}

void TFDebug::keyPressEvent(QKeyEvent* event) {
  const bool plain = (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
  if (plain && (event->key() == Qt::Key_F7 || event->key() == Qt::Key_F8)) return Trace();
  if (plain && event->key() == Qt::Key_F9) {
    if (onRun) onRun();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool TFDebug::eventFilter(QObject* watched, QEvent* event) {
  if (watched == listing_->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    // The 14-pixel margin and the 2-pixel gap before the text count as the breakpoint area. The
    // press is consumed there even below the last line, so it never selects a row.
    if (mouse->position().x() <= 16) {
      if (QListWidgetItem* item = listing_->itemAt(mouse->position().toPoint())) CodeClicked(listing_->row(item));
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TFDebug::CodeClicked(int row) {
  const int address = ListingAddress(listing_->item(row)->text());
  // Source lines have no address, and an address past the breakpoint table must not be used as an
  // index.
  if (address < 0 || address >= kDebugCodeWords) return;
  TScriptDebugger& d = EditorScriptDebugger();
  // Zero becomes 1 and any other value becomes 0, so a second click removes the breakpoint.
  d.breakpoints[size_t(address)] = d.breakpoints[size_t(address)] == 0 ? 1 : 0;
  listing_->clearSelection();
  PaintCode();
}

void TFDebug::EditLine(int row) {
  if (row < 0) return;
  // The value editor is made on the first edit (the editor's own windows are made at start-up).
  if (!editor_) editor_ = new TFEditValue(this);
  const int tag = vars_->item(row)->data(Qt::UserRole).toInt();
  TScriptRuntime& rt = ScriptScheduler().Runtime();
  switch (pages_->checkedId()) {
    case kVarsPage: {
      if (tag == 0) return;
      // The tag carries both the scope and the number: 65539 asks for variable 3 with scope -1,
      // while 3 asks for variable 3 with scope -2. Lines with tag 0 stand for no variable and were
      // turned away above.
      TScriptValue* cell = tag > 65536 ? rt.memory.Variable(-1, tag - 65536) : rt.memory.Variable(-2, tag);
      if (cell && editor_->Edit(*cell, false) == QDialog::Accepted) *cell = editor_->Value();
      break;
    }
    case kGameVarsPage:
      // A read-only variable opens with Ok disabled, so the dialog is not accepted and nothing is
      // written.
      if (editor_->Edit(ReadGameVariable(tag), IsGameVariableReadOnly(tag)) == QDialog::Accepted)
        WriteGameVariable(tag, editor_->Value());
      break;
    case kTriggersPage:
      // Triggers have no dialog: a double click switches the trigger on or off, and the refresh
      // below shows the new state.
      if (TProcedureNode* node = DebugTriggerOfTag(rt, tag)) node->enabled = !node->enabled;
      break;
    case kTagsPage: {
      QMessageBox box(QMessageBox::Information, "Debug", "Tag edit not available.", QMessageBox::Ok, this);
      box.exec();
      // Nothing was changed, so the page is left without the refresh that would rebuild its lines.
      return;
    }
    default: {
      QMessageBox box(QMessageBox::Information, "Debug", "Artifact edit not available.", QMessageBox::Ok, this);
      box.exec();
      return;
    }
  }
  RefreshVars();
}

}  // namespace zk::ed
