/*
 * Carries out the mission file commands and the mission list dialog. InstallMissionFileCommands
 * binds them to the menu handlers: opening and restarting run through OpenInEditor, which asks
 * about unsaved work, closes the session, loads and then renames the editor's mission, while the
 * saves run through SaveMissionInto. They share EditorState().CurrentMission, and
 * CurrentMissionPlace turns the game folder, the active mod and that name into the place the
 * folder functions work on. Mission names separate folder and name with a backslash, disk paths
 * use forward slashes, and the functions convert between the two. Most failures are thrown as
 * exceptions.
 */
#include "editor/ui/EdMissionCommands.h"

#include <QSpinBox>

#include "editor/map/EdMissionFolder.h"
#include "editor/map/EdState.h"
#include "editor/map/EdUndo.h"
#include "editor/scripting/EdMissionDialogsLogic.h"
#include "editor/ui/EdMain.h"
#include "editor/ui/EdMissionDialogs.h"
#include "editor/ui/EdModDialogs.h"
#include "editor/ui/EdScriptCommands.h"
#include "editor/ui/EdScriptWindow.h"
#include "engine/foundation/Global.h"
#include "engine/foundation/PFileList.h"
#include "engine/foundation/URegTree.h"
#include "engine/render/UGroundImage.h"
#include "engine/render/UWorldFrame.h"
#include "engine/session/SMapState.h"
#include "engine/session/USessionLife.h"
#include "engine/session/USessionState.h"
#include "engine/foundation/UGameState.h"
#include "engine/world/USight.h"
#include "platform/fs/FileSystem.h"

#include <QSpinBox>
#include <QDialog>
#include <QListWidget>
#include <QInputDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>
#include <vector>

namespace zk::ed {
namespace {

// The "ButOk" and "ButCancel" row that ends the command's dialogs.
void AddOkCancel(QDialog& dialog, QVBoxLayout* layout) {
  // The stretch comes first, so it takes the spare width and pushes both buttons to the right
  // edge.
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  auto* ok = new QPushButton("&Ok", &dialog);
  ok->setObjectName("ButOk");
  ok->setDefault(true);
  auto* cancel = new QPushButton("&Cancel", &dialog);
  cancel->setObjectName("ButCancel");
  row->addWidget(ok);
  row->addWidget(cancel);
  layout->addLayout(row);
  // The dialog is also the connection's context object, so the connection ends with it and the
  // captured reference can't be used after the dialog is gone.
  QObject::connect(ok, &QPushButton::clicked, &dialog, [&dialog] { dialog.accept(); });
  QObject::connect(cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.reject(); });
}

// The save-as dialog.
class TFSaveAs : public QDialog {
 public:
  explicit TFSaveAs(QWidget* parent = nullptr);
  // The folder text followed by the name text ("" when the name is empty).
  std::string Target() const;

 private:
  // Children of the dialog, which deletes them.
  QLineEdit *edDir_, *edName_;
};

// Writes with the mission's own fog choice in the world, the editor's fog put back afterwards.
class TMissionFogSwitch {
 public:
  // The initialiser keeps the old value before the body overwrites it. Restoring in the destructor
  // covers a save that throws as well.
  TMissionFogSwitch() : kept_(fogOff) { fogOff = MissionFogChoice; }
  ~TMissionFogSwitch() { fogOff = kept_; }
  // A copy would put the fog back a second time, at the end of its own life.
  TMissionFogSwitch(const TMissionFogSwitch&) = delete;
  TMissionFogSwitch& operator=(const TMissionFogSwitch&) = delete;

