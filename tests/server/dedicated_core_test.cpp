/*
 * Checks the dedicated server's settings, log, game list and option parser on their own, then the
 * core that joins them and its crash reports. Small helpers build expected and damaged files byte
 * by byte, so a mistake shared by a writer and its reader would still show. The core is driven by
 * commands and ticks against a scripted host whose trace keeps the order of calls, or with no host
 * at all, and a fixed time stamp makes whole log lines comparable. Tests that write files do so in
 * a temporary folder. Where a run must not begin by itself, StartOnLaunch is switched off and
 * saved to the ini before Start.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/foundation/ULog.h"
#include "server/DedicatedCore.h"
#include "server/ServerCrash.h"
#include "tests/common/TempGameFolder.h"

namespace zk {
namespace {

// Binary mode keeps line ends and zero bytes as they are on disk. A file that can't be opened
// gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
  // The stream is a temporary, so it is closed and its bytes written out at the end of this
  // statement. An existing file is replaced.
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Utf16(const std::u16string& s, bool bom) {
  std::string out = bom ? "\xFF\xFE" : "";
  for (char16_t c : s) {
    out.push_back(char(c & 0xFF));
    out.push_back(char(c >> 8));
  }
  return out;
}

std::string FixedStamp() { return "[D T]"; }

TEST(DedicatedSettings, AutoKickTimeEditRule) {
  struct Case { const char* text; uint32_t minutes; };
  // Two minutes is the floor and also the answer for text that isn't wholly a number: "5x" gives
  // 2, not 5. A number too large for 32 bits is held at the maximum and doesn't wrap.
  for (const Case& c : {Case{"0", 2}, {"1", 2}, {"2", 2}, {"7", 7}, {"abc", 2}, {"", 2}, {"-3", 2}, {"5x", 2},
                        {"99999999999", UINT32_MAX}})
    EXPECT_EQ(AutoKickTimeFromText(c.text), c.minutes) << c.text;
  TDedicatedSettings s;
  s.AutoKickTime = 100000;  // 6e9 ms would wrap a 32-bit product
  EXPECT_EQ(s.AutoKickMs(), 6000000000ull);
}

TEST(DedicatedSettings, DefaultsRoundTripAndBadValues) {
  test::TempGameFolder dir("dedi_ini");
  std::string ini = dir.Dir() + "Dedicated.ini";
  // No ini exists yet, so these are the built-in defaults.
  TDedicatedSettings d = LoadDedicatedSettings(ini);
  EXPECT_EQ(d.ServerName, "DEDICATED SERVER");
  EXPECT_EQ(d.AutoKickTime, 5u);
  EXPECT_TRUE(d.PauseAllowed && d.RelaunchOnError && d.StartOnLaunch);
  EXPECT_FALSE(d.HasWindow);

  d.ServerName = "Night games";
  d.AutoKickTime = 9;
  d.HasWindow = true;
  d.PauseAllowed = false;
  d.LastLogID = 4;
  // 26 letters, of which the first 20 come back after saving and loading, up to "t".
  d.ServerPassword = "abcdefghijklmnopqrstuvwxyz";
  ASSERT_TRUE(SaveDedicatedSettings(ini, d));
  std::string text = ReadAll(ini);
  EXPECT_NE(text.find("HasWindow=1\r\n"), std::string::npos);
  EXPECT_NE(text.find("PauseAllowed=0\r\n"), std::string::npos);
  EXPECT_LT(text.find("ServerName="), text.find("AutoKickTime="));
  struct stat st{};
  ASSERT_EQ(::stat(ini.c_str(), &st), 0);
  // The mask picks the permission bits of group and others; all of them must be off.
  EXPECT_EQ(st.st_mode & 077, 0u) << "the file holds the password";
  TDedicatedSettings r = LoadDedicatedSettings(ini);
  EXPECT_EQ(r.ServerName, "Night games");
  EXPECT_EQ(r.AutoKickTime, 9u);
  EXPECT_TRUE(r.HasWindow);
  EXPECT_FALSE(r.PauseAllowed);
  EXPECT_EQ(r.LastLogID, 4);
  EXPECT_EQ(r.ServerPassword, "abcdefghijklmnopqrst");

  // Replaces the whole file, this time with bare line feeds, which the reader must accept too. The
  // 1 minute is raised to the floor of 2 and the negative log id becomes 0.
  WriteAll(ini, "[Main]\nAutoKickTime=1\nPauseAllowed=yes\nHasWindow=7\nLastLogID=-5\n");
  r = LoadDedicatedSettings(ini);
  EXPECT_EQ(r.AutoKickTime, 2u);
  EXPECT_TRUE(r.PauseAllowed);  // not a number: the default
  EXPECT_TRUE(r.HasWindow);     // any number but 0
  EXPECT_EQ(r.LastLogID, 0);
}

TEST(ServerLog, Utf16WithByteOrderMarkAppendedLineByLine) {
  test::TempGameFolder dir("dedi_log");
  int32_t id = 0;
  // The log works on the caller's id and changes it when it rolls over, so the variable must
  // outlive the log.
  TServerLog log(dir.Path().string(), id, nullptr, FixedStamp);
  log.Load();
  ASSERT_TRUE(log.Add("first"));
  std::string one = ReadAll(log.FileName());
  // Read while the log is still open: a line has to be on disk as soon as Add returns.
  EXPECT_EQ(one, Utf16(u"[D T] first\r\n", true));
  ASSERT_TRUE(log.Add("zweite \xc3\xa9"));
  std::string two = ReadAll(log.FileName());
  EXPECT_EQ(two, one + Utf16(u"[D T] zweite \u00e9\r\n", false));

  TServerLog again(dir.Path().string(), id, nullptr, FixedStamp);
  // Loading turns the file back into UTF-8 lines, without the mark and the line ends.
  again.Load();
  ASSERT_EQ(again.Lines().size(), 2u);
  EXPECT_EQ(again.Lines()[1], "[D T] zweite \xc3\xa9");
}

TEST(ServerLog, RollsOverAfterThirtyThousandLines) {
  test::TempGameFolder dir("dedi_roll");
  int32_t id = 3;
  std::vector<int32_t> saved;
  TServerLog log(dir.Path().string(), id, [&](int32_t n) { saved.push_back(n); }, FixedStamp);
  log.Load();
  std::string file3 = log.FileName();
  for (int i = 1; i <= TServerLog::kLinesPerFile; ++i) log.Add("l");
  // The line that fills the file also moves the id on, before anything is written to the next one.
  // The callback runs once, with the new id, so that it can be stored.
  EXPECT_EQ(id, 4);
  EXPECT_EQ(saved, std::vector<int32_t>{4});
  std::string full = ReadAll(file3);
  // Two bytes for the mark, then 18 for each line: "[D T] l" with its line end is 9 units of 2
  // bytes.
  EXPECT_EQ(full.size(), 2 + size_t(TServerLog::kLinesPerFile) * 2 * std::u16string(u"[D T] l\r\n").size());
  log.Add("next");
  // The new file starts with a mark of its own, and the full one is no longer touched.
  EXPECT_EQ(ReadAll(dir.Dir() + "dedilog4.txt"), Utf16(u"[D T] next\r\n", true));
  EXPECT_EQ(ReadAll(file3), full);

  // A full file found at start is left as it is; logging goes on in the next one.
  int32_t id2 = 3;
  TServerLog reopened(dir.Path().string(), id2, [&](int32_t n) { saved.push_back(n); }, FixedStamp);
  reopened.Load();
  EXPECT_EQ(id2, 4);
  EXPECT_TRUE(reopened.Lines().empty());
  EXPECT_EQ(ReadAll(file3), full);
}

// The first game fills both ends of the settings, index 0 and index 30, one of them negative; the
// second has no game type, which covers an empty string in the file.
TGames TwoGames() {
  TGames g;
  TGame& a = g.Add();
  a.MapFolder = "Ridge";
  a.GameType = "Skirmish";
  a.Settings[0] = 1;
  a.Settings[30] = -7;
  TGame& b = g.Add();
  b.MapFolder = "Delta";
  return g;
}

TEST(GameList, FileSizeAndRoundTrip) {
  TGames g = TwoGames();
  std::string bytes = g.Serialize();
  // 4 bytes of count, then for each game a 2-byte length before each of the two names, 4 bytes for
  // the highest index and 31 settings of 4 bytes: 4 + 145 + 137 = 286.
  EXPECT_EQ(bytes.size(), 4u + (2 + 5 + 2 + 8 + 4 + 124) + (2 + 5 + 2 + 0 + 4 + 124));
  TGames r;
  ASSERT_EQ(r.Deserialize(bytes), "");
  ASSERT_EQ(r.Count(), 2);
  EXPECT_EQ(r.Get(0)->GameType, "Skirmish");
  EXPECT_EQ(r.Get(0)->Settings, g.Get(0)->Settings);
  EXPECT_EQ(r.Get(1)->MapFolder, "Delta");
  // An index past the end gives null, so callers have to check.
  EXPECT_EQ(r.Get(2), nullptr);
}

// Builds one game by hand, with h as the highest settings index: h + 1 values follow, and -1
// writes none. The length's high byte is fixed at 0, so the map name must stay under 256 bytes.
std::string Record(const std::string& map, int32_t h, int32_t fill) {
  std::string r;
  auto i32 = [&r](int32_t v) { for (int k = 0; k < 4; ++k) r.push_back(char((uint32_t(v) >> (8 * k)) & 0xFF)); };
  r.push_back(char(map.size()));
  r.push_back(0);
  r += map;
  // The empty game type's length. The explicit 2 is needed, as a plain literal would end at its
  // first zero byte.
  r += std::string("\0\0", 2);
  i32(h);
  for (int k = 0; k <= h; ++k) i32(fill);
  return r;
}

// The list's leading count, low byte first; on its own it also serves as a damaged file that
// promises games and holds none.
std::string Count(int32_t n) {
  std::string r;
  for (int k = 0; k < 4; ++k) r.push_back(char((uint32_t(n) >> (8 * k)) & 0xFF));
  return r;
}

TEST(GameList, DamagedFilesAreRefusedWhole) {
  struct Case { const char* what; std::string bytes; bool ok; };
  // The cut at 40 bytes leaves 9 bytes of names and index and 31 of settings, so it falls inside
  // the eighth value.
  const Case cases[] = {
      {"no count", "\x01\x00", false},
      {"negative count", Count(-1), false},
      {"count beyond the file", Count(1000000) + Record("M", 30, 1), false},
      {"H above 30", Count(1) + Record("M", 31, 1), false},
      {"ends inside settings", Count(1) + Record("M", 30, 1).substr(0, 40), false},
      {"name longer than the file", Count(1) + std::string("\xFF\x00", 2) + "M", false},
      {"negative H reads no settings", Count(1) + Record("M", -1, 0), true},
      {"short H", Count(1) + Record("M", 2, 9), true},
  };
  for (const Case& c : cases) {
    // Starts from a filled list, so that a count of 0 after a refusal proves the old games are
    // gone and no half-read game is left.
    TGames g = TwoGames();
    std::string err = g.Deserialize(c.bytes);
    EXPECT_EQ(err.empty(), c.ok) << c.what << ": " << err;
    if (!c.ok) { EXPECT_EQ(g.Count(), 0) << c.what; }
  }
  TGames g;
  ASSERT_EQ(g.Deserialize(Count(1) + Record("M", 2, 9)), "");
  // With a highest index of 2 the file fills settings 0 to 2, and the rest stay 0.
  EXPECT_EQ(g.Get(0)->Settings[2], 9);
  EXPECT_EQ(g.Get(0)->Settings[3], 0);
}

TEST(GameOptions, CheckBoxesListsAndBadIndices) {
  std::string err;
  // Keywords are taken in either case, names with or without quotes, and words that belong to no
  // option are passed over, both before the first one and after the last.
  auto opts = ReadGameOptions(Utf16(u"NAME \"x\" CHECKBOX 0 \"Fog\" default TRUE\r\n"
                                    u"checkbox 1 Trees default FALSE\r\n"
                                    u"LISTBOX 2 \"Start\" count 3 items Low Mid High default 1 more words\r\n", true),
                              err);
  EXPECT_EQ(err, "");
  ASSERT_EQ(opts.size(), 3u);
  EXPECT_TRUE(opts[0].CheckBox);
  EXPECT_EQ(opts[0].DefaultItem, 0);  // TRUE is the first item
  EXPECT_EQ(opts[1].DefaultItem, 1);
  // A check box's item order is the reverse of its value, TRUE being item 0, so item 0 becomes 1
  // and item 1 becomes 0. A list box passes its item number on unchanged.
  EXPECT_EQ(LobbySettingValue(opts[0], 0), 1);  // stored item 0 reaches the lobby as TRUE
  EXPECT_EQ(LobbySettingValue(opts[1], 1), 0);
  EXPECT_EQ(opts[2].Items, (std::vector<std::string>{"Low", "Mid", "High"}));
  EXPECT_EQ(opts[2].DefaultItem, 1);
  EXPECT_EQ(LobbySettingValue(opts[2], 2), 2);

  // The index must lie within 0 to 30, the range of a game's settings. The others promise more
  // items than follow, leave out the number after count, or give a default that is neither TRUE
  // nor FALSE.
  const char16_t* bad[] = {u"CHECKBOX 31 a default TRUE", u"CHECKBOX -1 a default TRUE",
                           u"LISTBOX 0 a count 5 items x y", u"LISTBOX 0 a count", u"CHECKBOX 0 a default MAYBE"};
  for (size_t i = 0; i < std::size(bad); ++i) {
    ReadGameOptions(Utf16(bad[i], true), err);
    EXPECT_NE(err, "") << "case " << i;
  }
}

// Writes each call into the trace before acting on it, so a run that throws is still recorded.
// Only "ann" counts as a known player.
class TScriptedHost : public IServerHost {
 public:
  void Run() override {
    trace.push_back("run");
    if (failRun) throw std::runtime_error("bad map");
  }
  void Stop() override { trace.push_back("stop"); }
  bool Kick(const std::string& p) override {
    trace.push_back("kick " + p);
    return p == "ann";
  }
  void Talk(const std::string& t) override { trace.push_back("talk " + t); }
  bool failRun = false;
  std::vector<std::string> trace;
};

bool LogHas(TDedicatedCore& core, const std::string& text) {
  for (const std::string& l : core.Log().Lines())
    if (l.find(text) != std::string::npos) return true;
  return false;
}

TEST(DedicatedCore, CommandsAndAFailingHandler) {
  test::TempGameFolder dir("dedi_core");
  TScriptedHost host;
  host.failRun = true;
  // The core is given a pointer to a host on the stack; the host is declared first and so is
  // destroyed last.
  TDedicatedCore core(dir.Path().string(), &host, FixedStamp);
  core.Start();  // StartOnLaunch: the run fails inside the host
  EXPECT_FALSE(core.Running());
  // The error is caught and logged rather than thrown out of Start, and the core can be told to
  // run again.
  EXPECT_TRUE(LogHas(core, "Error in run: bad map"));
  host.failRun = false;
  EXPECT_TRUE(core.Command("run"));
  EXPECT_TRUE(core.Running());
  EXPECT_TRUE(core.Command("kick ann"));
  // True means the command was understood, not that it worked: the unknown player shows only in
  // the log, while "dance" gives false.
  EXPECT_TRUE(core.Command("kick zed"));
  EXPECT_TRUE(LogHas(core, "No player named zed"));
  EXPECT_TRUE(core.Command("talk hello all"));
  EXPECT_FALSE(core.Command("dance"));
  core.Shutdown();
  EXPECT_FALSE(core.Running());
  // The failed first run is in the trace with no stop after it; the only stop comes from Shutdown,
  // which ends the second run. "dance" never reached the host.
  EXPECT_EQ(host.trace, (std::vector<std::string>{"run", "run", "kick ann", "kick zed", "talk hello all", "stop"}));
}

// An error inside the host's update ends the run: it is logged with the handler's prefix and
// thrown on for the program's crash path.
TEST(DedicatedCore, AnUpdateErrorEndsTheRunWithTheHandlersPrefix) {
  struct TFailingHost : TScriptedHost {
    int64_t Update() override { throw std::runtime_error("lost map"); }
  } host;
  test::TempGameFolder dir("dedi_crash");
  TDedicatedCore core(dir.Path().string(), &host, FixedStamp);
  core.Start();
  // The run must have begun, since the error is to come from the host's Update during a tick.
  ASSERT_TRUE(core.Running());
  const std::string expected = "procedure TFrmDedicated.UpdateTimerTimer(Sender: TObject); lost map";
  try {
    core.Tick();
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), expected);
  }
  // The log already holds the same text as the exception, so the cause is kept even if the program
  // ends right after.
  EXPECT_EQ(core.Log().Lines().back(), "[D T] " + expected);
}

TEST(DedicatedCore, UnreadableGameListIsNotRemembered) {
  test::TempGameFolder dir("dedi_lists");
  TDedicatedCore core(dir.Path().string(), nullptr, FixedStamp);
  core.Settings().StartOnLaunch = false;
  // Start must find StartOnLaunch off in the file as well, because this core has no host to run.
  SaveDedicatedSettings(core.IniPath(), core.Settings());
  core.Start();
  std::string good = dir.Dir() + "dedigames/two.game";
  core.Games() = TwoGames();
  ASSERT_TRUE(core.SaveGames(good));
  // Claims five games and ends there, so it is refused when read.
  WriteAll(dir.Dir() + "bad.game", Count(5));
  EXPECT_FALSE(core.LoadGames(dir.Dir() + "bad.game"));
  EXPECT_FALSE(core.LoadGames(dir.Dir() + "missing.game"));
  // Read back from disk. The good path was stored by SaveGames, and neither the damaged nor the
  // missing file has replaced it.
  EXPECT_EQ(LoadDedicatedSettings(core.IniPath()).LastLoadedGames, good);
  EXPECT_TRUE(core.LoadGames(good));
  EXPECT_EQ(core.Games().Count(), 2);
}

}  // namespace
}  // namespace zk

namespace zk {
namespace {

TEST(DedicatedCore, RelaunchOnlyWhenAskedAndAfterStartUp) {
  struct Case { bool setting, startedUp, relaunch; };
  // Both conditions are needed: of the four combinations only the one with the setting on and
  // start-up finished relaunches.
  for (const Case& c : {Case{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}}) {
    TDedicatedSettings s;
    s.RelaunchOnError = c.setting;
    EXPECT_EQ(ShouldRelaunch(s, c.startedUp), c.relaunch) << c.setting << c.startedUp;
  }
}

}  // namespace
}  // namespace zk

namespace zk {
namespace {

TEST(DedicatedCore, SampleFolderReads) {
  // Reads the sample folder in the source tree, not a temporary copy, so a change to the samples
  // has to be matched in the names and counts below.
  const std::string dir = std::string(ZK_SOURCE_DIR) + "/data/dedicated";
  TGames games;
  ASSERT_EQ(games.LoadFromFile(dir + "/dedigames/default.game"), "");
  ASSERT_EQ(games.Count(), 4);
  EXPECT_EQ(games.Get(0)->MapFolder, "Sprint");
  EXPECT_EQ(games.Get(1)->MapFolder, "TwoRivers");
  EXPECT_EQ(games.Get(1)->GameType, "Duel");
  EXPECT_EQ(LoadDedicatedSettings(dir + "/Dedicated.ini").ServerName, "SAMPLE DEDICATED SERVER");
}

}  // namespace
}  // namespace zk

namespace zk {
namespace {

// A crash writes the three crash lines, a report in the server's folder named in the server's
// log after the error line, and relaunches only when asked and after start-up.
TEST(DedicatedCore, ACrashIsReportedInTheLogsAndRelaunchesWhenAsked) {
  test::TempGameFolder dir("dedi_crash_report");
  // Sends the log channels to the temporary folder; DoneLogChannels at the end closes them again.
  InitLogChannels(dir.Dir());
  TDedicatedCore core(dir.Path().string(), nullptr, FixedStamp);
  core.Settings().StartOnLaunch = false;
  core.Settings().RelaunchOnError = true;
  SaveDedicatedSettings(core.IniPath(), core.Settings());
  core.Start();
  const TServerCrash crash = ReportServerCrash(core, "lost map", true);
  // The channels are flushed before the crash log is read back, so that the new lines are in the
  // file.
  FlushAllLogs();
  EXPECT_TRUE(crash.relaunch);
  std::ifstream in(LogFileName(LogCrash), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // The text is compared letter by letter, its spelling included.
  EXPECT_NE(text.str().find("Crash:\r\n-> lost map\r\nEntering CleanUp sequnce.\r\n"), std::string::npos) << text.str();
  ASSERT_FALSE(crash.reportPath.empty());
  EXPECT_TRUE(std::filesystem::exists(crash.reportPath));
  // A search allowed to match only at position 0 tests for a prefix: the report must lie in the
  // server's folder.
  EXPECT_EQ(crash.reportPath.rfind(dir.Dir(), 0), 0u) << crash.reportPath;
  const auto& lines = core.Log().Lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "[D T] Unknown Error: lost map");
  EXPECT_EQ(lines.back(), "[D T] Please include \"" + crash.reportPath + "\" with your bug report.");
  // RelaunchOnError is still on, so it is the missing start-up alone that prevents the relaunch.
  EXPECT_FALSE(ReportServerCrash(core, "again", false).relaunch);
  // An error of a definition file is a data error naming its file, with no report of the program.
  const size_t before = core.Log().Lines().size();
  // The last argument marks a data error. It adds one log line where a crash adds two, since there
  // is no report to point to.
  const TServerCrash data = ReportServerCrash(core, "data\\gameinit\\sides.txt: bad (at line 4)", true, true);
  FlushAllLogs();
  EXPECT_TRUE(data.reportPath.empty());
  ASSERT_EQ(core.Log().Lines().size(), before + 1);
  EXPECT_EQ(core.Log().Lines().back(), "[D T] Data Error: data\\gameinit\\sides.txt: bad (at line 4)");
  std::ifstream again(LogFileName(LogCrash), std::ios::binary);
  std::stringstream all;
  all << again.rdbuf();
  EXPECT_NE(all.str().find("Data error:\r\n-> data\\gameinit"), std::string::npos) << all.str();
  DoneLogChannels();
}

}  // namespace
}  // namespace zk
