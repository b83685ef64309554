// zktool sim MISSION [--game GAMEFOLDER] [--ticks N] [--orders FILE] [--answers LIST] [--frame] [--effects]
//            [--tally] [--jobs N] [--seed S] [--save-at T FILE] [--load FILE] [--state-lines T] [--no-unit-index]:
// runs a mission headless through the real session (StartMission, then GameTick) for N ticks
// (2000 by default) or until the mission ends. Every 20 ticks it prints "tick T check V" with the
// state's check value, at the end the living units of every side ("units 1:12 2:9"), "result R
// tick T" with the mission end code and "orders refused N", the orders the game refused during the
// run (malformed texts, orders for units their sender does not command).
//
// MISSION is a folder name under "Missions\" of the game's archives, or a mission folder on disk
// whose files then take the place of that mission's files. The game folder is GAMEFOLDER, else
// the sample game folder beside the tool ("../game").
// Relative FILEs are taken from the current folder.
// --orders FILE: lines "TICK PLAYER TEXT" (blank lines and lines starting with "#" are skipped):
// the order text is handed to the lock-step queue as sent by that player before the tick whose
// counter is TICK runs.
// --answers LIST: comma-separated numbers answering, in order, the dialogs a mission end opens
// and the script's questions (a question's answer is its button, 1 for the first, sent back as
// the player's answer order); when they are used up, a mission end's question takes its last
// button, the debriefing leaves (700) and a script's question takes its first button.
// --frame: the per-frame work of the game screen after every tick.
// --effects: after every check line, the state of the display's effects ("effects T ...").
// --tally: before the units, "built 1:2 2:3" (the vehicles of every side that came into being
// during the run) and "lost 1:4 2:1" (the units of every side that were in the world during the
// run and are gone or dead at its end), and after the units "crates 1:3 2:0" (the crates lying on
// the map at the end within 25 hexes of a depot or warehouse, counted for the side whose store is
// nearest).
// --jobs N: every N ticks, the jobs of every skirmish commander's last planning pass, one line each
// ("jobs T mc ID side S: LINE"), and its side's materials ("jobs T mc ID side S: store C O S").
// --seed S: once the mission has started, every random stream is seeded afresh from S (0 to
// 4294967295), as a multiplayer game seeds them from its game number, in place of the seeds its map
// keeps: the same mission played on another seed.
// --state-lines T: after every tick from tick T on, the lines of the state the multiplayer sync
// log keeps (every random stream, the unit loop's values, every placed unit with its action and
// tasks), each after "state ": where two runs part, these show which unit differs first.
// --no-unit-index: every search of the units near a hex scans the whole unit table instead of the
// units' region index (the check lines must not change).
// --save-at T FILE: when the tick counter is T (at the start or after a tick), the game is saved
// into the archive FILE, and the run goes on; given more than once, each save is written; a run
// that ends before a save's tick is an error. FILE is
// refused when it is an input, lies in the mission folder or among the game's files (only the
// game folder's "UserProfiles" takes saves).
// --load FILE: the session starts from the saved game FILE, a ".zkp" archive that is only read
// (MISSION may then be left out; given,
// a mission folder on disk still stands for the mission's files); N counts the ticks run after
// loading, and the check lines keep the numbering of the saved run.

