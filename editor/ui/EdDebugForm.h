// The script debugger `FDebug` and the value editor `FEditValue`: the running script's variables,
// game variables, triggers and tags, its threads with their state and stacks, and the code
// listing of "output.txt" with its breakpoints; a stopped thread is stepped by Trace and let go by
// Run. Everything shown is read afresh from the editor's script machine at each refresh.
#pragma once
#include <QDialog>
#include <functional>
#include <string>

#include "engine/script/SScriptValue.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabBar;
class QWidget;

namespace zk {
struct TScriptThread;
}

namespace zk::ed {

class TFEditValue : public QDialog {
  Q_OBJECT

 public:
  explicit TFEditValue(QWidget* parent = nullptr);
  // Edits a copy of the value; on Ok the copy is the result (Value()).
  int Edit(const TScriptValue& value, bool readOnly);
  const TScriptValue& Value() const { return value_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowValue();
  // The list's element i edited in a second value editor beside this one; Ok keeps its value.
  void EditElement(int i);
  // A new element (integer 0) at i, selected and edited at once.
  void InsertElement(int i);
  void DeleteElement(int i);
  std::vector<TScriptValue> Elements() const;
  void SetElements(std::vector<TScriptValue> elements, int selected);
  TScriptValue value_;
  bool readOnly_ = false;
  QButtonGroup* type_ = nullptr;
  QSpinBox* integer_ = nullptr;
  QLineEdit* real_ = nullptr;
  QPlainTextEdit* string_ = nullptr;
  QListWidget* list_ = nullptr;
  QPushButton* ok_ = nullptr;
  bool showing_ = false;
};

class TFDebug : public QDialog {
  Q_OBJECT

 public:
  explicit TFDebug(QWidget* parent = nullptr);
  // The host's Run (the script goes on).
  std::function<void()> onRun;
  // The text of a source line (the script window's), by source index and line.
  std::function<std::string(int32_t source, int32_t line)> sourceLineText;
  // The listing file's path of the open mission.
  std::function<std::string()> listingPath;
  void UpdateThreadTabs();
  // The script stopped (a breakpoint, a step): a shown debugger reads the listing, the stopped
  // thread and its pages afresh.
  void Stopped();
  void RefreshVars();
  void RefreshThreadState();
  void ScrollCodeToPC();
  void Trace();

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Activated();
  void EditLine(int row);
  void CodeClicked(int row);
  void PaintCode();
  TScriptThread* Current() const;

  QButtonGroup* pages_ = nullptr;
  QPushButton *run_ = nullptr, *trace_ = nullptr;
  QCheckBox *traceSource_ = nullptr, *code_ = nullptr, *threads_ = nullptr;
  QWidget* lists_ = nullptr;
  QListWidget *vars_ = nullptr, *listing_ = nullptr, *state_ = nullptr, *callStack_ = nullptr, *paramStack_ = nullptr,
              *evalStack_ = nullptr;
  QWidget* threadPanel_ = nullptr;
  QTabBar* threadTabs_ = nullptr;
  int current_ = -1;  // index of the shown thread in the scheduler's list
  TFEditValue* editor_ = nullptr;
};

}  // namespace zk::ed
