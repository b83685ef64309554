// zktool sim MISSION [--game GAMEFOLDER] [--ticks N] [--orders FILE] [--answers LIST] [--frame]
//            [--tally] [--save-at T FILE] [--load FILE]:
// runs a mission headless through the real session (StartMission, then GameTick) for N ticks
// (2000 by default) or until the mission ends. Every 20 ticks it prints "tick T check V" with the
// state's check value, at the end the units of every side ("units 1:12 2:9") and "result R tick T"
// with the mission end code.
//
// MISSION is a folder name under "Missions\" of the game's archives, or a mission folder on disk
// whose files then take the place of that mission's files. The game folder is GAMEFOLDER, else
// the sample game folder beside the tool ("../game").
// --orders FILE: lines "TICK PLAYER TEXT" (blank lines and lines starting with "#" are skipped):
// the order text is handed to the lock-step queue as sent by that player before the tick whose
// counter is TICK runs.
// --answers LIST: comma-separated numbers answering, in order, the dialogs a mission end opens
// and the script's questions (a question's answer is its button, 1 for the first, sent back as
// the player's answer order); when they are used up, a mission end's question takes its last
// button, the debriefing leaves (700) and a script's question takes its first button.
// --frame: the per-frame work of the game screen after every tick.
// --tally: before the units, "built 1:2 2:3" (the vehicles of every side that came into being
// during the run) and "lost 1:4 2:1" (the units of every side that were in the world during the
// run and are gone at its end).
// --save-at T FILE: when the tick counter is T (at the start or after a tick), the game is saved
// into the archive FILE, and the run goes on; given more than once, each save is written.
// --load FILE: the session starts from the saved game FILE (MISSION may then be left out; given,
// a mission folder on disk still stands for the mission's files); N counts the ticks run after
// loading, and the check lines keep the numbering of the saved run.

#include "engine/behaviour/TCommandString.h"
#include "engine/behaviour/UCommandQueue.h"
#include "engine/foundation/PZerkInit.h"
#include "engine/foundation/tsoubor.h"
#include "engine/graphics/USyncLog.h"
#include "engine/script/SScriptInterface.h"
#include "engine/script/SScriptVM.h"
#include "engine/session/UGameFrame.h"
#include "engine/session/UGameSession.h"
#include "engine/session/UGameTick.h"
#include "engine/session/UMissionEnd.h"
#include "engine/session/USavedGames.h"
#include "engine/session/USessionLife.h"
#include "engine/session/USessionState.h"
#include "engine/world/UUnitTable.h"
#include "platform/fs/FileSystem.h"
#include "engine/world/U_Map.h"
#include "platform/text/CodePage.h"
#include "tools/zktool/zktool.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <deque>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zktool_sim {

namespace stdfs = std::filesystem;

struct TSimOrder {
  int32_t tick = 0;
  int32_t player = 0;
  std::string text;
};

struct TSimOptions {
  std::string mission;
  std::string game;
  int64_t ticks = 2000;
  std::string ordersFile;
  std::deque<int32_t> answers;
  bool frame = false;
  bool tally = false;
  std::multimap<int64_t, std::string> saves;  // tick -> archive
  std::string loadFile;
};