#include "engine/render/UEffects.h"
#include "engine/behaviour/TCommandString.h"
#include "engine/behaviour/UCommandQueue.h"
#include "engine/behaviour/UOrderExecution.h"
#include "engine/behaviour/UUnitPredicates.h"
#include "engine/commanders/UMcGyver.h"
#include "engine/commanders/UMcSkirmish.h"
#include "engine/world/UBases.h"
#include "engine/foundation/PZerkInit.h"
#include "engine/foundation/URandom.h"
#include "engine/foundation/tsoubor.h"
#include "engine/graphics/USyncLog.h"
#include "engine/media/MMediaJoins.h"
#include "engine/media/MMusic.h"
#include "engine/media/MSoundPaks.h"
#include "engine/media/MSoundSystem.h"
#include "engine/media/MUnitSounds.h"
#include "engine/script/SScriptInterface.h"
#include "engine/script/SWorldBuiltins.h"
#include "engine/script/SScriptVM.h"
#include "engine/session/UGameFrame.h"
#include "engine/session/UGameSession.h"
#include "engine/session/UGameTick.h"
#include "engine/session/UMissionEnd.h"
#include "engine/session/USavedGames.h"
#include "engine/session/USessionLife.h"
#include "engine/session/USessionState.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UUnitRegions.h"
#include "engine/world/UUnitTable.h"
#include "engine/world/U_Map.h"
#include "platform/clock/Clock.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CodePage.h"
#include "tools/zktool/zktool.h"


#include <charconv>
#include <climits>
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
  bool effects = false;
  std::multimap<int64_t, std::string> saves;  // tick -> archive
  std::string loadFile;
  std::string soundsFile;
  int64_t stateLinesFrom = -1;  // -1: none
  int64_t jobsEvery = 0;        // 0: none
  int64_t seed = -1;            // -1: the map's own seeds
};

bool ParseNumber(const std::string& text, int64_t& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// A number of the game's 32-bit counters (ticks, answers): 0 to 2147483647.
constexpr int64_t kLargestCount = INT32_MAX;

// False, with a message, for a number outside 0 .. kLargestCount.
bool InCounterRange(const char* option, const std::string& text, int64_t value) {
  if (value >= 0 && value <= kLargestCount) return true;
  std::fprintf(stderr, "%s %s is out of range (0 to %lld)\n", option, text.c_str(), static_cast<long long>(kLargestCount));
  return false;
}

}  // namespace zktool_sim

namespace zktool {

bool ParseAnswerList(const std::string& v, std::deque<int32_t>& answers) {
  std::stringstream list(v);
  std::string item;
  while (std::getline(list, item, ',')) {
    int64_t n = 0;
    if (!zktool_sim::ParseNumber(item, n)) {
      std::fprintf(stderr, "--answers needs comma-separated numbers, not \"%s\"\n", v.c_str());
      return false;
    }
    if (!zktool_sim::InCounterRange("--answers", item, n)) return false;
    answers.push_back(static_cast<int32_t>(n));
  }
  return true;
}

}  // namespace zktool

