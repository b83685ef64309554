// zktool vesk run MISSIONFOLDER [--ticks N]: compiles the mission's script, runs it on an empty
// world for N ticks (by default until no thread can run, at most 100,000 ticks) and prints the
// script state in the saved-game form. Exit code 1 when a run-time error ended a thread.
#include "engine/script/SScriptDriver.h"
#include "engine/script/SScriptState.h"
#include "engine/script/SScriptVM.h"

#include <cstdio>
#include <memory>
#include <string>

namespace zktool {

// Called by the "vesk" command once the mission's sources are compiled into `rt`.
int RunCompiledMission(zk::TScriptRuntime& rt, int64_t ticks) {
  // The compile driver started the script: the scheduler runs it and the game variables are reset.
  static bool threadFailed;
  threadFailed = false;
  rt.hooks.warning = [](zk::TScriptRuntime& rt, const zk::TScriptThread& thread, const std::string& text) {
    std::fprintf(stderr, "%s%s\n", text.c_str(), zk::ScriptSourcePlace(rt, thread.position).c_str());
    // An error that ends a thread is kept in it; a warning is not.
    if (!thread.alive && thread.error == text) threadFailed = true;
  };
  auto& s = zk::ScriptScheduler();
  const bool untilIdle = ticks < 0;
  const int64_t limit = untilIdle ? 100000 : ticks;
  for (int64_t t = 0; t < limit; ++t) {
    s.gameTick = static_cast<int32_t>(t);
    zk::ScriptTick(s);
    if (untilIdle && s.threads.empty() && rt.memory.periodicProcedures.empty()) break;
  }
  std::fputs(zk::WriteScriptStateText(s).c_str(), stdout);
  return threadFailed ? 1 : 0;
}

}  // namespace zktool
