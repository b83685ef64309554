// The game screen's pacing, look, chat lines, commands and keys.
#include "engine/gameui/UGameScreenCore.h"

#include "engine/foundation/EReadException.h"
#include "engine/foundation/Global.h"
#include "engine/foundation/PPakLink.h"
#include "engine/foundation/URegTree.h"
#include "engine/foundation/tsoubor.h"
#include "engine/session/UGameFrame.h"
#include "engine/session/USaveLists.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CodePage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace zk {

// Turns clock readings, screen numbers, key codes and save descriptions into plain results that a
// caller can act on, with no access to any control. The tick pacer and the chat lines keep their
// state in their own structs and get the time from outside, so they also run on a scripted clock.
// Keys are translated into an action record, which the caller carries out. The save reader at the
// end takes its file access as functions and links the archive before it reads the description.
int32_t GameSpeedInterval(int32_t speedIndex) {
  const int32_t perSecond = speedIndex >= 0 && speedIndex <= 7 ? kGameSpeedTicks[speedIndex] : 35;
  // Rounded half to even, as the table's intervals are stored.
  return int32_t(std::nearbyint(1000.0 / perSecond));
}

namespace {
// The clock wraps after 49 days: times are compared by their difference.
bool Before(uint32_t a, uint32_t b) { return int32_t(a - b) < 0; }
}  // namespace

int32_t TTickPacer::RunFrame(const TTickPacerHooks& h, int32_t speedIndex, bool paused, bool timeDemo,
                             bool multiplayer, int32_t hostInterval) {
  // Every paused frame asks for a restart, so the first running frame sets the due time to now and
  // the length of the pause never counts as backlog.
  if (paused) restart = true;
  if (restart) {
    restart = false;
    nextDue = h.now();
  }
  if (paused) {
    if (h.scrollStep) h.scrollStep(28);
    return 0;
  }
  // The wait is never longer than the interval: a clock that stands still (a scripted run) does
  // not hold the frame.
  for (int32_t n = 0; n <= interval && Before(h.now(), nextDue - uint32_t(interval)); ++n) h.sleep1ms();
  // Clearing the catch-up count here also removes what an early return at a mission's end left in
  // it.
  if (h.tickCounter() <= 3) {
    nextDue = h.now();
    catchUp = 0;
  }
  interval = timeDemo ? 1 : GameSpeedInterval(speedIndex);
  if (multiplayer) interval = hostInterval;
  int32_t ticks = 0;
  for (;;) {
    const uint32_t t0 = h.now();
    if (multiplayer && !h.waitForTick()) break;
    // The time spent inside waitForTick is added to the due time, so waiting for orders does not
    // look like lateness and set off a catch-up.
    nextDue += uint32_t(interval) + (h.now() - t0);
    h.gameTick();
    ++ticks;
    if (h.missionOver()) return ticks;
    // The multiplayer catch-up burst: the extra ticks stop at the mission's end like the others.
    while (multiplayer && h.queuedTicks() > 20 && h.waitForTick()) {
      h.gameTick();
      ++ticks;
      if (h.missionOver()) return ticks;
    }
    if (h.scrollStep) h.scrollStep(interval);
    const uint32_t t = h.now();
    if (Before(t, nextDue) || timeDemo) break;
    // With the limit at 15, a frame at 29 ms that starts 1000 ms late runs 16 ticks, the first and
    // 15 more. Moving the due time to the present then drops the rest.
    if (++catchUp > catchUpLimit) {
      nextDue = t;
      break;
    }
  }
  catchUp = 0;
  return ticks;
}

// From slow motion (0), position 1 is refused and 2 is taken. GameScreenKeyDown can propose 0 from
// a bar at 1, which this check refuses.
bool AcceptGameSpeed(int32_t position, int32_t current, bool multiplayer, int32_t ticks) {
  return position > 0 && position <= 7 && !multiplayer && ticks > 0 && (current != 0 || position > 1);
}

// A width of 800 with nation 2 gives 4 + 2 = 6, which GameScreenLookFolder splits again: 5 % 3 = 2
// picks "Arab\\" and 5 / 3 = 1 picks "800\\".
int32_t GameScreenLook(int32_t screenWidth, int32_t nation) {
  int32_t look = screenWidth == 640 ? 7 : screenWidth == 800 ? 4 : 1;
  if (nation == 2) look += 2;
  if (nation == 3) look += 1;
  return look;
}

std::string GameScreenLookFolder(int32_t look) {
  static const char* const nations[3] = {"Amer\\", "Rus\\", "Arab\\"};
  static const char* const sizes[3] = {"1024\\", "800\\", "640\\"};
  if (look < 1 || look > 9) return {};
  return std::string(nations[(look - 1) % 3]) + sizes[(look - 1) / 3] + "GameScreen\\";
}

// The oldest line falls off the end. An expired line keeps its slot with an empty text, so the
// count never goes down.
void TChatLines::Add(const std::u16string& text, int32_t colour, uint32_t now) {
  for (int i = kLines - 1; i > 0; --i) lines[i] = lines[i - 1];
  lines[0] = {text, colour, now + kShowMs};
  count = std::min(count + 1, kLines);
}

bool TChatLines::Expire(uint32_t now) {
  bool changed = false;
  for (int i = 0; i < count; ++i) {
    // Skipping texts already empty makes each expiry report a change once, not on every later
    // call.
    if (lines[i].text.empty() || Before(now, lines[i].expiry)) continue;
    lines[i].text.clear();
    changed = true;
  }
  return changed;
}