 private:
  uint8_t kept_;
};

// The script window, when the editor has one.
TFHEdit* ScriptWindowOf(TFEdMain& main) { return qobject_cast<TFHEdit*>(main.ScriptWindow()); }

// The open mission written into the mission `target`'s folder (its own, or another one a save
// goes over), with its script modules beside it.
void SaveMissionInto(TFEdMain& main, const std::string& target, bool continueOnTarget) {
  // Must come before CurrentMissionPlace is called, because that copies fogOff into the place's
  // fogMode: with fogOff 1 and MissionFogChoice 0, the place carries 0.
  TMissionFogSwitch fog;
  if (target == EditorState().CurrentMission) SaveMissionFolder(CurrentMissionPlace(), target);
  else SaveMissionOver(CurrentMissionPlace(), target);
  // The scripts follow once the mission's files are written; if that write throws, they are not
  // touched.
  if (TFHEdit* hedit = ScriptWindowOf(main)) SaveMissionScripts(*hedit, target, continueOnTarget);
}

// Serves both Save As and the saving of a copy. With `continueOnTarget` false the editor stays on
// its old mission, and the map keeps its unsaved mark, since only the other path calls
// MarkMapSaved.
void SaveUnderTarget(TFEdMain& main, bool continueOnTarget) {
  TGameTimerHold hold(main);
  TFSaveAs dialog(&main);
  if (main.ShowModal(dialog) != QDialog::Accepted) return;
  const std::string target = dialog.Target();
  if (target.empty()) throw std::runtime_error("The mission needs a name");
  // Another mission of that name is replaced only when the designer says so (its files go to
  // its backup slot, which holds one save only).
  if (target != EditorState().CurrentMission && MissionFolderExists(CurrentMissionPlace().root + "Missions/", target)) {
    QMessageBox box(QMessageBox::Warning, "Brenmark Ed",
                    QString::fromStdString("The mission " + target + " exists already. Replace it ?"),
                    QMessageBox::Yes | QMessageBox::No, &main);
    box.setObjectName("ReplaceMissionBox");
    // Enter on this box therefore keeps the existing mission.
    box.setDefaultButton(QMessageBox::No);
    if (main.ShowModal(box) != QMessageBox::Yes) return;
  }
  // Reached only once the questions are answered, so backing out of the dialog or the replace box
  // does not get here.
  main.StopGameTimer();
  SaveMissionInto(main, target, continueOnTarget);
  // The names change only after the write has returned; a save that throws leaves the editor on
  // the mission it had.
  if (continueOnTarget) {
    EditorState().CurrentMission = target;
    EditorState().OpenMapName = target;
    zk::editor::MarkMapSaved();
  }
  main.UpdateModeMenus();
  main.UpdateCaption();
  main.UpdateEditCommands();
}

// Both fields start empty. A folder left blank puts the mission directly into Missions.
TFSaveAs::TFSaveAs(QWidget* parent) : QDialog(parent) {
  setObjectName("FSaveAs");
  setWindowTitle("Save As");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Folder", this));
  edDir_ = new QLineEdit(this);
  edDir_->setObjectName("EdDir");
  layout->addWidget(edDir_);
  layout->addWidget(new QLabel("Name", this));
  edName_ = new QLineEdit(this);
  edName_->setObjectName("EdName");
  layout->addWidget(edName_);
  // A new folder of missions; its name is cleaned like a mission's, so it stays in Missions.
  auto* newDir = new QPushButton("New directory", this);
  newDir->setObjectName("BtnNewDir");
  layout->addWidget(newDir);
  connect(newDir, &QPushButton::clicked, this, [this] {
    // The work may throw, and an exception must not travel out of a slot through Qt's event loop,
    // so it runs under RunGuarded.
    TFEdMain::RunGuarded(
        [this] {
          bool ok = false;
          const QString answer = QInputDialog::getText(this, "New directory", "New directory: ", QLineEdit::Normal, "", &ok);
          const std::string folder = CleanMissionName(answer.toStdString());
          // A cancelled prompt and a name with nothing left after cleaning both end here without a
          // message.
          if (!ok || folder.empty()) return;
          const std::string path = fs::AddBackslash(CurrentMissionPlace().root) + "Missions/" + folder;
          // An existing folder is taken as it is; only a missing one is created. Either way its
          // cleaned name goes into the folder field.
          if (!fs::DirExists(path) && !fs::ForceDirs(path)) throw std::runtime_error("Can't create " + path);
          edDir_->setText(QString::fromStdString(folder));
        },
        this);
  });
  AddOkCancel(*this, layout);
}

std::string TFSaveAs::Target() const {
  // Folder and name are cleaned as the wizard cleans a mission's name, so that the mission lands
  // in one folder of Missions where the mission list finds it; a name of which nothing is left is
  // refused.
  const std::string typed = edName_->text().trimmed().toStdString();
  const std::string name = CleanMissionName(typed);
  // Something typed that cleans to nothing is an error here, while a blank field returns "" below
  // and SaveUnderTarget refuses it with its own message.
  if (name.empty() && !typed.empty())
    throw std::runtime_error("'" + typed + "' is no mission name: a name is made of letters, digits, blanks, '!', '-' and '_'");
  if (name.empty()) return {};
  std::string dir = CleanMissionName(edDir_->text().trimmed().toStdString());
  // Folder "North" and name "Siege" give "North\Siege"; without a folder the result is just
  // "Siege".
  if (!dir.empty()) dir += '\\';
  return dir + name;
}

}  // namespace

