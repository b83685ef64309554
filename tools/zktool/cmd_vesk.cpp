// zktool vesk compile MISSIONFOLDER [--game GAMEFOLDER]: compiles and links a mission's script
// sources as the game does (the mission's own modules, no libraries, the names of the mission's
// map) and prints the first error; exit code 0 or 1. The map and the rules come from the mission
// folder, else from the game folder GAMEFOLDER (the sample game folder beside the tool by default).
// --write compiles as the editor does: the libraries of the list too (from GAMEFOLDER/VESK/Libraries),
// and after a successful compile the mission folder gets code.bin, crc.bin and the listing output.txt.
#include "editor/scripting/EdCodeBin.h"
#include "engine/foundation/PZerkInit.h"
#include "engine/foundation/tsoubor.h"
#include "engine/session/UGameSession.h"
#include "engine/session/UMissionLoader.h"
#include "engine/script/SScriptDriver.h"
#include "engine/script/SScriptLexer.h"
#include "platform/fs/FileSystem.h"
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

int Run(const zktool::Args& all) {
  std::string game;
  zktool::Args args = zktool::TakeGameOption(all, game);
  bool writeCompiled = false;
  if (args.size() == 3 && args[0] == "compile" && args[2] == "--write") {
    writeCompiled = true;
    args.pop_back();
  }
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
    std::fprintf(stderr, "usage: zktool vesk compile MISSIONFOLDER [--write] [--game GAMEFOLDER] | vesk run MISSIONFOLDER [--ticks N]\n");
    return 1;
  }
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::absolute(args[1], ec).lexically_normal();
  if (!std::filesystem::is_directory(folder)) {
    std::fprintf(stderr, "Cannot open mission folder %s\n", args[1].c_str());
    return 1;
  }
  // The mission's files are read from the folder: "Missions\<name>\file" is folder/file. For a
  // compile, the game's files stand behind it, and the mission's map is read as the game reads it
  // before it compiles: the scripts use the map's area names and unit identifiers.
  const std::string gameFolder = game.empty() ? zktool::DefaultGameFolder() : game;
  const bool withGame = !run && zk::fs::FileExists(std::filesystem::absolute(gameFolder).string() + "/Data1.zkp");
  if (!run && !withGame)
    std::fprintf(stderr, "zktool vesk: no game archive in %s: the map's names are left out\n", gameFolder.c_str());
  struct TFinish {
    bool on;
    ~TFinish() {
      if (on) zk::FinishGameModules();
    }
  } finish{withGame && zktool::StartHeadlessGame(gameFolder)};
  std::string name = folder.filename().empty() ? folder.parent_path().filename().string() : folder.filename().string();
  if (finish.on) {
    std::filesystem::path onDisk;
    name = zktool::OverlayMissionFolder(folder.string(), onDisk);
  } else {
    const std::string prefix = "Missions\\" + name + "\\";
    zk::GetDataFileHooks().LoadGameFile = [folder, prefix](const std::string& path, std::string& bytes) {
      if (path.size() < prefix.size() || path.compare(0, prefix.size(), prefix) != 0) return false;
      std::string rest = path.substr(prefix.size());
      for (char& c : rest)
        if (c == '\\') c = '/';
      return zk::LoadPlainFile((folder / rest).string(), bytes);
    };
  }
  auto runtime = std::make_unique<zk::TScriptRuntime>();
  try {
    if (finish.on) {
      zk::InitGameSessionData();
      try {
        zk::ReadMissionDescription(name, true);
      } catch (const zk::EMissionError&) {
        // No map named (or a fault of the description, which the reading of the sources reports).
      } catch (const std::exception& e) {
        std::fprintf(stderr, "zktool vesk: %s; the map's names are left out\n", e.what());
      }
    }
    zk::ReadMissionScriptSources(name);
    auto& state = zk::ScriptDriverState();
    state.baseFolder.clear();
    if (writeCompiled) {
      state.editorBuild = true;
      zk::InstallCodeBinWriter();
      state.programFolder = std::filesystem::absolute(gameFolder).string();
      const std::string prefix = "Missions\\" + name + "\\";
      zk::ScriptDriverHooks().writeFile = [folder, prefix](const std::string& path, const std::string& bytes) {
        if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) return false;
        return zk::fs::WriteWholeFile((folder / path.substr(prefix.size())).string(), bytes.data(), bytes.size());
      };
    }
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
                          "vesk compile MISSIONFOLDER [--write] [--game GAMEFOLDER] | vesk run MISSIONFOLDER [--ticks N]  (prints; exit code 1 when "
                          "a run-time error ended a thread)",
                          Run);

}  // namespace
