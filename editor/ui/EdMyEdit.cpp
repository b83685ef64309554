/*
 * Keeps a TEdText on screen in a Qt scroll area and turns Qt's events into calls on it. Keys,
 * mouse and timer ticks are translated to one-based columns and lines and handed to the text,
 * which calls back through the IEdHost methods; these mark rows or the whole view for update, and
 * paintEvent later draws them from the text's current state. The last requested view origin
 * (viewTop_, viewLeft_) ties the two halves together: when it differs from the text's, single rows
 * are given up for a full redraw. The cell size must be measured before positions are computed,
 * since every conversion between pixels and cells uses it.
 */
#include "editor/ui/EdMyEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <cmath>
#include <vector>

#include "editor/ui/EdFindDialogs.h"
#include "editor/ui/EdInsightForm.h"
#include "platform/text/CodePage.h"

namespace zk::ed {

namespace {

// The editor's font: DejaVu Sans Mono, a free monospace font of Debian's fonts-dejavu-core.
const char* const kEditorFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// The lambda runs once, at the first call, so the font file is registered a single time per
// process. addApplicationFont returns a negative id on failure; the family name is then returned
// anyway, and Qt matches it against the installed fonts. A Qt GUI application object must exist by
// then.
QString RegisterEditorFont() {
  static const QString family = [] {
    const int id = QFontDatabase::addApplicationFont(kEditorFontFile);
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    return families.isEmpty() ? QString("DejaVu Sans Mono") : families.first();
  }();
  return family;
}

// The text works in single-byte ANSI strings and Qt in UTF-16. Columns are byte positions in the
// ANSI string, so measuring and cutting are done before the conversion to QString.
QString FromAnsi(std::string_view s) { return QString::fromStdU16String(AnsiToWide(s)); }
std::string ToAnsi(const QString& s) { return WideToAnsi(s.toStdU16String()); }

constexpr int32_t kOtherKey = 0x10000;  // a key the editor has no binding for

int32_t MapKey(int key) {
  switch (key) {
    case Qt::Key_Backspace: return ekBackspace;
    case Qt::Key_Tab: case Qt::Key_Backtab: return ekTab;
    case Qt::Key_Return: case Qt::Key_Enter: return ekEnter;
    case Qt::Key_Escape: return ekEscape;
    case Qt::Key_Space: return ekSpace;
    case Qt::Key_PageUp: return ekPageUp;
    case Qt::Key_PageDown: return ekPageDown;
    case Qt::Key_End: return ekEnd;
    case Qt::Key_Home: return ekHome;
    case Qt::Key_Left: return ekLeft;
    case Qt::Key_Up: return ekUp;
    case Qt::Key_Right: return ekRight;
    case Qt::Key_Down: return ekDown;
    case Qt::Key_Insert: return ekInsert;
    case Qt::Key_Delete: return ekDelete;
    default: break;
  }
  // Qt's codes for these keys equal the upper-case ASCII characters, so Ctrl+K arrives as 'K'
  // (0x4B) whether or not Shift is held.
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return key;
  return ekNone;
}

}  // namespace

// Hands out a reference to the shared setting. Assigning to it affects editors constructed
// afterwards; an existing one keeps its font until SetEditorFont is called.
QString& EditorFontName() {
  static QString name = RegisterEditorFont();
  return name;
}

int& EditorFontSize() {
  static int size = 10;
  return size;
}

TMyEdit::TMyEdit(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  // Without an input method, characters arrive as the text of key events, the one place where
  // keyPressEvent looks for them.
  setAttribute(Qt::WA_InputMethodEnabled, false);
  viewport()->setCursor(Qt::IBeamCursor);
  // Qt no longer clears the background before a paint, so the painting code has to cover each
  // pixel of the rows it draws, including the empty part to the right of the text.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  resize(300, 200);
  // The horizontal range is fixed here and SyncBars leaves it alone, unlike the vertical one,
  // which follows the line count.
  horizontalScrollBar()->setRange(0, 512);
  horizontalScrollBar()->setFocusPolicy(Qt::NoFocus);
  verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Each pair below is text colour, then background, in the order of TEdColourRole, because
  // scheme_ is indexed by role. The button colour is read from the palette once, at construction.
  const QColor navy(0, 0, 128), yellow(255, 255, 0), aqua(0, 255, 255), silver(192, 192, 192);
  const QColor button = palette().color(QPalette::Button);
  const QColor defaults[kEdColourRoleCount][2] = {
      {yellow, navy},           {silver, navy},      {Qt::white, navy}, {yellow, navy},
      {aqua, navy},             {QColor(0, 255, 0), navy}, {aqua, navy}, {Qt::black, silver},
      {Qt::black, silver},      {QColor(0, 128, 128), button}, {Qt::white, QColor(255, 0, 0)},
      {Qt::black, aqua}};
  for (int r = 0; r < kEdColourRoleCount; ++r) {
    scheme_[r][0] = defaults[r][0];
    scheme_[r][1] = defaults[r][1];
  }
  font_ = QFont(EditorFontName(), EditorFontSize());
  font_.setStyleHint(QFont::Monospace);
  font_.setFixedPitch(true);
  MeasureCell();
  // From here on the text can call back into this object, so the font and cell size are set first.
  text_.SetHost(this);
  scrollTimer_.setInterval(50);
  connect(&scrollTimer_, &QTimer::timeout, this, [this] { ScrollTimerTick(); });
  text_.UpdateCursor();
}

// Members are destroyed in reverse order, so text_ outlives the timer and the pending region
// declared after it. Detaching first keeps it from calling a half-destroyed host.
TMyEdit::~TMyEdit() { text_.SetHost(nullptr); }

// One cell is as wide as a 'W', and a column is placed by multiplication alone, which holds only
// for a monospaced font. The lower bound of 1 protects the divisions by cell size elsewhere.
void TMyEdit::MeasureCell() {
  const QFontMetrics m(font_);
  cellWidth_ = std::max(1, m.horizontalAdvance(QLatin1Char('W')));
  cellHeight_ = std::max(1, m.height());
  setFont(font_);
}

// Only the family and point size are taken over; bold, italic or other traits of the argument are
// dropped.
void TMyEdit::SetEditorFont(const QFont& font) {
  font_ = QFont(font.family(), font.pointSize());
  font_.setFixedPitch(true);
  MeasureCell();
  Repaint();
}

QPoint TMyEdit::GetScreenPoint(int32_t column, int32_t line) const {
  const QPoint client((column - text_.LeftColumn()) * cellWidth_ + kGutter + 3,
                      (line - text_.TopLine() + 1) * cellHeight_);
  return viewport()->mapToGlobal(client);
}

QString TMyEdit::ShownText() const {
  std::string joined;
  for (int32_t l = 1; l <= text_.LineCount(); ++l) {
    if (l > 1) joined += "|";
    joined += text_.GetLineText(l);
  }
  return FromAnsi(joined);
}

// Recording the origin here makes ViewMoved quiet until the next scroll. The pending region is
// replaced, not extended, as the whole viewport contains any rows asked for earlier.
void TMyEdit::UpdateAll() {
  viewTop_ = text_.TopLine();
  viewLeft_ = text_.LeftColumn();
  pending_ = viewport()->rect();
  viewport()->update();
}

// More than a question: when the origin differs it also schedules the full redraw and stores the
// new origin, so a second call in a row returns false.
bool TMyEdit::ViewMoved() {
  if (viewTop_ == text_.TopLine() && viewLeft_ == text_.LeftColumn()) return false;
  UpdateAll();
  return true;
}

void TMyEdit::UpdateRows(int32_t first, int32_t last) {
  if (ViewMoved()) return;
  const int32_t top = text_.TopLine(), bottom = top + text_.visibleRows;  // one partly shown row more
  first = std::max(first, top);
  if (last != kLinesToEnd) last = std::min(last, bottom);
  if (first > last || first > bottom) return;
  const int y0 = (first - top) * cellHeight_;
  const int y1 = last == kLinesToEnd ? viewport()->height() : (last - top + 1) * cellHeight_;
  const QRect rows(0, y0, viewport()->width(), y1 - y0);
  pending_ += rows;
  viewport()->update(rows);
}

void TMyEdit::Repaint() { UpdateAll(); }
void TMyEdit::InvalidateText() { UpdateAll(); }
void TMyEdit::LinesChanged(int32_t first, int32_t last) { UpdateRows(first, last); }

// Qt calls scrollContentsBy from within setValue, and from setRange when the old value no longer
// fits. syncing_ makes that call return at once; otherwise half-updated bar values would be
// written back into the text.
void TMyEdit::SyncBars() {
  syncing_ = true;
  QScrollBar* v = verticalScrollBar();
  // Bars count from 0 and lines from 1. With 40 lines the range is 0 to 39, so even the last line
  // can be scrolled to the top of the view.
  v->setRange(0, std::max(0, text_.LineCount() - 1));
  v->setPageStep(std::max(1, text_.visibleRows));
  v->setValue(text_.TopLine() - 1);
  QScrollBar* h = horizontalScrollBar();
  h->setPageStep(std::max(1, text_.visibleColumns));
  h->setValue(text_.LeftColumn() - 1);
  syncing_ = false;
}

// The old origin passed in is not used; the comparison is made with the origin last requested for
// drawing.
void TMyEdit::CursorUpdated(int32_t, int32_t) {
  SyncBars();
  // A scroll draws the view again; otherwise only the caret leaves one row for another.
  const TEdPos c = text_.Cursor();
  // ViewMoved stands first because it must run even when the caret is hidden. caretAt_ still holds
  // the former position here, so the old row is redrawn to erase the caret and the new one to show
  // it.
  if (!ViewMoved() && caretShown_ && !(c == caretAt_)) {
    UpdateRows(caretAt_.line, caretAt_.line);
    UpdateRows(c.line, c.line);
  }
  caretAt_ = c;
}

void TMyEdit::scrollContentsBy(int, int) {
  if (syncing_) return;
  // A scroll bar moved: the view follows, the cursor stays.
  text_.SetTopLine(verticalScrollBar()->value() + 1);
  // Positions come from the bars' absolute values, so the deltas Qt passes are not needed, and no
  // pixels are shifted: the view is drawn afresh.
  text_.SetLeftColumn(horizontalScrollBar()->value() + 1);
  UpdateAll();
}

void TMyEdit::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // Only whole rows count: a viewport 200 pixels high with 16-pixel cells has 12, and the
  // remaining 8 pixels show part of a thirteenth, which paintEvent draws as well. Columns are held
  // at 0 when the viewport is narrower than the gutter.
  text_.visibleRows = viewport()->height() / cellHeight_;
  text_.visibleColumns = std::max(0, (viewport()->width() - kGutter - 3) / cellWidth_);
  SyncBars();
  UpdateAll();
}

