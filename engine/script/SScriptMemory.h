// What a compiled or loaded mission script leaves for its run time besides the code: the
// procedure nodes at which threads start (blocks, periodic procedures, event handlers), the tree
// of identifier scopes, and the GLOBAL, EXPORT and MODULE variable sets.
#pragma once
#include "engine/script/SScriptValue.h"

#include <array>
#include <deque>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zk {

inline constexpr int32_t kScriptEventCount = 62;

enum TScopeKind : int32_t { kScopeKindGlobal = 1, kScopeKindExport = 2, kScopeKindModule = 3, kScopeKindLocal = 4 };
enum TIdentifierKind : int32_t { kIdentFunction = 1, kIdentVariable = 2, kIdentVarParameter = 3 };

struct TScope;

struct TIdentifier {
  std::string name;   // at most 100 characters; module names carry "$" + module + ":"
  int32_t kind = kIdentVariable;
  int32_t value = 0;  // function: entry position; variable or parameter: index from 1
  int32_t parameterCount = 0;
  // [i] for parameter i (1 to parameterCount, at most 256): a var parameter. Only functions have
  // parameters; a variable's record stays small.
  std::vector<uint8_t> parameterFlags;
  TScope* scope = nullptr;
};

struct TScope {
  int32_t kind = kScopeKindLocal;
  int32_t count = 0;  // variables and parameters declared so far (the last index given out)
  int32_t depth = 0;
  TScope* parent = nullptr;
  TScope* firstChild = nullptr;   // the most recently created child
  std::vector<std::unique_ptr<TIdentifier>> identifiers;  // in order of declaration
  TScope* nextSibling = nullptr;
};

struct TProcedureNode {
  int32_t entry = 0;
  int32_t mark = 0;
  int32_t period = 1;
  int32_t startOffset = 0;
  bool enabled = false;
  int32_t sourceFile = 0;
  int32_t sourceLine = 0;
  TScope* scope = nullptr;  // the node's scope (none for a node read from a compiled file)
};

class TScriptMemory {
 public:
  TScriptMemory() = default;
  TScriptMemory(const TScriptMemory&) = delete;
  TScriptMemory& operator=(const TScriptMemory&) = delete;
  ~TScriptMemory();

  // Blocks ('starting', 'final', 'campaign'): absent when the script has none.
  std::unique_ptr<TProcedureNode> startingBlock, finalBlock, campaignBlock;
  // Periodic procedures in declaration order; position + 1 names one in the saved state. The
  // nodes lie side by side (the scheduler reads every one each tick) and never move once made
  // (a thread names its node).
  std::deque<TProcedureNode> periodicProcedures;
  // Event handler slots; slot e - 1 holds the handler of event e.
  std::array<std::unique_ptr<TProcedureNode>, kScriptEventCount> eventHandlers;

  // Scopes.
  TScope* globalScope = nullptr;
  TScope* exportScope = nullptr;
  TScope* moduleScope = nullptr;
  std::vector<TScope*> scopeList;  // every scope the compiler registered, for freeing

  // Variable sets, indexed from 1 by the machine (cell i - 1 here) and their lengths.
  std::vector<TScriptValue> globals, exports, modules;
  int32_t globalCount = 0, exportCount = 0, moduleCount = 0;

  // The handler slot of event 1 to 62 (nullptr for another number).
  std::unique_ptr<TProcedureNode>* HandlerSlot(int32_t event);

  // Creates fresh GLOBAL, EXPORT (its child) and MODULE (child of EXPORT) scopes; the old tree is
  // freed first.
  void CreateTopScopes();
  // A new empty scope, linked first among the parent's children.
  static TScope* NewScope(int32_t kind, TScope* parent);
  // Appends the scope to the scope list; returns the scope (the entry a node records).
  TScope* AppendScopeToList(TScope* scope);
  TProcedureNode* NewPeriodicProcedure(TScope* scope, int32_t entry);
  void EnableAllProcedures();
  void FreeProcedureNodes();
  void TakeVariableCounts();
  void AllocateScriptVariables();
  void FinalizeScriptVariables();
  void FreeScriptVariables();
  // Frees the scope, its identifiers, its children and its later siblings.
  void FreeScopeTree(TScope* scope);
  void FreeScopeList();

  // Cell of GLOBAL (-3), EXPORT (-2) or MODULE (-1) variable index; nullptr outside the set.
  TScriptValue* Variable(int8_t scope, int32_t index);
  // Enables or disables every periodic procedure and event handler with the mark.
  void SetMarkedEnabled(int32_t mark, bool enabled);
};

}  // namespace zk
