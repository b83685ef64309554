#include "editor/ui/EdMissionCommands.h"

#include "editor/main/EdMissionFolder.h"
#include "editor/main/EdState.h"
#include "editor/tools/EdMissionDialogsLogic.h"
#include "editor/ui/EdMain.h"
#include "engine/foundation/Global.h"
#include "engine/foundation/URegTree.h"
#include "engine/session/USessionLife.h"
#include "engine/world/USight.h"
#include "platform/fs/FileSystem.h"

#include <QDialog>
#include <QInputDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace zk::ed {
namespace {

// The "ButOk" and "ButCancel" row that ends the command's dialogs.
void AddOkCancel(QDialog& dialog, QVBoxLayout* layout) {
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
  QLineEdit *edDir_, *edName_;
};

// Writes with the mission's own fog choice in the world, the editor's fog put back afterwards.
class TMissionFogSwitch {
 public:
  TMissionFogSwitch() : kept_(fogOff) { fogOff = MissionFogChoice; }
  ~TMissionFogSwitch() { fogOff = kept_; }
  TMissionFogSwitch(const TMissionFogSwitch&) = delete;
  TMissionFogSwitch& operator=(const TMissionFogSwitch&) = delete;

 private:
  uint8_t kept_;
};

void SaveUnderTarget(TFEdMain& main, bool continueOnTarget) {
  TFSaveAs dialog(&main);
  if (main.ShowModal(dialog) != QDialog::Accepted) return;
  const std::string target = dialog.Target();
  if (target.empty()) throw std::runtime_error("The mission needs a name");
  main.StopGameTimer();
  {
    TMissionFogSwitch fog;
    SaveMissionOver(CurrentMissionPlace(), target);
  }
  if (continueOnTarget) {
    EditorState().CurrentMission = target;
    EditorState().OpenMapName = target;
  }
  main.UpdateModeMenus();
  main.UpdateCaption();
  main.UpdateEditCommands();
  main.StartGameTimer();
}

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
    TFEdMain::RunGuarded(
        [this] {
          bool ok = false;
          const QString answer = QInputDialog::getText(this, "New directory", "New directory: ", QLineEdit::Normal, "", &ok);
          const std::string folder = CleanMissionName(answer.toStdString());
          if (!ok || folder.empty()) return;
          const std::string path = fs::AddBackslash(CurrentMissionPlace().root) + "Missions/" + folder;
          if (!fs::DirExists(path) && !fs::ForceDirs(path)) throw std::runtime_error("Can't create " + path);
          edDir_->setText(QString::fromStdString(folder));
        },
        this);
  });
  AddOkCancel(*this, layout);
}

std::string TFSaveAs::Target() const {
  const std::string name = edName_->text().trimmed().toStdString();
  if (name.empty()) return {};
  std::string dir = edDir_->text().trimmed().toStdString();
  if (!dir.empty() && dir.back() != '\\') dir += '\\';
  return dir + name;
}

}  // namespace

TMissionPlace CurrentMissionPlace() {
  TMissionPlace place;
  place.root = fs::AddBackslash(fs::GameFolder());
  if (ModActive && !ModDir.empty()) place.root += "mods/" + ModDir + "/";
  place.current = EditorState().CurrentMission;
  place.fogMode = fogOff;
  place.warn = [](const std::string& text) {
    QMessageBox box(QMessageBox::Warning, "Brenmark Ed", QString::fromStdString(text), QMessageBox::Ok);
    box.setObjectName("FogWarning");
    box.exec();
  };
  return place;
}

void OpenInEditor(TFEdMain& main, const TOpenMissionInView& openInView, const std::string& name) {
  main.StopGameTimer();
  CloseGameSession();
  std::string error;
  if (!openInView(name, error)) throw std::runtime_error(error);
  EditorState().CurrentMission = name;
  if (EditorKey) EditorKey->WriteString("last_map", name);
  main.EnableMapCommands();
  main.UpdateModeMenus();
  main.UpdateCaption();
  main.UpdateEditCommands();
  main.StartGameTimer();
  if (!GameFileExists("Missions\\" + name + "\\map.bin")) {
    QMessageBox box(QMessageBox::Warning, "Brenmark Ed", "There is NO map.bin ! Please SAVE YOUR MAP NOW !!!",
                    QMessageBox::Ok, &main);
    box.setObjectName("NoMapBinWarning");
    main.ShowModal(box);
  }
}

void InstallMissionFileCommands(TFEdMain& main, TOpenMissionInView openInView) {
  main.SetHandler("IOpenMissionClick", [&main, openInView] {
    QDialog dialog(&main);
    dialog.setObjectName("FOpenMission");
    dialog.setWindowTitle("Open Mission");
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel("Mission", &dialog));
    auto* edit = new QLineEdit(QString::fromStdString(EditorState().CurrentMission), &dialog);
    edit->setObjectName("EdMission");
    layout->addWidget(edit);
    AddOkCancel(dialog, layout);
    if (main.ShowModal(dialog) != QDialog::Accepted) return;
    const std::string name = edit->text().trimmed().toStdString();
    if (!name.empty()) OpenInEditor(main, openInView, name);
  });
  main.SetHandler("IRestartMissionClick", [&main, openInView] {
    if (!EditorState().CurrentMission.empty()) OpenInEditor(main, openInView, EditorState().CurrentMission);
  });
  main.SetHandler("ISaveMapClick", [&main] {
    if (EditorState().CurrentMission.empty()) return;
    main.StopGameTimer();
    {
      TMissionFogSwitch fog;
      SaveMissionFolder(CurrentMissionPlace(), EditorState().CurrentMission);
    }
    main.UpdateCaption();
    main.StartGameTimer();
  });
  main.SetHandler("ISaveMapAsClick", [&main] { SaveUnderTarget(main, true); });
  main.SetHandler("ISaveAMapCopyClick", [&main] { SaveUnderTarget(main, false); });
  main.SetHandler("ICreateBackupClick", [] {
    if (EditorState().CurrentMission.empty()) return;
    BackupMissionFolder(CurrentMissionPlace(), true);
  });
}

}  // namespace zk::ed
