// The identifier browser `FrmIdentify`: the script language's functions, events, game variables
// and constants by kind, the usage line of the chosen one, its stored description and the user's
// notes on it (kept in "IdentDescripts.dat" and "IdentNotes.dat" in the program's folder, written
// at every close), with a small tool bar for the notes and printing them to a PDF file.
#pragma once
#include <QDialog>
#include <string>

#include "editor/scripting/EdIdentDescripts.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTextEdit;

namespace zk::ed {

class TFrmIdentify : public QDialog {
  Q_OBJECT

 public:
  // `folder` is the program's folder, where the two files lie.
  explicit TFrmIdentify(const std::string& folder, QWidget* parent = nullptr);
  // The word the browser looks up when it is shown next.
  void SetLookupWord(const std::string& word) { lookup_ = word; }
  TIdentDescripts& Store() { return store_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void FillKind(int kind);
  void ShowSelected();
  void Step(int delta);
  void PrintNotes();

  std::string folder_;
  std::string lookup_;
  TIdentDescripts store_;
  // False while the store on disk could not be read: closing then writes nothing over it.
  bool writable_ = true;
  int current_ = -1;
  bool loading_ = false;
  QComboBox* kind_ = nullptr;
  QListWidget* list_ = nullptr;
  QLabel* usage_ = nullptr;
  QPushButton *prev_ = nullptr, *next_ = nullptr;
  QTabWidget* pages_ = nullptr;
  QTextEdit *description_ = nullptr, *notes_ = nullptr;
};

}  // namespace zk::ed