// Built afresh from the current state on each call. The result is a snapshot: a later change of
// the mission, the mod or the fog does not reach a place already made.
TMissionPlace CurrentMissionPlace() {
  TMissionPlace place;
  place.root = fs::AddBackslash(fs::GameFolder());
  // The root keeps its closing slash, since callers append "Missions/" to it directly. With the
  // mod "Foo" active it ends in "mods/Foo/".
  if (ModActive && !ModDir.empty()) place.root += "mods/" + ModDir + "/";
  place.current = EditorState().CurrentMission;
  place.fogMode = fogOff;
  // Captures nothing, so the place can be copied and kept after this function returns.
  place.warn = [](const std::string& text) {
    QMessageBox box(QMessageBox::Warning, "Brenmark Ed", QString::fromStdString(text), QMessageBox::Ok);
    box.setObjectName("FogWarning");
    box.exec();
  };
  return place;
}

// Looks in the active mod first and falls back to the game folder. Only the mod's path is tested,
// so the returned folder may not exist. "Missions\North\" becomes "Missions/North" below one of
// the two.
std::string WorkingFolderPath(const std::string& name) {
  std::string relative = name;
  for (char& c : relative)
    if (c == '\\') c = '/';
  while (!relative.empty() && relative.back() == '/') relative.pop_back();
  const std::string game = fs::AddBackslash(fs::GameFolder());
  if (ModActive && !ModDir.empty()) {
    const std::string inMod = game + "mods/" + ModDir + "/" + relative;
    if (fs::DirExists(inMod)) return inMod;
  }
  return game + relative;
}

// Turns a full path into a name relative to the mod or the game, with backslashes. A path outside
// both, or one equal to a base itself, comes back unchanged. The comparison is exact, including
// upper and lower case.
std::string GameRelativeName(const std::string& path) {
  const std::string game = fs::AddBackslash(fs::GameFolder());
  std::vector<std::string> bases;
  // The mod's base has to be tried first because it lies inside the game folder: the other way
  // round, a file of the mod "Foo" would come out as "mods\Foo\Missions\..." instead of
  // "Missions\...".
  if (ModActive && !ModDir.empty()) bases.push_back(game + "mods/" + ModDir + "/");
  bases.push_back(game);
  for (const std::string& base : bases)
    if (path.size() > base.size() && path.compare(0, base.size(), base) == 0) {
      std::string name = path.substr(base.size());
      for (char& c : name)
        if (c == '/') c = '\\';
      return name;
    }
  return path;
}

