/*
 * Brings a mission script to the running state, either from its compiled file or by compiling and
 * linking its sources, and takes it down again. ReadMissionScriptSources fills the shared driver
 * state with the mission and its source lists, which the date check and the compile then read.
 * Both LoadMissionCode and CompileMissionSources end in StartScript, which acts only when
 * scriptRunning is set and scriptStarted is not. FreeScriptState undoes the start and also clears
 * the ground before a compile. File dates, writing and the code image go through replaceable
 * hooks.
 */
#include "engine/script/SScriptDriver.h"

#include "engine/foundation/PLang.h"
#include "engine/foundation/tsoubor.h"
#include "engine/script/SBuiltins.h"
#include "engine/script/SCodeBin.h"
#include "engine/script/SCodeListing.h"
#include "engine/script/SGameVariables.h"
#include "engine/script/SQueryBuiltins.h"
#include "engine/script/SSchedulerBuiltins.h"
#include "engine/script/SServiceBuiltins.h"
#include "engine/script/SScriptCompiler.h"
#include "engine/script/SScriptLexer.h"
#include "engine/script/SScriptThreads.h"
#include "engine/script/SWorldEvents.h"
#include "engine/script/SWorldNames.h"
#include "engine/session/UMissionLoader.h"
#include "engine/session/USessionState.h"
#include "engine/world/UWorldHooks.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace zk {

TScriptDriverState& ScriptDriverState() {
  static TScriptDriverState state;
  return state;
}

