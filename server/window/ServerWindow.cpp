/*
 * Builds the operator's window: a status page polled by a timer, a page that edits the list of
 * games, a page of server options and a menu. Commands go to the core as text, while edits are
 * written straight into its games and settings. On the games page a choice runs downwards: the
 * game picks the map, the map fills the types, and the type builds the option boxes. updating_
 * marks the times when the window itself makes those choices, so that they are not written back
 * into a game. hosting_ may be null, and each use allows for that.
 */
#include "server/window/ServerWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <strings.h>

#include "engine/multiplayer/MMultiDesc.h"
#include "server/DedicatedCore.h"
#include "server/ServerHosting.h"
#include "server/ServerStatus.h"

namespace zk {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A small server cabinet: a dark case with three lit drive bays.
QIcon ServerIcon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(QColor(20, 24, 30));
  p.setBrush(QColor(58, 66, 80));
  p.drawRoundedRect(6, 2, 20, 28, 3, 3);
  for (int i = 0; i < 3; ++i) {
    p.fillRect(9, 6 + i * 7, 14, 4, QColor(30, 34, 42));
    p.fillRect(20, 7 + i * 7, 2, 2, i == 0 ? QColor(90, 230, 110) : QColor(240, 180, 60));
  }
  // The painter has to let go of the pixmap before the icon takes it.
  p.end();
  return QIcon(pixmap);
}

}  // namespace

// The handler set in the constructor captures this window, so it must not outlive it. An observer
// put in place after the window was made is replaced here too, so later ones have to be removed
// first.
TServerWindow::~TServerWindow() { core_.Log().OnLine = formerLine_; }

TServerWindow::TServerWindow(TDedicatedCore& core, TServerHosting* hosting, mp::TLobbyFiles files, QWidget* parent)
    : QMainWindow(parent), core_(core), hosting_(hosting), files_(std::move(files)) {
  pages_ = new QTabWidget(this);
  setCentralWidget(pages_);
  BuildStatusPage();
  BuildGameSettingsPage();
  BuildOptionsPage();
  BuildMenu();
  // An empty path means that the operator cancelled; LoadGames and SaveGames then do nothing.
  chooseFile = [this](bool save, const QString& folder) {
    return save ? QFileDialog::getSaveFileName(this, "Save Games", folder, "ZK Game List (*.game)")
                : QFileDialog::getOpenFileName(this, "Load Games", folder, "ZK Game List (*.game)");
  };
  // Comes after the pages are built, because log_ must exist, and before OnLine is replaced. A
  // line logged while the pages were built is therefore in Lines() already and appears once.
  for (const std::string& l : core_.Log().Lines()) log_->addItem(Q(l));
  // The lines still go wherever they went before (the console) as well.
  formerLine_ = core_.Log().OnLine;
  core_.Log().OnLine = [this](const std::string& l) {
    if (formerLine_) formerLine_(l);
    AddLine(Q(l));
  };
  // The program's title is the window's caption; the icon is the program's too.
  setWindowTitle(kTitle);
  setWindowIcon(ServerIcon());
  if (qApp) {
    QApplication::setApplicationDisplayName(kTitle);
    QApplication::setWindowIcon(windowIcon());
  }
  auto* stats = new QTimer(this);
  connect(stats, &QTimer::timeout, this, [this] { RefreshStatus(); });
  stats->start(500);
  RefreshStatus();
}

// ---- status ------------------------------------------------------------------------------------