void ReportUnreadMissionFiles(QWidget* owner, const std::string& mission) {
  std::string messages = CheckMissionFilesRead(mission);
  // What the map's reader passed over (a unit off the map): a save writes the map without it, so
  // the mission's files as they were go into a numbered version of its backup first.
  if (!LastMapRead.skipped.empty()) {
    // Starts as the failure text and is replaced only when a branch below succeeds, so the message
    // is right whichever way the block ends.
    std::string kept = "the mission's files could not be kept";
    try {
      const TMissionPlace place = CurrentMissionPlace();
      // Without a folder on disk there are no loose files to back up.
      if (!fs::DirExists(MissionFolderPath(place, mission))) {
        kept = "the mission's files stay in the game's archives as they were";
      } else {
        // The number is asked for before the backup is made, because making it uses that version
        // up. It is padded to two digits for the message: 3 becomes "03", 12 stays "12".
        std::string version = std::to_string(NextBackupVersion(MissionBackupPath(place, mission)));
        if (version.size() < 2) version = "0" + version;
        BackupMissionFiles(place, mission, true);
        kept = "the mission's files as they were are kept in its backup folder as \"Version " + version + "\"";
      }
    } catch (const std::exception& e) {
      // A failed backup does not stop the opening; its reason is only added to the warning.
      kept += std::string(": ") + e.what();
    }
    for (const std::string& skipped : LastMapRead.skipped)
      messages += "The map of the mission " + mission + " dropped the " + skipped + "; a save writes the map without it.\n";
    messages += "(" + kept + ")\n";
  }
  if (messages.empty()) return;
  QMessageBox box(QMessageBox::Warning, "Brenmark Ed", QString::fromStdString(messages).trimmed(), QMessageBox::Ok, owner);
  box.setObjectName("UnreadFilesWarning");
  box.exec();
}

// Opens a mission through `open` (false with the error's text); the mission it loaded (`name`, or
// the one the loader read when `name` is empty) becomes the editor's mission.
void OpenInEditor(TFEdMain& main, const std::function<bool(std::string&)>& open, std::string name) {
  // The open map's unsaved edits first: Yes saves them, Cancel keeps the mission.
  if (!main.AskToSaveMapChanges()) return;
  TGameTimerHold hold(main);
  // The open mission's modules close first, each modified one asking; Cancel keeps the mission.
  if (TFHEdit* hedit = ScriptWindowOf(main); hedit && !hedit->CloseAllModules()) return;
  // Comes after both questions, since either one may still keep the old mission. From here on the
  // old session is gone.
  CloseGameSession();
  std::string error;
  // A failed load leaves before the mission names, the caption and the "last_map" entry are
  // touched.
  if (!open(error)) throw std::runtime_error(error);
  // The ground image of the map just loaded (exports and the minimap read it).
  zk::CreateGroundImage();
  zk::InvalidateWorldView();
  // Readable only after `open` has run, because the loader is what sets the session's mission
  // name.
  if (name.empty()) name = GameSession().missionName;
  EditorState().CurrentMission = name;
  EditorState().OpenMapName = name;
  // The map as loaded is the saved state, so a later question about unsaved changes concerns edits
  // made from now on.
  zk::editor::MarkMapSaved();
  if (EditorKey) EditorKey->WriteString("last_map", name);
  main.EnableMapCommands();
  main.UpdateModeMenus();
  main.UpdateCaption();
  main.UpdateEditCommands();
  // Only a warning: the mission is already open and named, and a save will write the missing file.
  if (!GameFileExists("Missions\\" + name + "\\map.bin")) {
    QMessageBox box(QMessageBox::Warning, "Brenmark Ed", "There is NO map.bin ! Please SAVE YOUR MAP NOW !!!",
                    QMessageBox::Ok, &main);
    box.setObjectName("NoMapBinWarning");
    main.ShowModal(box);
  }
}

