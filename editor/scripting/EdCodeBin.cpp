/*
 * Serialises a compiled script into one byte string: counts, trigger records, code words, string
 * constants and then the names of the three scopes. The sections follow each other without
 * offsets, so their order and the closing zeros are part of the format. InstallCodeBinWriter hooks
 * the writer into the script driver.
 */
#include "editor/scripting/EdCodeBin.h"

#include "engine/script/SScriptDriver.h"
#include "engine/script/SScriptNames.h"

#include <algorithm>
#include <vector>

namespace zk {

namespace {

constexpr size_t kMaxCodeBinName = 100;

void PutInt(std::string& out, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

// A trigger record. Only trigger procedures keep their interval and offset; the blocks and the
// event handlers have 0 in both.
void PutNode(std::string& out, const TProcedureNode& node, bool periodic) {
  // The record has a fixed 25 bytes: four integers, the enabled byte with three zero bytes, the
  // source file and the low byte of the line.
  PutInt(out, node.entry);
  PutInt(out, node.mark);
  PutInt(out, periodic ? node.period : 0);
  PutInt(out, periodic ? node.startOffset : 0);
  out.push_back(node.enabled ? 1 : 0);
  out.append(3, '\0');
  PutInt(out, node.sourceFile);
  out.push_back(static_cast<char>(node.sourceLine & 0xFF));
}

void PutNames(std::string& out, const TScope* scope) {
  // Collected first because the count precedes the names. Functions are left out, and a null scope
  // writes a count of 0.
  std::vector<const TIdentifier*> names;
  if (scope)
    for (const auto& id : scope->identifiers)
      if (id->kind != kIdentFunction) names.push_back(id.get());
  PutInt(out, static_cast<int32_t>(names.size()));
  for (const TIdentifier* id : names) {
    // The cut at 100 also keeps the length within its single byte.
    const size_t n = std::min(id->name.size(), kMaxCodeBinName);
    out.push_back(static_cast<char>(n));
    out.append(id->name, 0, n);
  }
}

}  // namespace

std::string WriteCodeBinBytes(const TScriptRuntime& rt) {
  const TScriptMemory& m = rt.memory;
  std::string out;
  PutInt(out, m.globalCount);
  PutInt(out, m.exportCount);
  PutInt(out, m.moduleCount);
  if (m.startingBlock) {
    out.push_back(1);
    PutNode(out, *m.startingBlock, false);
  }
  if (m.finalBlock) {
    out.push_back(2);
    PutNode(out, *m.finalBlock, false);
  }
  // Ends the tagged blocks; an absent block leaves no trace.
  out.push_back(0);
  PutInt(out, static_cast<int32_t>(m.periodicProcedures.size()));
  for (const auto& node : m.periodicProcedures) PutNode(out, node, true);
  for (int32_t e = 1; e <= kScriptEventCount; ++e) {
    const auto& slot = m.eventHandlers[static_cast<size_t>(e - 1)];
    if (!slot) continue;
    PutInt(out, e);
    PutNode(out, *slot, false);
  }
  // Event numbers start at 1, so 0 can end the list.
  PutInt(out, 0);
  PutInt(out, rt.code.Count());
  for (int32_t i = 0; i < rt.code.Count(); ++i) PutInt(out, rt.code.Word(i));
  PutInt(out, rt.code.StringCount());
  // String constants are numbered from 1, unlike the code words.
  for (int32_t i = 1; i <= rt.code.StringCount(); ++i) {
    const TCountedString& s = rt.code.StringConstant(i);
    PutInt(out, s.Length());
    out.append(s.View());
  }
  PutNames(out, m.globalScope);
  PutNames(out, m.exportScope);
  PutNames(out, m.moduleScope);
  return out;
}

void InstallCodeBinWriter() { ScriptDriverHooks().codeBinImage = WriteCodeBinBytes; }

}  // namespace zk