// ---------------------------------------------------------------------------------------------
// Painting

void TMyEdit::DrawPiece(QPainter& p, int& x, int y, const std::string& s, QColor fore, QColor back) {
  // The width comes from the byte count, one cell per byte, not from the measured glyphs, which
  // keeps pieces aligned with the column grid.
  const int w = int(s.size()) * cellWidth_;
  p.fillRect(x, y, w, cellHeight_, back);
  p.setPen(fore);
  p.drawText(QRect(x, y, w, cellHeight_), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, FromAnsi(s));
  x += w;
}

// Draws columns from..to in their syntax colours, leaving gaps between tokens untouched, so the
// caller fills the row's background first. If the line above leaves a comment open and closeColumn
// is 5, columns 1 to 5 get the comment colour and from becomes 6; a token covering 4 to 9 is then
// drawn from 6 on.
void TMyEdit::DrawSyntax(QPainter& p, int& x, int y, const TEdLine& line, const TEdLine* above, int32_t from,
                         int32_t to) {
  const std::string& s = line.text;
  const int32_t x0 = kGutter - (text_.LeftColumn() - 1) * cellWidth_ + 3;
  auto piece = [&](int32_t a, int32_t b, TEdColourRole role) {  // columns a..b inclusive
    b = std::min<int32_t>(b, int32_t(s.size()));
    if (b < a) return;
    // Each piece is placed from its column, since skipped gaps mean the end of the previous piece
    // is not where the next begins.
    x = x0 + (a - 1) * cellWidth_;
    DrawPiece(p, x, y, s.substr(size_t(a - 1), size_t(b - a + 1)), TextColour(role), BackColour(role));
  };
  // An empty range is normal: PaintLine passes to = 0 when a block starts at column 1 or the line
  // is empty.
  if (to < from) return;
  if (line.inComment) {
    piece(from, to, crComment);
    return;
  }
  if (above && (above->inComment || above->openColumn > 0) && line.closeColumn >= from) {
    piece(from, std::min(line.closeColumn, to), crComment);
    from = line.closeColumn + 1;
  }
  for (const TEdToken& t : line.tokens) {
    const int32_t end = t.start + t.length - 1;
    if (end < from) continue;
    const int32_t a = std::max(t.start, from), b = std::min(end, to);
    // Ending the loop here relies on the tokens being in column order: once one starts beyond the
    // range, the later ones do too.
    if (b < a) break;
    piece(a, b, TEdColourRole(t.role));
  }
}