// The mission list (`TFOpenMission`): the folders of Missions, then the missions of one folder,
// with Open, New, Remove, Duplicate as and Up.
TFOpenMission::TFOpenMission(QWidget* parent) : QDialog(parent) {
  setObjectName("FOpenMission");
  setWindowTitle("Open Mission");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeBanner(this, "Open Mission", "Choose a folder, then a mission"));
  label_ = new QLabel(this);
  label_->setObjectName("CurrentDirLabel");
  layout->addWidget(label_);
  list_ = new QListWidget(this);
  list_->setObjectName("LBMissions");
  list_->installEventFilter(this);
  layout->addWidget(list_, 1);
  auto* row = new QHBoxLayout();
  // Adds the buttons to the row in the order of the calls, so that order is the one on screen.
  const auto button = [this, row](const char* name, const char* caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    row->addWidget(b);
    return b;
  };
  open_ = button("ButOpen", "&Open");
  open_->setDefault(true);
  new_ = button("ButNew", "&New");
  remove_ = button("ButRemove", "&Remove");
  duplicate_ = button("ButDuplicate", "&Duplicate as");
  up_ = button("ButUp", "Up");
  auto* cancel = button("ButCancel", "&Cancel");
  layout->addLayout(row);
  // `list` is the model the mission list functions work on, `list_` the widget that shows it. This
  // slot keeps the model's selection on the widget's row, -1 when none is current.
  connect(list_, &QListWidget::currentRowChanged, this, [this](int r) {
    list.selected = r;
    UpdateButtons();
  });
  // A double click obeys the same rule as the button and does nothing while Open is disabled.
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
    if (open_->isEnabled()) Open();
  });
  connect(open_, &QPushButton::clicked, this, [this] { Open(); });
  connect(up_, &QPushButton::clicked, this, [this] {
    MissionListUp(list, MissionsRoot());
    ShowList();
  });
  // These three touch the disk and may throw, so they run guarded, with the dialog as the owner.
  connect(new_, &QPushButton::clicked, this, [this] { TFEdMain::RunGuarded([this] { NewMission(); }, this); });
  connect(remove_, &QPushButton::clicked, this, [this] { TFEdMain::RunGuarded([this] { Remove(); }, this); });
  connect(duplicate_, &QPushButton::clicked, this, [this] { TFEdMain::RunGuarded([this] { Duplicate(); }, this); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  list.packedFolders = [](const std::string& folder) {
    std::vector<std::string> names;
    // The lookup can yield null, in which case the folder simply adds no names.
    if (const auto found = GameListFiles("Missions\\" + folder, "", "*", nullptr, nullptr))
      for (int i = 0; i < found->Count(); ++i) names.push_back(found->Name(i));
    return names;
  };
  // Either file is enough, so a mission without its map or without its description is still
  // recognised.
  list.packedMission = [](const std::string& mission) {
    return GameFileExists("Missions\\" + mission + "\\description.txt") || GameFileExists("Missions\\" + mission + "\\map.bin");
  };
  resize(420, 460);
}

// Worked out on each call, so the list follows a change of the active mod.
std::string TFOpenMission::MissionsRoot() const { return CurrentMissionPlace().root + "Missions/"; }

// Filled before the base class handles the event. The window may be reused from one command to the
// next, and its old entries could be out of date.
void TFOpenMission::showEvent(QShowEvent* event) {
  Refresh();
  QDialog::showEvent(event);
}

void TFOpenMission::Refresh() {
  // A choice from an earlier showing must not survive, since the open command reads Chosen() after
  // the dialog closes.
  chosen_.clear();
  std::string folder, name;
  SplitMissionPath(EditorState().CurrentMission, folder, name);
  std::string path = folder;
  // Only the copy for the disk test gets forward slashes; the list keeps the folder in its
  // backslash form.
  for (char& c : path)
    if (c == '\\') c = '/';
  // The current mission's folder, when it exists; else the list stays where it was.
  if (folder != "default" && fs::DirExists(MissionsRoot() + path)) {
    // Depth 1 means the missions of one folder, depth 0 the top level of Missions.
    list.depth = 1;
    list.folder = folder;
    list.remembered = -1;
  }
  // Read before ShowList clears the widget, which would lose the row.
  list.selected = list_->currentRow();
  FillMissionList(list, MissionsRoot());
  ShowList();
}

void TFOpenMission::ShowList() {
  // Clearing and filling the widget would otherwise fire currentRowChanged, whose slot would
  // overwrite list.selected before it is used below. With the signals blocked, UpdateButtons has
  // to be called by hand at the end.
  const QSignalBlocker block(list_);
  list_->clear();
  for (const std::string& e : list.entries) list_->addItem(QString::fromStdString(e));
  list_->setCurrentRow(list.selected);
  list_->setStyleSheet(list.depth == 0 ? "color: palette(highlight)" : "");
  UpdateButtons();
}

void TFOpenMission::UpdateButtons() {
  // At the top level a row can be a mission itself instead of a folder. The range checks come
  // first, so an empty list or row -1 never reaches the entries.
  list.missionAtTop = list.depth == 0 && list.selected >= 0 && list.selected < int(list.entries.size()) &&
                      IsListedMission(list, MissionsRoot(), list.entries[size_t(list.selected)]);
  const TMissionListButtons b = MissionListButtons(list);
  open_->setText(QString::fromStdString(b.openCaption));
  open_->setEnabled(b.open);
  remove_->setEnabled(b.remove);
  duplicate_->setEnabled(b.duplicate);
  new_->setEnabled(b.newMission);
  up_->setEnabled(b.up);
  label_->setText(QString::fromStdString(b.label));
}

void TFOpenMission::Open() {
  list.selected = list_->currentRow();
  std::string chosen;
  // True means a mission was picked, and `chosen_` must be set before accept() hands control back
  // to the caller. Otherwise the dialog stays open and shows the list as the call left it.
  if (OpenInMissionList(list, MissionsRoot(), chosen)) {
    chosen_ = chosen;
    accept();
    return;
  }
  ShowList();
}

// Asks again until the name is accepted or the prompt is cancelled, so an empty result means
// cancelled and nothing else.
std::string TFOpenMission::AskName(const QString& caption, const QString& prompt, const QString& proposal) {
  for (;;) {
    bool ok = false;
    const QString typed = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, proposal, &ok);
    if (!ok) return {};
    // Gets the current entries along with the typed text and returns an empty string for a name it
    // refuses.
    const std::string name = NewMissionListName(typed.toStdString(), list.entries);
    if (!name.empty()) return name;
  }
}

