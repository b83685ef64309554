#include "server/window/ServerWindow.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "server/DedicatedCore.h"

namespace zk {

TServerWindow::TServerWindow(TDedicatedCore& core, QWidget* parent) : QMainWindow(parent), core_(core) {
  pages_ = new QTabWidget(this);
  setCentralWidget(pages_);

  auto* status = new QWidget;
  auto* sl = new QVBoxLayout(status);
  sl->addWidget(new QLabel("Log"));
  log_ = new QListWidget;
  sl->addWidget(log_, 1);
  sl->addWidget(new QLabel("AllTalk:"));
  allTalk_ = new QLineEdit;
  sl->addWidget(allTalk_);
  pages_->addTab(status, "Status");
  connect(allTalk_, &QLineEdit::returnPressed, this, [this] {
    core_.Command("talk " + allTalk_->text().toStdString());
    allTalk_->clear();
  });

  TDedicatedSettings& s = core_.Settings();
  auto* options = new QWidget;
  auto* form = new QFormLayout(options);
  serverName_ = new QLineEdit(QString::fromStdString(s.ServerName));
  serverName_->setToolTip("Name displayed on master server");
  password_ = new QLineEdit(QString::fromStdString(s.ServerPassword));
  password_->setEchoMode(QLineEdit::Password);
  password_->setMaxLength(25);
  password_->setToolTip("If set then the server will require a password. Leave blank for no password");
  autoKick_ = new QLineEdit(QString::number(s.AutoKickTime));
  autoKick_->setToolTip("If a player doesn't ready up within this time he will be kicked");
  form->addRow("Server Name", serverName_);
  form->addRow("Password", password_);
  form->addRow("Auto Kick Time (Minutes)", autoKick_);
  QComboBox* pause = BoolCombo(s.PauseAllowed, s.PauseAllowed);
  pause->setToolTip("If true players can pause the game");
  QComboBox* relaunch = BoolCombo(s.RelaunchOnError, s.RelaunchOnError);
  relaunch->setToolTip("If true the dedicated server will re-launch its self if there was an error");
  QComboBox* start = BoolCombo(s.StartOnLaunch, s.StartOnLaunch);
  start->setToolTip("If true when the dedicated server is launched it will automaticaly run the server");
  hasWindow_ = BoolCombo(s.HasWindow, s.HasWindow);
  hasWindow_->setToolTip("If true it will create a window which you can view matches through");
  form->addRow("Pause Allowed", pause);
  form->addRow("Relaunch on Error", relaunch);
  form->addRow("Start Server when Launched", start);
  form->addRow("Debug Window (Recommended Off)", hasWindow_);
  pages_->addTab(options, "Options");
  connect(serverName_, &QLineEdit::textEdited, this, [this](const QString& t) {
    core_.Settings().ServerName = t.toStdString();
    core_.SaveSettings();
  });
  connect(password_, &QLineEdit::textEdited, this, [this](const QString& t) {
    core_.Settings().ServerPassword = PasswordFromEdit(t.toStdString());
    core_.SaveSettings();
  });
  connect(autoKick_, &QLineEdit::textEdited, this, [this](const QString& t) {
    core_.Settings().AutoKickTime = AutoKickTimeFromText(t.toStdString());
    core_.SaveSettings();
  });

  QMenu* file = menuBar()->addMenu("File");
  file->addAction("Run Server", this, [this] { core_.Command("run"); });
  file->addAction("Stop Server", this, [this] { core_.Command("stop"); });
  file->addSeparator();
  file->addAction("Close", this, [this] { close(); });

  for (const std::string& l : core_.Log().Lines()) log_->addItem(QString::fromStdString(l));
  core_.Log().OnLine = [this](const std::string& l) { AddLine(QString::fromStdString(l)); };
  setWindowTitle(QString::fromStdString(s.ServerName));
}

QComboBox* TServerWindow::BoolCombo(bool value, bool& field) {
  auto* c = new QComboBox;
  c->addItems({"False", "True"});
  c->setCurrentIndex(value ? 1 : 0);
  connect(c, &QComboBox::currentIndexChanged, this, [this, &field](int i) {
    field = i == 1;
    core_.SaveSettings();
  });
  return c;
}

void TServerWindow::AddLine(const QString& line) {
  log_->addItem(line);
  log_->clearSelection();
  log_->setCurrentRow(log_->count() - 1);
}

}  // namespace zk
