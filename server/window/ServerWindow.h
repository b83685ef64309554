// The control window: a view over the server's core with the pages "Status" (the session's state
// and time in it, the players with Kick, the log, all-talk), "Game Settings" (the list of games:
// each game's map, game type and options, read from the map's description) and "Options" (the
// settings, saved at every change), and the File menu. Optional: the server runs the same
// without it.
#pragma once
#include <QMainWindow>
#include <functional>
#include <string>
#include <vector>

#include "engine/multiplayer/MLobby.h"

class QComboBox;
class QResizeEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QWidget;

namespace zk {

class TDedicatedCore;
class TServerHosting;

class TServerWindow : public QMainWindow {
 public:
  // `hosting` (may be null) is the hosting cycle the status page shows; `files` are the game's
  // map descriptions for the game settings page.
  explicit TServerWindow(TDedicatedCore& core, TServerHosting* hosting = nullptr, mp::TLobbyFiles files = {},
                         QWidget* parent = nullptr);
  // The log's lines go again only where they went before the window.
  ~TServerWindow() override;

  static constexpr const char* kTitle = "Brenmark Dedicated Server (v1.10)";

  // The file dialogs of Load Games and Save Games (a test answers them): the chosen path, or
  // empty when cancelled.
  std::function<QString(bool save, const QString& folder)> chooseFile;

  // The status page's update (every 500 ms).
  void RefreshStatus();
  void LoadGames();
  void SaveGames();
  void AddGame();

  QListWidget* LogList() const { return log_; }
  QLineEdit* ServerNameEdit() const { return serverName_; }
  QLineEdit* PasswordEdit() const { return password_; }
  QLineEdit* AutoKickTimeEdit() const { return autoKick_; }
  QComboBox* HasWindowCombo() const { return hasWindow_; }
  QLineEdit* AllTalkEdit() const { return allTalk_; }
  QTabWidget* Pages() const { return pages_; }
  QLabel* GameStateLabel() const { return gameState_; }
  QLabel* TeamErrorLabel() const { return teamError_; }
  QLabel* StateTimeLabel() const { return stateTime_; }
  QLabel* PlayersLabel() const { return playersLabel_; }
  QListWidget* PlayerList() const { return players_; }
  QPushButton* KickButton() const { return kick_; }
  QComboBox* GameBox() const { return gameBox_; }
  QComboBox* SelectedMap() const { return selectedMap_; }
  QComboBox* SelectedGameType() const { return selectedType_; }
  // The option controls of the settings panel, in the description's order.
  struct TSettingControl {
    int32_t index = 0;
    QLabel* caption = nullptr;
    QComboBox* control = nullptr;
  };
  const std::vector<TSettingControl>& Settings() const { return settings_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildStatusPage();
  void BuildGameSettingsPage();
  void BuildOptionsPage();
  void BuildMenu();
  void AddLine(const QString& line);
  void FollowLog();
  QComboBox* BoolCombo(bool value, bool& field);
  void UpdateGameBox();
  void GameBoxChanged();
  void MapChanged();
  void GameTypeChanged();
  void BuildSettingsList(const std::string& folder, const std::string& gameType);
  void OptionChanged(const TSettingControl& s);
  int32_t ChosenGame() const;
  QString GamesFolder() const;

  TDedicatedCore& core_;
  std::function<void(const std::string&)> formerLine_;
  TServerHosting* hosting_;
  mp::TLobbyFiles files_;
  QTabWidget* pages_ = nullptr;
  QListWidget* log_ = nullptr;
  QLabel* logLabel_ = nullptr;
  QLineEdit* serverName_ = nullptr;
  QLineEdit* password_ = nullptr;
  QLineEdit* autoKick_ = nullptr;
  QComboBox* hasWindow_ = nullptr;
  QLineEdit* allTalk_ = nullptr;
  QLabel* gameState_ = nullptr;
  QLabel* teamError_ = nullptr;
  QLabel* stateTime_ = nullptr;
  QLabel* playersLabel_ = nullptr;
  QListWidget* players_ = nullptr;
  QPushButton* kick_ = nullptr;
  QComboBox* gameBox_ = nullptr;
  QComboBox* selectedMap_ = nullptr;
  QComboBox* selectedType_ = nullptr;
  QWidget* settingsPanel_ = nullptr;
  std::vector<TSettingControl> settings_;
  std::vector<std::string> mapFolders_, gameTypes_;
  bool updating_ = false, addingGame_ = false;
  uint8_t lastState_ = 0xFF;
  double stateSeconds_ = 0;
  std::vector<int32_t> rowIds_;
};

}  // namespace zk
