// The mission windows: the new map's size (`TFNewMap`), the new-mission wizard (`TFrmWizard`),
// the map preferences (`TFMapOpt`), technologies and restrictions (`TFTech`) and attitudes
// (`TFAttitudes`).
#pragma once
#include <array>
#include <QDialog>
#include <functional>
#include <string>

#include "editor/scripting/EdMissionDialogsLogic.h"
#include "editor/scripting/EdTechTables.h"
#include "engine/session/SMapValues.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabBar;
class QTableWidget;

namespace zk::ed {

class TFEdMain;

// A push button with an object name.
QPushButton* MakeNamedButton(QWidget* parent, const char* name, const QString& caption);
// Enter presses none of the dialog's buttons (a key of its tables and fields stays theirs); only
// a button made the default on purpose would take it.
void KeepEnterFromButtons(QDialog& dialog);
// Enter (either key) in the widget runs the action and goes no further.
void OnEnterKey(QWidget* widget, std::function<void()> action);

// Makes an empty map of that size in the map view (edit mode); false with the error.
using TNewMapInView = std::function<bool(int width, int height, std::string& error)>;
void SetNewMapInView(TNewMapInView make);

// A new mission of that size from nothing, made the open one and saved (the new-map dialog was
// confirmed): the session closed, the size warning, the empty module lists, the new map, the
// mission's fog, the campaign (kept when negative), the colours, the folder written.
void CreateNewMission(TFEdMain& main, const std::string& mission, TMapSize size, int campaign, QWidget* owner);

class TFNewMap : public QDialog {
  Q_OBJECT

 public:
  explicit TFNewMap(QWidget* parent = nullptr);
  QLineEdit* EdName() const { return edName_; }
  QSpinBox* SEdDX() const { return dx_; }
  QSpinBox* SEdDY() const { return dy_; }
  void DrawPreview(bool clamp);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QLineEdit* edName_;
  QSpinBox *dx_, *dy_;
  QLabel* preview_;
};

class TFrmWizard : public QDialog {
  Q_OBJECT

 public:
  explicit TFrmWizard(QWidget* parent = nullptr);
  // Shows the wizard and does what it was asked; true when it asked to load a map.
  bool Run(TFEdMain& main);

 private:
  void Ok(TFEdMain& main);
  QRadioButton* choice_[3];
  QRadioButton* nation_[3];
  bool result_ = false;
  bool loadMap_ = false;
  TFEdMain* main_ = nullptr;
};

// The side flags of the Map Preferences window's side check boxes (sides 1 to 8; editor state only,
// 1 for every side when a game starts).
std::array<uint8_t, 9>& MapOptionsSideFlags();

class TFMapOpt : public QDialog {
  Q_OBJECT

 public:
  explicit TFMapOpt(QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;
  // A digit key in the player's side (0 to 8) or the fog side (1 to 8) chooses that side.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Accept();
  void ShowGroundAnimation();
  // The colour panels (water, waves 1 and the hidden waves 2) show their colour (0x00BBGGRR).
  void ShowPanelColours();
  QPushButton* colourPanels_[3] = {};
  int32_t colours_[3] = {};
  QSpinBox *waveCount2_ = nullptr, *animFrames_ = nullptr;
  QLabel* missionName_ = nullptr;
  QPlainTextEdit *briefing_ = nullptr, *coordinates_ = nullptr;
  QComboBox *campaign_, *number_, *author_, *player_, *fogSide_;
  QCheckBox *workingFiles_, *mouseTexts_;
  QLineEdit *input_, *output_;
  QPlainTextEdit* comments_;
  QRadioButton* fog_[3];
  QPushButton* fogButtons_[8];
  QCheckBox* sides_[8];
  QSpinBox *birds_, *smallBird_, *waves_, *waveCount_;
  QListWidget* animations_;
  QLabel *animSlot_, *animFile_;
  QSpinBox *animX_, *animY_;
  int fogGroups_[9] = {};
  // The ground animations edited here; the map takes them with Accept.
  int selectedSlot_ = -1;
};

class TFTech : public QDialog {
  Q_OBJECT

 public:
  explicit TFTech(QWidget* parent = nullptr);
  void ShowPage();
  void ReadPage();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool TechnologiesPage() const;
  bool Checked(int n) const;
  void CellKey(int key);
  QTabBar* tabs_;
  QTableWidget* grid_;
  QCheckBox *nations_[3], *crossGrade_;
  QPushButton* inventAll_;
  TTechRules rules_;
  TTechWork work_;
  std::vector<int> rowIds_;
  bool rowsOfTechnologies_ = true;
};

class TFAttitudes : public QDialog {
  Q_OBJECT

 public:
  explicit TFAttitudes(QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Paint(int row, int column);
  QTableWidget* grid_;
  QCheckBox* symmetrical_;
};

}  // namespace zk::ed