void TServerWindow::BuildStatusPage() {
  // Widgets made without a parent here are taken over by the layouts and by addTab, so nothing has
  // to delete them.
  auto* status = new QWidget;
  auto* sl = new QVBoxLayout(status);
  auto* top = new QHBoxLayout;
  gameState_ = new QLabel("GameState:");
  stateTime_ = new QLabel;
  stateTime_->setAlignment(Qt::AlignRight);
  top->addWidget(gameState_, 1);
  top->addWidget(stateTime_);
  sl->addLayout(top);
  teamError_ = new QLabel("Launch Status:");
  sl->addWidget(teamError_);
  playersLabel_ = new QLabel("Players");
  sl->addWidget(playersLabel_);
  players_ = new QListWidget;
  sl->addWidget(players_);
  kick_ = new QPushButton("Kick Selected");
  sl->addWidget(kick_);
  connect(kick_, &QPushButton::clicked, this, [this] {
    const int row = players_->currentRow();
    // The list's rows follow PlayerRows, whose order KickRow counts in. Only RefreshStatus changes
    // the list, so the item is still there to be logged after the kick; its text includes the
    // status mark, such as "[Ready]".
    if (row >= 0 && hosting_ && hosting_->KickRow(row)) core_.Log().Add("Kicked " + players_->item(row)->text().toStdString());
  });
  logLabel_ = new QLabel;
  sl->addWidget(logLabel_);
  log_ = new QListWidget;
  sl->addWidget(log_, 1);
  sl->addWidget(new QLabel("AllTalk:"));
  auto* talk = new QHBoxLayout;
  allTalk_ = new QLineEdit;
  auto* submit = new QPushButton("Submit");
  talk->addWidget(allTalk_, 1);
  talk->addWidget(submit);
  sl->addLayout(talk);
  pages_->addTab(status, "Status");
  auto send = [this] {
    if (!allTalk_->text().isEmpty()) core_.Command("talk " + allTalk_->text().toStdString());
    allTalk_->clear();
  };
  connect(allTalk_, &QLineEdit::returnPressed, this, send);
  connect(submit, &QPushButton::clicked, this, send);
}

void TServerWindow::RefreshStatus() {
  const uint8_t state = hosting_ ? hosting_->SessionState() : 5;
  if (state == lastState_) {
    // One beat of the constructor's 500 ms timer; the two have to be changed together. The time
    // shown is a count of beats, not a clock reading.
    stateSeconds_ += 0.5;
  } else {
    stateSeconds_ = 0;
    lastState_ = state;
  }
  const bool withPlayers = state == 1 || state == 3 || state == 4;
  // Without hosting, or in a state without players, this is an empty list of the same type; the
  // decltype does not evaluate hosting_. Rows therefore exist only when hosting_ is set, which the
  // NotHeardMs call below relies on.
  const auto rows = hosting_ && withPlayers ? hosting_->PlayerRows() : decltype(hosting_->PlayerRows()){};
  playersLabel_->setText(withPlayers ? "Players (" + QString::number(rows.size()) + ")" : "Players");
  gameState_->setText(Q("Game State: " + SessionStateName(state)));
  const std::string error = hosting_ ? hosting_->SetupError() : std::string();
  teamError_->setText(Q("Launch Status: " + error));
  teamError_->setVisible(!error.empty() && state == 1);
  stateTime_->setText(Q(FormatDuration(stateSeconds_)));
  std::vector<int32_t> ids;
  for (const auto& [slot, p] : rows) ids.push_back(p.playerId);
  // Comparing the ids keeps the operator's selected row through the refreshes: while the same
  // players are there, only the item texts are rewritten.
  if (ids != rowIds_) {
    // Another player in a slot, or another count: the list is made anew.
    players_->clear();
    for (size_t i = 0; i < rows.size(); ++i) players_->addItem(QString());
    rowIds_ = ids;
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& [slot, p] = rows[i];
    players_->item(int(i))->setText(Q(PlayerStatusText(p.name, state, p.ready, p.loadedFlag, p.present, p.noResponse,
                                                         hosting_->NotHeardMs(slot))));
  }
  // Kicking by hand is offered in the chat room state only, and not for an empty list.
  kick_->setEnabled(players_->count() > 0 && state == 1);
  logLabel_->setText("Log (dedilog" + QString::number(core_.Settings().LastLogID) + ".txt)");
}

void TServerWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (log_) FollowLog();
}

// The log keeps its newest line selected and in sight.
void TServerWindow::FollowLog() {
  log_->clearSelection();
  // On an empty list this is row -1, which selects nothing.
  log_->setCurrentRow(log_->count() - 1);
}

void TServerWindow::AddLine(const QString& line) {
  log_->addItem(line);
  FollowLog();
}

// ---- game settings -----------------------------------------------------------------------------

