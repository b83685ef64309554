// What the script debugger shows of the running script, as lines of text with a tag each (the
// tag names what a double click on the line edits): the EXPORT and MODULE variables, the game
// variables, the triggers and handlers, a thread's state, and the value texts.
#pragma once
#include "engine/script/SScriptThreads.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <map>
#include <string>
#include <vector>

namespace zk::ed {

struct TDebugLine {
  std::string text;
  int32_t tag = 0;
};

// "---" empty, integers in decimal, reals as text, an address as scope and index, a string in
// double quotes, a list as "[" its elements joined by "," "]".
std::string DebugValueText(const TScriptValue& value);

// Tags: EXPORT variable n carries n, MODULE variable n carries 65536 + n, the rest 0.
std::vector<TDebugLine> DebugVarsPage(const TScriptRuntime& rt);
// The 76 game variables in their order (tag = variable number).
std::vector<TDebugLine> DebugGameVarsPage(const std::function<TScriptValue(int32_t number)>& value);
// ">>> TAGS (integers) <<<" and a line per tag; " - " where numbers leave a gap and after the last.
std::vector<TDebugLine> DebugTagsPage(const std::map<int32_t, int32_t>& tags);
// "Arti&facts": the artifact research flag of sides 0..8, then the icon states (two numbers each)
// of icons 1..15 of every side, the icons whose numbers are both 0 left out.
std::vector<TDebugLine> DebugArtifactsPage(const std::function<bool(int32_t side)>& research,
                                           const std::function<std::pair<int32_t, int32_t>(int32_t side, int32_t icon)>& icon);
// The starting block (tag 1), the periodic procedures (tags 2, 3, ...) and the event handlers
// (tag 10000 + event); `lineText` gives the text of a source line.
std::vector<TDebugLine> DebugTriggersPage(const TScriptRuntime& rt,
                                          const std::function<std::string(int32_t source, int32_t line)>& lineText);
// The trigger of a triggers page tag; null for the starting block and other tags.
TProcedureNode* DebugTriggerOfTag(TScriptRuntime& rt, int32_t tag);
// "Ac: ...", "PC: ..." and the wait line of a thread.
std::vector<std::string> DebugThreadState(const TScriptThread& thread);

}  // namespace zk::ed