// Paints one row in layers: background, text, block, search hit, and the gutter last. The gutter
// must come last because a view scrolled right gives x0 a negative value, and the text then runs
// across it. A null line, past the end of the text, gets only background and gutter.
void TMyEdit::PaintLine(QPainter& p, int y, int32_t number) {
  const int width = viewport()->width();
  const int x0 = kGutter - (text_.LeftColumn() - 1) * cellWidth_;
  const int textX = x0 + 3;
  const TEdLine* line = text_.GetLine(number);
  int x = textX;
  if (!line) {
    p.fillRect(x0, y, width - x0, cellHeight_, BackColour(crPlain));
  } else if (number == text_.MarkedLine() || line->breakPoint) {
    // The marked line's colours win over a breakpoint's, but the gutter dot below still shows the
    // breakpoint. Such rows carry one colour throughout, without syntax, block or search hit.
    const TEdColourRole role = number == text_.MarkedLine() ? crMarkedLine : crBreakPoint;
    p.fillRect(x0, y, width - x0, cellHeight_, BackColour(role));
    DrawPiece(p, x, y, line->text, TextColour(role), BackColour(role));
  } else {
    const TEdLine* above = text_.GetLine(number - 1);
    const int32_t length = int32_t(line->text.size());
    int32_t b, bl, e, el;
    text_.GetBlockBounds(b, bl, e, el);
    if (!text_.BlockVisible() || number < bl || number > el) {
      p.fillRect(x0, y, width - x0, cellHeight_, BackColour(crPlain));
      DrawSyntax(p, x, y, *line, above, 1, length);
    } else {
      const int32_t s = number == bl ? b : 1;
      const int32_t end = (number == el && e >= s) ? e : 512;
      p.fillRect(x0, y, width - x0, cellHeight_, BackColour(end == 512 ? crBlock : crPlain));
      DrawSyntax(p, x, y, *line, above, 1, s - 1);
      // A block can begin beyond the end of a short line, where substr would throw for a start
      // past the string.
      if (s <= length) {
        const int32_t last = std::min(end - 1, length);
        x = textX + (s - 1) * cellWidth_;
        DrawPiece(p, x, y, line->text.substr(size_t(s - 1), size_t(last - s + 1)), TextColour(crBlock), BackColour(crBlock));
      }
      if (end != 512) DrawSyntax(p, x, y, *line, above, end, length);
    }
    if (text_.FoundVisible() && text_.FoundPos().line == number) {
      const TEdPos hit = text_.FoundPos();
      // The hit is drawn over block and syntax. The same start check applies as for the block; a
      // length running past the end is cut by substr itself.
      if (hit.column <= length) {
        x = textX + (hit.column - 1) * cellWidth_;
        DrawPiece(p, x, y, line->text.substr(size_t(hit.column - 1), size_t(text_.FoundLength())),
                  TextColour(crSearchHit), BackColour(crSearchHit));
      }
    }
  }
  // The gutter over the row, then the strip between it and the text.
  p.fillRect(0, y, kGutter, cellHeight_, BackColour(crGutter));
  if (line) {
    // There is room for one digit, so the lowest-numbered bookmark on the line is the one shown.
    for (int n = 0; n < 10; ++n) {
      const TEdPos mark = text_.Bookmark(n);
      if (mark.column != kBookmarkUnset && mark.line == number) {
        p.setPen(TextColour(crGutter));
        p.drawText(QRect(2, y, kGutter - 4, cellHeight_), Qt::AlignLeft | Qt::AlignVCenter, QString::number(n));
        break;
      }
    }
    if (line->breakPoint) {
      // With 16-pixel cells, 0.3 * 16 = 4.8 rounds to a radius of 5.
      const int r = int(std::lround(0.3 * cellHeight_));
      p.setPen(Qt::NoPen);
      p.setBrush(BackColour(crBreakPoint));
      p.drawEllipse(QPoint(kGutter / 2, y + cellHeight_ / 2), r, r);
      p.setBrush(Qt::NoBrush);
    }
  }
  p.setPen(palette().color(QPalette::Light));
  p.drawLine(kGutter - 2, y, kGutter - 2, y + cellHeight_ - 1);
  p.setPen(palette().color(QPalette::Dark));
  p.drawLine(kGutter - 1, y, kGutter - 1, y + cellHeight_ - 1);
  p.fillRect(kGutter, y, 3, cellHeight_, BackColour(crPlain));
}

