// The game screen's pacing of the ticks, its look, its chat lines, commands and keys.
#include <gtest/gtest.h>

#include "engine/gameui/UGameScreenCore.h"
#include "engine/foundation/EReadException.h"

#include <vector>

namespace zk {
namespace {

// A clock that moves only by the sleeps and by the time each tick takes.
struct PacerRig {
  uint32_t clock = 100000;
  int32_t ticks = 10;  // past the first ticks of a game unless a test says otherwise
  uint32_t tickCost = 0;
  int32_t endAtTick = -1;
  int32_t queued = 0;
  bool packets = true;
  std::vector<int32_t> scrolls;
  TTickPacer pacer;
  PacerRig() { pacer.nextDue = clock; }
  TTickPacerHooks hooks() {
    TTickPacerHooks h;
    h.now = [this] { return clock; };
    h.sleep1ms = [this] { ++clock; };
    h.gameTick = [this] {
      ++ticks;
      clock += tickCost;
      if (queued > 0) --queued;
    };
    h.tickCounter = [this] { return ticks; };
    h.missionOver = [this] { return endAtTick >= 0 && ticks >= endAtTick; };
    h.waitForTick = [this] { return packets; };
    h.queuedTicks = [this] { return queued; };
    h.scrollStep = [this](int32_t ms) { scrolls.push_back(ms); };
    return h;
  }
};

TEST(GameSpeed, TheIntervalOfEachSpeedIndex) {
  const int32_t expected[8] = {50, 77, 56, 40, 29, 20, 15, 10};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(GameSpeedInterval(i), expected[i]) << i;
  // An index from an old save outside the table runs at the normal speed.
  EXPECT_EQ(GameSpeedInterval(-1), 29);
  EXPECT_EQ(GameSpeedInterval(8), 29);
}

TEST(GameSpeed, TheSpeedBarsPositionIsTakenOnlyWhenAllowed) {
  struct Case { int32_t position, current; bool mp; int32_t ticks; bool taken; };
  const Case cases[] = {{5, 4, false, 10, true},  {7, 4, false, 10, true}, {8, 4, false, 10, false},
                        {0, 4, false, 10, false}, {5, 4, true, 10, false}, {5, 4, false, 0, false},
                        {1, 0, false, 10, false}, {2, 0, false, 10, true}, {1, 3, false, 10, true}};
  for (const Case& c : cases)
    EXPECT_EQ(AcceptGameSpeed(c.position, c.current, c.mp, c.ticks), c.taken) << c.position << " " << c.current;
}

TEST(TickPacer, AFrameOnTimeRunsOneTickAndWaitsForTheNext) {
  PacerRig r;
  const auto h = r.hooks();
  EXPECT_EQ(r.pacer.RunFrame(h, 4, false, false), 1);
  EXPECT_EQ(r.pacer.interval, 29);
  // Frames that come at once: a frame waits only while it is more than one interval early.
  const uint32_t before = r.clock;
  EXPECT_EQ(r.pacer.RunFrame(h, 4, false, false), 1);
  EXPECT_EQ(r.clock, before);
  EXPECT_EQ(r.pacer.RunFrame(h, 4, false, false), 1);
  EXPECT_EQ(r.clock, before + 29);
  EXPECT_EQ(r.scrolls, (std::vector<int32_t>{29, 29, 29}));
}

TEST(TickPacer, ALateFrameRunsSixteenTicksAndDropsTheBacklog) {
  PacerRig r;
  const auto h = r.hooks();
  r.pacer.RunFrame(h, 4, false, false);
  r.clock += 1000;  // a frame 1 s late
  EXPECT_EQ(r.pacer.RunFrame(h, 4, false, false), 16);
  EXPECT_EQ(r.pacer.nextDue, r.clock);
  EXPECT_EQ(r.pacer.catchUp, 0);
  // The backlog is gone: the next frame runs one tick again.
  r.clock += 20;
  EXPECT_EQ(r.pacer.RunFrame(h, 4, false, false), 1);
}

TEST(TickPacer, TheFirstTicksOfAGameFollowTheClock) {
  PacerRig r;
  r.ticks = 0;
  const auto h = r.hooks();
  r.pacer.nextDue = r.clock - 5000;  // loading took 5 s
  // Ticks 0..3 start from now: no catch-up of the loading time.
  for (int frame = 0; frame < 4; ++frame) EXPECT_EQ(r.pacer.RunFrame(h, 4, false, false), 1) << frame;
  EXPECT_EQ(r.ticks, 4);
}

TEST(TickPacer, TimeDemoRunsOneTickEachFrameAtOneMillisecond) {
  PacerRig r;
  const auto h = r.hooks();
  r.pacer.RunFrame(h, 4, false, true);
  r.clock += 1000;
  EXPECT_EQ(r.pacer.RunFrame(h, 4, false, true), 1);
  EXPECT_EQ(r.pacer.interval, 1);
}

TEST(TickPacer, APauseStopsTheTicksButNotTheScrollAndRestartsTheDueTime) {
  PacerRig r;
  const auto h = r.hooks();
  r.pacer.RunFrame(h, 4, false, false);
  r.clock += 5000;
  EXPECT_EQ(r.pacer.RunFrame(h, 4, true, false), 0);
  EXPECT_EQ(r.scrolls.back(), 28);
  // After the pause the time spent halted is not caught up.
  EXPECT_EQ(r.pacer.RunFrame(h, 4, false, false), 1);
}

TEST(TickPacer, AMissionEndStopsTheTicksOfTheFrame) {
  PacerRig r;
  const auto h = r.hooks();
  r.pacer.RunFrame(h, 4, false, false);
  r.clock += 1000;
  r.endAtTick = r.ticks + 3;
  EXPECT_EQ(r.pacer.RunFrame(h, 4, false, false), 3);
}

TEST(TickPacer, MultiplayerBurstsUntilTwentyPacketsRemainAndStopsAtTheEnd) {
  PacerRig r;
  const auto h = r.hooks();
  r.queued = 25;
  // One tick, then the burst down to 20 queued packets, at the host's pace.
  EXPECT_EQ(r.pacer.RunFrame(h, 4, false, false, true, 100), 5);
  EXPECT_EQ(r.queued, 20);
  EXPECT_EQ(r.pacer.interval, 100);
  // The burst checks the mission result: no ticks after the end.
  r.queued = 40;
  r.clock += 100;
  r.endAtTick = r.ticks + 2;
  EXPECT_EQ(r.pacer.RunFrame(h, 4, false, false, true, 100), 2);
  // Without the next tick's packet no tick runs.
  r.endAtTick = -1;
  r.packets = false;
  r.clock += 100;
  EXPECT_EQ(r.pacer.RunFrame(h, 4, false, false, true, 100), 0);
}

TEST(GameScreenLook, FromTheScreenWidthAndTheNation) {
  struct Case { int32_t width, nation, look; };
  const Case cases[] = {{640, 1, 7}, {800, 1, 4}, {1024, 1, 1}, {1280, 1, 1}, {576, 1, 1},
                        {640, 2, 9}, {800, 2, 6}, {1024, 2, 3}, {640, 3, 8}, {800, 3, 5}, {1600, 3, 2}};
  for (const Case& c : cases) EXPECT_EQ(GameScreenLook(c.width, c.nation), c.look) << c.width << " " << c.nation;
  EXPECT_EQ(GameScreenLookFolder(1), "Amer\\1024\\GameScreen\\");
  EXPECT_EQ(GameScreenLookFolder(5), "Rus\\800\\GameScreen\\");
  EXPECT_EQ(GameScreenLookFolder(9), "Arab\\640\\GameScreen\\");
  EXPECT_EQ(GameScreenLookFolder(0), "");
}

TEST(ChatLines, FourLinesNewestFirstEachForFifteenSeconds) {
  TChatLines chat;
  // Wide text stays wide.
  const std::u16string wide = u"\u0416\u0443\u043a \u2713";
  chat.Add(wide, 21, 1000);
  for (int i = 1; i <= 4; ++i) chat.Add(std::u16string(1, char16_t(u'0' + i)), 21 + i, 1000 + i * 1000);
  EXPECT_EQ(chat.count, 4);
  EXPECT_EQ(chat.lines[0].text, u"4");
  EXPECT_EQ(chat.lines[3].text, u"1");  // the wide first line was dropped as the fifth came
  chat.lines[3].text = wide;
  chat.Add(wide, 0, 5000);
  EXPECT_EQ(chat.lines[0].text, wide);
  EXPECT_FALSE(chat.Expire(16999));  // line "2" was added at 3000: it lives until 18000
  EXPECT_FALSE(chat.Expire(17999));
  EXPECT_TRUE(chat.Expire(18000));
  EXPECT_TRUE(chat.lines[3].text.empty());
  EXPECT_EQ(chat.lines[2].text, u"3");
}

TEST(ChatLines, SideColours) {
  const uint32_t sides[] = {0x4080FF, 0xFFFF80, 0xE04040, 0x80FFFF, 0xFFC040, 0xFF80FF, 0x40FF40, 0xE0E0E0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(ChatLineColour(21 + i), sides[i]);
  for (int other : {0, 20, 29, -1}) EXPECT_EQ(ChatLineColour(other), 0x8C8663u);
}

TEST(GameScreenCommands, TheTableOfCommandNumbers) {
  for (int32_t n : {355, 356, 590, 591, 592, 593, 594, 595, 596, 712, 791, 792, 793, 794, 795, 796, 927})
    EXPECT_TRUE(IsGameScreenCommand(n)) << n;
  for (int32_t n : {0, 354, 357, 589, 597, 713, 790, 797, 926, 928}) EXPECT_FALSE(IsGameScreenCommand(n)) << n;
}

TEST(GameScreenKeys, CommandsPauseAndSpeed) {
  struct Case { int32_t key; uint8_t shift; bool mp; int32_t bar; int32_t command; int32_t speed; bool pass; };
  const Case cases[] = {
      {113, 0, false, 4, 591, -1, false},  // F2 saves in single play
      {113, 0, true, 4, 0, -1, false},     // ... and does nothing itself in multiplayer
      {114, 0, false, 4, 590, -1, false},  // F3 loads
      {114, 4, false, 4, 596, -1, false},  // Ctrl+F3 restarts
      {114, 5, false, 4, 595, -1, false},  // Ctrl+Shift+F3: back to the temporary save
      {114, 2, false, 4, 0, -1, false},
      {121, 0, true, 4, 791, -1, false},   // F10 also in multiplayer
      {107, 0, false, 6, 0, 7, false},     // keypad + and -
      {107, 0, false, 7, 0, -1, false},
      {109, 0, false, 1, 0, 0, false},
      {109, 0, false, 0, 0, -1, false},
      {111, 0, false, 7, 0, 4, false},     // keypad / back to normal
      {107, 1, false, 4, 0, -1, false},    // not with a shift key
      {107, 0, true, 4, 0, -1, false},     // not in multiplayer
      // Letters go to the command buttons, the keys 97..122 (keypad, F1..F11) no further.
      {65, 0, false, 4, 0, -1, false},
      {32, 0, false, 4, 0, -1, true},
      {90, 0, false, 4, 0, -1, true},     // "Z" is passed on
      {88, 0, false, 4, 0, -1, true},     // "X" without Alt
      {88, 2, false, 4, 0, -1, false},
      {69, 4, false, 4, 0, -1, true},     // Ctrl+E
  };
  for (const Case& c : cases) {
    const TGameScreenKeyAction a = GameScreenKeyDown(c.key, c.shift, c.mp, c.bar);
    EXPECT_EQ(a.command, c.command) << c.key << " " << int(c.shift);
    EXPECT_EQ(a.speed, c.speed) << c.key << " " << int(c.shift);
    EXPECT_EQ(a.passOn, c.pass) << c.key << " " << int(c.shift);
  }
  EXPECT_TRUE(GameScreenKeyDown(32, 0, false, 4).pause);
  EXPECT_TRUE(GameScreenKeyDown(32, 0, true, 4).pause);
  EXPECT_TRUE(GameScreenKeyDown(76, 0, false, 4).showLog);
  EXPECT_FALSE(GameScreenKeyDown(76, 0, true, 4).showLog);
  const TGameScreenKeyAction enter = GameScreenKeyDown(13, 0, true, 4);
  EXPECT_TRUE(enter.chat);
  EXPECT_FALSE(enter.passOn);
  EXPECT_TRUE(GameScreenKeyDown(9, 4, false, 4).tab);
}

}  // namespace
}  // namespace zk

namespace zk {
namespace {

TEST(SaveLoadingInfo, TheWordsOfTheDescription) {
  const TSaveLoadingInfo a =
      ParseSaveLoadingInfo("SAVE CAMPAIGN Ru camp1 ANSWER 3 MISSION Ru02_cont MAP map.txt END_OF_SAVE");
  EXPECT_EQ(a.campaign, "Ru");
  EXPECT_EQ(a.campaignSave, "camp1.txt");
  EXPECT_EQ(a.answer, 3);
  EXPECT_TRUE(a.continued);
  const TSaveLoadingInfo b = ParseSaveLoadingInfo("SAVE MISSION Sample END_OF_SAVE trailing");
  EXPECT_EQ(b.campaignSave, "");
  EXPECT_EQ(b.answer, 1);
  EXPECT_FALSE(b.continued);
  for (const char* bad : {"", "SAVE MISSION Sample", "SAVE CAMPAIGN Ru", "ANSWER"})
    EXPECT_THROW(ParseSaveLoadingInfo(bad), EReadException) << bad;
}

TEST(SaveLoadingInfo, TheArchiveIsUnlinkedAlsoWhenTheSaveIsCorrupted) {
  for (const bool good : {true, false}) {
    int linked = 0;
    std::string readFile;
    TSaveFileAccess files;
    files.link = [&](const std::string&) { return ++linked, true; };
    files.unlink = [&](const std::string&) { --linked; };
    files.read = [&](const std::string& file, std::string& text) {
      readFile = file;
      text = good ? "SAVE END_OF_SAVE" : "SAVE MISSION";
      return true;
    };
    if (good) EXPECT_NO_THROW(ReadSaveLoadingInfo("s1", files));
    else EXPECT_THROW(ReadSaveLoadingInfo("s1", files), EReadException);
    EXPECT_EQ(linked, 0) << good;
    EXPECT_EQ(readFile, "description.txt");
  }
}

}  // namespace
}  // namespace zk
