#include "editor/ui/EdMissionCommands.h"

#include "editor/main/EdMissionFolder.h"
#include "editor/main/EdState.h"
#include "editor/ui/EdMain.h"
#include "engine/foundation/Global.h"
#include "engine/foundation/URegTree.h"
#include "engine/world/USight.h"
#include "platform/fs/FileSystem.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace zk::ed {
namespace {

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
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  auto* ok = new QPushButton("&Ok", this);
  ok->setObjectName("ButOk");
  ok->setDefault(true);
  auto* cancel = new QPushButton("&Cancel", this);
  cancel->setObjectName("ButCancel");
  row->addWidget(ok);
  row->addWidget(cancel);
  layout->addLayout(row);
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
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

void InstallMissionFileCommands(TFEdMain& main) {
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