void TMyEdit::paintEvent(QPaintEvent* event) {
  // Rows asked for under another view origin would be drawn from the wrong lines: the whole view
  // is on its way.
  if (ViewMoved() && event->rect() != viewport()->rect()) return;
  // Requests made after this point belong to the next paint, so the region is emptied before
  // drawing starts.
  pending_ = QRegion();
  QPainter p(viewport());
  p.setFont(font_);
  const int32_t top = text_.TopLine();
  // Only the rows in the area to draw (the painter clips to it besides).
  std::vector<bool> rows(size_t(std::max(0, text_.visibleRows) + 1), false);
  bool belowRows = false;
  const int bottom = (text_.visibleRows + 1) * cellHeight_;
  for (const QRect& r : event->region()) {
    // bottom() is the last pixel inside the rectangle. With 16-pixel cells, an area from y = 20 to
    // 50 needs rows 1 to 3. The upper limit includes the partly shown row, for which the vector
    // has one extra element.
    for (int row = std::max(0, r.top() / cellHeight_); row <= std::min(text_.visibleRows, r.bottom() / cellHeight_); ++row)
      rows[size_t(row)] = true;
    belowRows = belowRows || r.bottom() >= bottom;
  }
  for (int32_t row = 0; row <= text_.visibleRows; ++row)
    if (rows[size_t(row)]) PaintLine(p, row * cellHeight_, top + row);
  if (bottom < viewport()->height() && belowRows)
    p.fillRect(0, bottom, viewport()->width(), viewport()->height() - bottom, BackColour(crPlain));
  // The caret: 2 pixels wide, parked outside while its column lies left of the view.
  const TEdPos c = text_.Cursor();
  const int x = (c.column - text_.LeftColumn()) * cellWidth_;
  if (caretShown_ && x >= 0) {
    // Text starts 3 pixels after the gutter, so an offset of 2 puts the caret across the left edge
    // of its cell. Its colour tells insert mode from overwrite mode. A cursor line above or below
    // the view falls outside the painter's area and shows nothing.
    p.fillRect(kGutter + x + 2, (c.line - top) * cellHeight_, 2, cellHeight_,
               text_.InsertMode() ? TextColour(crPlain) : TextColour(crKeyword));
  }
}