void TServerWindow::BuildGameSettingsPage() {
  auto* page = new QWidget;
  auto* pl = new QVBoxLayout(page);
  auto* games = new QHBoxLayout;
  games->addWidget(new QLabel("Games"));
  gameBox_ = new QComboBox;
  games->addWidget(gameBox_, 1);
  auto* add = new QPushButton("Add");
  auto* del = new QPushButton("Delete");
  del->setEnabled(false);
  games->addWidget(add);
  games->addWidget(del);
  pl->addLayout(games);
  auto* form = new QFormLayout;
  selectedMap_ = new QComboBox;
  selectedType_ = new QComboBox;
  form->addRow("Selected Map", selectedMap_);
  form->addRow("Selected Game Type", selectedType_);
  pl->addLayout(form);
  settingsPanel_ = new QWidget;
  // Room for the grid of BuildSettingsList: five columns of 170 and seven rows of 40, so 850 by
  // 280.
  settingsPanel_->setMinimumSize(5 * 170, 7 * 40);
  pl->addWidget(settingsPanel_, 1);
  pages_->addTab(page, "Game Settings");

  // Empty names and those beginning with '^' are left out. A map's place in mapFolders_ is also
  // its index in the box, so both have to be filled in the same order.
  if (files_.mapFolders)
    for (const std::string& name : files_.mapFolders(false))
      if (!name.empty() && name[0] != '^') mapFolders_.push_back(name);
  for (const std::string& m : mapFolders_) selectedMap_->addItem(Q(m));
  // Connected after the maps are added, so that filling the box does not run MapChanged.
  connect(add, &QPushButton::clicked, this, [this] { AddGame(); });
  connect(gameBox_, &QComboBox::currentIndexChanged, this, [this] { GameBoxChanged(); });
  connect(selectedMap_, &QComboBox::currentIndexChanged, this, [this] { MapChanged(); });
  connect(selectedType_, &QComboBox::currentIndexChanged, this, [this] { GameTypeChanged(); });
  // A new server's list holds one game.
  if (core_.Games().Count() == 0 && !mapFolders_.empty()) AddGame();
  UpdateGameBox();
  MapChanged();
}

int32_t TServerWindow::ChosenGame() const {
  const int i = gameBox_->currentIndex();
  // The box can list more games than the core holds, as after a shorter list was loaded and before
  // UpdateGameBox runs; such an index counts as no choice.
  return i >= 0 && i < core_.Games().Count() ? i : -1;
}

void TServerWindow::UpdateGameBox() {
  // Blocked so that clearing and refilling do not run GameBoxChanged for each step.
  QSignalBlocker block(gameBox_);
  gameBox_->clear();
  for (int i = 0; i < core_.Games().Count(); ++i) gameBox_->addItem("Game " + QString::number(i + 1));
  block.unblock();
  if (gameBox_->count() > 0) {
    gameBox_->setCurrentIndex(0);
    // The first item added to an empty box becomes current by itself, so setCurrentIndex(0)
    // changes nothing and sends no signal. The explicit call is what shows the game.
    GameBoxChanged();
  }
}

void TServerWindow::GameBoxChanged() {
  const int32_t g = ChosenGame();
  if (g < 0) return;
  const TGame& game = *core_.Games().Get(g);
  // Set while the game's values are put into the boxes, so MapChanged and GameTypeChanged do not
  // write to the game. It is cleared at the end without regard to its former value, so this method
  // must not be called inside another updating_ stretch.
  updating_ = true;
  auto find = [](const std::vector<std::string>& names, const std::string& name) {
    // Upper and lower case are the same here. With the names "Alps" and "Delta", "delta" gives 1
    // and an unknown name gives 0, the first; only an empty list gives -1.
    for (size_t i = 0; i < names.size(); ++i)
      if (::strcasecmp(names[i].c_str(), name.c_str()) == 0) return int(i);
    return names.empty() ? -1 : 0;
  };
  {
    QSignalBlocker block(selectedMap_);
    selectedMap_->setCurrentIndex(find(mapFolders_, game.MapFolder));
  }
  // Called directly, because the box was blocked and its index may not have changed. It refills
  // gameTypes_ for this map, so the game's type can be looked up only after it.
  MapChanged();
  {
    QSignalBlocker block(selectedType_);
    selectedType_->setCurrentIndex(find(gameTypes_, game.GameType));
  }
  GameTypeChanged();
  // For a game being added the new boxes stay at their defaults, which AddGame stores afterwards.
  if (!addingGame_)
    for (TSettingControl& s : settings_) {
      QSignalBlocker block(s.control);
      // Settings is indexed by the option's own number, not by its place on the page. A stored
      // item that the box does not have leaves the default showing.
      const int32_t item = game.Settings[size_t(s.index)];
      if (item >= 0 && item < s.control->count()) s.control->setCurrentIndex(item);
    }
  updating_ = false;
}