void TFOpenMission::NewMission() {
  if (list.depth != 1) return;
  const std::string name = AskName("Creating new mission...", QString::fromStdString("Mission Name: " + list.folder), "");
  if (name.empty()) return;
  // The folder goes in front of the name with nothing between them, so any separator must already
  // be part of `list.folder`.
  const std::string path = MissionFolderPath(CurrentMissionPlace(), list.folder + name);
  if (!fs::ForceDirs(path)) throw std::runtime_error("new_mission: Can't create " + path);
  // Set before the dialog closes: the open command takes the new map window's name from it. The
  // separate result code tells this ending from an ordinary Open.
  EditorState().CurrentMission = list.folder + name;
  done(kNewMissionResult);
}

// Empty when no row is current, which the callers treat as nothing to do.
std::string TFOpenMission::SelectedEntry() const {
  const int r = list_->currentRow();
  return r >= 0 && r < int(list.entries.size()) ? list.entries[size_t(r)] : std::string();
}

void TFOpenMission::Remove() {
  const std::string entry = SelectedEntry();
  // The ".." row leads up and is no mission, and at the top level the entries may be whole
  // folders, so neither may be removed.
  if (list.depth != 1 || entry.empty() || entry == "..") return;
  QMessageBox box(QMessageBox::Question, "Question", QString::fromStdString("Really remove misson " + entry + " ?"),
                  QMessageBox::Yes | QMessageBox::No, this);
  box.setObjectName("RemoveQuestion");
  box.setDefaultButton(QMessageBox::No);
  if (box.exec() != QMessageBox::Yes) return;
  RemoveMissionToBackup(CurrentMissionPlace(), list.folder + entry);
  // Reads the folder again, so the removed mission drops out of the list and the buttons follow.
  Refresh();
}

void TFOpenMission::Duplicate() {
  const std::string entry = SelectedEntry();
  if (list.depth != 1 || entry.empty() || entry == "..") return;
  const std::string name = AskName(QString::fromStdString("Duplicating mission '" + entry + "'..."), "New Mission Name:",
                                   QString::fromStdString(entry));
  if (name.empty()) return;
  CopyMissionFolder(CurrentMissionPlace(), list.folder + entry, list.folder + name);
  Refresh();
  // The refresh rebuilt the entries, so the copy's row is searched by name, compared the way file
  // names are, and then selected.
  for (size_t i = 0; i < list.entries.size(); ++i)
    if (fs::SameFileName(list.entries[i], name)) {
      list.selected = int(i);
      list_->setCurrentRow(int(i));
    }
  UpdateButtons();
}