namespace zktool_sim {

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
    if (a == "--effects") {
      o.effects = true;
      continue;
    }
    if (a == "--tally") {
      o.tally = true;
      continue;
    }
    if (a == "--no-unit-index") {
      zk::UnitRegionsOn = false;
      continue;
    }
    if (a == "--save-at") {
      int64_t tick = -1;
      if (i + 2 >= args.size() || !ParseNumber(args[i + 1], tick) || args[i + 2].empty()) {
        std::fprintf(stderr, "--save-at needs a tick and a file\n");
        return false;
      }
      if (!InCounterRange("--save-at", args[i + 1], tick)) return false;
      o.saves.emplace(tick, args[i + 2]);
      i += 2;
      continue;
    }
    if (i + 1 >= args.size()) return false;
    const std::string& v = args[++i];
    if (a == "--game") {
      o.game = v;
    } else if (a == "--ticks") {
      if (!ParseNumber(v, o.ticks)) {
        std::fprintf(stderr, "--ticks needs a number of ticks, not \"%s\"\n", v.c_str());
        return false;
      }
      if (!InCounterRange("--ticks", v, o.ticks)) return false;
    } else if (a == "--orders") {
      o.ordersFile = v;
    } else if (a == "--load") {
      o.loadFile = v;
    } else if (a == "--sounds") {
      o.soundsFile = v;
    } else if (a == "--jobs") {
      if (!ParseNumber(v, o.jobsEvery) || o.jobsEvery < 1) {
        std::fprintf(stderr, "--jobs needs a number of ticks, not \"%s\"\n", v.c_str());
        return false;
      }
      if (!InCounterRange("--jobs", v, o.jobsEvery)) return false;
    } else if (a == "--seed") {
      if (!ParseNumber(v, o.seed) || o.seed < 0 || o.seed > UINT32_MAX) {
        std::fprintf(stderr, "--seed needs a number from 0 to %u, not \"%s\"\n", UINT32_MAX, v.c_str());
        return false;
      }
    } else if (a == "--state-lines") {
      if (!ParseNumber(v, o.stateLinesFrom)) {
        std::fprintf(stderr, "--state-lines needs a tick, not \"%s\"\n", v.c_str());
        return false;
      }
      if (!InCounterRange("--state-lines", v, o.stateLinesFrom)) return false;
    } else if (a == "--answers") {
      if (!zktool::ParseAnswerList(v, o.answers)) return false;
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


// The jobs of every skirmish commander's last pass, and the materials of its depot's base.
void PrintSkirmishJobs() {
  for (int slot = 0; slot < zk::McHighestSlotCount(); ++slot) {
    const zk::TMcSkirmishData* d = zk::McKind(slot) == zk::kMcSkirmish ? zk::McSkirmishData(slot) : nullptr;
    if (!d) continue;
    const std::string head = "jobs " + std::to_string(zk::GameTickCounter()) + " mc " + std::to_string(d->id) +
                             " side " + std::to_string(d->side) + ": ";
    const zk::pjednotka depot = d->depot ? zk::UnitById(d->depot) : nullptr;
    if (const zk::MaterialPool* pool = depot && depot->building.base > 0 ? zk::BasePool(depot->building.base) : nullptr)
      std::printf("%sstore %d %d %d\n", head.c_str(), pool->cans, pool->oil, pool->siberite);
    for (const std::string& line : zk::McsDescribeLastJobs(slot)) std::printf("%s%s\n", head.c_str(), line.c_str());
  }
}

// The mission folder on disk that stands for the mission's files, empty when there is none.
stdfs::path SimOverlayFolder;

// A script's run-time errors and warnings are part of what a run prints: "script TEXT".
void ReportScriptMessages() {
  zk::ScriptRuntime().hooks.warning = [](zk::TScriptRuntime& rt, const zk::TScriptThread& thread, const std::string& text) {
    std::printf("script %s%s\n", text.c_str(), zk::ScriptSourcePlace(rt, thread.position).c_str());
  };
}

std::deque<int32_t>* SimAnswers = nullptr;

// The sound of a run, recorded: every sound in the order it was started, with the tick, on a null
// device whose time is the game's (a tick at normal speed each).
struct TSimSounds {
  zk::TTestClock clock{0};
  std::vector<std::string> lines;
  int64_t ticks = 0;

  void Start() {
    zk::SetClock(&clock);
  }
  void Listen() {
    zk::SoundSystem().onPlay = [this](const std::string& name, int32_t) {
      lines.push_back(std::to_string(zk::GameTickCounter()) + " " + name);
    };
  }
  // After a tick: the time moves on, the music and the listener follow, the mixing pass runs.
  void Tick(bool framed) {
    ++ticks;
    clock.Set(static_cast<uint64_t>(ticks * 1000 / 35));
    zk::UpdateMusic(false);
    if (!framed) zk::UpdatePositionalSounds();
    zk::SoundSystem().RunPass();
  }
  bool Write(const std::string& path) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    for (const std::string& m : zk::MissingSounds()) text += "missing " + m + "\n";
    return zktool::WriteOutputFile(path, text.data(), text.size());
  }
  ~TSimSounds() { zk::SetClock(nullptr); }
};
std::unique_ptr<TSimSounds> SimSounds;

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
  // Without the screens the game answers the team selection and the experience distribution
  // itself, and the objectives window is only printed.
  zk::WorldBuiltinHooks().showTeamSelection = nullptr;
  zk::WorldBuiltinHooks().showSkillsUp = nullptr;
  zk::ScriptInterfaceHooks().showMissionObjectives = [] { std::printf("mission objectives\n"); };
  // What the script shows and plays is printed; the sound plays it only when it is recorded.
  static auto playLine = zk::ScriptInterfaceHooks().playDialogLine;
  zk::ScriptInterfaceHooks().playDialogLine = [](int32_t unit, const std::string& file, const std::u16string& text,
                                                 bool radio) {
    std::printf("speech unit %d %s%s\n", unit, file.c_str(), radio ? " radio" : "");
    if (SimSounds && playLine) playLine(unit, file, text, radio);
  };
  zk::ScriptInterfaceHooks().addHint = [](const std::u16string&, int32_t kind) { std::printf("hint kind %d\n", kind); };
  zk::ScriptInterfaceHooks().viewJumped = [](int32_t x, int32_t y) { std::printf("view jumped %d,%d\n", x, y); };
}

}  // namespace zktool_sim

