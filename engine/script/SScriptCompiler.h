// The VESK compiler: a single-pass recursive-descent parser that writes word code straight into
// the run time's code buffer, declares identifiers in scopes, records every use of a name, a game
// variable or a built-in as a four-word placeholder, and the linker that resolves the uses once
// every module is parsed and writes the final instructions into the placeholders.
//
//   TScriptCompiler c(rt);          // rt's scopes, nodes and code were reset by the driver
//   c.ParseModule(text, "main");    // once per module, in order
//   rt.code.PatchLabels();  c.LinkScript();  rt.code.FreeLabels();
#pragma once
#include "engine/script/SScriptLexer.h"
#include "engine/script/SScriptVM.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zk {

inline constexpr int32_t kMaxIdentifierLength = 100;
inline constexpr int32_t kMaxCallArguments = 256;

enum TUseKind : int32_t { kUseCall = 1, kUseAssign = 2, kUseRead = 3, kUseBuiltin = 5 };

struct TUse {
  std::string name;  // as written, or "@" + number for a game variable or a built-in
  TIdentifier* identifier = nullptr;
  int32_t kind = kUseRead;
  int32_t argumentCount = 0;
  int32_t enclosingCall = -1;  // the call this use is a whole argument of (index into the uses)
  int32_t argumentNumber = 0;
  int32_t line = 0;
  int32_t sourceIndex = 0;
  int32_t position = 0;
  TScope* scope = nullptr;
  std::string modulePrefix;
  std::vector<uint8_t> argumentFlags;  // [i] for argument i: it is assignable
};

class TScriptCompiler {
 public:
  explicit TScriptCompiler(TScriptRuntime& rt) : rt_(rt), code_(rt.code), memory_(rt.memory) {}

  // Parses one module; true when it reached its end. Compile errors are thrown as ECompileError;
  // false means a parse that stopped without a message.
  bool ParseModule(const std::string& source, const std::string& moduleName);
  // Resolves, checks and patches every use; link errors are thrown as ECompileError.
  bool LinkScript();
  void FreeUses() { uses_.clear(); }
  const std::vector<TUse>& Uses() const { return uses_; }
  // Where a parse that stopped without a message was.
  int32_t StoppedLine() const { return stoppedLine_; }

 private:
  struct TExpr {
    bool assignable = false;
    int32_t firstUse = -1;  // the read use of the first primary, reached through left operands only
  };
  struct TLoop {
    const TLabel* continueLabel;
    const TLabel* breakLabel;
    const TLabel* exitLabel;
    int32_t pushed;
  };

  // Token tests.
  void Expect(int32_t a);
  void ExpectEither(int32_t a, int32_t b);
  void ExpectOneOfThree(int32_t a, int32_t b, int32_t c);
  void ExpectOrDescribed(int32_t a, const char* description);
  bool Accept(int32_t a);
  [[noreturn]] void Error(const std::string& message) { lex_.RaiseCompileError(message); }
  int32_t Kind() const { return lex_.kind; }
  void Next() { lex_.NextToken(); }

  // Scopes and uses.
  TScope* NewLocalScope(TScope* parent);
  TIdentifier* Declare(const std::string& name, int32_t kind, TScope* scope);
  TIdentifier* FindInScope(const TScope* scope, std::string_view name);
  int32_t NewUse(TScope* scope, const std::string& name, int32_t kind);

  // Emission.
  void Emit(TOpcode op) { code_.EmitWord(Op(op)); }
  void Jump(TOpcode op, TLabel label);
  void Place(TLabel label) { code_.PlaceLabel(label, code_.Count()); }
  void Mark() { code_.MarkStatement(lex_.statementText, ScriptSourceNames().current, lex_.line); }

  // Grammar.
  void ParseItem();
  void ParseBlock(bool starting);
  void ParsePeriodic();
  void ParseHandler();
  void ParseDefinition(TScope* scope, bool inModule);
  void ParseDefinitions(TScope* scope);
  void ParseFunction(TScope* scope, TScope* declareIn);
  void ParseVariables(TScope* declareIn);
  int32_t ParseInteger(const char* message);
  void ParseBody(TScope* local, int32_t parameters, bool disable);
  void ParseStatement(const TLoop& loop, TScope* scope);
  void ParseFor(const TLoop& loop, TScope* scope);
  void ParseCase(const TLoop& loop, TScope* scope);
  TExpr ParseExpression(int32_t level, TScope* scope);
  TExpr ParsePrimary(TScope* scope);
  // "(" arguments ")"; returns the argument count and fills the flags and first uses.
  int32_t ParseArguments(TScope* scope, std::vector<uint8_t>& flags, std::vector<int32_t>& firstUses);
  void FinishCall(int32_t use, int32_t count, std::vector<uint8_t>& flags, const std::vector<int32_t>& firstUses);
  void Enter();
  void Leave() { --nesting_; }

  // Linking.
  void Resolve(TUse& use);
  void CheckAndPatch(TUse& use);
  bool ArgumentsMatch(const TUse& use, const TIdentifier& function) const;
  bool PassedToVarParameter(const TUse& use) const;
  void PatchLoad(const TUse& use, const TIdentifier& id, int32_t family);

  TScriptRuntime& rt_;
  TScriptCode& code_;
  TScriptMemory& memory_;
  TScriptLexer lex_;
  std::string modulePrefix_;
  TScope* moduleEntry_ = nullptr;
  std::vector<TUse> uses_;
  // Every identifier of the scopes seen so far, by its scope and its name without regard to
  // case, beside each scope's own ordered list: open addressing, one slot array for all scopes.
  struct TNameSlot {
    uint32_t hash = 0;
    const TScope* scope = nullptr;
    TIdentifier* identifier = nullptr;
  };
  std::vector<TNameSlot> nameSlots_;
  size_t nameCount_ = 0;
  // Scopes whose identifiers are in the slots (scopes read from a compiled file come with
  // identifiers of their own, taken in when the scope is first searched).
  std::unordered_set<const TScope*> indexed_;
  const TScope* lastIndexed_ = nullptr;
  std::string nameBuffer_;  // a module-scope name being put together
  static uint32_t NameHash(const TScope* scope, std::string_view name);
  TNameSlot* ProbeName(const TScope* scope, std::string_view name, uint32_t hash);
  void ReserveName();
  void IndexIdentifier(const TScope* scope, TIdentifier* id);
  void EnsureIndexed(const TScope* scope);
  // The name of a module-scope identifier: the prefix and the name, cut to the longest name.
  std::string_view ModuleName(const std::string& prefix, std::string_view name);
  int32_t nesting_ = 0;
  int32_t stoppedLine_ = 0;
};

}  // namespace zk