uint32_t ChatLineColour(int32_t colour) {
  static const uint32_t sides[8] = {0x4080FF, 0xFFFF80, 0xE04040, 0x80FFFF, 0xFFC040, 0xFF80FF, 0x40FF40, 0xE0E0E0};
  return colour >= 21 && colour <= 28 ? sides[colour - 21] : 0x8C8663;
}

// A new command number must be added to this list as well as to the enum, or it counts as foreign
// to the screen.
bool IsGameScreenCommand(int32_t command) {
  switch (command) {
    case kCmdSelectionUndo: case kCmdSelectionRedo: case kCmdLoadGame: case kCmdSaveGame: case kCmdLeaveGame:
    case kCmdQuitGame: case kCmdQuitInterruptSave: case kCmdBackToTempSave: case kCmdRestartMission:
    case kCmdLogButton: case kCmdGameMenu: case kCmdForcesReview: case kCmdObjectives: case kCmdDiplomacy:
    case kCmdOptions: case kCmdHelp: case kCmdPause: case kCmdEditMode:
      return true;
    default:
      return false;
  }
}

// One key can set several fields: Tab and Space set their own flag and are also passed on, because
// their codes lie outside the letter ranges tested last.
TGameScreenKeyAction GameScreenKeyDown(int32_t key, uint8_t shift, bool multiplayer, int32_t speedBar) {
  constexpr uint8_t kShift = 1, kAlt = 2, kCtrl = 4;
  TGameScreenKeyAction a;
  if (!multiplayer && (key == 76 || key == 108)) a.showLog = true;
  if (multiplayer && key == 13) {
    a.chat = true;
    // Returning here leaves passOn false, which keeps the key from the game's own handling.
    return a;
  }
  if (!multiplayer && (shift & (kShift | kAlt | kCtrl)) == 0) {
    if (key == 107 && speedBar < 7) a.speed = speedBar + 1;
    if (key == 109 && speedBar > 0) a.speed = speedBar - 1;
    if (key == 111) a.speed = 4;
  }
  if (key == 9) a.tab = true;
  if (key == 32) a.pause = true;
  if (!multiplayer && key == 113) a.command = kCmdSaveGame;
  if (!multiplayer && key == 114) {
    // Other modifier combinations, such as Shift alone or anything with Alt, give no command.
    const uint8_t mods = shift & (kShift | kAlt | kCtrl);
    if (mods == 0) a.command = kCmdLoadGame;
    else if (mods == kCtrl) a.command = kCmdRestartMission;
    else if (mods == (kCtrl | kShift)) a.command = kCmdBackToTempSave;
  }
  if (key == 121) a.command = kCmdGameMenu;
  if ((key == 69 && (shift & kCtrl)) || (key == 88 && !(shift & kAlt))) a.passOn = true;
  if (!(key >= 65 && key <= 89) && !(key >= 97 && key <= 122)) a.passOn = true;
  return a;
}

}  // namespace zk

namespace zk {

TSaveLoadingInfo ParseSaveLoadingInfo(const std::string& description) {
  std::istringstream in(description);
  auto word = [&in] {
    std::string w;
    if (!(in >> w)) throw EReadException("Save corrupted!");
    return w;
  };
  TSaveLoadingInfo info;
  // Running out of words throws inside word(), so a description cut short cannot loop forever. A
  // keyword given twice keeps its later value.
  for (std::string w = word(); w != "END_OF_SAVE"; w = word()) {
    if (w == "CAMPAIGN") {
      info.campaign = word();
      info.campaignSave = word() + ".txt";
    } else if (w == "ANSWER") {
      const std::string n = word();
      char* end = nullptr;
      const long v = std::strtol(n.c_str(), &end, 10);
      // The whole word must be a number: "3x" stops at the x and leaves the answer as it was, 1 by
      // default.
      if (end && *end == 0 && v >= INT32_MIN && v <= INT32_MAX) info.answer = int32_t(v);
    } else if (w == "MISSION") {
      info.continued = word().find("_cont") != std::string::npos;
    }
  }
  return info;
}

TSaveLoadingInfo ReadSaveLoadingInfo(const std::string& saveName, const TSaveFileAccess& files) {
  const std::string archive = "UserProfiles\\" + WideToAnsi(GetProfilePath()) + "\\GameSaves\\" + saveName;
  const bool linked = files.link(archive);
  // The destructor unlinks on every way out, including the exceptions from a failed read or from
  // parsing, and only if linking succeeded.
  struct TUnlink {
    bool on;
    const TSaveFileAccess& files;
    const std::string& archive;
    ~TUnlink() {
      if (on) files.unlink(archive);
    }
  } unlink{linked, files, archive};
  std::string text;
  // Inside a linked archive the description goes by its bare name; otherwise the save's folder is
  // put in front.
  if (!files.read(linked ? std::string("description.txt") : archive + "\\description.txt", text))
    throw EReadException("Save corrupted!");
  return ParseSaveLoadingInfo(text);
}

TSaveFileAccess GameSaveFileAccess() {
  TSaveFileAccess a;
  a.link = [](const std::string& archive) {
    // The tests run in order, so without a game archive or a ".zkp" file nothing is added and the
    // save is read from its folder.
    return GameArchive && fs::FileExists(fs::GameFolder() + PlainPath(archive + ".zkp")) &&
           AddPakFile(*GameArchive, archive, true);
  };
  a.unlink = [](const std::string& archive) {
    if (GameArchive) RemovePakFile(*GameArchive, archive);
  };
  a.read = [](const std::string& file, std::string& text) {
    std::vector<uint8_t> bytes;
    if (!ReadSaveFileBytes(file, bytes)) return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
  };
  return a;
}

}  // namespace zk
