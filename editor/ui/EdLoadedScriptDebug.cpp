// The debugger for a script read from a current code.bin: the compiled file carries no line
// table, so the mission's sources are parsed once more into a scratch runtime (nothing is
// written, linked or started) for the statement marks of their code words. The marks are taken
// only when that code has the length of the running one.
#include <fstream>
#include <sstream>

#include "editor/map/EdState.h"
#include "editor/ui/EdScriptCommands.h"
#include "engine/foundation/tsoubor.h"
#include "engine/script/SScriptCompiler.h"
#include "engine/script/SScriptDebug.h"
#include "engine/script/SScriptLexer.h"
#include "engine/script/SScriptThreads.h"
#include "engine/script/SScriptVM.h"
#include "engine/script/SWorldNames.h"
#include "engine/session/USessionState.h"
#include "platform/fs/FileSystem.h"

namespace zk::ed {

namespace {

// A source as the compile reads it: the file of the script window (a module saved in the mod),
// else the game's files (`packed`, the name within them: a module of the game's archives).
bool ReadSource(const std::string& path, const std::string& packed, std::string& text) {
  if (std::ifstream in(fs::NativePath(path), std::ios::binary); in) {
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
  }
  auto& load = GetDataFileHooks().LoadGameFile;
  return load && load(packed, text);
}

// The statement marks of the mission's sources parsed into `scratch`; false when a source is
// missing or does not parse.
bool ParseMissionSources(TScriptRuntime& scratch) {
  const auto& session = GameSession();
  auto& names = ScriptSourceNames();
  const TScriptSourceNames kept = names;
  struct TRestore {
    TScriptSourceNames& names;
    const TScriptSourceNames& kept;
    ~TRestore() { names = kept; }
  } restore{names, kept};
  names.missionSources = session.missionModules;
  names.librarySources = session.libraries;
  scratch.memory.CreateTopScopes();
  // The names of the world (units, areas) as the compile knows them.
  InstallWorldNameSources();
  if (!UnitIdentifierListExists()) BuildUnitIdentifierList();
  RefreshAreaNames();
  TScriptCompiler compiler(scratch);
  bool ok = true;
  try {
    const int missions = int(session.missionModules.size());
    for (int i = 0; i < missions && ok; ++i) {
      const std::string& entry = session.missionModules[size_t(i)];
      if (entry.empty() || entry[0] != '+') continue;
      std::string text;
      names.current = i;
      const std::string module = entry.substr(1);
      ok = ReadSource(ScriptSourceFileName(i), "Missions\\" + EditorState().CurrentMission + "\\" + module + ".src", text) &&
           compiler.ParseModule(text, module);
    }
    for (size_t j = 0; j < session.libraries.size() && ok; ++j) {
      std::string text;
      names.current = missions + int(j);
      const std::string& name = session.libraries[j];
      ok = ReadSource(ScriptSourceFileName(missions + int(j)), "VESK\\Libraries\\" + name + ".src", text) &&
           compiler.ParseModule(text, name);
    }
    if (ok) {
      scratch.code.PatchLabels();
      scratch.code.BuildStringArray();
    }
  } catch (const std::exception&) {
    ok = false;
  }
  scratch.code.FreeLabels();
  compiler.FreeUses();
  scratch.memory.FreeScopeList();
  return ok;
}

}  // namespace

void PrepareLoadedScriptDebugging(TFHEdit& hedit) {
  // A compile in this session attached the debugger with its own tables.
  if (ScriptScheduler().debugger || EditorState().CurrentMission.empty()) return;
  const TScriptCode& running = ScriptRuntime().code;
  if (running.Count() <= 0) return;
  TScriptRuntime scratch;
  if (!ParseMissionSources(scratch) || scratch.code.Count() != running.Count()) return;
  TScriptDebugger& d = EditorScriptDebugger();
  ResetDebugTables(d, scratch.code);
  RefreshBreakpoints(hedit);
  AttachScriptDebugger(ScriptScheduler(), &d);
}

}  // namespace zk::ed