namespace {

// Zero is kept for a missing or unreadable file, so a real time stamp of 0 is returned as 1. The
// count has no unit here, as dates are only compared with each other.
int64_t PlainFileDate(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path p(PlainPath(path));
  if (!std::filesystem::is_regular_file(p, ec)) return 0;
  const auto t = std::filesystem::last_write_time(p, ec);
  if (ec) return 0;
  const int64_t ticks = t.time_since_epoch().count();
  return ticks == 0 ? 1 : ticks;
}

bool PlainWrite(const std::string& path, const std::string& bytes) {
  std::ofstream out(PlainPath(path), std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string MissionFile(const std::string& name) { return "Missions\\" + ScriptDriverState().mission + "\\" + name; }

std::string LibrarySourceFile(const std::string& name) {
  return ScriptDriverState().programFolder + "\\VESK\\Libraries\\" + name + ".src";
}

// The compile step's files beside the mission's sources: the compiled script, the tag that vouches
// for it and the code listing of the debugger.
void WriteCompiledFiles(const TScriptRuntime& rt) {
  auto& state = ScriptDriverState();
  auto& write = ScriptDriverHooks().writeFile;
  auto put = [&](const std::string& name, const std::string& bytes) {
    if (!write || !write(state.baseFolder + MissionFile(name), bytes)) throw EInOutError("Cannot write " + MissionFile(name));
  };
  auto& image = ScriptDriverHooks().codeBinImage;
  if (!image) throw EInOutError("Cannot write " + MissionFile("code.bin"));
  // The tag follows code.bin because it vouches for it: put throws when a write fails, so a failed
  // code.bin ends the step before a new tag is written.
  put("code.bin", image(rt));
  std::string tag(4, '\0');
  // The lowest byte goes first, the order ReadFileTag reads back: 0x4B534556 is written as 56 45
  // 53 4B.
  for (int i = 0; i < 4; ++i) tag[static_cast<size_t>(i)] = static_cast<char>((kCompiledCodeTag >> (8 * i)) & 0xFF);
  put("crc.bin", tag);
  put("output.txt", WriteCodeListing(rt));
}

bool ReadGameFile(const std::string& path, std::string& bytes) {
  auto& load = GetDataFileHooks().LoadGameFile;
  return load && load(path, bytes);
}

}  // namespace

TCompileObserver& CompileObserver() {
  static TCompileObserver observer;
  return observer;
}

TScriptDriverHooks& ScriptDriverHooks() {
  // The initializers go by position, so they must keep the member order of TScriptDriverHooks: the
  // date and write services have defaults, while the code image, onStart and onFree begin empty.
  static TScriptDriverHooks hooks{PlainFileDate, {}, PlainWrite, {}, {}};
  return hooks;
}

int64_t ScriptFileDate(const std::string& path) {
  auto& date = ScriptDriverHooks().fileDate;
  return date ? date(path) : 0;
}

bool ReadFileTag(const std::string& path, uint32_t& value) {
  std::string bytes;
  if (!ReadGameFile(path, bytes) || bytes.size() < 4) return false;
  // Each char passes through uint8_t first; a signed char of 0x80 or more would otherwise extend
  // its sign over the higher bytes.
  value = static_cast<uint32_t>(static_cast<uint8_t>(bytes[0])) | (static_cast<uint32_t>(static_cast<uint8_t>(bytes[1])) << 8) |
          (static_cast<uint32_t>(static_cast<uint8_t>(bytes[2])) << 16) |
          (static_cast<uint32_t>(static_cast<uint8_t>(bytes[3])) << 24);
  return true;
}

// The compiled file counts as current when its tag matches and no input is newer than it. Equal
// dates pass, since only a later date fails. The tag is read first, so a wrong one ends the check
// before the sources are looked at.
bool IsCompiledCodeCurrent() {
  const std::string tagFile = MissionFile("crc.bin");
  uint32_t tag = 0;
  if (ScriptFileDate(tagFile) == 0 || !ReadFileTag(tagFile, tag) || tag != kCompiledCodeTag) return false;
  const int64_t compiled = ScriptFileDate(MissionFile("code.bin"));
  if (compiled == 0) return false;
  // The first character is the "+" or "-" marker and is cut off, so disabled modules are checked
  // too. The test for an empty entry keeps substr from throwing.
  for (const std::string& entry : ScriptDriverState().missionSources)
    if (ScriptFileDate(MissionFile(entry.substr(entry.empty() ? 0 : 1) + ".src")) > compiled) return false;
  for (const std::string& name : ScriptDriverState().librarySources)
    if (ScriptFileDate(LibrarySourceFile(name)) > compiled) return false;
  if (ScriptFileDate("..\\VESK\\Prg\\Constants.dat") > compiled) return false;
  return ScriptFileDate(MissionFile("map.txt")) <= compiled;
}

bool LoadMissionCode(TScriptRuntime& rt) {
  if (!IsCompiledCodeCurrent()) return false;
  LoadCodeBin(rt, MissionFile("code.bin"));
  auto& state = ScriptDriverState();
  // Both flags must be set before the call, as StartScript returns at once when the script is not
  // running or has already started.
  state.scriptRunning = true;
  state.scriptStarted = false;
  StartScript(rt);
  return true;
}

namespace {

// Discards the previous script's variables, threads, scopes, strings, nodes and marks.
void ResetForCompiling(TScriptRuntime& rt) {
  FreeScriptState(rt);
  rt.memory.CreateTopScopes();
  auto& state = ScriptDriverState();
  state.silentStopSource = -1;
  state.silentStopLine = 0;
}

}  // namespace

bool CompileMissionSources(TScriptRuntime& rt) {
  auto& state = ScriptDriverState();
  auto& sources = ScriptSourceNames();
  sources.missionSources = state.missionSources;
  sources.librarySources = state.librarySources;
  sources.current = 0;
  if (state.missionSources.empty()) {
    state.scriptRunning = false;
    return false;
  }
  ResetForCompiling(rt);
  InstallWorldNameSources();
  if (!UnitIdentifierListExists()) BuildUnitIdentifierList();
  RefreshAreaNames();

  TScriptCompiler compiler(rt);
  // Its destructor also runs when a file is missing and compileFile throws, so labels, uses and
  // the scope list are released on each way out. It is declared after the compiler and therefore
  // destroyed before it, while the reference is still valid.
  struct TCleanup {
    TScriptRuntime& rt;
    TScriptCompiler& c;
    ~TCleanup() {
      rt.code.FreeLabels();
      c.FreeUses();
      rt.memory.FreeScopeList();
    }
  } cleanup{rt, compiler};

  auto compileFile = [&](int32_t index, const std::string& path, const std::string& module) {
    sources.current = index;
    std::string text;
    if (!ReadGameFile(path, text)) throw EInOutError("File not found: " + path);
    const auto& observer = CompileObserver();
    if (observer.beginModule) observer.beginModule(index, module);
    const bool parsed = compiler.ParseModule(text, module);
    if (observer.endModule) observer.endModule();
    // A parse that returns false leaves its place in the silent stop fields; a thrown error leaves
    // them at -1 and 0.
    if (parsed) return true;
    state.silentStopSource = index;
    state.silentStopLine = compiler.StoppedLine();
    return false;
  };

  bool compiled = true;
  const int32_t missions = static_cast<int32_t>(state.missionSources.size());
  for (int32_t i = 0; i < missions && compiled; ++i) {
    const std::string& entry = state.missionSources[static_cast<size_t>(i)];
    // A disabled module is passed over but keeps its place in the numbering, so source indexes
    // match the list.
    if (entry.empty() || entry[0] != '+') continue;
    const std::string module = entry.substr(1);
    compiled = compileFile(i, state.baseFolder + MissionFile(module + ".src"), module);
  }
  if (state.editorBuild) {
    for (size_t j = 0; j < state.librarySources.size() && compiled; ++j) {
      const std::string& name = state.librarySources[j];
      // Library indexes follow those of all mission entries: with 3 mission entries, enabled or
      // not, the second library gets index 4.
      compiled = compileFile(missions + static_cast<int32_t>(j),
                             LibrarySourceFile(name), name);
    }
  }
  rt.code.PatchLabels();
  rt.code.BuildStringArray();
  const auto& observer = CompileObserver();
  auto cancelled = [&observer] { return observer.cancelled && observer.cancelled(); };
  const bool stopped = cancelled();
  if (!stopped && observer.linking) observer.linking();
  // Linking needs every module parsed and no cancel. The observer is asked again afterwards, so a
  // cancel during linking also keeps the script from starting and from being written.
  const bool linked = compiled && !stopped && compiler.LinkScript() && !cancelled();
  state.scriptRunning = compiled && linked;
  if (state.scriptRunning) {
    // The counts have to be taken before StartScript, which allocates the script variables.
    rt.memory.TakeVariableCounts();
    StartScript(rt);
    if (state.editorBuild) WriteCompiledFiles(rt);
  }
  return state.scriptRunning;
}

namespace {

// Ticks a thread waits after a speech: none in a multiplayer game or outside the German texts,
// else half the ticks a second of the game speed, plus one. A speed index outside the speed
// table counts as the default speed.
int32_t SpeechDelay(int32_t speedIndex) {
  static constexpr int32_t kTicksPerSecond[8] = {20, 13, 18, 25, 35, 49, 67, 96};
  if (RuleMultiplayer() || LanguageSwitch != "#GER") return 0;
  if (speedIndex < 0 || speedIndex > 7) speedIndex = 4;
  // Speed index 0 gives 20 / 2 + 1 = 11 ticks; index 9 falls back to 4 and gives 35 / 2 + 1 = 18.
  return kTicksPerSecond[speedIndex] / 2 + 1;
}

constexpr int32_t kGameSpeedVariable = 65;

}  // namespace

void StartScript(TScriptRuntime& rt) {
  auto& state = ScriptDriverState();
  if (!state.scriptRunning || state.scriptStarted) return;
  InstallBuiltinHooks(rt.hooks);
  RegisterSchedulerBuiltins();
  RegisterQueryBuiltins();
  RegisterMissionBuiltins();
  InstallGameVariableHooks(rt.hooks);
  rt.memory.AllocateScriptVariables();
  rt.memory.EnableAllProcedures();
  // The scheduler takes the new script: no threads, no exclusive thread, script time from the
  // game tick, the first tick still to come.
  auto& s = ScriptScheduler();
  ResetScheduler(s);
  s.rt = &rt;
  if (!s.hooks.onFirstTick) s.hooks.onFirstTick = BuildUnitIdentifierList;
  // The speed is read before ResetGameVariables runs below.
  s.speechDelay = SpeechDelay(ValueAsInteger(ScriptGameVars().values[kGameSpeedVariable]));
  ResetGameVariables();
  ResetMissionBuiltinState();
  s.running = true;
  InstallWorldNameSources();
  InstallWorldEventHooks();
  // Set before the onStart hook, so a nested StartScript call from the hook returns at once.
  state.scriptStarted = true;
  if (auto& start = ScriptDriverHooks().onStart) start(rt);
}

void FreeScriptState(TScriptRuntime& rt) {
  // The hook comes first, while the script's threads and variables still exist.
  if (auto& free = ScriptDriverHooks().onFree) free(rt);
  auto& s = ScriptScheduler();
  // The scheduler is left alone when it runs another runtime's script; the memory and code below
  // are freed in either case.
  if (s.rt == &rt || s.rt == nullptr) {
    RemoveWorldEventHooks();
    FreeAllThreads(s);
    s.running = false;
    s.rt = nullptr;
  }
  rt.memory.FinalizeScriptVariables();
  rt.memory.FreeScriptVariables();
  rt.memory.FreeScopeTree(rt.memory.globalScope);
  rt.memory.FreeScopeList();
  rt.code.FreeStringTable();
  rt.memory.FreeProcedureNodes();
  rt.code.FreeStatementMarks();
  rt.code.FreeLabels();
  rt.code.ResetCode();
  auto& state = ScriptDriverState();
  state.scriptRunning = false;
  state.scriptStarted = false;
}

void ResetScriptState(TScriptRuntime& rt) { FreeScriptState(rt); }

// ---------------------------------------------------------------------------------------------
// The mission's source lists come from the session's reader of the mission description.

void ReadMissionScriptSources(const std::string& mission) {
  // Reading comes before the assignments, so an error thrown for a bad description leaves the
  // driver's previous mission and lists in place.
  ReadMissionDescription(mission, false);
  auto& state = ScriptDriverState();
  const auto& session = GameSession();
  state.mission = mission;
  state.missionSources = session.missionModules;
  state.librarySources = session.libraries;
}

}  // namespace zk

namespace zk {

// Every slot of the table and whether it is filled.
THookSlots ScriptDriverHookSlots() {
  const auto& h = ScriptDriverHooks();
  return {
      {"fileDate", HookSet(h.fileDate)},
      {"codeBinImage", HookSet(h.codeBinImage)},
      {"writeFile", HookSet(h.writeFile)},
      {"onStart", HookSet(h.onStart)},
      {"onFree", HookSet(h.onFree)},
  };
}

}  // namespace zk
