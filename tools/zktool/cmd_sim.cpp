// zktool sim MISSION [--game GAMEFOLDER] [--ticks N] [--orders FILE] [--answers LIST] [--frame]:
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
// --answers LIST: comma-separated numbers answering, in order, the dialogs a mission end opens;
// when they are used up, a question takes its last button and the debriefing leaves (700).
// --frame: the per-frame work of the game screen after every tick.
#include "engine/behaviour/UCommandQueue.h"
#include "engine/foundation/PZerkInit.h"
#include "engine/foundation/tsoubor.h"
#include "engine/graphics/USyncLog.h"
#include "engine/script/SScriptVM.h"
#include "engine/session/UGameFrame.h"
#include "engine/session/UGameSession.h"
#include "engine/session/UGameTick.h"
#include "engine/session/UMissionEnd.h"
#include "engine/session/USessionLife.h"
#include "engine/session/USessionState.h"
#include "engine/world/UUnitTable.h"
#include "tools/zktool/zktool.h"

#include <charconv>
#include <cstdio>
#include <deque>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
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
};

bool ParseNumber(const std::string& text, int64_t& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

bool ParseArgs(const zktool::Args& args, TSimOptions& o) {
  if (args.empty()) return false;
  o.mission = args[0];
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--frame") {
      o.frame = true;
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
  return true;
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

// A mission folder on disk: its files stand for "Missions\<name>\..." of the game's files.
std::string OverlayMissionFolder(const std::string& arg) {
  const stdfs::path folder(arg);
  std::error_code ec;
  if (!stdfs::is_regular_file(folder / "description.txt", ec)) return arg;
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
}

void PrintUnitsPerSide() {
  std::map<int, int> counts;
  for (int32_t id = 1; id <= zk::UnitCount; ++id)
    if (const zk::tclovek* u = zk::UnitTable[id]) ++counts[u->side];
  std::string line = "units";
  for (const auto& [side, n] : counts) line += " " + std::to_string(side) + ":" + std::to_string(n);
  std::printf("%s\n", line.c_str());
}

int RunMission(TSimOptions& o, const std::multimap<int32_t, TSimOrder>& orders) {
  const std::string name = OverlayMissionFolder(o.mission);
  InstallAnswers(o.answers);
  zk::InitGameSessionData();
  zk::StartMission(name);
  auto& session = zk::GameSession();
  for (int64_t n = 1; n <= o.ticks && session.missionEndCode == 0; ++n) {
    const auto [first, last] = orders.equal_range(zk::GameTickCounter());
    for (auto it = first; it != last; ++it) zk::SendCommandString(it->second.text, it->second.player);
    zk::GameTick();
    if (o.frame) zk::GameFrameUpdate();
    if (n % 20 == 0) std::printf("tick %d check %u\n", zk::GameTickCounter(), zk::SyncCheckValue());
  }
  PrintUnitsPerSide();
  std::printf("result %d tick %d\n", session.missionEndCode, zk::GameTickCounter());
  std::fflush(stdout);
  zk::CloseGameSession();
  return 0;
}

int Run(const zktool::Args& args) {
  TSimOptions o;
  if (!ParseArgs(args, o)) {
    std::fprintf(stderr,
                 "usage: zktool sim MISSION [--game GAMEFOLDER] [--ticks N] [--orders FILE] [--answers LIST] [--frame]\n");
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

zktool::ZkToolCommand reg("sim", "sim MISSION [--game GAMEFOLDER] [--ticks N] [--orders FILE] [--answers LIST] [--frame]",
                          Run);

}  // namespace zktool_sim
