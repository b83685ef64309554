// A plain script window: a row of tabs, each holding one script editor control, and a status line
// with the cursor position, the insert state and the modified mark. The main window shows it with
// its Vesk editor command.
#pragma once
#include <QWidget>

class QLabel;
class QTabWidget;

namespace zk::ed {

class TMyEdit;

class TFScriptWindow : public QWidget {
  Q_OBJECT

 public:
  explicit TFScriptWindow(QWidget* parent = nullptr);
  // A new tab with an empty text (or the file's text when it loads); the tab's editor.
  TMyEdit* AddModule(const QString& caption, const QString& path = {});
  TMyEdit* ActiveEdit() const;

 private:
  void ShowState();
  QTabWidget* tabs_ = nullptr;
  QLabel* status_ = nullptr;
};

}  // namespace zk::ed
