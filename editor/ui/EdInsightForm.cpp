/*
 * Shows a popup list of completions and returns the text that should stand in place of the typed
 * word. Choose fills the list, shows the form and waits in an event loop of its own while the key
 * filter settles the result in chosen_. Whatever closes the popup hides it, and hiding emits
 * Hidden, which ends the loop. The delegate paints rows straight from the form's list_, to which
 * each row carries an index.
 */
#include "editor/ui/EdInsightForm.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "platform/text/CodePage.h"

namespace zk::ed {

namespace {

QString FromAnsiText(const std::string& s) { return QString::fromStdU16String(AnsiToWide(s)); }

// Holds the entry's index in the list's Items(); the row's own text is just the name.
constexpr int kItemRole = Qt::UserRole + 1;

// One entry: the keyword and a blank, the name in bold, the parameters, and three blanks and the
// comment in green.
class TInsightDelegate : public QStyledItemDelegate {
 public:
  // Keeps a reference and no copy, so the list may be loaded after the delegate is made but must
  // outlive its painting.
  TInsightDelegate(const TInsightList& list, QObject* parent) : QStyledItemDelegate(parent), list_(list) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int n = index.data(kItemRole).toInt();
    if (n < 0 || n >= int(list_.Items().size())) return;
    const TInsightItem& item = list_.Items()[size_t(n)];
    const bool selected = option.state & QStyle::State_Selected;
    p->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
    const QColor text = selected ? option.palette.color(QPalette::HighlightedText) : option.palette.color(QPalette::WindowText);
    QFont normal = option.font, bold = option.font;
    bold.setBold(true);
    int x = option.rect.left();
    // Draws one piece at x and moves x on by its width in its own font, so the bold name does not
    // run into the parameters. The wide rectangle keeps long lines from being cut at the row's
    // edge.
    auto piece = [&](const QString& s, const QFont& f, const QColor& c) {
      p->setFont(f);
      p->setPen(c);
      p->drawText(QRect(x, option.rect.top(), 4000, option.rect.height()), Qt::AlignLeft | Qt::AlignVCenter, s);
      x += QFontMetrics(f).horizontalAdvance(s);
    };
    piece(FromAnsiText(item.keyword) + " ", normal, text);
    piece(FromAnsiText(item.name), bold, text);
    piece(FromAnsiText(item.parameters), normal, text);
    if (!item.comment.empty()) piece("   " + FromAnsiText(item.comment), normal, selected ? text : QColor(0, 128, 0));
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(13);
    return s;
  }

 private:
  const TInsightList& list_;
};

}  // namespace

// Hands out a reference to the one flag, which Choose sets while the popup is waiting.
bool& CompletionActive() {
  static bool active = false;
  return active;
}

// The QPointer turns null when the form is deleted along with its owner, and the next call makes a
// new one. While a form exists, the owner passed in is ignored.
TInsightForm& TInsightForm::Instance(QWidget* owner) {
  static QPointer<TInsightForm> form;
  if (!form) form = new TInsightForm(owner);
  return *form;
}

TInsightForm::TInsightForm(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName("InsightForm");
  setWindowTitle("InsightForm");
  resize(423, 136);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  listBox_ = new QListWidget(this);
  listBox_->setObjectName("InsightList");
  QFont f("DejaVu Sans");
  f.setPixelSize(11);
  listBox_->setFont(f);
  listBox_->setUniformItemSizes(true);
  listBox_->setItemDelegate(new TInsightDelegate(list_, listBox_));
  layout->addWidget(listBox_);
  // The list has the focus and gets the keys first, so they must be caught before it uses them
  // itself.
  listBox_->installEventFilter(this);
  connect(listBox_, &QListWidget::itemClicked, this, [this] { ShowHint(); });
  connect(listBox_, &QListWidget::currentRowChanged, this, [this] { ShowHint(); });
  list_.Load(InsightDataPath());
}

void TInsightForm::ShowHint() {
  const int n = listBox_->currentRow();
  if (n >= 0 && n < int(list_.Items().size())) listBox_->setToolTip(FromAnsiText(list_.Items()[size_t(n)].wholeLine));
}

// Enter takes the current name, or does nothing if no row is current. The closing keys leave
// chosen_ at the word Choose began with. Keys not handled here, such as Up and Down, go on to the
// list.
bool TInsightForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched != listBox_ || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      const int n = listBox_->currentRow();
      if (n >= 0 && n < int(list_.Items().size())) {
        chosen_ = FromAnsiText(list_.Items()[size_t(n)].name);
        hide();
      }
      return true;
    }
    case Qt::Key_Backspace:
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Right:
      hide();
      return true;
    default: break;
  }
  const QString text = key->text();
  if (text.size() == 1 && (text[0].isLetterOrNumber() || text[0] == QLatin1Char(' '))) {
    // Typing goes on as if the popup had not been there.
    chosen_ += text;
    hide();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

bool TInsightForm::event(QEvent* event) {
  // The list closes when another window takes the focus, the text as it was: what is typed
  // elsewhere meanwhile is no choice of the list.
  if (event->type() == QEvent::WindowDeactivate && isVisible()) hide();
  return QWidget::event(event);
}

void TInsightForm::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  emit Hidden();
}

QString TInsightForm::Choose(const QPoint& at, const QString& word) {
  chosen_ = word;
  listBox_->clear();
  for (size_t i = 0; i < list_.Items().size(); ++i) {
    auto* entry = new QListWidgetItem(FromAnsiText(list_.Items()[i].name), listBox_);
    entry->setData(kItemRole, int(i));
  }
  // With no entries nothing is shown and the result is an empty string, not the word.
  if (list_.Items().empty()) return {};
  move(at);
  listBox_->setCurrentRow(list_.Preselect(WideToAnsi(word.toStdU16String())));
  listBox_->scrollToItem(listBox_->currentItem(), QAbstractItemView::PositionAtTop);
  ShowHint();
  CompletionActive() = true;
  QEventLoop loop;
  // Connected before show, so that a hide at any later moment reaches the loop.
  QMetaObject::Connection wake = connect(this, &TInsightForm::Hidden, &loop, &QEventLoop::quit);
  show();
  raise();
  activateWindow();
  listBox_->setFocus();
  // If the form was hidden again while being activated, the quit has already come and gone;
  // starting the loop then would wait for a signal that no longer comes.
  if (isVisible()) loop.exec();
  disconnect(wake);
  CompletionActive() = false;
  return chosen_;
}

}  // namespace zk::ed
