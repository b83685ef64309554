// zktool vesk compile MISSIONFOLDER: compiles and links a mission's script sources as the game
// does (the mission's own modules, no libraries) and prints the first error; exit code 0 or 1.
#include "engine/foundation/tsoubor.h"
#include "engine/script/SScriptDriver.h"
#include "engine/script/SScriptLexer.h"
#include "tools/zktool/zktool.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>

namespace zktool {
int RunCompiledMission(zk::TScriptRuntime& rt, int64_t ticks);
}

namespace {

int Run(const zktool::Args& args) {
  int64_t ticks = -1;
  const bool run = !args.empty() && args[0] == "run";
  if (run && args.size() == 4 && args[2] == "--ticks") {
    const std::string& text = args[3];
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ticks);
    if (ec != std::errc() || end != text.data() + text.size() || ticks < 0) {
      std::fprintf(stderr, "--ticks needs a number of ticks, not \"%s\"\n", text.c_str());
      return 1;
    }
  }
  if (!(args.size() == 2 && (args[0] == "compile" || run)) && !(run && args.size() == 4 && ticks >= 0)) {
    std::fprintf(stderr, "usage: zktool vesk compile MISSIONFOLDER | vesk run MISSIONFOLDER [--ticks N]\n");
    return 1;
  }
  const std::filesystem::path folder(args[1]);
  if (!std::filesystem::is_directory(folder)) {
    std::fprintf(stderr, "Cannot open mission folder %s\n", args[1].c_str());
    return 1;
  }
  // The mission's files are read from the folder: "Missions\<name>\file" is folder/file.
  const std::string name = folder.filename().empty() ? folder.parent_path().filename().string() : folder.filename().string();
  const std::string prefix = "Missions\\" + name + "\\";
  auto& hooks = zk::GetDataFileHooks();
  hooks.LoadGameFile = [folder, prefix](const std::string& path, std::string& bytes) {
    if (path.size() < prefix.size() || path.compare(0, prefix.size(), prefix) != 0) return false;
    std::string rest = path.substr(prefix.size());
    for (char& c : rest)
      if (c == '\\') c = '/';
    return zk::LoadPlainFile((folder / rest).string(), bytes);
  };
  auto runtime = std::make_unique<zk::TScriptRuntime>();
  try {
    zk::ReadMissionScriptSources(name);
    auto& state = zk::ScriptDriverState();
    state.baseFolder.clear();
    if (!zk::CompileMissionSources(*runtime)) {
      if (state.silentStopSource >= 0) {
        std::fprintf(stderr, "Compiling stopped at %s line %d!\n", zk::ScriptSourceNames().Name(state.silentStopSource).c_str(),
                     state.silentStopLine);
        return 1;
      }
      if (state.missionSources.empty()) {
        if (run) {
          std::printf("NOT_COMPILED\n");
          return 0;
        }
        std::printf("%s: no script sources\n", name.c_str());
        return 0;
      }
      std::fprintf(stderr, "Compiling failed!\n");
      return 1;
    }
    if (run) {
      const int rc = zktool::RunCompiledMission(*runtime, ticks);
      zk::FreeScriptState(*runtime);
      return rc;
    }
    std::printf("%s: %d modules, %d code words, %d strings, %d/%d/%d variables\n", name.c_str(),
                static_cast<int>(state.missionSources.size()), runtime->code.Count(), runtime->code.StringCount(),
                runtime->memory.globalCount, runtime->memory.exportCount, runtime->memory.moduleCount);
    zk::FreeScriptState(*runtime);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}

zktool::ZkToolCommand reg("vesk",
                          "vesk compile MISSIONFOLDER | vesk run MISSIONFOLDER [--ticks N]  (prints; exit code 1 when "
                          "a run-time error ended a thread)",
                          Run);

}  // namespace