void TMyEdit::focusInEvent(QFocusEvent* event) {
  caretShown_ = true;
  UpdateAll();
  QAbstractScrollArea::focusInEvent(event);
}

void TMyEdit::focusOutEvent(QFocusEvent* event) {
  caretShown_ = false;
  UpdateAll();
  QAbstractScrollArea::focusOutEvent(event);
}

bool TMyEdit::focusNextPrevChild(bool) { return false; }  // Tab is the editor's own key

// ---------------------------------------------------------------------------------------------
// Keys and mouse

void TMyEdit::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers m = event->modifiers();
  const TEdShift shift{(m & Qt::ShiftModifier) != 0, (m & Qt::ControlModifier) != 0, (m & Qt::AltModifier) != 0};
  // A modifier pressed alone is no key of the editor's; any other key, known or not, goes down
  // (it consumes a pending Ctrl+K or Ctrl+Q).
  const int q = event->key();
  const bool modifierAlone = q == Qt::Key_Shift || q == Qt::Key_Control || q == Qt::Key_Alt || q == Qt::Key_Meta ||
                             q == Qt::Key_AltGr;
  const int32_t mapped = MapKey(q);
  // The text hears of a key first as KeyDown and then, for each character it produces, as
  // KeyPress, even if KeyDown returned true.
  const bool handled = !modifierAlone && text_.KeyDown(mapped == ekNone ? kOtherKey : mapped, shift);
  bool typed = false;
  const QString chars = event->text();
  for (const QChar ch : chars) {
    // Control characters, such as the one Qt produces for Ctrl with a letter, are passed on as 0
    // and do not count as typed.
    if (ch.unicode() < 32) {
      text_.KeyPress(0);
      continue;
    }
    const std::string ansi = ToAnsi(QString(ch));
    if (ansi.size() != 1 || (ansi[0] == '?' && ch != QLatin1Char('?'))) continue;  // not in the code page
    // The cast keeps bytes above 127 positive: 0xE9 is passed as 233, not -23.
    text_.KeyPress(static_cast<unsigned char>(ansi[0]));
    typed = true;
  }
  // Qt offers an ignored key event to the parent widget.
  if (!handled && !typed) event->ignore();
  else event->accept();
}

