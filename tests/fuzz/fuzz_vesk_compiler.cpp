// Random sources to the script compiler: compiling never crashes; a script that compiles passes
// the code verifier and survives the compiled script file written and read back. The same bytes
// are also read as a compiled script file, which must be refused or verified.
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "editor/scripting/EdCodeBin.h"
#include "engine/foundation/tsoubor.h"
#include "engine/script/SCodeBin.h"
#include "engine/script/SScriptDriver.h"
#include "engine/script/SScriptVerify.h"

namespace {

std::map<std::string, std::string>& Files() {
  static std::map<std::string, std::string> files;
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto rt = std::make_unique<zk::TScriptRuntime>();
  static auto loaded = std::make_unique<zk::TScriptRuntime>();
  static bool once = [] {
    zk::GetDataFileHooks().LoadGameFile = [](const std::string& name, std::string& bytes) {
      auto it = Files().find(name);
      if (it == Files().end()) return false;
      bytes = it->second;
      return true;
    };
    zk::ScriptValueLimits().maxListCount = 1 << 12;
    return true;
  }();
  (void)once;
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  // Modules are separated by byte 1.
  auto& state = zk::ScriptDriverState();
  state.mission = "F";
  state.missionSources.clear();
  Files().clear();
  size_t start = 0;
  for (int m = 0; m < 3; ++m) {
    const size_t end = bytes.find('\x01', start);
    const std::string name = "m" + std::to_string(m);
    Files()["Missions\\F\\" + name + ".src"] = bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
    state.missionSources.push_back("+" + name);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  bool running = false;
  try {
    running = zk::CompileMissionSources(*rt);
  } catch (const std::exception&) {
  }
  if (running) {
    const auto v = zk::VerifyLoadedScript(*rt);
    if (!v.ok) abort();
    const std::string image = zk::WriteCodeBinBytes(*rt);
    zk::ReadCodeBinBytes(*loaded, image);
    loaded->memory.EnableAllProcedures();
    if (zk::WriteCodeBinBytes(*loaded) != image) abort();
  }
  try {
    zk::ReadCodeBinBytes(*loaded, bytes);
    if (!zk::VerifyLoadedScript(*loaded).ok) abort();
  } catch (const zk::ECodeBinError&) {
  }
  return 0;
}
