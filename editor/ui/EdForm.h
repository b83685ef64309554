// The editor's own tool windows share one base: each gets back the place and size it had when the
// editor last stored its window state (the editor settings key, values Name+"Left", "Top",
// "Width", "Height" by the window's object name). The main window and windows that cannot derive
// from TEdForm (a QMainWindow) use the two functions and are marked as editor forms the same way.
#pragma once
#include <QDialog>
#include <QRect>

namespace zk::ed {

class TEdForm : public QDialog {
  Q_OBJECT

 public:
  explicit TEdForm(QWidget* parent = nullptr);
  // Restores the stored bounds; a derived window calls it at the end of its construction, once
  // its object name and designed size are set.
  void Loaded();
};

// Marks `form` as an editor form and restores its bounds: a stored Left of -10000 or none keeps
// the designed bounds; otherwise Left, Top, Width and Height are read, each with the window's
// current value as the default. A place that leaves too little of the window's top on every
// screen is moved onto the primary screen.
void RestoreFormBounds(QWidget& form);
// The bounds, or the same size moved onto the primary screen's free area when too little of their
// top lies on any screen.
QRect OnSomeScreen(const QRect& bounds);
// Writes the four values of every editor form with an object name (the main window's "save the
// window state").
void StoreFormBounds();
// True for a window marked by RestoreFormBounds.
bool IsEdForm(const QWidget& widget);

}  // namespace zk::ed
