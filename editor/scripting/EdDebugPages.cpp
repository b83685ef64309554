/*
 * Formats the state of a running script as tagged text lines for a debugger. The page functions
 * walk the runtime's memory, or ask callbacks and a map for values, and DebugValueText renders
 * single values for them. Tags tie a line back to its object: DebugTriggersPage hands them out by
 * position and DebugTriggerOfTag reverses that, so the two numbering schemes must change together.
 * Nothing here changes the script, but DebugTriggerOfTag returns a pointer through which a caller
 * can.
 */
#include "editor/scripting/EdDebugPages.h"

#include "engine/script/SScriptNames.h"

#include <cstdio>

namespace zk::ed {
namespace {

std::string RightAligned(const std::string& s, size_t width) {
  // Text wider than the column is kept whole and pushes the rest of the line to the right.
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// A MODULE name "$module:name" shows the module in 10 characters and the name in the other 10.
std::string VariableName(const std::string& name) {
  if (!name.empty() && name[0] == '$') {
    const size_t colon = name.find(':');
    // For "$abc:count" this gives seven blanks and "abc", then five blanks and "count". A name
    // with "$" but no colon falls through and is shown whole.
    if (colon != std::string::npos) return RightAligned(name.substr(1, colon - 1), 10) + RightAligned(name.substr(colon + 1), 10);
  }
  return RightAligned(name, 20);
}

void ScopeLines(std::vector<TDebugLine>& out, const TScope* scope, const std::vector<TScriptValue>& cells,
                const char* header, int32_t tagBase) {
  if (!scope) return;
  bool any = false;
  // A scope may hold identifiers that are not variables; without a single variable the whole
  // section is left out, header included.
  for (const auto& id : scope->identifiers) any = any || id->kind == kIdentVariable;
  if (!any) return;
  out.push_back({header, 0});
  out.push_back({"", 0});
  for (const auto& id : scope->identifiers) {
    if (id->kind != kIdentVariable) continue;
    // An identifier's value numbers its cell from 1, while the vector starts at 0. The bounds test
    // below shows "---" for a variable whose cell does not exist, instead of reading past the end.
    const size_t cell = static_cast<size_t>(id->value - 1);
    const std::string value = cell < cells.size() ? DebugValueText(cells[cell]) : std::string("---");
    out.push_back({VariableName(id->name) + ": " + value, tagBase + id->value});
  }
  out.push_back({"", 0});
}

std::string TriggerLine(const TProcedureNode& node, bool starting,
                        const std::function<std::string(int32_t, int32_t)>& lineText) {
  // The starting block shows "S" whatever its enabled flag says.
  std::string line = starting ? "S" : node.enabled ? "+" : "-";
  // The mark takes five characters either way, so the source texts line up: mark 12 becomes "
  // [12]" and mark 0 five blanks.
  line += node.mark != 0 ? RightAligned("[" + std::to_string(node.mark) + "]", 5) : std::string(5, ' ');
  line += "  ";
  if (lineText) line += lineText(node.sourceFile, node.sourceLine);
  return line;
}

}  // namespace

std::string DebugValueText(const TScriptValue& value) {
  switch (value.Kind()) {
    case TValueKind::Empty: return "---";
    case TValueKind::Integer: return std::to_string(value.IntegerPayload());
    case TValueKind::Real: return ValueToText(value);
    case TValueKind::Address: return ScopeName(value.AddressScope()) + " " + std::to_string(value.AddressIndex());
    case TValueKind::String: return "\"" + std::string(value.StringView()) + "\"";
    case TValueKind::List: {
      // Elements go through this same function, so lists nest: a list of 1, "a" and a list of 2
      // reads [1,"a",[2]].
      std::string out = "[";
      for (int32_t i = 0; i < value.ListCount(); ++i) {
        if (i) out += ",";
        out += DebugValueText(value.ListElement(i));
      }
      return out + "]";
    }
  }
  return "???";
}

std::vector<TDebugLine> DebugVarsPage(const TScriptRuntime& rt) {
  std::vector<TDebugLine> out;
  ScopeLines(out, rt.memory.exportScope, rt.memory.exports, ">>>>> EXPORT VARIABLES <<<<<", 0);
  // The base of 65536 separates module tags from export tags: module variable 3 gets 65539, export
  // variable 3 just 3.
  ScopeLines(out, rt.memory.moduleScope, rt.memory.modules, ">>>>> MODULE VARIABLES <<<<<", 65536);
  return out;
}

std::vector<TDebugLine> DebugGameVarsPage(const std::function<TScriptValue(int32_t number)>& value) {
  std::vector<TDebugLine> out;
  // Variable numbers start at 1 and the name table at 0; the callback and the tag both take the
  // number.
  for (int32_t n = 1; n <= kScriptGameVariableCount; ++n)
    out.push_back({RightAligned(ScriptGameVariables[n - 1].name, 20) + ": " + DebugValueText(value(n)), n});
  return out;
}

std::vector<TDebugLine> DebugTagsPage(const std::map<int32_t, int32_t>& tags) {
  std::vector<TDebugLine> out{{">>> TAGS (integers) <<<", 0}};
  bool first = true;
  int32_t previous = 0;
  for (const auto& [number, value] : tags) {
    // The map yields ascending numbers, so a jump of more than one is a gap: tags 1, 2 and 5 get a
    // separator before 5. The `first` flag prevents one ahead of the first tag.
    if (!first && number != previous + 1) out.push_back({" - ", 0});
    std::string head = "Tag " + std::to_string(number) + " ";
    // Dots fill the head to 12 characters, so "Tag 7 " gets six of them.
    if (head.size() < 12) head += std::string(12 - head.size(), '.');
    out.push_back({head + " " + std::to_string(value), 0});
    first = false;
    previous = number;
  }
  if (!tags.empty()) out.push_back({" - ", 0});
  return out;
}

std::vector<TDebugLine> DebugArtifactsPage(const std::function<bool(int32_t side)>& research,
                                           const std::function<std::pair<int32_t, int32_t>(int32_t side, int32_t icon)>& icon) {
  std::vector<TDebugLine> out{{">>> Artifact technology research <<<", 0}};
  for (int32_t side = 0; side <= 8; ++side)
    out.push_back({" Side " + std::to_string(side) + (research(side) ? ": Enabled" : ": Disabled"), 0});
  out.push_back({" ", 0});
  out.push_back({">>> Artifact icons state <<<", 0});
  for (int32_t side = 0; side <= 8; ++side) {
    out.push_back({" > Icons for SIDE " + std::to_string(side) + " <", 0});
    for (int32_t n = 1; n <= 15; ++n) {
      const auto [first, second] = icon(side, n);
      if (first == 0 && second == 0) continue;
      // One blank less before two-digit numbers keeps the colons in one column.
      out.push_back({std::string(n <= 9 ? 6 : 5, ' ') + std::to_string(n) + ": " + std::to_string(first) + ", " +
                         std::to_string(second),
                     0});
    }
  }
  return out;
}

std::vector<TDebugLine> DebugTriggersPage(const TScriptRuntime& rt,
                                          const std::function<std::string(int32_t, int32_t)>& lineText) {
  std::vector<TDebugLine> out;
  if (rt.memory.startingBlock) out.push_back({TriggerLine(*rt.memory.startingBlock, true, lineText), 1});
  out.push_back({"", 0});
  // Tags follow the position in periodicProcedures, so a tag kept by a caller names another
  // procedure once that order changes.
  int32_t tag = 2;
  for (const TProcedureNode& node : rt.memory.periodicProcedures) out.push_back({TriggerLine(node, false, lineText), tag++});
  out.push_back({"", 0});
  for (int32_t e = 1; e <= kScriptEventCount; ++e)
    if (const auto& h = rt.memory.eventHandlers[size_t(e - 1)]) out.push_back({TriggerLine(*h, false, lineText), 10000 + e});
  return out;
}

TProcedureNode* DebugTriggerOfTag(TScriptRuntime& rt, int32_t tag) {
  // Event handlers start at 10001 for event 1, stored at index 0. An event without a handler gives
  // null here, just as DebugTriggersPage shows no line for it. The runtime keeps ownership of the
  // node returned.
  if (tag >= 10001 && tag <= 10000 + kScriptEventCount) return rt.memory.eventHandlers[size_t(tag - 10001)].get();
  // Testing tag >= 2 first keeps the subtraction from going negative and wrapping in the cast to
  // size_t.
  if (tag >= 2 && size_t(tag - 2) < rt.memory.periodicProcedures.size()) return &rt.memory.periodicProcedures[size_t(tag - 2)];
  return nullptr;
}

std::vector<std::string> DebugThreadState(const TScriptThread& t) {
  std::vector<std::string> out{"Ac: " + DebugValueText(t.accumulator), "PC: " + std::to_string(t.position)};
  const std::string ticks = std::to_string(t.waitCounter), handle = std::to_string(t.waitHandle);
  // Each wait kind adds exactly one line, so the result has three lines; unlisted kinds show the
  // tick counter.
  switch (t.waitKind) {
    case 0: out.push_back("Running"); break;
    case 1: out.push_back("Waiting " + ticks); break;
    case 2: out.push_back("Playing sound " + handle); break;
    case 3: out.push_back("Waiting " + ticks + " and playing sound " + handle); break;
    case 4: out.push_back("Waiting for McGyver " + handle); break;
    case 5: out.push_back("Dialogue Waiting " + ticks); break;
    default: out.push_back("Waiting " + ticks); break;
  }
  return out;
}

}  // namespace zk::ed
