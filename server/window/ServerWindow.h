// The control window: a view over the server's core with the pages "Status" (log, players, talk)
// and "Options" (the settings, saved at every change) and the File menu. Optional: the server runs
// the same without it.
#pragma once
#include <QMainWindow>

class QComboBox;
class QLineEdit;
class QListWidget;
class QTabWidget;

namespace zk {

class TDedicatedCore;

class TServerWindow : public QMainWindow {
 public:
  explicit TServerWindow(TDedicatedCore& core, QWidget* parent = nullptr);

  QListWidget* LogList() const { return log_; }
  QLineEdit* ServerNameEdit() const { return serverName_; }
  QLineEdit* PasswordEdit() const { return password_; }
  QLineEdit* AutoKickTimeEdit() const { return autoKick_; }
  QComboBox* HasWindowCombo() const { return hasWindow_; }
  QLineEdit* AllTalkEdit() const { return allTalk_; }
  QTabWidget* Pages() const { return pages_; }

 private:
  void AddLine(const QString& line);
  QComboBox* BoolCombo(bool value, bool& field);
  TDedicatedCore& core_;
  QTabWidget* pages_ = nullptr;
  QListWidget* log_ = nullptr;
  QLineEdit* serverName_ = nullptr;
  QLineEdit* password_ = nullptr;
  QLineEdit* autoKick_ = nullptr;
  QComboBox* hasWindow_ = nullptr;
  QLineEdit* allTalk_ = nullptr;
};

}  // namespace zk
