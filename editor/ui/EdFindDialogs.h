// The find dialog "Find Text" and the replace dialog "Replace Text" of the script editors: each is
// made on first use and kept, with the drop-down histories of its texts; both read and fill the
// one options record of find and replace.
#pragma once
#include <QDialog>

#include "editor/scripting/EdScriptText.h"

class QCheckBox;
class QComboBox;
class QRadioButton;
class QTabWidget;

namespace zk::ed {

// The choices both dialogs offer: case, whole words, direction, scope and origin.
struct TSearchChoices {
  QCheckBox *chbCaseSensitive = nullptr, *chbWholeWords = nullptr;
  QRadioButton *rbForward = nullptr, *rbBackward = nullptr, *rbGlobal = nullptr, *rbSelected = nullptr,
               *rbFromCursor = nullptr, *rbEntireScope = nullptr;
  void Get(TFindReplaceOptions& o) const;
  void Set(const TFindReplaceOptions& o);
};

class TFindDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TFindDlg(QWidget* parent);
  void GetOptions(TFindReplaceOptions& o, bool withText) const;
  void SetOptions(const TFindReplaceOptions& o);
  QComboBox* cbFindText = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QTabWidget* pageControl_ = nullptr;
  TSearchChoices choices_;
  QRadioButton* rbAllFilesInProject_ = nullptr;
};

class TReplaceDlg : public QDialog {
  Q_OBJECT

 public:
  // The result of the All button.
  static constexpr int kAll = 3;
  explicit TReplaceDlg(QWidget* parent);
  void GetOptions(TFindReplaceOptions& o, bool withText) const;
  void SetOptions(const TFindReplaceOptions& o);
  QComboBox *cbFindText = nullptr, *cbReplaceText = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TSearchChoices choices_;
  QCheckBox* chbPromptOnReplace_ = nullptr;
};

// Shows the dialog modally over `owner`; Cancel leaves the options as they were.
TEdAnswer RunFindDialog(TFindReplaceOptions& options, QWidget* owner);
TEdAnswer RunReplaceDialog(TFindReplaceOptions& options, QWidget* owner);

}  // namespace zk::ed
