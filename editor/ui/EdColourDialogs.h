// The colour profile windows: the text window with the numbered history (`TFConfigs`), the rule
// editor of the open mission's profile with its preview and ten save slots (`TFConfigsInt`, "Local
// configs") and its two dialogs for a condition (`TFEdConfCond`) and an action (`TFEdConfAct`).
#pragma once
#include <QDialog>
#include <map>
#include <memory>
#include <string>

#include "editor/ui/EdForm.h"
#include "engine/render/ColourProfiles.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QSlider;
class QSpinBox;
class QTableWidget;
class QToolButton;

namespace zk::ed {

// The profiles applied again to every registered palette, and the map drawn again.
void ReapplyColourProfiles();

class TFEdConfCond : public QDialog {
  Q_OBJECT

 public:
  explicit TFEdConfCond(QWidget* parent = nullptr);
  // Edits the condition; true with Ok.
  bool Edit(tcolorcom& condition);

 private:
  void FollowChoice();
  QCheckBox* not_;
  QComboBox *cond_, *category_;
  QSpinBox* number_;
  QLineEdit* text_;
  QListWidget* idents_;
};

class TFEdConfAct : public QDialog {
  Q_OBJECT

 public:
  explicit TFEdConfAct(QWidget* parent = nullptr);
  // Edits the action (a new one, kind 0, starts with the defaults); true with Ok.
  bool Edit(tcolorcom& action);

 private:
  void FollowChoice(bool defaults);
  void ShowColour();
  QComboBox* command_;
  QSpinBox* values_[3];
  QScrollBar* bars_[3];
  QLabel* labels_[3];
  QPushButton* colour_;
  int32_t colourValue_ = 0;
  bool editing_ = false;
};

class TFConfigsInt : public QDialog {
  Q_OBJECT

 public:
  explicit TFConfigsInt(QWidget* parent = nullptr);
  const TColourProfile& Working() const { return *working_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::string MissionFile(const std::string& name) const;
  void Refill();
  void FillSlots();
  void SetPreview(bool on);
  void Changed();
  void LoadFrom(const std::string& file, int slot);
  TColourProfileBlock* SelectedCommand();
  bool Ask(const QString& question);
  void SaveAndUse();
  void SlotMenu(int slot, const QPoint& at);

  std::unique_ptr<TColourProfile> working_;
  std::unique_ptr<TColourProfile> setAside_;
  bool preview_ = false;
  int selected_ = 0;
  std::map<int, std::string> names_;
  QListWidget* commands_;
  QTableWidget *conditions_, *actions_;
  QToolButton* previewButton_;
  QPushButton *load_, *delete_;
  QLineEdit* slots_[10];
  // A row of the actions grid dragged with the left button: the row it is at and where the press was.
  int dragRow_ = -1, dragY_ = 0;
  bool dragging_ = false;
};

class TFConfigs : public TEdForm {
  Q_OBJECT

 public:
  explicit TFConfigs(QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OpenFolder(bool global);
  void ShowHistory(int position);
  void Restore(int position);
  std::string folder_;
  QPlainTextEdit* memo_;
  QSlider* history_;
  std::vector<int> versions_;
};

}  // namespace zk::ed
