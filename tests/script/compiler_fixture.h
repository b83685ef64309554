// Compiles script modules held in memory through the compile driver, and runs the starting block
// of the result on the script machine.
#pragma once
#include "editor/scripting/EdCodeBin.h"
#include "engine/foundation/tsoubor.h"
#include "engine/script/SScriptDriver.h"
#include "engine/script/SScriptLexer.h"
#include "engine/script/SScriptVM.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zk::test {

// The hooks are process-wide and capture this object, so the compiler reads from the fixture built
// last, and destroying any fixture clears the driver's hooks for the others too. A test with
// several must finish compiling on one before it builds the next.
class TCompileFixture {
 public:
  TCompileFixture() : rt_(std::make_unique<TScriptRuntime>()) {
    GetDataFileHooks().LoadGameFile = [this](const std::string& name, std::string& bytes) {
      auto it = files_.find(name);
      if (it == files_.end()) return false;
      bytes = it->second;
      return true;
    };
    ScriptDriverHooks().fileDate = [this](const std::string& name) -> int64_t {
      // 0 stands for a file without a date; File gives 1 unless told otherwise, so the two differ.
      auto it = dates_.find(name);
      return it == dates_.end() ? 0 : it->second;
    };
    ScriptDriverHooks().codeBinImage = WriteCodeBinBytes;
    // Written files land in the same map that is read from, so output shows up in Files() and can
    // be loaded again.
    ScriptDriverHooks().writeFile = [this](const std::string& name, const std::string& bytes) {
      files_[name] = bytes;
      return true;
    };
    FreeUnitIdentifierList();
  }
  ~TCompileFixture() {
    FreeScriptState(*rt_);
    ResetDataFileHooks();
    ScriptDriverState() = TScriptDriverState{};
    ScriptDriverHooks().fileDate = nullptr;
    ScriptDriverHooks().writeFile = nullptr;
    ScriptDriverHooks().codeBinImage = nullptr;
    FreeUnitIdentifierList();
    ScriptWorldNames() = TScriptWorldNames{};
  }

  void File(const std::string& name, std::string bytes, int64_t date = 1) {
    files_["Missions\\T\\" + name] = std::move(bytes);
    dates_["Missions\\T\\" + name] = date;
  }
  void Date(const std::string& path, int64_t date) { dates_[path] = date; }
  std::map<std::string, std::string>& Files() { return files_; }

  // Compiles the modules (name, text) in order; empty text on success, else the error text.
  std::string Compile(const std::vector<std::pair<std::string, std::string>>& modules, bool* running = nullptr) {
    auto& state = ScriptDriverState();
    state.mission = "T";
    state.missionSources.clear();
    for (const auto& [name, text] : modules) {
      // A leading '-' marks a module as disabled: "-off" is stored as off.src and listed as
      // "-off", while "main" becomes main.src and "+main".
      const bool disabled = name[0] == '-';
      const std::string module = disabled ? name.substr(1) : name;
      File(module + ".src", text);
      state.missionSources.push_back((disabled ? "-" : "+") + module);
    }
    try {
      const bool ok = CompileMissionSources(*rt_);
      if (running) *running = ok;
      // false without an exception means the compile stopped with no message; the marker keeps it
      // apart from the empty text of success.
      return ok ? std::string() : std::string("(stopped)");
    } catch (const std::exception& e) {
      if (running) *running = false;
      return e.what();
    }
  }
  std::string Compile(const std::string& text) { return Compile({{"main", text}}); }

  // Runs a thread from the starting block until it ends; returns its error text.
  std::string RunStarting(int budget = 1000000) {
    // Needs a compiled starting block. The budget counts calls of RunScriptThread; a script still
    // alive when it runs out returns whatever error text it has, possibly none.
    auto thread = std::make_unique<TScriptThread>();
    StartThreadAt(*thread, *rt_->memory.startingBlock);
    for (int i = 0; i < budget && thread->alive; ++i) RunScriptThread(*rt_, *thread);
    return thread->error;
  }

  // A MODULE variable of module main.
  const TScriptValue& Var(const std::string& name) {
    // Module variables are listed as "$main:name" and matched with case, and the identifier's
    // value is a position counted from 1. An unknown name gives a shared default value, not a
    // failure.
    for (const auto& id : rt_->memory.moduleScope->identifiers)
      if (id->name == "$main:" + name) return rt_->memory.modules[static_cast<size_t>(id->value - 1)];
    static TScriptValue none;
    return none;
  }
  int32_t Int(const std::string& name) { return ValueAsInteger(Var(name)); }

  TScriptRuntime& rt() { return *rt_; }

 private:
  std::unique_ptr<TScriptRuntime> rt_;
  std::map<std::string, std::string> files_;
  std::map<std::string, int64_t> dates_;
};

}  // namespace zk::test