// Rounds to the nearest boundary between cells, because the caret stands between characters. With
// 8-pixel cells and left column 1, x = 66 gives 5.125, column 5, while x = 70 gives 5.625, column
// 6. Positions left of the text can give values below 1.
int32_t TMyEdit::ColumnAt(int x) const {
  return int32_t(std::nearbyint(double(x - kGutter - 3) / cellWidth_ + text_.LeftColumn()));
}

int32_t TMyEdit::LineAt(int y) const {
  return int32_t(std::floor(double(y) / cellHeight_)) + text_.TopLine();
}

void TMyEdit::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint pos = event->position().toPoint();
  autoscrolled_ = false;
  text_.MousePress(ColumnAt(pos.x()), LineAt(pos.y()), pos.x() < kGutter, (event->modifiers() & Qt::ShiftModifier) != 0);
  if (text_.Dragging()) viewport()->setCursor(Qt::DragMoveCursor);
}

void TMyEdit::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  const int32_t column = ColumnAt(pos.x()), line = LineAt(pos.y());
  // Movement within the gutter is left out of a drag, but x <= 0 is let through so that a drag can
  // go on past the left edge.
  if ((event->buttons() & Qt::LeftButton) && (pos.x() > kGutter || pos.x() <= 0)) {
    const bool columnVisible = column >= text_.LeftColumn() && column < text_.LeftColumn() + text_.visibleColumns;
    const bool lineVisible = line >= text_.TopLine() && line < text_.TopLine() + text_.visibleRows;
    text_.MouseMove(column, line, columnVisible, lineVisible);
    // Starting a running QTimer restarts its interval, so steady mouse movement would keep
    // postponing the tick without this check.
    if (!scrollTimer_.isActive()) scrollTimer_.start();
    autoscrolled_ = true;
  }
  if (text_.Dragging()) viewport()->setCursor(Qt::DragMoveCursor);
  else if (pos.x() < kGutter || text_.InBlock(column, line)) viewport()->setCursor(Qt::ArrowCursor);
  else viewport()->setCursor(Qt::IBeamCursor);
}

