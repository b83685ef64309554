/*
 * Keeps what a script needs at run time: it builds and frees the scope tree, owns the procedure
 * nodes and holds the three variable sets. Scopes hang from globalScope, so freeing that root
 * frees whatever is linked below it, while scopeList holds plain pointers and owns nothing.
 * TakeVariableCounts copies the scopes' counts and must run before AllocateScriptVariables, which
 * sizes the sets from them; Variable then reaches the cells by an index from 1.
 */
#include "engine/script/SScriptMemory.h"

#include <algorithm>

namespace zk {

TScriptMemory::~TScriptMemory() {
  FreeScopeTree(globalScope);
  FreeScopeList();
}

std::unique_ptr<TProcedureNode>* TScriptMemory::HandlerSlot(int32_t event) {
  if (event < 1 || event > kScriptEventCount) return nullptr;
  return &eventHandlers[static_cast<size_t>(event - 1)];
}

TScope* TScriptMemory::NewScope(int32_t kind, TScope* parent) {
  auto* scope = new TScope;
  scope->kind = kind;
  scope->parent = parent;
  if (parent) {
    scope->depth = parent->depth + 1;
    // The old first child must be saved as the sibling before it is replaced. Creating A and then
    // B leaves B first, with A as its nextSibling.
    scope->nextSibling = parent->firstChild;
    parent->firstChild = scope;
  }
  return scope;
}

void TScriptMemory::CreateTopScopes() {
  FreeScopeTree(globalScope);
  globalScope = NewScope(kScopeKindGlobal, nullptr);
  exportScope = NewScope(kScopeKindExport, globalScope);
  moduleScope = NewScope(kScopeKindModule, exportScope);
}

TScope* TScriptMemory::AppendScopeToList(TScope* scope) {
  scopeList.push_back(scope);
  return scope;
}

TProcedureNode* TScriptMemory::NewPeriodicProcedure(TScope* scope, int32_t entry) {
  // Growing a deque at its end moves no existing element, so the returned pointer holds until
  // FreeProcedureNodes clears the deque.
  TProcedureNode& node = periodicProcedures.emplace_back();
  node.entry = entry;
  node.scope = scope;
  return &node;
}

void TScriptMemory::EnableAllProcedures() {
  for (auto& node : periodicProcedures) node.enabled = true;
  for (auto& slot : eventHandlers)
    if (slot) slot->enabled = true;
}

void TScriptMemory::FreeProcedureNodes() {
  startingBlock.reset();
  finalBlock.reset();
  campaignBlock.reset();
  periodicProcedures.clear();
  for (auto& slot : eventHandlers) slot.reset();
}

void TScriptMemory::TakeVariableCounts() {
  // A null scope counts as 0, so take the counts before FreeScopeTree nulls these pointers.
  globalCount = globalScope ? globalScope->count : 0;
  exportCount = exportScope ? exportScope->count : 0;
  moduleCount = moduleScope ? moduleScope->count : 0;
}

void TScriptMemory::AllocateScriptVariables() {
  // A negative count is raised to 0 first, since the cast would turn it into a huge size.
  globals.assign(static_cast<size_t>(std::max(globalCount, 0)), TScriptValue());
  exports.assign(static_cast<size_t>(std::max(exportCount, 0)), TScriptValue());
  modules.assign(static_cast<size_t>(std::max(moduleCount, 0)), TScriptValue());
}

void TScriptMemory::FinalizeScriptVariables() {
  for (auto* set : {&globals, &exports, &modules})
    for (TScriptValue& cell : *set) cell.Finalize();
}

void TScriptMemory::FreeScriptVariables() {
  globals.clear();
  exports.clear();
  modules.clear();
  globals.shrink_to_fit();
  exports.shrink_to_fit();
  modules.shrink_to_fit();
  globalCount = exportCount = moduleCount = 0;
}

void TScriptMemory::FreeScopeTree(TScope* scope) {
  // Walk children and siblings with an explicit list: long sibling chains need no deep stack.
  std::vector<TScope*> pending;
  if (scope) pending.push_back(scope);
  while (!pending.empty()) {
    TScope* s = pending.back();
    pending.pop_back();
    // Both links are read before the delete below destroys them.
    if (s->firstChild) pending.push_back(s->firstChild);
    if (s->nextSibling) pending.push_back(s->nextSibling);
    if (s == globalScope) globalScope = nullptr;
    if (s == exportScope) exportScope = nullptr;
    if (s == moduleScope) moduleScope = nullptr;
    delete s;
  }
}

void TScriptMemory::FreeScopeList() { scopeList.clear(); }

TScriptValue* TScriptMemory::Variable(int8_t scope, int32_t index) {
  std::vector<TScriptValue>* set = scope == kScopeGlobal   ? &globals
                                   : scope == kScopeExport ? &exports
                                   : scope == kScopeModule ? &modules
                                                           : nullptr;
  // With 5 cells, index 5 gives cell 4, while 0 and 6 give nullptr.
  if (!set || index < 1 || static_cast<size_t>(index) > set->size()) return nullptr;
  return &(*set)[static_cast<size_t>(index - 1)];
}

void TScriptMemory::SetMarkedEnabled(int32_t mark, bool enabled) {
  for (auto& node : periodicProcedures)
    if (node.mark == mark) node.enabled = enabled;
  for (auto& slot : eventHandlers)
    if (slot && slot->mark == mark) slot->enabled = enabled;
}

}  // namespace zk