void TServerWindow::MapChanged() {
  const int m = selectedMap_->currentIndex();
  // gameTypes_ and the type box are emptied and filled together, so that an index in one is valid
  // in the other.
  gameTypes_.clear();
  {
    QSignalBlocker block(selectedType_);
    selectedType_->clear();
    if (m >= 0 && m < int(mapFolders_.size()) && files_.listFiles) {
      for (const std::string& file :
           files_.listFiles("missions\\_multiplayer\\" + mapFolders_[size_t(m)], "MultiDesc*.wri")) {
        const std::string type = mp::GameTypeOfFile(file, false).substr(0, 255);
        gameTypes_.push_back(type);
        selectedType_->addItem(Q(type));
      }
    }
    if (!gameTypes_.empty()) selectedType_->setCurrentIndex(0);
  }
  // The box was blocked while it was filled, so the option boxes have to be rebuilt by this call.
  GameTypeChanged();
  const int32_t g = ChosenGame();
  // Reached with updating_ off when the operator picks a map; the choice then goes into the chosen
  // game.
  if (g >= 0 && !updating_ && m >= 0 && m < int(mapFolders_.size())) core_.Games().Get(g)->MapFolder = mapFolders_[size_t(m)];
}

void TServerWindow::GameTypeChanged() {
  const int m = selectedMap_->currentIndex(), t = selectedType_->currentIndex();
  // No valid choice gives an empty name, and an empty folder makes BuildSettingsList leave the
  // panel empty.
  const std::string folder = m >= 0 && m < int(mapFolders_.size()) ? mapFolders_[size_t(m)] : std::string();
  const std::string type = t >= 0 && t < int(gameTypes_.size()) ? gameTypes_[size_t(t)] : std::string();
  BuildSettingsList(folder, type);
  const int32_t g = ChosenGame();
  if (g >= 0 && !updating_ && t >= 0) core_.Games().Get(g)->GameType = type;
}

void TServerWindow::BuildSettingsList(const std::string& folder, const std::string& gameType) {
  // Hidden while it is rebuilt: Qt does not show children added to a visible widget by itself, but
  // showing the panel at the end shows them as well.
  settingsPanel_->hide();
  for (TSettingControl& s : settings_) {
    // The old boxes are deleted at once, so this method must not be reached from a signal of one
    // of them. OptionChanged keeps to that by not rebuilding the list.
    delete s.caption;
    delete s.control;
  }
  settings_.clear();
  std::string bytes, error;
  const std::string file = "Missions\\_multiplayer\\" + folder + "\\MultiDesc" + gameType + ".wri";
  std::vector<TGameOption> options;
  // A description that cannot be read leaves the list empty without a log line; only one that was
  // read and reported an error is logged.
  if (!folder.empty() && files_.readFile && files_.readFile(file, bytes)) options = ReadGameOptions(bytes, error);
  if (!error.empty()) core_.Log().Add("The options of " + file + " are damaged: " + error);
  // Seven to a column, at most five columns.
  for (size_t n = 0; n < options.size() && n < 35; ++n) {
    const TGameOption& o = options[n];
    TSettingControl s;
    s.index = o.Index;
    s.caption = new QLabel(Q(o.Caption), settingsPanel_);
    s.control = new QComboBox(settingsPanel_);
    for (const std::string& item : o.Items) s.control->addItem(Q(item));
    // Set before the signal is connected, so the default does not count as a change by the
    // operator.
    s.control->setCurrentIndex(o.DefaultItem);
    // The tenth option, n = 9, gives j = 1 and k = 2: its caption is at 175, 85 and its box at
    // 175, 100. Options from the 36th on get no box.
    const int j = int(n) / 7, k = int(n) % 7;
    s.caption->move(170 * j + 5, 40 * k + 5);
    s.control->move(170 * j + 5, 40 * k + 20);
    s.control->setFixedWidth(160);
    settings_.push_back(s);
    // Captures the option's number rather than a reference to its entry, because settings_ moves
    // its entries as it grows. The entry is looked up again when the signal comes.
    connect(s.control, &QComboBox::currentIndexChanged, this, [this, index = s.index] {
      for (const TSettingControl& c : settings_)
        if (c.index == index) OptionChanged(c);
    });
  }
  settingsPanel_->show();
}

void TServerWindow::OptionChanged(const TSettingControl& s) {
  const int32_t g = ChosenGame();
  if (g < 0) return;
  core_.Games().Get(g)->Settings[size_t(s.index)] = s.control->currentIndex();
  // Only a change to the game now being hosted concerns the open lobby; other games are just
  // stored.
  if (hosting_ && g == hosting_->CurrentGame()) hosting_->OptionsChanged();
}

