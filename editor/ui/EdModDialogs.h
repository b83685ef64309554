// The mod selection window `TFrmSelectMod` and the mod creation window `TFrmCreateMod`, shown by
// the start-up before the main window exists.
#pragma once
#include <QDialog>
#include <vector>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zk::ed {

// The banner over the editor's dialogs: a title and a line under it.
QWidget* MakeBanner(QWidget* parent, const QString& title, const QString& line);

class TFrmCreateMod : public QDialog {
  Q_OBJECT

 public:
  explicit TFrmCreateMod(QWidget* parent = nullptr);
  bool Created() const { return created_; }
  // The short name of the mod the last Create made.
  const std::string& CreatedShortName() const { return createdShortName_; }
  void Button1Click();
  QLineEdit* DirEdit() const { return dirEdit_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLineEdit *modNameEdit_, *dirEdit_, *versionEdit_, *menuMusicEdit_;
  bool created_ = false;
  std::string createdShortName_;
};

class TFrmSelectMod : public QDialog {
  Q_OBJECT

 public:
  TFrmSelectMod(TFrmCreateMod& create, std::vector<std::string> params, QWidget* parent = nullptr);
  void FillModBox();
  void ModBoxChange();
  void LaunchButtonClick();
  void CreateModButtonClick();
  void Button1Click();
  bool QuitRequested() const { return quit_; }
  bool ModChosen() const { return chosen_; }

 private:
  TFrmCreateMod& create_;
  std::vector<std::string> params_;
  QComboBox* modBox_;
  QLabel* modImage_;
  QLabel* backImage_;
  bool quit_ = false;
  bool chosen_ = false;
};

}  // namespace zk::ed
