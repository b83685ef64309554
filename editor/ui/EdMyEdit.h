// The script editor control: a Qt scroll area that shows a TEdText with its own caret, gutter,
// colours and keys (the two-key chords under Ctrl+K and Ctrl+Q besides the usual keys), and
// answers the text's questions with Qt's message boxes, the find and replace dialogs, the
// completion popup and the clipboard.
#pragma once
#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QRegion>
#include <QTimer>

#include "editor/scripting/EdScriptText.h"

namespace zk::ed {

// The editor-wide font setting (the script window keeps it in its options).
QString& EditorFontName();
int& EditorFontSize();

class TMyEdit : public QAbstractScrollArea, public IEdHost {
  Q_OBJECT
  // The text with its lines joined by "|" (for the driver's widget tree).
  Q_PROPERTY(QString shownText READ ShownText)

 public:
  explicit TMyEdit(QWidget* parent = nullptr);
  ~TMyEdit() override;

  TEdText& Text() { return text_; }
  QString ShownText() const;
  void SetEditorFont(const QFont& font);
  int CellWidth() const { return cellWidth_; }
  int CellHeight() const { return cellHeight_; }
  static constexpr int kGutter = 30;
  // The screen point at the bottom-left corner of the cell (column, line).
  QPoint GetScreenPoint(int32_t column, int32_t line) const;
  QColor TextColour(TEdColourRole role) const { return scheme_[role][0]; }
  QColor BackColour(TEdColourRole role) const { return scheme_[role][1]; }
  // The part of the view the control asked to draw again since it last drew: the rows whose
  // lines changed, the caret's rows, or the whole view when it scrolled or much changed.
  const QRegion& PendingRegion() const { return pending_; }

  // IEdHost
  void Repaint() override;
  void InvalidateText() override;
  void LinesChanged(int32_t first, int32_t last) override;
  void CursorUpdated(int32_t oldLeft, int32_t oldTop) override;
  void Message(TEdBox box, const std::string& text) override;
  TEdAnswer ConfirmReplace(const std::string& text) override;
  TEdAnswer ShowFindDialog(TFindReplaceOptions& options) override;
  TEdAnswer ShowReplaceDialog(TFindReplaceOptions& options) override;
  std::string ChooseCompletion(TEdPos at, const std::string& word) override;
  bool ClipboardText(std::string& text) override;
  void SetClipboardText(const std::string& text) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void MeasureCell();
  void UpdateAll();
  // The rows of lines first..last that the view shows (IEdHost::kLinesToEnd: down to its bottom).
  void UpdateRows(int32_t first, int32_t last);
  // The view origin changed since it was last drawn: everything is drawn again.
  bool ViewMoved();
  void SyncBars();
  void PaintLine(QPainter& p, int y, int32_t line);
  void DrawPiece(QPainter& p, int& x, int y, const std::string& s, QColor fore, QColor back);
  void DrawSyntax(QPainter& p, int& x, int y, const TEdLine& line, const TEdLine* above, int32_t from, int32_t to);
  int32_t ColumnAt(int x) const;
  int32_t LineAt(int y) const;
  void ScrollTimerTick();
  // After a modal window: the editor's window is active again and the editor has the focus.
  void RegainFocus();

  TEdText text_;
  QFont font_;
  int cellWidth_ = 8, cellHeight_ = 16;
  QColor scheme_[kEdColourRoleCount][2];
  bool caretShown_ = false;
  bool syncing_ = false;
  bool autoscrolled_ = false;
  QTimer scrollTimer_;
  QRegion pending_;
  int32_t viewTop_ = 1, viewLeft_ = 1;  // the view origin the rows were last asked for
  TEdPos caretAt_;                     // where the caret was last asked to be drawn
};

}  // namespace zk::ed