bool ParseNumber(const std::string& text, int64_t& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

bool ParseArgs(const zktool::Args& args, TSimOptions& o) {
  if (args.empty()) return false;
  size_t i = 0;
  if (args[0].rfind("--", 0) != 0) o.mission = args[i++];
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--frame") {
      o.frame = true;
      continue;
    }
    if (a == "--tally") {
      o.tally = true;
      continue;
    }
    if (a == "--save-at") {
      int64_t tick = -1;
      if (i + 2 >= args.size() || !ParseNumber(args[i + 1], tick) || tick < 0) {
        std::fprintf(stderr, "--save-at needs a tick and a file\n");
        return false;
      }
      o.saves.emplace(tick, args[i + 2]);
      i += 2;
      continue;
    }
    if (i + 1 >= args.size()) return false;
    const std::string& v = args[++i];
    if (a == "--game") {
      o.game = v;
    } else if (a == "--ticks") {
      if (!ParseNumber(v, o.ticks) || o.ticks < 0) {
        std::fprintf(stderr, "--ticks needs a number of ticks, not \"%s\"\n", v.c_str());
        return false;
      }
    } else if (a == "--orders") {
      o.ordersFile = v;
    } else if (a == "--load") {
      o.loadFile = v;
    } else if (a == "--answers") {
      std::stringstream list(v);
      std::string item;
      while (std::getline(list, item, ',')) {
        int64_t n = 0;
        if (!ParseNumber(item, n)) {
          std::fprintf(stderr, "--answers needs comma-separated numbers, not \"%s\"\n", v.c_str());
          return false;
        }
        o.answers.push_back(static_cast<int32_t>(n));
      }
    } else {
      return false;
    }
  }
  return !o.mission.empty() || !o.loadFile.empty();
}

// The orders of the file by tick; false (with a message) for a line that is no order.
bool ReadOrders(const std::string& path, std::multimap<int32_t, TSimOrder>& orders) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "Cannot open file %s\n", path.c_str());
    return false;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    TSimOrder o;
    if (!(fields >> o.tick >> o.player) || o.tick < 0 || o.player < 0) {
      std::fprintf(stderr, "%s line %d: expected TICK PLAYER TEXT\n", path.c_str(), number);
      return false;
    }
    fields >> std::ws;
    std::getline(fields, o.text);
    if (o.text.empty()) {
      std::fprintf(stderr, "%s line %d: the order text is missing\n", path.c_str(), number);
      return false;
    }
    orders.emplace(o.tick, o);
  }
  return true;
}

std::string DefaultGameFolder() {
  std::error_code ec;
  const stdfs::path exe = stdfs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : (exe.parent_path().parent_path() / "game").string();
}

// The mission folder on disk that stands for the mission's files, empty when there is none.
stdfs::path SimOverlayFolder;

// A mission folder on disk: its files stand for "Missions\<name>\..." of the game's files.
std::string OverlayMissionFolder(const std::string& arg) {
  const stdfs::path folder(arg);
  std::error_code ec;
  if (!stdfs::is_regular_file(folder / "description.txt", ec)) return arg;
  SimOverlayFolder = folder;
  const std::string name = folder.filename().empty() ? folder.parent_path().filename().string() : folder.filename().string();
  const std::string prefix = "Missions\\" + name + "\\";
  auto& hooks = zk::GetDataFileHooks();
  auto archives = hooks.LoadGameFile;
  hooks.LoadGameFile = [folder, prefix, archives](const std::string& path, std::string& bytes) {
    if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0) {
      std::string rest = path.substr(prefix.size());
      for (char& c : rest)
        if (c == '\\') c = '/';
      if (zk::LoadPlainFile((folder / rest).string(), bytes)) return true;
    }
    return archives && archives(path, bytes);
  };
  return name;
}

// A script's run-time errors and warnings are part of what a run prints: "script TEXT".
void ReportScriptMessages() {
  zk::ScriptRuntime().hooks.warning = [](zk::TScriptRuntime&, const zk::TScriptThread&, const std::string& text) {
    std::printf("script %s\n", text.c_str());
  };
}

std::deque<int32_t>* SimAnswers = nullptr;