// The handlers copy the two view callbacks but hold `main` by reference, so the main window must
// outlive them.
void InstallMissionFileCommands(TFEdMain& main, TOpenMissionInView openInView, TOpenLoadedInView openLoaded) {
  main.SetHandler("IOpenMissionClick", [&main, openInView] {
    // Uses the editor's registered window when there is one; otherwise a temporary dialog, which
    // `own` deletes when the handler ends.
    auto* dialog = qobject_cast<TFOpenMission*>(main.Form("TFOpenMission"));
    std::unique_ptr<TFOpenMission> own;
    if (!dialog) {
      own = std::make_unique<TFOpenMission>(&main);
      dialog = own.get();
    }
    const int result = main.ShowModal(*dialog);
    if (result == QDialog::Accepted && !dialog->Chosen().empty()) {
      // Copied out of the dialog, since the loader lambda refers to the name while the mission is
      // being opened.
      const std::string chosen = dialog->Chosen();
      OpenInEditor(main, [&](std::string& error) { return openInView(chosen, error); }, chosen);
    } else if (result == kNewMissionResult) {
      // The list made the new mission's folder: its map follows.
      TGameTimerHold hold(main);
      auto* newMap = qobject_cast<TFNewMap*>(main.Form("TFNewMap"));
      if (!newMap) throw std::runtime_error("The new map window is missing");
      newMap->EdName()->setText(QString::fromStdString(EditorState().CurrentMission));
      if (newMap->exec() == QDialog::Accepted)
        CreateNewMission(main, EditorState().CurrentMission,
                         ClampMapSize({newMap->SEdDX()->value(), newMap->SEdDY()->value()}), -1, &main);
      main.SyncScrollBars();
      main.UpdateCaption();
      main.UpdateEditCommands();
    }
  });
  main.SetHandler("IRestartMissionClick", [&main, openInView] {
    // Copied because OpenInEditor assigns CurrentMission itself, and the name has to hold through
    // closing and loading.
    const std::string mission = EditorState().CurrentMission;
    if (!mission.empty()) OpenInEditor(main, [&](std::string& error) { return openInView(mission, error); }, mission);
  });
  // The campaign save's next mission becomes the editor's mission: its caption, folder and pages
  // name it, and a save writes it into its own folder.
  if (openLoaded)
    main.SetHandler("IOpenCampSaveClick", [&main, openLoaded] {
      auto* saves = qobject_cast<QDialog*>(main.Form("TFCampSave"));
      if (!saves) throw std::runtime_error("The campaign save window is missing");
      saves->setWindowTitle(QString::fromStdString(EditorState().TestCampaign + " campaign"));
      // Both a cancelled window and an accepted one without a save chosen leave the open mission
      // alone.
      if (main.ShowModal(*saves) != QDialog::Accepted || GameSession().currentCampaignSaveName.empty()) return;
      const std::string save = GameSession().currentCampaignSaveName + ".txt";
      // The empty name at the end makes OpenInEditor take the mission's name from the session once
      // the save is loaded. The lambdas may capture by reference, as they run before this call
      // returns.
      OpenInEditor(
          main,
          [&](std::string& error) {
            return openLoaded([&] { StartCampaignMission(save, CurrentCampaign(), false); }, error);
          },
          "");
    });
  main.SetHandler("ISaveMapClick", [&main] {
    // Without a mission name there is no folder to write to, so the command does nothing.
    if (EditorState().CurrentMission.empty()) return;
    TGameTimerHold hold(main);
    SaveMissionInto(main, EditorState().CurrentMission, true);
    // Reached only when the write did not throw, so a failed save keeps the map marked as changed.
    zk::editor::MarkMapSaved();
    main.UpdateCaption();
  });
  main.SetHandler("ISaveMapAsClick", [&main] { SaveUnderTarget(main, true); });
  main.SetHandler("ISaveAMapCopyClick", [&main] { SaveUnderTarget(main, false); });
  main.SetHandler("ICreateBackupClick", [] {
    if (EditorState().CurrentMission.empty()) return;
    BackupMissionFolder(CurrentMissionPlace(), true);
  });
}

}  // namespace zk::ed
