// The Files menu's mission commands of the main window: Save, Save As, Save a Copy and Create
// Backup over the mission folder writer, Open and Restart, with the save-as dialog ("FSaveAs": the target's folder
// "EdDir", may be empty, and name "EdName"; "ButOk", "ButCancel").
#pragma once
#include <QDialog>
#include <functional>
#include <string>

#include "editor/scripting/EdMissionDialogsLogic.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace zk::ed {

class TFEdMain;
struct TMissionPlace;

// Where the commands work now: the game folder, or the active mod's folder under it.
TMissionPlace CurrentMissionPlace();
// A folder of the game's data by its game name ("^WaterBmp", "GameData\\GroundAnim"): in the
// active mod's folder when it is there, else in the game folder; a native path, no trailing "/".
std::string WorkingFolderPath(const std::string& name);
// A file chosen on disk as the game names it: relative to the mod's or the game folder with
// backslashes, or the path as it is when it lies outside both.
std::string GameRelativeName(const std::string& path);
// Tells in a warning which of the just opened mission's lists and profile could not be read
// (the mission's writers then leave those files as they are).
void ReportUnreadMissionFiles(QWidget* owner, const std::string& mission);
// Opens a mission in the map view (false with the error's text).
using TOpenMissionInView = std::function<bool(const std::string& name, std::string& error)>;
// The mission list of Files > Open. Closes with Accepted (open `Chosen()`), kNewMissionResult (New
// made a mission folder and the open mission names it) or Rejected.
constexpr int kNewMissionResult = 100;
class TFOpenMission : public QDialog {
  Q_OBJECT

 public:
  explicit TFOpenMission(QWidget* parent = nullptr);
  const std::string& Chosen() const { return chosen_; }
  TMissionList list;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::string MissionsRoot() const;
  void Refresh();
  void ShowList();
  void UpdateButtons();
  void Open();
  void NewMission();
  void Remove();
  void Duplicate();
  std::string SelectedEntry() const;
  // Asks again while the cleaned answer is empty or already listed; empty when cancelled.
  std::string AskName(const QString& caption, const QString& prompt, const QString& proposal);
  QLabel* label_;
  QListWidget* list_;
  QPushButton *open_, *new_, *remove_, *duplicate_, *up_;
  std::string chosen_;
};

// Opens the mission a loader gives in the map view (false with the error's text).
using TOpenLoadedInView = std::function<bool(const std::function<void()>& load, std::string& error)>;
// Gives the main window the handlers of the mission commands; Open and Restart open through the
// map view, Testing > Open Campaign Save through `openLoaded`.
void InstallMissionFileCommands(TFEdMain& main, TOpenMissionInView openInView, TOpenLoadedInView openLoaded = {});

}  // namespace zk::ed