void TMyEdit::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint pos = event->position().toPoint();
  const bool toPosition = pos.x() > kGutter || pos.x() <= 0;
  // autoscrolled_ was cleared at the press and set by drag movement, so it tells the text whether
  // the pointer was dragged in between.
  text_.MouseRelease(ColumnAt(pos.x()), LineAt(pos.y()), toPosition, (event->modifiers() & Qt::ShiftModifier) != 0,
                     autoscrolled_);
  scrollTimer_.stop();
  viewport()->setCursor(Qt::IBeamCursor);
}

void TMyEdit::ScrollTimerTick() {
  const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
  const int width = viewport()->width(), height = viewport()->height();
  const int dx = p.x() < 0 ? p.x() : (p.x() > width ? p.x() - width : 0);
  const int dy = p.y() < 0 ? p.y() : (p.y() > height ? p.y() - height : 0);
  if (dx == 0 && dy == 0) return;
  TEdPos c = text_.Cursor();
  c.column += int32_t(std::nearbyint(double(dx) / cellWidth_));
  c.line = int32_t(std::nearbyint(double(dy) / cellHeight_)) + p.y() / cellHeight_ + text_.TopLine();
  text_.SetCursorPos(c.column, c.line);
  // The cursor is read back from the text after the move, so the block ends where the text put it.
  if (!text_.Dragging()) text_.SetBlock(text_.BlockBegin(), text_.Cursor());
  Repaint();
}

// ---------------------------------------------------------------------------------------------
// Questions of the text

void TMyEdit::Message(TEdBox box, const std::string& text) {
  if (box == TEdBox::Error) QMessageBox::critical(this, QApplication::applicationName(), FromAnsi(text));
  else QMessageBox::information(this, QApplication::applicationName(), FromAnsi(text));
  RegainFocus();
}

// Blocks until the question is answered and maps the pressed button by its pointer. Anything other
// than Yes, No or All, including a box closed without a button, counts as Cancel.
TEdAnswer TMyEdit::ConfirmReplace(const std::string& text) {
  QMessageBox box(QMessageBox::Question, QApplication::applicationName(), FromAnsi(text), QMessageBox::NoButton, this);
  box.setObjectName("ReplaceQuestion");
  QPushButton* yes = box.addButton("&Yes", QMessageBox::YesRole);
  QPushButton* no = box.addButton("&No", QMessageBox::NoRole);
  QPushButton* cancel = box.addButton("Cancel", QMessageBox::RejectRole);
  QPushButton* all = box.addButton("&All", QMessageBox::AcceptRole);
  box.setDefaultButton(yes);
  box.exec();
  RegainFocus();
  QAbstractButton* clicked = box.clickedButton();
  if (clicked == yes) return TEdAnswer::Yes;
  if (clicked == no) return TEdAnswer::No;
  if (clicked == all) return TEdAnswer::All;
  (void)cancel;
  return TEdAnswer::Cancel;
}

void TMyEdit::RegainFocus() {
  window()->activateWindow();
  setFocus();
}

TEdAnswer TMyEdit::ShowFindDialog(TFindReplaceOptions& options) {
  const TEdAnswer a = RunFindDialog(options, window());
  RegainFocus();
  return a;
}

TEdAnswer TMyEdit::ShowReplaceDialog(TFindReplaceOptions& options) {
  const TEdAnswer a = RunReplaceDialog(options, window());
  RegainFocus();
  return a;
}

std::string TMyEdit::ChooseCompletion(TEdPos at, const std::string& word) {
  TInsightForm& form = TInsightForm::Instance(window());
  // The popup is placed at the bottom-left corner of the cell, so it opens beneath the word
  // without covering it.
  const QString chosen = form.Choose(GetScreenPoint(at.column, at.line), FromAnsi(word));
  RegainFocus();
  return ToAnsi(chosen);
}

// On false the caller's string is left untouched. Pasted text passes through the ANSI conversion,
// so characters outside the code page do not survive.
bool TMyEdit::ClipboardText(std::string& text) {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (!data || !data->hasText()) return false;
  text = ToAnsi(data->text());
  return true;
}

void TMyEdit::SetClipboardText(const std::string& text) { QApplication::clipboard()->setText(FromAnsi(text)); }

}  // namespace zk::ed
