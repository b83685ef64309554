// Random texts to the reader of the saved script state (vesk.txt) of a loaded script: reading
// never crashes; a damaged text is refused with EReadException. Whatever was restored then runs
// for a few ticks and is written again.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/foundation/EReadException.h"
#include "engine/foundation/tsoubor.h"
#include "engine/script/SGameVariables.h"
#include "engine/script/SScriptDriver.h"
#include "engine/script/SScriptState.h"

namespace {

// The same modules as the seed texts of the corpus were saved from.
constexpr const char* kMain =
    "var a, b, c;\n"
    "function Twice(n); var k; begin k := n * 2; Wait(k); result := k; end;\n"
    "starting begin a := 5; b := [1, 'x', [2.5, []]]; c := Twice(a); SetTag(3, 4); end;\n"
    "every 3 do begin a := a + 1; Wait(2); end;\n"
    "every 5 do DWait(4);\n"
    "on Contact(s1, s2) do begin b := s1 + s2; ExclusiveOn; Wait(1); ExclusiveOff; end;\n";
constexpr const char* kHelpers = "export score, waves;\nvar counter;\n";

zk::TScriptRuntime& LoadedScript() {
  static auto rt = [] {
    zk::GetDataFileHooks().LoadGameFile = [](const std::string& name, std::string& bytes) {
      const bool main = name == "Missions\\F\\main.src";
      if (!main && name != "Missions\\F\\helpers.src") return false;
      bytes = main ? kMain : kHelpers;
      return true;
    };
    zk::ScriptValueLimits().maxListCount = 1 << 12;
    auto& state = zk::ScriptDriverState();
    state.mission = "F";
    state.missionSources = {"+main", "+helpers"};
    auto loaded = std::make_unique<zk::TScriptRuntime>();
    if (!zk::CompileMissionSources(*loaded)) abort();
    loaded->hooks.warning = [](zk::TScriptRuntime&, const zk::TScriptThread&, const std::string&) {};
    return loaded;
  }();
  return *rt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zk::TScriptRuntime& rt = LoadedScript();
  auto& s = zk::ScriptScheduler();
  zk::FreeAllThreads(s);
  zk::ResetGameVariables();
  rt.memory.FinalizeScriptVariables();
  rt.memory.AllocateScriptVariables();
  rt.memory.EnableAllProcedures();
  s.rt = &rt;
  s.running = true;
  s.firstTickDone = false;
  s.tickOffset = 0;
  s.instructionLimit = 20000;
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    zk::ReadScriptStateText(text, s);
  } catch (const zk::EReadException&) {
    return 0;
  }
  s.firstTickDone = true;
  try {
    for (int32_t t = 1; t <= 3; ++t) {
      s.gameTick = t;
      zk::ScriptTick(s);
    }
  } catch (const zk::EScriptError&) {
    // A script error leaves the tick for the game to report.
  }
  (void)zk::WriteScriptStateText(s);
  return 0;
}