void TServerWindow::AddGame() {
  if (mapFolders_.empty()) return;
  TGame& game = core_.Games().Add();
  game.MapFolder = mapFolders_.front();
  // The game box still points at the game chosen before. Without updating_, MapChanged would write
  // the first map and its first type into that one.
  updating_ = true;
  {
    QSignalBlocker block(selectedMap_);
    selectedMap_->setCurrentIndex(0);
  }
  MapChanged();
  updating_ = false;
  // MapChanged has just listed the first map's types; a map without any leaves the type empty.
  game.GameType = gameTypes_.empty() ? std::string() : gameTypes_.front();
  // UpdateGameBox shows the first game before the new one is selected below. The flag keeps stored
  // settings out of the boxes on both passes, so they hold the description's defaults.
  addingGame_ = true;
  UpdateGameBox();
  {
    QSignalBlocker block(gameBox_);
    // The new game is the last in the list. It has to be the chosen one before the loop at the
    // end, since OptionChanged writes into whichever game is chosen.
    gameBox_->setCurrentIndex(gameBox_->count() - 1);
  }
  GameBoxChanged();
  addingGame_ = false;
  // The new game keeps the description's defaults.
  for (const TSettingControl& s : settings_) OptionChanged(s);
}

QString TServerWindow::GamesFolder() const {
  const QString folder = QFileInfo(Q(core_.IniPath())).absolutePath() + "/dedigames";
  // Made on demand beside the settings file; mkpath also succeeds when the folder is already
  // there.
  QDir().mkpath(folder);
  return folder;
}

void TServerWindow::LoadGames() {
  const QString path = chooseFile(false, GamesFolder());
  if (path.isEmpty()) return;
  core_.LoadGames(path.toStdString());
  // The box still lists the former games and has to be refilled; the first game is then the one
  // shown.
  UpdateGameBox();
}

void TServerWindow::SaveGames() {
  const QString path = chooseFile(true, GamesFolder());
  if (!path.isEmpty()) core_.SaveGames(path.toStdString());
}

// ---- options and the menu ----------------------------------------------------------------------

void TServerWindow::BuildOptionsPage() {
  // A reference into the core. The boxes made by BoolCombo keep references to its fields, so the
  // core's settings must stay in place as long as the window exists.
  TDedicatedSettings& s = core_.Settings();
  auto* options = new QWidget;
  auto* form = new QFormLayout(options);
  serverName_ = new QLineEdit(Q(s.ServerName));
  serverName_->setToolTip("Name displayed on master server");
  password_ = new QLineEdit(Q(s.ServerPassword));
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
  // textEdited comes only from the operator's typing, not from text set by the program. The name
  // is stored and saved at each keystroke.
  connect(serverName_, &QLineEdit::textEdited, this, [this](const QString& t) {
    core_.Settings().ServerName = t.toStdString();
    core_.SaveSettings();
  });
  connect(password_, &QLineEdit::textEdited, this, [this](const QString& t) {
    // The password goes through the core's own setter, unlike the other fields here, which are
    // written directly and then saved.
    core_.SetPassword(t.toStdString());
  });
  connect(autoKick_, &QLineEdit::textEdited, this, [this](const QString& t) {
    core_.Settings().AutoKickTime = AutoKickTimeFromText(t.toStdString());
    core_.SaveSettings();
  });
}

void TServerWindow::BuildMenu() {
  QMenu* file = menuBar()->addMenu("File");
  // The menu sends the core text commands, the same way the AllTalk line does, and leaves it to
  // the core to act on them.
  file->addAction("Run Server", this, [this] { core_.Command("run"); });
  file->addAction("Stop Server", this, [this] { core_.Command("stop"); });
  file->addSeparator();
  file->addAction("Reset Current Game", this, [this] { core_.Command("reset"); });
  file->addSeparator();
  file->addAction("Load Games", this, [this] { LoadGames(); });
  file->addAction("Save Games", this, [this] { SaveGames(); });
  file->addSeparator();
  file->addAction("Close", this, [this] { close(); });
}

QComboBox* TServerWindow::BoolCombo(bool value, bool& field) {
  auto* c = new QComboBox;
  c->addItems({"False", "True"});
  c->setCurrentIndex(value ? 1 : 0);
  // Connected after the first value is set, so building the page saves nothing. The field is
  // captured by reference and must outlive the box; a local copy of the setting must not be
  // passed.
  connect(c, &QComboBox::currentIndexChanged, this, [this, &field](int i) {
    field = i == 1;
    core_.SaveSettings();
  });
  return c;
}

}  // namespace zk