// The dialogs of a mission end take the listed answers.
void InstallAnswers(std::deque<int32_t>& answers) {
  SimAnswers = &answers;
  auto& h = zk::MissionEndHooks();
  auto take = [](int32_t fallback) {
    if (SimAnswers->empty()) return fallback;
    const int32_t a = SimAnswers->front();
    SimAnswers->pop_front();
    return a;
  };
  h.showQueryDialog = [take](const std::u16string&, const std::vector<std::u16string>& choices) {
    const int32_t a = take(choices.empty() ? 0 : static_cast<int32_t>(choices.size()) - 1);
    std::printf("query answer %d\n", a);
    return a;
  };
  h.showDebrief = [take] {
    const int32_t a = take(700);
    std::printf("debrief answer %d\n", a);
    return a;
  };
  h.hideGameScreen = [] {};
  h.gameScreenCommand = [](int32_t command) { std::printf("game screen command %d\n", command); };
  h.openCampaignNode = [](zk::tcampsave*) { std::printf("campaign node\n"); };
  h.setCampaignRejected = [] {};
  h.setDemoWon = [] {};
  // A script's question: the answer travels as the player's order, as the game screen sends it.
  zk::ScriptInterfaceHooks().showQuery = [](int32_t question, const std::u16string&,
                                            const std::vector<std::pair<int32_t, std::u16string>>& options) {
    int32_t button = 1;
    if (!SimAnswers->empty()) {
      button = SimAnswers->front();
      SimAnswers->pop_front();
    }
    if (button < 1 || button > static_cast<int32_t>(options.size())) button = 1;
    const int32_t option = options[static_cast<size_t>(button - 1)].first;
    std::printf("script question %d answer %d\n", question, option);
    zk::TCommandString text;
    if (zk::WriteQueryAnswer(zk::GameTickCounter(), question, option, text)) zk::SendCommandString(text, 1);
  };
  // What the script shows and plays is recorded, never played.
  zk::ScriptInterfaceHooks().playDialogLine = [](int32_t unit, const std::string& file, const std::u16string&, bool radio) {
    std::printf("speech unit %d %s%s\n", unit, file.c_str(), radio ? " radio" : "");
  };
  zk::ScriptInterfaceHooks().addHint = [](const std::u16string&, int32_t kind) { std::printf("hint kind %d\n", kind); };
  zk::ScriptInterfaceHooks().viewJumped = [](int32_t x, int32_t y) { std::printf("view jumped %d,%d\n", x, y); };
}

// The vehicles that came and the units that went during a run, by side.
struct TSimTally {
  std::vector<int> side;  // by identifier: the side of the unit last seen there, -1 none
  std::map<int, int> built, lost;
  bool started = false;

  void Look() {
    side.resize(static_cast<size_t>(zk::kMaxUnits) + 1, -1);
    for (int32_t id = 1; id <= zk::kMaxUnits; ++id) {
      const zk::tclovek* u = id <= zk::UnitCount ? zk::UnitTable[id] : nullptr;
      int& seen = side[static_cast<size_t>(id)];
      if (!u) {
        if (seen >= 0) ++lost[seen];
        seen = -1;
        continue;
      }
      if (seen < 0 && started && u->kind == zk::kKindVehicle) ++built[u->side];
      seen = u->side;
    }
    started = true;
  }
  static std::string Line(const char* name, const std::map<int, int>& counts) {
    std::string line = name;
    for (int s = 1; s <= 8; ++s)
      if (counts.count(s)) line += " " + std::to_string(s) + ":" + std::to_string(counts.at(s));
    return line;
  }
};

std::string UnitsPerSide() {
  std::map<int, int> counts;
  for (int32_t id = 1; id <= zk::UnitCount; ++id)
    if (const zk::tclovek* u = zk::UnitTable[id]) ++counts[u->side];
  std::string line = "units";
  for (const auto& [side, n] : counts) line += " " + std::to_string(side) + ":" + std::to_string(n);
  return line;
}

// Loads the saved game FILE as the session loads a player's save: the file is copied into the
// profile's saved-games folder under a name of its own for the time of loading.
void LoadSaveFile(const std::string& file) {
  std::error_code ec;
  if (!stdfs::is_regular_file(file, ec)) throw std::runtime_error("Cannot open file " + file);
  const std::string name = "zktool_sim_" + std::to_string(::getpid());
  const std::string copy = zk::fs::NativePath(zk::SavedGameArchiveName(name) + ".zkp");
  stdfs::create_directories(stdfs::path(copy).parent_path());
  stdfs::copy_file(file, copy, stdfs::copy_options::overwrite_existing);
  struct TRemoveCopy {
    const std::string& path;
    ~TRemoveCopy() { zk::fs::RemoveFile(path); }
  } removeCopy{copy};
  try {
    zk::LoadSavedGame(name);
  } catch (const std::exception& e) {
    // The error names the file given, not the copy.
    std::string message = e.what();
    for (size_t at; (at = message.find(copy)) != std::string::npos;) message.replace(at, copy.size(), file);
    throw std::runtime_error(message);
  }
}