namespace zktool {

void InstallMissionAnswers(std::deque<int32_t>& answers) { zktool_sim::InstallAnswers(answers); }

}  // namespace zktool

namespace zktool_sim {

// The unit of an identifier while it lives; a dead person stays in the table for a while, and
// counts as gone.
const zk::tclovek* LivingUnit(int32_t id) {
  const zk::tclovek* u = id <= zk::UnitCount ? zk::UnitTable[id] : nullptr;
  return u && u->lives > 0 ? u : nullptr;
}

// The vehicles that came and the units that went during a run, by side.
struct TSimTally {
  std::vector<int> side;  // by identifier: the side of the unit last seen there, -1 none
  std::map<int, int> built, lost;
  bool started = false;

  void Look() {
    side.resize(static_cast<size_t>(zk::kMaxUnits) + 1, -1);
    for (int32_t id = 1; id <= zk::kMaxUnits; ++id) {
      const zk::tclovek* u = LivingUnit(id);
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

// The crates left lying in the bases, by the side of the nearest depot or warehouse.
std::string CratesPerBase() {
  std::map<int, int> counts;
  std::vector<const zk::tclovek*> stores;
  for (int32_t id = 1; id <= zk::UnitCount; ++id) {
    const zk::tclovek* u = zk::UnitTable[id];
    if (zk::IsBuildingUnit(u) && u->placed && zk::BuildingKindOf(u) <= 1) {
      stores.push_back(u);
      counts[u->side] += 0;
    }
  }
  for (const zk::TCrateNode* n = zk::CrateList; n; n = n->next) {
    const zk::tclovek* c = n->unit;
    if (!c || !c->placed) continue;
    const zk::tclovek* nearest = nullptr;
    int32_t best = 26;
    for (const zk::tclovek* s : stores)
      if (const int32_t d = zk::HexDistance(s->x, s->y, c->x, c->y); d < best) {
        best = d;
        nearest = s;
      }
    if (nearest) ++counts[nearest->side];
  }
  std::string line = "crates";
  for (const auto& [side, n] : counts) line += " " + std::to_string(side) + ":" + std::to_string(n);
  return line;
}

std::string UnitsPerSide() {
  std::map<int, int> counts;
  for (int32_t id = 1; id <= zk::UnitCount; ++id)
    if (const zk::tclovek* u = LivingUnit(id)) ++counts[u->side];
  std::string line = "units";
  for (const auto& [side, n] : counts) line += " " + std::to_string(side) + ":" + std::to_string(n);
  return line;
}

// Whether path lies in folder or is folder (links followed, "." and ".." folded away).
bool LiesIn(const stdfs::path& path, const stdfs::path& folder) {
  std::error_code ec;
  const stdfs::path p = stdfs::weakly_canonical(path, ec);
  const stdfs::path f = stdfs::weakly_canonical(folder, ec);
  auto pi = p.begin();
  for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
    if (fi->empty()) continue;  // a trailing separator
    if (pi == p.end() || *pi != *fi) return false;
  }
  return true;
}

// Why an output (the save, the sound record) may not be written, empty when it may. It goes into a
// folder that exists, never onto an input of the run, into the mission folder on disk or among the
// game's own files: of the game folder only the players' folder "UserProfiles" takes outputs.
std::string OutputFileProblem(const TSimOptions& o, const std::string& output, const std::string& game) {
  const stdfs::path file(output);
  const stdfs::path folder = file.parent_path();
  std::error_code ec;
  if (stdfs::is_directory(file, ec)) return "it is a folder";
  if (!stdfs::exists(folder, ec)) return "the folder " + folder.string() + " does not exist";
  if (!stdfs::is_directory(folder, ec)) return folder.string() + " is not a folder";
  for (const std::string& input : {o.ordersFile, o.loadFile})
    if (!input.empty() && zktool::SameFile(output, input)) return "it is also an input";
  if (!o.mission.empty() && stdfs::is_directory(o.mission, ec) && LiesIn(file, o.mission))
    return "it lies in the mission folder " + o.mission;
  if (const std::string why = zktool::OutputPlaceProblem(output); !why.empty()) return why;
  if (LiesIn(file, game)) {
    const stdfs::path inside = stdfs::weakly_canonical(file, ec).lexically_relative(stdfs::weakly_canonical(game, ec));
    if (inside.begin() == inside.end() || !zk::fs::SameFileName(inside.begin()->string(), "UserProfiles"))
      return "it lies among the game's own files in " + game + " (of the game folder only UserProfiles takes outputs)";
  }
  return {};
}

int RunMission(TSimOptions& o, const std::multimap<int32_t, TSimOrder>& orders) {
  const std::string name = o.mission.empty() ? std::string() : zktool::OverlayMissionFolder(o.mission, SimOverlayFolder);
  InstallAnswers(o.answers);
  zk::InitGameSessionData();
  if (o.loadFile.empty())
    zk::StartMission(name);
  else
    zk::LoadSavedGameFile(o.loadFile);
  if (o.seed >= 0) zk::SeedRandomStreams(static_cast<uint32_t>(o.seed));
  auto& session = zk::GameSession();
  const int64_t start = zk::GameTickCounter();
  if (start + o.ticks > kLargestCount)
    throw std::runtime_error("--ticks " + std::to_string(o.ticks) + " goes past the last tick " +
                             std::to_string(kLargestCount) + " (the run starts at tick " + std::to_string(start) + ")");
  auto saveWhenDue = [&o] {
    const auto [first, last] = o.saves.equal_range(zk::GameTickCounter());
    for (auto it = first; it != last; ++it) {
      std::string error;
      if (!zk::WriteSavedGameFile(it->second, error)) throw std::runtime_error(error);
      // Where the run stood: what a game loaded from the save prints follows this line.
      std::printf("saved at tick %d\n", zk::GameTickCounter());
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
    if (SimSounds) SimSounds->Tick(o.frame);
    if ((start + n) % 20 == 0) std::printf("tick %d check %u\n", zk::GameTickCounter(), zk::SyncCheckValue());
    if (o.stateLinesFrom >= 0 && zk::GameTickCounter() >= o.stateLinesFrom)
      for (const std::string& line : zk::SyncStateLines()) std::printf("state %s\n", line.c_str());
    if (o.effects && (start + n) % 20 == 0) std::printf("%s\n", zk::EffectTraceLine().c_str());
    if (o.tally && zk::CurrentMap) tally.Look();
    if (o.jobsEvery > 0 && (start + n) % o.jobsEvery == 0) PrintSkirmishJobs();
    saveWhenDue();
  }
  if (zk::CurrentMap) units = UnitsPerSide();
  if (o.tally) {
    std::printf("%s\n", TSimTally::Line("built", tally.built).c_str());
    std::printf("%s\n", TSimTally::Line("lost", tally.lost).c_str());
  }
  std::printf("%s\n", units.c_str());
  if (o.tally && zk::CurrentMap) std::printf("%s\n", CratesPerBase().c_str());
  std::printf("result %d tick %d\n", session.missionEndCode, zk::GameTickCounter());
  std::printf("orders refused %d\n", zk::RefusedCommandCount());
  std::fflush(stdout);
  const int32_t end = zk::GameTickCounter();
  zk::CloseGameSession();
  if (SimSounds && !SimSounds->Write(o.soundsFile)) return 1;
  for (const auto& [tick, file] : o.saves) {
    std::fprintf(stderr, "zktool sim: the run ended at tick %d before tick %lld came: nothing saved into %s\n", end,
                 static_cast<long long>(tick), file.c_str());
    return 1;
  }
  return 0;
}

int Run(const zktool::Args& args) {
  TSimOptions o;
  if (!ParseArgs(args, o)) {
    std::fprintf(stderr,
                 "usage: zktool sim MISSION [--game GAMEFOLDER] [--ticks N] [--orders FILE] [--answers LIST] [--frame] [--effects] [--tally] [--jobs N]"
                 " [--seed S] [--save-at T FILE] [--load FILE] [--sounds FILE] [--state-lines T] [--no-unit-index]\n");
    return 1;
  }
  // Relative files are taken from the current folder, and so is a mission folder on disk. A folder
  // of that name that holds no mission is told of when the game has no such mission either.
  std::error_code folderError;
  const std::string notAMission = !o.mission.empty() && stdfs::is_directory(o.mission, folderError) &&
                                          !stdfs::exists(stdfs::path(o.mission) / "description.txt", folderError)
                                      ? stdfs::absolute(o.mission, folderError).lexically_normal().string()
                                      : std::string();
  o.mission = zktool::MissionArgFromHere(o.mission);
  for (std::string* file : {&o.loadFile, &o.soundsFile})
    if (!file->empty()) *file = stdfs::absolute(*file).lexically_normal().string();
  for (auto& save : o.saves) save.second = stdfs::absolute(save.second).lexically_normal().string();
  const std::string game = o.game.empty() ? zktool::DefaultGameFolder() : o.game;
  for (const auto& [tick, file] : o.saves)
    if (const std::string why = OutputFileProblem(o, file, game); !why.empty()) {
      std::fprintf(stderr, "zktool sim: cannot save the game into %s: %s\n", file.c_str(), why.c_str());
      return 1;
    }
  if (!o.soundsFile.empty()) {
    std::string why = OutputFileProblem(o, o.soundsFile, game);
    for (const auto& save : o.saves)
      if (why.empty() && o.soundsFile == save.second) why = "it is also the save";
    if (!why.empty()) {
      std::fprintf(stderr, "zktool sim: cannot write the sounds into %s: %s\n", o.soundsFile.c_str(), why.c_str());
      return 1;
    }
  }
  std::multimap<int32_t, TSimOrder> orders;
  if (!o.ordersFile.empty() && !ReadOrders(o.ordersFile, orders)) return 1;
  if (!o.soundsFile.empty()) {
    SimSounds = std::make_unique<TSimSounds>();
    SimSounds->Start();
  }
  if (!zktool::StartHeadlessGame(game, SimSounds != nullptr)) return 1;
  if (SimSounds) {
    zk::InitSoundForWindow();
    SimSounds->Listen();
  }
  ReportScriptMessages();
  int rc = 1;
  try {
    rc = RunMission(o, orders);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zktool sim: %s\n", e.what());
    if (!notAMission.empty())
      std::fprintf(stderr, "zktool sim: the folder %s holds no mission (no description.txt): \"%s\" was looked for among"
                   " the game's missions\n", notAMission.c_str(), o.mission.c_str());
    rc = 1;
  }
  zk::FinishGameModules();
  SimSounds.reset();
  return rc;
}

zktool::ZkToolCommand reg("sim",
                          "sim MISSION [--game GAMEFOLDER] [--ticks N] [--orders FILE] [--answers LIST] [--frame] [--effects] [--tally] [--jobs N] [--seed S] "
                          "[--save-at T FILE] [--load FILE] [--sounds FILE] [--state-lines T] [--no-unit-index]",
                          Run);

}  // namespace zktool_sim
