#ifdef ZK_SERVER_WINDOW
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>

#include <QLabel>
#include <QPushButton>

#include <unistd.h>

#include <map>

#include "server/DedicatedCore.h"
#include "server/ServerHosting.h"
#include "server/ServerStatus.h"
#include "server/window/ServerWindow.h"
#include "tests/common/TempGameFolder.h"
#include "tests/multiplayer/LobbyTestData.h"
#include "tests/server/LoopbackSession.h"

// The font configuration library keeps a cache of its own to the end of the program.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace zk {
namespace {

// One application for the program's life, never destroyed: its end at exit would come after the
// platform plug-in it holds has been unloaded.
QApplication& App() {
  static int argc = 1;
  static char name[] = "zk_test_server";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// The core started with hosting off.
void StartStopped(TDedicatedCore& core) {
  core.Settings().StartOnLaunch = false;
  SaveDedicatedSettings(core.IniPath(), core.Settings());
  core.Start();
}

// The log's lines go to the console beside the window, and only to the console once the window
// is gone (the program logs its stop after closing it).
TEST(ServerWindow, TheLogGoesWhereItWentBeforeOnceTheWindowIsGone) {
  App();
  test::TempGameFolder dir("dedi_window_gone");
  TDedicatedCore core(dir.Path().string(), nullptr, [] { return std::string("[t]"); });
  std::vector<std::string> console;
  core.Log().OnLine = [&](const std::string& l) { console.push_back(l); };
  StartStopped(core);
  {
    TServerWindow w(core);
    core.Log().Add("with the window");
    EXPECT_TRUE(w.LogList()->item(w.LogList()->count() - 1)->text().contains("with the window"));
  }
  core.Log().Add("after the window");
  ASSERT_GE(console.size(), 2u);
  EXPECT_NE(console[console.size() - 2].find("with the window"), std::string::npos);
  EXPECT_NE(console.back().find("after the window"), std::string::npos);
}

// The window shows the core's log as it grows and writes each option at once.
TEST(ServerWindow, ShowsTheLogAndSavesOptions) {
  App();
  test::TempGameFolder dir("dedi_window");
  TDedicatedCore core(dir.Path().string(), nullptr, [] { return std::string("[t]"); });
  StartStopped(core);
  TServerWindow w(core);
  w.show();
  EXPECT_EQ(w.Pages()->tabText(0), "Status");
  EXPECT_EQ(w.windowTitle(), "Brenmark Dedicated Server (v1.10)");
  EXPECT_FALSE(w.windowIcon().isNull());
  int before = w.LogList()->count();
  ASSERT_GT(before, 0);
  core.Command("talk hello");
  ASSERT_EQ(w.LogList()->count(), before + 1);
  EXPECT_EQ(w.LogList()->currentRow(), before);
  // A resize selects the newest line again, whatever the operator had chosen.
  w.LogList()->setCurrentRow(0);
  w.resize(w.width() + 40, w.height() + 30);
  QApplication::processEvents();
  EXPECT_EQ(w.LogList()->currentRow(), before);
  EXPECT_EQ(w.LogList()->selectedItems().size(), 1);

  w.AutoKickTimeEdit()->clear();
  QTest::keyClicks(w.AutoKickTimeEdit(), "1");
  EXPECT_EQ(LoadDedicatedSettings(core.IniPath()).AutoKickTime, 2u);
  w.ServerNameEdit()->clear();
  QTest::keyClicks(w.ServerNameEdit(), "Night");
  w.PasswordEdit()->clear();
  QTest::keyClicks(w.PasswordEdit(), "abcdefghijklmnopqrstuvwxyz0123");
  EXPECT_EQ(w.PasswordEdit()->text().size(), 25);
  w.HasWindowCombo()->setCurrentIndex(1);
  TDedicatedSettings saved = LoadDedicatedSettings(core.IniPath());
  EXPECT_EQ(saved.ServerName, "Night");
  EXPECT_EQ(saved.ServerPassword, "abcdefghijklmnopqrst");
  EXPECT_TRUE(saved.HasWindow);

  QTest::keyClicks(w.AllTalkEdit(), "hi all");
  QTest::keyClick(w.AllTalkEdit(), Qt::Key_Return);
  EXPECT_TRUE(w.LogList()->item(w.LogList()->count() - 1)->text().endsWith("SERVER: hi all"));
  core.Log().OnLine = nullptr;
}

// Two maps, the first with two game types; the options of a type come from its description.
struct TDescFiles {
  std::map<std::string, std::string> descs = {
      {"Missions\\_multiplayer\\Ford\\MultiDescDuel.wri",
       "CHECKBOX 3 Crates default TRUE a b LISTBOX 5 Start count 3 items Quick Slow Late default 2 x y z"},
      {"Missions\\_multiplayer\\Ford\\MultiDescLong.wri", "CHECKBOX 4 Night default FALSE a b"},
      {"Missions\\_multiplayer\\Ridge\\MultiDescDuel.wri", ""}};
  mp::TLobbyFiles Get() const {
    mp::TLobbyFiles f;
    f.mapFolders = [](bool) { return std::vector<std::string>{"Ford", "^Hidden", "Ridge"}; };
    f.listFiles = [this](const std::string& folder, const std::string&) {
      std::vector<std::string> files;
      const std::string prefix = "Missions\\_multiplayer\\" + folder.substr(22) + "\\";
      for (const auto& [name, text] : descs)
        if (name.rfind(prefix, 0) == 0) files.push_back(name.substr(prefix.size()));
      return files;
    };
    f.readFile = [this](const std::string& name, std::string& bytes) {
      const auto it = descs.find(name);
      if (it == descs.end()) return false;
      bytes = mp::test::Wri(it->second);
      return true;
    };
    return f;
  }
};

// The game settings page: a new list holds one game of the first map with the description's
// defaults (a check box's TRUE is item 0); choosing another type rebuilds the options and
// another map resets the type; an option change stores the chosen item; Save and Load go
// through the file dialogs.
TEST(ServerWindow, GameSettingsEditTheListOfGames) {
  App();
  test::TempGameFolder dir("dedi_window_games");
  TDedicatedCore core(dir.Path().string(), nullptr, [] { return std::string("[t]"); });
  StartStopped(core);
  TDescFiles files;
  TServerWindow w(core, nullptr, files.Get());
  ASSERT_EQ(core.Games().Count(), 1);
  const TGame& first = *core.Games().Get(0);
  EXPECT_EQ(first.MapFolder, "Ford");
  EXPECT_EQ(first.GameType, "Duel");
  EXPECT_EQ(first.Settings[3], 0);
  EXPECT_EQ(first.Settings[5], 2);
  EXPECT_EQ(w.SelectedMap()->count(), 2) << "a map whose name begins with ^ is left out";
  ASSERT_EQ(w.Settings().size(), 2u);
  EXPECT_EQ(w.Settings()[1].control->currentText(), "Late");

  w.Settings()[0].control->setCurrentIndex(1);
  EXPECT_EQ(core.Games().Get(0)->Settings[3], 1);
  w.SelectedGameType()->setCurrentIndex(1);
  EXPECT_EQ(core.Games().Get(0)->GameType, "Long");
  ASSERT_EQ(w.Settings().size(), 1u);
  EXPECT_EQ(w.Settings()[0].index, 4);
  w.SelectedMap()->setCurrentIndex(1);
  EXPECT_EQ(core.Games().Get(0)->MapFolder, "Ridge");
  EXPECT_EQ(core.Games().Get(0)->GameType, "Duel");
  EXPECT_TRUE(w.Settings().empty());
  EXPECT_EQ(core.Games().Get(0)->Settings[3], 1) << "the settings stay until an option changes";

  w.AddGame();
  ASSERT_EQ(core.Games().Count(), 2);
  EXPECT_EQ(w.GameBox()->currentText(), "Game 2");
  EXPECT_EQ(core.Games().Get(1)->MapFolder, "Ford");
  w.GameBox()->setCurrentIndex(0);
  EXPECT_EQ(w.SelectedMap()->currentText(), "Ridge");

  const QString path = QString::fromStdString(dir.Dir() + "dedigames/two.game");
  QString asked;
  w.chooseFile = [&](bool save, const QString& folder) {
    asked = folder;
    return save ? path : QString();
  };
  w.SaveGames();
  EXPECT_TRUE(asked.endsWith("/dedigames"));
  EXPECT_EQ(LoadDedicatedSettings(core.IniPath()).LastLoadedGames, path.toStdString());
  core.Games().Clear();
  w.LoadGames();  // cancelled
  EXPECT_EQ(core.Games().Count(), 0);
  w.chooseFile = [&](bool, const QString&) { return path; };
  w.LoadGames();
  ASSERT_EQ(core.Games().Count(), 2);
  EXPECT_EQ(w.GameBox()->count(), 2);
  EXPECT_EQ(core.Games().Get(0)->MapFolder, "Ridge");
  core.Log().OnLine = nullptr;
}

// Without a hosted session the status page shows the stopped state, its time growing by half a
// second per update, no players and no Kick.
TEST(ServerWindow, StatusOfAStoppedServer) {
  App();
  test::TempGameFolder dir("dedi_window_status");
  TDedicatedCore core(dir.Path().string(), nullptr, [] { return std::string("[t]"); });
  StartStopped(core);
  TServerWindow w(core);
  EXPECT_EQ(w.GameStateLabel()->text(), "Game State: Server Stopped");
  EXPECT_EQ(w.StateTimeLabel()->text(), "0 Second");
  for (int i = 0; i < 5; ++i) w.RefreshStatus();
  EXPECT_EQ(w.StateTimeLabel()->text(), "2 Seconds");
  EXPECT_EQ(w.PlayersLabel()->text(), "Players");
  EXPECT_EQ(w.PlayerList()->count(), 0);
  EXPECT_FALSE(w.KickButton()->isEnabled());
  EXPECT_FALSE(w.TeamErrorLabel()->isVisible());
  core.Log().OnLine = nullptr;
}

// A hosted lobby with one player: the status page lists him as not ready, Kick sends the kick of
// his identifier, and in ladder mode the log says he needs to log in.
TEST(ServerWindow, StatusOfAHostedLobbyAndKick) {
  App();
  mp::test::LoadSampleTexts();
  test::TempGameFolder dir("dedi_window_hosted");
  TDedicatedCore core(dir.Path().string(), nullptr, [] { return std::string("[t]"); });
  const uint16_t port = static_cast<uint16_t>(35000 + (getpid() * 5) % 20000);
  TDescFiles files;
  TServerHosting hosting(
      core,
      [port] { return test::LoopbackSession("SERVER", port); },
      files.Get(), nullptr);
  core.SetHost(&hosting);
  StartStopped(core);
  ASSERT_TRUE(core.Command("run"));
  ASSERT_TRUE(hosting.Hosting());
  std::unique_ptr<mp::TMultiSession> annSession = test::LoopbackSession("Ann", port);
  mp::TMultiSession& ann = *annSession;
  ann.StartClient();
  ASSERT_TRUE(ann.Join(mp::TSockAddr::Ipv4(127, 0, 0, 1, port), 150));
  TServerWindow w(core, &hosting, files.Get());
  for (int i = 0; i < 300 && hosting.PlayerRows().size() != 1; ++i) {
    core.Tick();
    QTest::qWait(10);
  }
  w.RefreshStatus();
  EXPECT_EQ(w.GameStateLabel()->text(), "Game State: Server Running - ChatRoom");
  EXPECT_EQ(w.PlayersLabel()->text(), "Players (1)");
  ASSERT_EQ(w.PlayerList()->count(), 1);
  EXPECT_EQ(w.PlayerList()->item(0)->text(), "Ann [Not Ready]");
  // In ladder mode a player without a ladder login is named in the log.
  hosting.Session()->SendLobbyCommand(16, 1, 0, 0, "");
  auto logged = [&] {
    for (const std::string& l : core.Log().Lines())
      if (l.find("Player \"Ann\" Needs to login") != std::string::npos) return true;
    return false;
  };
  for (int i = 0; i < 300 && !logged(); ++i) {
    core.Tick();
    QTest::qWait(10);
  }
  EXPECT_TRUE(logged());
  ASSERT_TRUE(w.KickButton()->isEnabled());
  ASSERT_EQ(hosting.PlayerRows().size(), 1u);
  // The row may be gone as soon as the kick is handled: its player is taken before.
  const auto annId = hosting.PlayerRows()[0].second.playerId;
  w.PlayerList()->setCurrentRow(0);
  QTest::mouseClick(w.KickButton(), Qt::LeftButton);
  ASSERT_FALSE(hosting.Trace().empty());
  EXPECT_EQ(hosting.Trace().back(), (THostedCommand{13, annId, 0, ""}));
  ann.Disconnect();
  core.Shutdown();
  core.Log().OnLine = nullptr;
}

}  // namespace
}  // namespace zk
#endif

