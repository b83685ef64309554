// The compile and load driver of mission scripts: loads the mission's compiled script file when it
// is current, otherwise compiles and links the mission's modules; starts, resets and frees the
// whole script state.
#pragma once
#include "engine/foundation/UHookSlots.h"
#include "engine/script/SScriptVM.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zk {

// The first four bytes of a mission's "crc.bin" that allow its code.bin to be used ("VESK").
inline constexpr uint32_t kCompiledCodeTag = 0x4B534556u;

struct TScriptDriverState {
  std::string mission;                     // the mission folder name
  std::vector<std::string> missionSources; // "+name" enabled, "-name" disabled
  std::vector<std::string> librarySources; // names without marker
  std::string baseFolder;                  // the main archive's base folder
  std::string programFolder;               // the editor's folder (library sources)
  bool editorBuild = false;                // compile the libraries too; write code.bin, crc.bin and output.txt
  bool scriptRunning = false;
  bool scriptStarted = false;
  // Where the last compilation stopped without a message (source index and line), -1 if none.
  int32_t silentStopSource = -1;
  int32_t silentStopLine = 0;
};
TScriptDriverState& ScriptDriverState();

// The file services the driver needs beyond reading through the archive set.
struct TScriptDriverHooks {
  // Date of a file in the main archive's file layer; 0 when it is missing.
  std::function<int64_t(const std::string& path)> fileDate;
  // The image of code.bin of a compiled script (the editor's writer); the editor's compile fails
  // with an I/O error without it.
  std::function<std::string(const TScriptRuntime& rt)> codeBinImage;
  // Writes a file (the editor's code.bin); false when it cannot.
  std::function<bool(const std::string& path, const std::string& bytes)> writeFile;
  // After the driver started a script (scheduler reset and running, game variables reset, world
  // event hooks installed): the state the other built-in families keep.
  std::function<void(TScriptRuntime& rt)> onStart;
  // Before the driver frees a script (then the threads are freed, the scheduler stopped and the
  // world event hooks removed).
  std::function<void(TScriptRuntime& rt)> onFree;
};
TScriptDriverHooks& ScriptDriverHooks();

// What the editor's progress window follows of a compile; every member may stay empty.
struct TCompileObserver {
  std::function<void(int32_t sourceIndex, const std::string& module)> beginModule;
  std::function<void()> endModule;
  std::function<void()> linking;
  // Asked after the last module and after linking: a cancelled compile fails and writes nothing.
  std::function<bool()> cancelled;
};
TCompileObserver& CompileObserver();

bool LoadMissionCode(TScriptRuntime& rt = ScriptRuntime());
bool CompileMissionSources(TScriptRuntime& rt = ScriptRuntime());
bool IsCompiledCodeCurrent();
int64_t ScriptFileDate(const std::string& path);
bool ReadFileTag(const std::string& path, uint32_t& value);
void ResetScriptState(TScriptRuntime& rt = ScriptRuntime());
void StartScript(TScriptRuntime& rt = ScriptRuntime());
void FreeScriptState(TScriptRuntime& rt = ScriptRuntime());

// The mission's module list and library list, from "Missions\<mission>\description.txt" (read
// by the session's mission description reader, without the map) and the source list files it
// names. Errors are thrown with the description reader's messages.
void ReadMissionScriptSources(const std::string& mission);

}  // namespace zk

namespace zk {
// The slots of the table for the hook listing.
THookSlots ScriptDriverHookSlots();
}  // namespace zk