int RunMission(TSimOptions& o, const std::multimap<int32_t, TSimOrder>& orders) {
  const std::string name = o.mission.empty() ? std::string() : OverlayMissionFolder(o.mission);
  InstallAnswers(o.answers);
  zk::InitGameSessionData();
  if (o.loadFile.empty())
    zk::StartMission(name);
  else
    LoadSaveFile(o.loadFile);
  auto& session = zk::GameSession();
  const int64_t start = zk::GameTickCounter();
  auto saveWhenDue = [&o] {
    const auto [first, last] = o.saves.equal_range(zk::GameTickCounter());
    for (auto it = first; it != last; ++it) {
      std::string error;
      if (!zk::WriteSavedGameFile(zk::fs::ExpandPath(it->second), error)) throw std::runtime_error(error);
    }
    o.saves.erase(first, last);
  };
  saveWhenDue();
  // The mission's texts are read through the archives, which do not see the folder on disk: the
  // folder's texts.txt takes their place here.
  if (std::string bytes; !SimOverlayFolder.empty() && zk::LoadPlainFile((SimOverlayFolder / "texts.txt").string(), bytes)) {
    session.missionTexts.Clear();
    std::istringstream lines(bytes);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      session.missionTexts.Add(zk::AnsiToWide(line));
    }
  }
  // A mission end may close the session inside its tick: the units are those before that tick.
  std::string units;
  TSimTally tally;
  if (o.tally) tally.Look();
  for (int64_t n = 1; n <= o.ticks && session.missionEndCode == 0; ++n) {
    units = UnitsPerSide();
    const auto [first, last] = orders.equal_range(zk::GameTickCounter());
    for (auto it = first; it != last; ++it) zk::SendCommandString(it->second.text, it->second.player);
    zk::GameTick();
    if (o.frame) zk::GameFrameUpdate();
    if ((start + n) % 20 == 0) std::printf("tick %d check %u\n", zk::GameTickCounter(), zk::SyncCheckValue());
    if (o.tally && zk::CurrentMap) tally.Look();
    saveWhenDue();
  }
  if (zk::CurrentMap) units = UnitsPerSide();
  if (o.tally) {
    std::printf("%s\n", TSimTally::Line("built", tally.built).c_str());
    std::printf("%s\n", TSimTally::Line("lost", tally.lost).c_str());
  }
  std::printf("%s\n", units.c_str());
  std::printf("result %d tick %d\n", session.missionEndCode, zk::GameTickCounter());
  std::fflush(stdout);
  zk::CloseGameSession();
  return 0;
}

int Run(const zktool::Args& args) {
  TSimOptions o;
  if (!ParseArgs(args, o)) {
    std::fprintf(stderr,
                 "usage: zktool sim MISSION [--game GAMEFOLDER] [--ticks N] [--orders FILE] [--answers LIST] [--frame] [--tally]"
                 " [--save-at T FILE] [--load FILE]\n");
    return 1;
  }
  std::multimap<int32_t, TSimOrder> orders;
  if (!o.ordersFile.empty() && !ReadOrders(o.ordersFile, orders)) return 1;
  if (!zktool::StartHeadlessGame(o.game.empty() ? DefaultGameFolder() : o.game)) return 1;
  ReportScriptMessages();
  int rc = 1;
  try {
    rc = RunMission(o, orders);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zktool sim: %s\n", e.what());
    rc = 1;
  }
  zk::FinishGameModules();
  return rc;
}

zktool::ZkToolCommand reg("sim",
                          "sim MISSION [--game GAMEFOLDER] [--ticks N] [--orders FILE] [--answers LIST] [--frame] [--tally] "
                          "[--save-at T FILE] [--load FILE]",
                          Run);

}  // namespace zktool_sim