namespace zk {
namespace {

TEST(ServerStatus, DurationsStatesAndPlayerRows) {
  struct Case { double seconds; const char* text; };
  for (const Case& c : {Case{0, "0 Second"}, {1, "1 Second"}, {59.9, "59 Seconds"}, {60, "1 Minute 0 Second"},
                        {3601, "1 Hour 1 Second"}, {7325, "2 Hours 2 Minutes 5 Seconds"}})
    EXPECT_EQ(FormatDuration(c.seconds), c.text) << c.seconds;
  EXPECT_EQ(SessionStateName(1), "Server Running - ChatRoom");
  EXPECT_EQ(SessionStateName(4), "Server Running - InGame");
  EXPECT_EQ(SessionStateName(200), "Undef");
  EXPECT_EQ(PlayerStatusText("Ann", 1, false, false, true, false, 0), "Ann [Not Ready]");
  EXPECT_EQ(PlayerStatusText("Ann", 3, false, true, true, false, 0), "Ann [Loaded]");
  EXPECT_EQ(PlayerStatusText("Ann", 4, false, false, true, false, 0), "Ann [Responding]");
  EXPECT_EQ(PlayerStatusText("Ann", 4, false, false, true, true, 12500), "Ann [No Responce - 17]");
  EXPECT_EQ(PlayerStatusText("Ann", 4, false, false, false, true, 0), "Ann [Dead]");
}

}  // namespace
}  // namespace zk
