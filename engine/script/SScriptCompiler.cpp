/*
 * Translates mission scripts into code words in one pass and links the names afterwards.
 * ParseModule feeds items to the parse methods, which consume tokens and emit code as they go; an
 * expression leaves its result as the current value, and PUSH saves it on the stack while the next
 * operand is computed. A name is not looked up where it is met: NewUse records it with its scope
 * and position and emits a placeholder. LinkScript must run after the last module is parsed; it
 * resolves these records and overwrites the placeholders, so code may name functions defined
 * further on.
 */
#include "engine/script/SScriptCompiler.h"

#include "engine/script/SBuiltins.h"
#include "engine/script/SScriptNameIndex.h"
#include "engine/script/SScriptNames.h"

#include <cstdlib>
#include <cstring>

namespace zk {

namespace {

// A parse that stops without a message.
struct TSilentStop {};

// Operator levels 1 to 11 by priority; prefix operators only at their own level.
constexpr int32_t kLevels = 11;
// Indexed by level, with entry 0 unused. An operator is parsed only if its priority stands here,
// so a new priority in the two functions below needs a level of its own in this table.
constexpr int32_t kLevelPriority[kLevels + 1] = {0, 400, 420, 440, 450, 460, 500, 550, 600, 620, 720, 800};

// Returns 0 for a token that is no binary operator; no level has that priority, so the operand
// loop in ParseExpression stops there. Operators of equal priority group from left to right.
int32_t BinaryPriority(int32_t kind, TOpcode& op) {
  switch (kind) {
    case tkOr: op = TOpcode::OR; return 400;
    case tkXor: op = TOpcode::XOR; return 400;
    case tkAnd: op = TOpcode::AND; return 420;
    case tkIn: op = TOpcode::IN; return 440;
    case tkUnion: op = TOpcode::UNION; return 450;
    case tkDiff: op = TOpcode::DIFF; return 450;
    case tkIsect: op = TOpcode::ISECT; return 460;
    case tkEqual: op = TOpcode::EQUAL; return 500;
    case tkLess: op = TOpcode::LESS; return 500;
    case tkLessEqual: op = TOpcode::LESSEQUAL; return 500;
    case tkGreater: op = TOpcode::GREATER; return 500;
    case tkGreaterEqual: op = TOpcode::GREATEREQUAL; return 500;
    case tkNotEqual: op = TOpcode::NONEQUAL; return 500;
    case tkCaret: op = TOpcode::ADD; return 550;
    case tkPlus: op = TOpcode::PLUS; return 600;
    case tkMinus: op = TOpcode::MINUS; return 600;
    case tkStar: op = TOpcode::MUL; return 620;
    case tkDiv: op = TOpcode::DIV; return 620;
    case tkMod: op = TOpcode::MOD; return 620;
    case tkSlash: op = TOpcode::DIVREAL; return 620;
    case tkAmpersand: op = TOpcode::STR; return 720;
    default: return 0;
  }
}

// Minus stands in both tables and its place decides: before an operand it is NEG at 800, after one
// it is MINUS at 600. NOT shares 440 with IN, so "not a in b" negates the whole test.
int32_t PrefixPriority(int32_t kind, TOpcode& op) {
  if (kind == tkNot) { op = TOpcode::NOT; return 440; }
  if (kind == tkMinus) { op = TOpcode::NEG; return 800; }
  return 0;
}

// How deep statements and bracketed expressions may nest before the compiler refuses the source.
constexpr int32_t kMaxNesting = 200;

// Uses are cut to the same length as declarations, so an overlong name still finds its identifier;
// names that differ only beyond the limit count as one.
std::string CutName(std::string name) {
  if (name.size() > static_cast<size_t>(kMaxIdentifierLength)) name.resize(kMaxIdentifierLength);
  return name;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Token tests

void TScriptCompiler::Expect(int32_t a) {
  // Error does not return, so the token is consumed only when it matches.
  if (Kind() != a) Error("'" + TokenKindText(a) + "' expected but '" + lex_.text + "' found");
  Next();
}

void TScriptCompiler::ExpectEither(int32_t a, int32_t b) {
  if (Kind() != a && Kind() != b)
    Error("'" + TokenKindText(a) + "' or '" + TokenKindText(b) + "' expected but '" + lex_.text + "' found");
  Next();
}

void TScriptCompiler::ExpectOneOfThree(int32_t a, int32_t b, int32_t c) {
  if (Kind() != a && Kind() != b && Kind() != c)
    Error("'" + TokenKindText(a) + "', '" + TokenKindText(b) + "' or '" + TokenKindText(c) + "' expected but '" +
          lex_.text + "' found");
  Next();
}

void TScriptCompiler::ExpectOrDescribed(int32_t a, const char* description) {
  if (Kind() != a) Error("'" + TokenKindText(a) + "' or " + description + " expected but '" + lex_.text + "' found");
  Next();
}

bool TScriptCompiler::Accept(int32_t a) {
  if (Kind() != a) return false;
  Next();
  return true;
}

// Bounds the recursion of the parser, so that deeply nested source gives a compile error instead
// of exhausting the program's stack. Each Enter needs a Leave on the normal way out; after an
// error the count stays raised until ParseModule resets it.
void TScriptCompiler::Enter() {
  if (++nesting_ > kMaxNesting) Error("commands or expressions nested too deeply");
}

// ---------------------------------------------------------------------------------------------
// Scopes and uses

TScope* TScriptCompiler::NewLocalScope(TScope* parent) { return TScriptMemory::NewScope(kScopeKindLocal, parent); }

// Mixing in the scope's address spreads a name declared in many scopes, such as "result", over
// different slots. The low four address bits are dropped because they hardly vary between
// allocations. Hashes differ from run to run, so nothing written out may depend on slot order.
uint32_t TScriptCompiler::NameHash(const TScope* scope, std::string_view name) {
  const auto where = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(scope));
  return CaseFreeHash(name) ^ static_cast<uint32_t>((where >> 4) * 0x9E3779B97F4A7C15ull >> 32);
}

// Linear probing: returns the slot that holds the name in this scope or, failing that, the first
// empty one, where it would go. The table must exist, its size must be a power of two for the
// mask, and it must keep an empty slot, or a search for an absent name would never end.
TScriptCompiler::TNameSlot* TScriptCompiler::ProbeName(const TScope* scope, std::string_view name, uint32_t hash) {
  const size_t mask = nameSlots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    TNameSlot& slot = nameSlots_[i];
    if (!slot.identifier) return &slot;
    if (slot.hash == hash && slot.scope == scope && SameNameIgnoringCase(slot.identifier->name, name))
      return &slot;
  }
}

// Makes room in the slots for one identifier more (slots found before are then gone).
void TScriptCompiler::ReserveName() {
  // Keeps a quarter of the slots empty: 1024 slots take 768 names, and the next one enlarges the
  // table to 4096.
  if ((nameCount_ + 1) * 4 <= nameSlots_.size() * 3) return;
  std::vector<TNameSlot> old = std::move(nameSlots_);
  nameSlots_.assign(old.empty() ? 1024 : old.size() * 4, TNameSlot{});
  const size_t mask = nameSlots_.size() - 1;
  for (const TNameSlot& slot : old) {
    if (!slot.identifier) continue;
    // The stored hash is enough here, as all entries are known to be distinct.
    size_t i = slot.hash & mask;
    while (nameSlots_[i].identifier) i = (i + 1) & mask;
    nameSlots_[i] = slot;
  }
}

// Puts the identifier in its slot unless its scope holds the name already (the first one stays).
void TScriptCompiler::IndexIdentifier(const TScope* scope, TIdentifier* id) {
  ReserveName();
  const uint32_t hash = NameHash(scope, id->name);
  TNameSlot* slot = ProbeName(scope, id->name, hash);
  if (slot->identifier) return;
  *slot = TNameSlot{hash, scope, id};
  ++nameCount_;
}

// A scope's existing identifiers enter the table the first time it is searched or declared in.
// After that Declare adds new ones itself; an identifier put into the scope by another way would
// not be found. The last scope is remembered to skip the set lookup on repeated calls.
void TScriptCompiler::EnsureIndexed(const TScope* scope) {
  if (scope == lastIndexed_) return;
  if (indexed_.insert(scope).second)
    for (auto& id : scope->identifiers) IndexIdentifier(scope, id.get());
  lastIndexed_ = scope;
}

TIdentifier* TScriptCompiler::FindInScope(const TScope* scope, std::string_view name) {
  EnsureIndexed(scope);
  // ProbeName cannot run on a table that has not been allocated.
  if (nameCount_ == 0) return nullptr;
  return ProbeName(scope, name, NameHash(scope, name))->identifier;
}

// Modules share one scope, and the prefix keeps their names apart: "x" in module "a" becomes
// "$a:x". The result is a view of nameBuffer_, valid only until the next call.
std::string_view TScriptCompiler::ModuleName(const std::string& prefix, std::string_view name) {
  nameBuffer_.assign(prefix);
  nameBuffer_.append(name);
  if (nameBuffer_.size() > static_cast<size_t>(kMaxIdentifierLength)) nameBuffer_.resize(kMaxIdentifierLength);
  return nameBuffer_;
}

// Creates an identifier and gives it its value: for a variable or parameter its slot in the scope,
// counted from 1 in order of declaration; for a function the current code position, which
// ParseFunction replaces once it knows the real entry.
TIdentifier* TScriptCompiler::Declare(const std::string& written, int32_t kind, TScope* scope) {
  std::string_view name = scope->kind == kScopeKindModule ? ModuleName(modulePrefix_, written) : std::string_view(written);
  if (name.size() > static_cast<size_t>(kMaxIdentifierLength)) name = name.substr(0, kMaxIdentifierLength);
  EnsureIndexed(scope);
  // Must come before the probe, since growing the table would leave the slot pointer dangling.
  ReserveName();
  const uint32_t hash = NameHash(scope, name);
  TNameSlot* slot = ProbeName(scope, name, hash);
  if (slot->identifier) Error("identifier redefined '" + std::string(name) + "'");
  auto id = std::make_unique<TIdentifier>();
  id->name.assign(name);
  id->kind = kind;
  id->scope = scope;
  if (kind == kIdentFunction) {
    id->value = code_.Count();
  } else {
    id->value = ++scope->count;
  }
  TIdentifier* raw = id.get();
  scope->identifiers.push_back(std::move(id));
  *slot = TNameSlot{hash, scope, raw};
  ++nameCount_;
  return raw;
}

// Returns an index, not a pointer, because uses_ moves as it grows. The placeholder stands where
// the finished instruction must run, so callers emit argument code before asking for a call's use.
int32_t TScriptCompiler::NewUse(TScope* scope, const std::string& name, int32_t kind) {
  TUse use;
  use.name = CutName(name);
  use.kind = kind;
  use.line = lex_.line;
  use.sourceIndex = ScriptSourceNames().current;
  use.position = code_.Count();
  use.scope = scope;
  // Copied, because by link time modulePrefix_ belongs to the last module parsed.
  use.modulePrefix = modulePrefix_;
  uses_.push_back(std::move(use));
  code_.EmitOpcode(TOpcode::NOP4);
  return static_cast<int32_t>(uses_.size() - 1);
}

void TScriptCompiler::Jump(TOpcode op, TLabel label) {
  // The operand is the word after the opcode, so its position has to be taken before the emit.
  code_.AddLabelReference(label, code_.Count() + 1);
  code_.EmitOpOperand(op, -1);
}

// ---------------------------------------------------------------------------------------------
// Modules and their items

bool TScriptCompiler::ParseModule(const std::string& source, const std::string& moduleName) {
  // Returns false only for a silent stop, leaving the line in stoppedLine_; errors leave as
  // exceptions. The lexer is closed on every path.
  modulePrefix_ = "$" + moduleName + ":";
  moduleEntry_ = memory_.AppendScopeToList(memory_.moduleScope);
  nesting_ = 0;
  stoppedLine_ = 0;
  try {
    lex_.Open(source);
    while (Kind() != tkEndOfFile) ParseItem();
  } catch (const TSilentStop&) {
    stoppedLine_ = lex_.line;
    lex_.Close();
    return false;
  } catch (const ECodeOverflow& e) {
    // The overflow exception knows no source line, so it is read from the lexer and the error
    // raised again with it.
    const int32_t line = lex_.line;
    lex_.Close();
    RaiseCompileErrorAt(line, e.what());
  } catch (...) {
    lex_.Close();
    throw;
  }
  lex_.Close();
  return true;
}

void TScriptCompiler::ParseItem() {
  Mark();
  switch (Kind()) {
    case tkStarting: return ParseBlock(true);
    case tkFinal: return ParseBlock(false);
    case tkEvery: case tkTrigger: case tkDo: return ParsePeriodic();
    case tkOn: return ParseHandler();
    case tkFunction: case tkVar: case tkExport: return ParseDefinition(memory_.moduleScope, true);
    case tkCampaign: Error("'campaign' block in mission module");
    case tkGlobal: Error("'global' definition in mission module");
    default: Error("definition or trigger expected but '" + lex_.text + "' found");
  }
}

void TScriptCompiler::ParseBody(TScope* local, int32_t parameters, bool disable) {
  // Code: GO past the definitions; the definitions; [DISABLE]; locals; the statement; END part.
  const TLabel past = code_.NewLabel();
  // Nested functions place their code inside the body, and execution must jump over it.
  Jump(TOpcode::GO, past);
  ParseDefinitions(local);
  Place(past);
  if (disable) Emit(TOpcode::DISABLE);
  // Known only now, after the definitions have been parsed. Parameters already lie on the
  // parameter stack, so just the rest are pushed: 2 parameters and a count of 5 push three zeros.
  const int32_t n = local->count;
  if (n > parameters) {
    code_.EmitOpOperand(TOpcode::LD_INT, 0);
    for (int32_t i = parameters; i < n; ++i) Emit(TOpcode::PPUSH);
  }
  const TLabel exit = code_.NewLabel();
  ParseStatement(TLoop{nullptr, nullptr, &exit, 0}, local);
  Expect(tkSemicolon);
  Place(exit);
  // Stands after the exit label, so 'exit' also passes here. It removes parameters and locals
  // together.
  if (n > 0) code_.EmitOpOperand(TOpcode::PPOPN, n);
}

void TScriptCompiler::ParseBlock(bool starting) {
  auto& slot = starting ? memory_.startingBlock : memory_.finalBlock;
  // The slots belong to the whole script, so a second block is refused even in another module.
  if (slot) Error(starting ? "'starting' block redefined" : "'final' block redefined");
  slot = std::make_unique<TProcedureNode>();
  TProcedureNode* node = slot.get();
  node->entry = code_.Count();
  node->sourceFile = ScriptSourceNames().current;
  node->sourceLine = lex_.line;
  node->scope = moduleEntry_;
  Next();
  TScope* local = NewLocalScope(memory_.moduleScope);
  ParseBody(local, 0, false);
  Emit(TOpcode::END);
}

int32_t TScriptCompiler::ParseInteger(const char* message) {
  if (Kind() != tkInteger) Error(message);
  const int32_t value = lex_.integerValue;
  Next();
  return value;
}

// "every 35 + 10 trigger c do s" gets period 35 and offset 10; without EVERY they are 1 and 0. The
// trigger's code runs first and a false result jumps straight to END. ParseBody is told to emit
// DISABLE ahead of the statement, so an 'enable' inside the statement comes later and prevails.
void TScriptCompiler::ParsePeriodic() {
  TProcedureNode* node = memory_.NewPeriodicProcedure(moduleEntry_, code_.Count());
  node->period = 1;
  node->startOffset = 0;
  node->sourceFile = ScriptSourceNames().current;
  node->sourceLine = lex_.line;
  TScope* local = NewLocalScope(memory_.moduleScope);
  if (Accept(tkEvery)) {
    node->period = ParseInteger("integer constant expected after EVERY");
    if (Accept(tkPlus)) node->startOffset = ParseInteger("integer constant expected in offset after EVERY");
  }
  const TLabel end = code_.NewLabel();
  if (Accept(tkTrigger)) {
    Enter();
    ParseExpression(1, local);
    Leave();
    Jump(TOpcode::IFFALSE, end);
  }
  if (Accept(tkMarked)) node->mark = ParseInteger("integer constant expected after MARKED");
  ExpectOrDescribed(tkDo, "command");
  ParseBody(local, 0, true);
  Place(end);
  Emit(TOpcode::END);
}

void TScriptCompiler::ParseHandler() {
  // Kept before moving on, so the handler is reported at the line of its ON.
  const int32_t line = lex_.line;
  Next();
  // Expect is sure to fail here and is called for its message.
  if (Kind() != tkEvent) Expect(tkEvent);
  const int32_t event = lex_.integerValue;
  auto* slot = memory_.HandlerSlot(event);
  if (*slot) Error("Event '" + std::string(ScriptEventName(event)) + "' redeclared");
  *slot = std::make_unique<TProcedureNode>();
  TProcedureNode* node = slot->get();
  node->entry = code_.Count();
  node->sourceFile = ScriptSourceNames().current;
  node->sourceLine = line;
  node->scope = moduleEntry_;
  Next();
  TScope* local = NewLocalScope(memory_.moduleScope);
  const int32_t p = ScriptEventParameterCount(event);
  if (p > 0) {
    Expect(tkLParen);
    for (int32_t i = 1; i <= p; ++i) {
      // Declared before Expect, which moves the lexer past the name. The parameters are the first
      // identifiers of the scope and so take slots 1 to p, the order ParseBody counts on.
      if (Kind() == tkIdentifier) Declare(lex_.text, kIdentVariable, local);
      Expect(tkIdentifier);
      if (i < p) Expect(tkComma);
    }
    Expect(tkRParen);
  }
  if (Accept(tkMarked)) node->mark = ParseInteger("integer constant expected after MARKED");
  ExpectOrDescribed(tkDo, "command");
  ParseBody(local, p, false);
  Emit(TOpcode::END);
}

// ---------------------------------------------------------------------------------------------
// Definitions

void TScriptCompiler::ParseDefinitions(TScope* scope) {
  for (;;) {
    switch (Kind()) {
      case tkFunction: case tkVar: ParseDefinition(scope, false); break;
      case tkExport: Error("'export' definition inside program block");
      case tkGlobal: Error("'global' definition inside program block");
      default: return;
    }
  }
}

// Definitions inside a block pass inModule as false, which rules out 'export'.
void TScriptCompiler::ParseDefinition(TScope* scope, bool inModule) {
  if (Accept(tkVar)) return ParseVariables(scope);
  if (Kind() == tkExport) {
    if (!inModule) Error("'export' definition inside program block");
    Next();
    // The name goes to the export scope, but the body is still parsed under the module's scope and
    // can use the module's own names.
    if (Kind() == tkFunction) return ParseFunction(scope, memory_.exportScope);
    return ParseVariables(memory_.exportScope);
  }
  ParseFunction(scope, scope);
}

void TScriptCompiler::ParseVariables(TScope* declareIn) {
  for (;;) {
    if (Kind() == tkIdentifier) Declare(lex_.text, kIdentVariable, declareIn);
    Expect(tkIdentifier);
    if (!Accept(tkComma)) break;
  }
  Expect(tkSemicolon);
}

// Parameters are declared first, then "result", then the locals: for f(a, var b) the slots are a
// 1, b 2 and result 3. Because "result" is declared in the same scope, a parameter or local of
// that name is a redefinition.
void TScriptCompiler::ParseFunction(TScope* scope, TScope* declareIn) {
  Enter();
  Expect(tkFunction);
  if (Kind() == tkIdentifier) {
    // Declared below, once its name is known to be well formed.
  }
  const std::string name = lex_.text;
  Expect(tkIdentifier);
  TIdentifier* function = Declare(name, kIdentFunction, declareIn);
  TScope* local = NewLocalScope(scope);
  if (!Accept(tkSemicolon)) {
    // The semicolon has just been ruled out, so only '(' can pass; naming both makes the message
    // complete.
    ExpectEither(tkSemicolon, tkLParen);
    if (!Accept(tkRParen)) {
      for (;;) {
        bool byReference = false;
        if (Accept(tkVar)) byReference = true;
        if (Kind() != tkIdentifier) {
          // After 'var' a missing name ends the parse without a message, and ParseModule returns
          // false.
          if (byReference) throw TSilentStop{};
          ExpectEither(tkIdentifier, tkVar);
        }
        if (function->parameterCount >= kMaxCallArguments) Error("more than 256 parameters");
        Declare(lex_.text, byReference ? kIdentVarParameter : kIdentVariable, local);
        Next();
        ++function->parameterCount;
        // Flags are indexed from 1 like the parameters; entry 0 is unused.
        function->parameterFlags.resize(static_cast<size_t>(function->parameterCount) + 1);
        function->parameterFlags[static_cast<size_t>(function->parameterCount)] = byReference ? 1 : 0;
        if (Accept(tkRParen)) break;
        ExpectEither(tkComma, tkRParen);
      }
    }
    Expect(tkSemicolon);
  }
  TIdentifier* result = Declare("result", kIdentVariable, local);
  ParseDefinitions(local);
  if (Kind() != tkBegin) ExpectOrDescribed(tkBegin, "definition");
  // Nested functions have their code before this point, so the entry is set here and calls need no
  // jump over them.
  function->value = code_.Count();
  const int32_t parameters = function->parameterCount;
  // Result and locals start as 0, so a function that never assigns "result" returns 0.
  if (local->count > parameters) {
    code_.EmitOpOperand(TOpcode::LD_INT, 0);
    for (int32_t i = parameters; i < local->count; ++i) Emit(TOpcode::PPUSH);
  }
  const TLabel exit = code_.NewLabel();
  ParseStatement(TLoop{nullptr, nullptr, &exit, 0}, local);
  Expect(tkSemicolon);
  Place(exit);
  // Depth difference 0 means the function's own scope. 'exit' lands just before this, so it
  // returns whatever the result holds by then.
  code_.EmitOpTwoOperands(TOpcode::LD_VAR, 0, result->value);
  Emit(TOpcode::RET);
  Leave();
}

// ---------------------------------------------------------------------------------------------
// Statements

void TScriptCompiler::ParseStatement(const TLoop& loop, TScope* scope) {
  // The loop argument carries the targets for 'continue', 'break' and 'exit' and the number of
  // stack values held by the enclosing FOR loops. The statement does not consume the semicolon
  // after it; that is left to the caller.
  Enter();
  Mark();
  switch (Kind()) {
    case tkBegin: {
      Next();
      for (;;) {
        ParseStatement(loop, scope);
        if (Accept(tkEnd)) break;
        // Since a statement may be empty, a semicolon directly before END is accepted.
        if (!Accept(tkSemicolon)) ExpectOrDescribed(tkEnd, "command");
      }
      break;
    }
    case tkIf: {
      Next();
      ParseExpression(1, scope);
      Expect(tkThen);
      const TLabel otherwise = code_.NewLabel();
      Jump(TOpcode::IFFALSE, otherwise);
      ParseStatement(loop, scope);
      // An ELSE goes to the nearest IF, as the inner statement is parsed first and takes it. The
      // jump at the end of the THEN part skips the ELSE code.
      if (Accept(tkElse)) {
        const TLabel end = code_.NewLabel();
        Jump(TOpcode::GO, end);
        Place(otherwise);
        ParseStatement(loop, scope);
        Place(end);
      } else {
        Place(otherwise);
      }
      break;
    }
    case tkWhile: {
      Next();
      const TLabel top = code_.NewLabel(), end = code_.NewLabel();
      Place(top);
      ParseExpression(1, scope);
      Jump(TOpcode::IFFALSE, end);
      Expect(tkDo);
      ParseStatement(TLoop{&top, &end, loop.exitLabel, loop.pushed}, scope);
      Jump(TOpcode::GO, top);
      Place(end);
      break;
    }
    case tkRepeat: {
      Next();
      const TLabel top = code_.NewLabel(), end = code_.NewLabel();
      Place(top);
      const TLoop inner{&top, &end, loop.exitLabel, loop.pushed};
      for (;;) {
        ParseStatement(inner, scope);
        if (Accept(tkUntil)) break;
        if (!Accept(tkSemicolon)) ExpectOrDescribed(tkUntil, "command");
      }
      ParseExpression(1, scope);
      Jump(TOpcode::IFFALSE, top);
      Place(end);
      break;
    }
    case tkFor: ParseFor(loop, scope); break;
    case tkCase: ParseCase(loop, scope); break;
    case tkContinue:
      if (!loop.continueLabel) Error("command 'continue' outside of loop");
      Next();
      Jump(TOpcode::GO, *loop.continueLabel);
      break;
    case tkBreak:
      if (!loop.breakLabel) Error("command 'break' outside of loop");
      Next();
      Jump(TOpcode::GO, *loop.breakLabel);
      break;
    case tkExit:
      Next();
      // Each enclosing FOR keeps two values on the stack, so leaving two nested loops pops four.
      // 'break' needs no pops here because its target lies before the loop's own.
      for (int32_t i = 0; i < loop.pushed; ++i) Emit(TOpcode::POP);
      Jump(TOpcode::GO, *loop.exitLabel);
      break;
    case tkSync: Next(); Emit(TOpcode::SYNC); break;
    case tkAsync: Next(); Emit(TOpcode::ASYNC); break;
    case tkEnable:
    case tkDisable: {
      const bool enable = Kind() == tkEnable;
      Next();
      if (Accept(tkLParen)) {
        ParseExpression(1, scope);
        Expect(tkRParen);
        Emit(enable ? TOpcode::ENABLE_MARKED : TOpcode::DISABLE_MARKED);
      } else {
        Emit(enable ? TOpcode::ENABLE : TOpcode::DISABLE);
      }
      break;
    }
    case tkMark:
      Next();
      ParseExpression(1, scope);
      Emit(TOpcode::MARK);
      break;
    case tkGameVariable: {
      const int32_t index = lex_.integerValue;
      Next();
      // An assignment may be written with either sign.
      ExpectEither(tkEqual, tkAssign);
      // The target's address is pushed before the value is computed, and ST_TO_ADDR then stores
      // through it. The variable's number is already known, so no use is recorded for the linker.
      code_.EmitOpOperandPadded(TOpcode::LD_ADDR_ZKVAR, index);
      Emit(TOpcode::PUSH);
      ParseExpression(1, scope);
      Emit(TOpcode::ST_TO_ADDR);
      break;
    }
    case tkBuiltin: {
      const int32_t number = lex_.integerValue;
      Next();
      std::vector<uint8_t> flags;
      std::vector<int32_t> firstUses;
      const int32_t count = Kind() == tkLParen ? ParseArguments(scope, flags, firstUses) : 0;
      // The "@" marks a number instead of a name; LinkScript does not look such uses up in the
      // scopes.
      const int32_t use = NewUse(scope, "@" + std::to_string(number), kUseBuiltin);
      FinishCall(use, count, flags, firstUses);
      break;
    }
    case tkIdentifier: {
      const std::string name = lex_.text;
      Next();
      if (Kind() == tkAssign || Kind() == tkEqual) {
        Next();
        NewUse(scope, name, kUseAssign);
        Emit(TOpcode::PUSH);
        ParseExpression(1, scope);
        Emit(TOpcode::ST_TO_ADDR);
      } else {
        // A name not followed by an assignment sign is a call, with or without brackets.
        std::vector<uint8_t> flags;
        std::vector<int32_t> firstUses;
        const int32_t count = Kind() == tkLParen ? ParseArguments(scope, flags, firstUses) : 0;
        const int32_t use = NewUse(scope, name, kUseCall);
        FinishCall(use, count, flags, firstUses);
      }
      break;
    }
    default:
      break;  // the empty statement
  }
  Leave();
}

// During the loop the stack holds the variable's address and, above it, the list or the end bound.
// The bound is computed once, before the first round. FOR_TO and FOR_DOWNTO move the variable
// before testing it, which is why 'continue' can go straight to the top.
void TScriptCompiler::ParseFor(const TLoop& loop, TScope* scope) {
  Next();
  const std::string name = lex_.text;
  Expect(tkIdentifier);
  const int32_t kind = Kind();
  ExpectOneOfThree(tkIn, tkEqual, tkAssign);
  NewUse(scope, name, kUseAssign);
  Emit(TOpcode::PUSH);
  const TLabel top = code_.NewLabel(), end = code_.NewLabel();
  TOpcode step = TOpcode::FOR_IN;
  if (kind == tkIn) {
    ParseExpression(1, scope);
    Emit(TOpcode::PUSH);
  } else {
    // The copy of the address is used up by storing the start value; the original stays for the
    // step instruction.
    Emit(TOpcode::DOUBLE);
    ParseExpression(1, scope);
    const bool down = Kind() == tkDownto;
    ExpectEither(tkTo, tkDownto);
    // The start is stored one step early because the loop moves first: "1 to 3" stores 0, "3
    // downto 1" stores 4.
    Emit(down ? TOpcode::INC : TOpcode::DEC);
    Emit(TOpcode::ST_TO_ADDR);
    ParseExpression(1, scope);
    Emit(TOpcode::PUSH);
    step = down ? TOpcode::FOR_DOWNTO : TOpcode::FOR_TO;
  }
  Expect(tkDo);
  Place(top);
  Emit(step);
  Jump(TOpcode::IFFALSE, end);
  // Adds this loop's two stack values to the count that 'exit' has to pop.
  ParseStatement(TLoop{&top, &end, loop.exitLabel, loop.pushed + 2}, scope);
  Jump(TOpcode::GO, top);
  Place(end);
  // Reached both at the normal end and by 'break', so the two values are removed either way.
  Emit(TOpcode::POP);
  Emit(TOpcode::POP);
}

// The selector stays on the stack while labels are tested, and every path must pop it exactly
// once: a matching arm before its statement, ELSE before its own, or the common end if nothing
// matched. As it is gone before a statement runs, loop.pushed does not grow and jumps out of an
// arm need no extra POP.
void TScriptCompiler::ParseCase(const TLoop& loop, TScope* scope) {
  Next();
  ParseExpression(1, scope);
  Expect(tkOf);
  Emit(TOpcode::PUSH);
  const TLabel end = code_.NewLabel();
  bool hasNext = false, nextPlaced = true, elseSeen = false;
  TLabel next = 0;
  while (!Accept(tkEnd)) {
    // ELSE must come last: after it, only END is accepted.
    if (elseSeen) Error("'else' used twice in case command");
    if (hasNext) Place(next);
    nextPlaced = true;
    if (Accept(tkElse)) {
      elseSeen = true;
      Emit(TOpcode::POP);
      ParseStatement(loop, scope);
      Expect(tkSemicolon);
      continue;
    }
    next = code_.NewLabel();
    hasNext = true;
    nextPlaced = false;
    const TLabel match = code_.NewLabel();
    for (;;) {
      ParseExpression(1, scope);
      // Compares with a copy, so the selector survives for the next label.
      Emit(TOpcode::DOUBLE);
      if (Accept(tkDotDot)) {
        // For "5..7" a selector below 5 jumps to outside and goes on with the next label in the
        // list; one of at least 5 is then tested against 7.
        const TLabel outside = code_.NewLabel();
        Emit(TOpcode::GREATEREQUAL);
        Jump(TOpcode::IFFALSE, outside);
        ParseExpression(1, scope);
        Emit(TOpcode::DOUBLE);
        Emit(TOpcode::LESSEQUAL);
        Jump(TOpcode::IFTRUE, match);
        Place(outside);
      } else {
        Emit(TOpcode::EQUAL);
        Jump(TOpcode::IFTRUE, match);
      }
      if (!Accept(tkComma)) break;
    }
    Expect(tkColon);
    // No label matched: on to the next arm, with the selector still on the stack.
    Jump(TOpcode::GO, next);
    Place(match);
    Emit(TOpcode::POP);
    ParseStatement(loop, scope);
    Expect(tkSemicolon);
    Jump(TOpcode::GO, end);
  }
  // Without ELSE the last arm's failure lands here and drops the selector. Arms that ran jump to
  // the end label beyond this POP.
  if (!elseSeen) {
    if (hasNext && !nextPlaced) Place(next);
    Emit(TOpcode::POP);
  }
  Place(end);
}

// ---------------------------------------------------------------------------------------------
// Expressions

TScriptCompiler::TExpr TScriptCompiler::ParseExpression(int32_t level, TScope* scope) {
  // Each level handles the operators of one priority and takes its operands from the level above;
  // past the last come primaries with their indexes. For "1 + 2 * 3" level 8 reads 1, pushes it
  // and asks level 9 for the right side, which consumes "2 * 3" before PLUS is emitted.
  if (level > kLevels) {
    TExpr e = ParsePrimary(scope);
    while (Accept(tkLBracket)) {
      Enter();
      Emit(TOpcode::PUSH);
      ParseExpression(1, scope);
      Expect(tkRBracket);
      Emit(TOpcode::ARRAY);
      e.assignable = false;
      Leave();
    }
    return e;
  }
  const int32_t priority = kLevelPriority[level];
  TOpcode op{};
  if (PrefixPriority(Kind(), op) == priority) {
    Enter();
    Next();
    // The same level again, so prefix operators can be repeated and NOT takes in a following IN.
    ParseExpression(level, scope);
    Emit(op);
    Leave();
    return TExpr{};
  }
  TExpr left = ParseExpression(level + 1, scope);
  while (BinaryPriority(Kind(), op) == priority) {
    Emit(TOpcode::PUSH);
    Next();
    // One level higher on the right makes equal operators group leftwards: a - b - c is (a - b) -
    // c.
    ParseExpression(level + 1, scope);
    Emit(op);
    // A computed value has no address, so the linker refuses it for a var parameter.
    left.assignable = false;
  }
  return left;
}

TScriptCompiler::TExpr TScriptCompiler::ParsePrimary(TScope* scope) {
  TExpr e;
  switch (Kind()) {
    case tkString:
      code_.EmitStringLoad(TOpcode::LD_STRING, lex_.stringValue);
      Next();
      return e;
    case tkTrue: code_.EmitOpOperand(TOpcode::LD_INT, 1); Next(); return e;
    case tkFalse: code_.EmitOpOperand(TOpcode::LD_INT, 0); Next(); return e;
    case tkInteger: code_.EmitOpOperand(TOpcode::LD_INT, lex_.integerValue); Next(); return e;
    case tkReal: code_.EmitReal(lex_.realValue); Next(); return e;
    case tkLParen:
      Enter();
      Next();
      ParseExpression(1, scope);
      Expect(tkRParen);
      Leave();
      return e;
    case tkLBracket: {
      Enter();
      Next();
      int32_t n = 0;
      if (!Accept(tkRBracket)) {
        for (;;) {
          ParseExpression(1, scope);
          Emit(TOpcode::PUSH);
          ++n;
          if (Accept(tkRBracket)) break;
          ExpectEither(tkComma, tkRBracket);
          // Allows a comma before the closing bracket, as in [1, 2,].
          if (Accept(tkRBracket)) break;
        }
      }
      Emit(TOpcode::EMPTY);
      // The elements come off the stack last first, so one LIST for each builds the list from its
      // tail: for [1, 2, 3] first 3, then 2, then 1.
      for (int32_t i = 0; i < n; ++i) Emit(TOpcode::LIST);
      Leave();
      return e;
    }
    case tkGameVariable: {
      const int32_t index = lex_.integerValue;
      Next();
      e.firstUse = NewUse(scope, "@" + std::to_string(index), kUseRead);
      // A read-only variable may be read anywhere but not handed to a var parameter.
      e.assignable = !IsGameVariableReadOnly(index);
      return e;
    }
    case tkBuiltin: {
      const int32_t number = lex_.integerValue;
      Next();
      std::vector<uint8_t> flags;
      std::vector<int32_t> firstUses;
      const int32_t count = Kind() == tkLParen ? ParseArguments(scope, flags, firstUses) : 0;
      const int32_t use = NewUse(scope, "@" + std::to_string(number), kUseBuiltin);
      FinishCall(use, count, flags, firstUses);
      return e;
    }
    case tkIdentifier: {
      const std::string name = lex_.text;
      Next();
      if (Kind() == tkLParen) {
        std::vector<uint8_t> flags;
        std::vector<int32_t> firstUses;
        const int32_t count = ParseArguments(scope, flags, firstUses);
        const int32_t use = NewUse(scope, name, kUseCall);
        FinishCall(use, count, flags, firstUses);
        return e;
      }
      // A bare name may be a variable or a function without parameters; which one is known only at
      // link time. It counts as assignable until CheckAndPatch sees a function.
      e.firstUse = NewUse(scope, name, kUseRead);
      e.assignable = true;
      return e;
    }
    default:
      Error("Expression expected");
  }
}

// Arguments are pushed from left to right. Both vectors are indexed from 1 with a filler at 0,
// matching parameterFlags. An argument's first use is kept because its load may have to become an
// address once the called function is known.
int32_t TScriptCompiler::ParseArguments(TScope* scope, std::vector<uint8_t>& flags, std::vector<int32_t>& firstUses) {
  Enter();
  Expect(tkLParen);
  flags.assign(1, 0);
  firstUses.assign(1, -1);
  int32_t count = 0;
  while (!Accept(tkRParen)) {
    if (count >= kMaxCallArguments) Error("more than 256 arguments");
    const TExpr e = ParseExpression(1, scope);
    Emit(TOpcode::PPUSH);
    ++count;
    flags.push_back(e.assignable ? 1 : 0);
    firstUses.push_back(e.firstUse);
    if (Accept(tkRParen)) break;
    ExpectEither(tkRParen, tkComma);
  }
  Leave();
  return count;
}

// Ties each argument's load to the call around it, so the linker can tell from the load which
// parameter it feeds.
void TScriptCompiler::FinishCall(int32_t use, int32_t count, std::vector<uint8_t>& flags,
                                 const std::vector<int32_t>& firstUses) {
  TUse& u = uses_[static_cast<size_t>(use)];
  u.argumentCount = count;
  for (int32_t i = 1; i <= count; ++i) {
    const int32_t first = firstUses[static_cast<size_t>(i)];
    if (first >= 0) {
      uses_[static_cast<size_t>(first)].enclosingCall = use;
      uses_[static_cast<size_t>(first)].argumentNumber = i;
    }
  }
  uses_[static_cast<size_t>(use)].argumentFlags = std::move(flags);
}

// ---------------------------------------------------------------------------------------------
// Linking

bool TScriptCompiler::LinkScript() {
  // All names are resolved before anything is patched. An argument's use is recorded ahead of its
  // call's, yet choosing its load needs the called function, so a single combined pass would find
  // that still unresolved.
  for (TUse& use : uses_)
    if (use.name.empty() || use.name[0] != '@') Resolve(use);
  for (TUse& use : uses_) CheckAndPatch(use);
  return true;
}

// Searches from the innermost scope outwards, so the nearest declaration wins. The scopes are
// complete by now, which means that a name declared after its use is found as well.
void TScriptCompiler::Resolve(TUse& use) {
  for (TScope* s = use.scope; s; s = s->parent) {
    const std::string_view name = s->kind == kScopeKindModule ? ModuleName(use.modulePrefix, use.name) : std::string_view(use.name);
    if (TIdentifier* id = FindInScope(s, name)) {
      use.identifier = id;
      return;
    }
  }
  RaiseLinkError(use.sourceIndex, use.line, "undefined identifier '" + use.name + "'");
}

namespace {

enum TFamily { kLoad = 0, kLoadFrom = 1, kLoadAddress = 2 };

// The column is the depth of the scope that holds the identifier; depths of 3 and more are
// function or block scopes and share the last column.
TOpcode FamilyOpcode(int32_t depth, int32_t family) {
  static constexpr TOpcode table[3][4] = {
      {TOpcode::LD_GLOB, TOpcode::LD_EXP, TOpcode::LD_LOC, TOpcode::LD_VAR},
      {TOpcode::LD_FROM_GLOB, TOpcode::LD_FROM_EXP, TOpcode::LD_FROM_LOC, TOpcode::LD_FROM_VAR},
      {TOpcode::LD_ADDR_GLOB, TOpcode::LD_ADDR_EXP, TOpcode::LD_ADDR_LOC, TOpcode::LD_ADDR_VAR},
  };
  return table[family][depth < 3 ? depth : 3];
}

// In a built-in's signature each letter stands for one argument, and 'v' demands something
// assignable. An unknown built-in or an argument out of range gives false.
bool IsBuiltinArgumentAssignableRequired(int32_t number, int32_t argument) {
  const char* signature = BuiltinSignature(number);
  return signature && argument >= 1 && argument <= static_cast<int32_t>(std::strlen(signature)) &&
         signature[argument - 1] == 'v';
}

}  // namespace

void TScriptCompiler::PatchLoad(const TUse& use, const TIdentifier& id, int32_t family) {
  const int32_t depth = id.scope->depth;
  const TOpcode op = FamilyOpcode(depth, family);
  // A variable of a block or function also needs the number of scopes to go outwards: used at
  // depth 5 and declared at depth 3 it gets 2, in its own scope 0. Shallower scopes need the slot
  // alone.
  if (depth >= 3)
    code_.PatchInstruction(use.position, op, use.scope->depth - depth, id.value);
  else
    code_.PatchInstruction(use.position, op, id.value);
}

// The counts must be equal, and each var parameter needs an argument marked assignable; other
// parameters take any expression.
bool TScriptCompiler::ArgumentsMatch(const TUse& use, const TIdentifier& function) const {
  if (use.argumentCount != function.parameterCount) return false;
  for (int32_t i = 1; i <= function.parameterCount; ++i)
    if (function.parameterFlags[static_cast<size_t>(i)] &&
        !(static_cast<size_t>(i) < use.argumentFlags.size() && use.argumentFlags[static_cast<size_t>(i)]))
      return false;
  return true;
}

// Works because FinishCall stored the enclosing call and argument number, and Resolve has already
// found that call's identifier.
bool TScriptCompiler::PassedToVarParameter(const TUse& use) const {
  if (use.enclosingCall < 0) return false;
  const TUse& call = uses_[static_cast<size_t>(use.enclosingCall)];
  if (call.kind == kUseBuiltin) return IsBuiltinArgumentAssignableRequired(std::atoi(call.name.c_str() + 1), use.argumentNumber);
  const TIdentifier* f = call.identifier;
  return f && f->kind == kIdentFunction && use.argumentNumber >= 1 && use.argumentNumber <= f->parameterCount &&
         f->parameterFlags[static_cast<size_t>(use.argumentNumber)];
}

// Replaces a use's placeholder by its final instruction after checking that the name is used as it
// was declared. Since fail raises the link error, code after it can rely on the check.
void TScriptCompiler::CheckAndPatch(TUse& use) {
  auto fail = [&](const std::string& message) { RaiseLinkError(use.sourceIndex, use.line, message); };
  auto call = [&](const TIdentifier& f) {
    const int32_t depth = f.scope->depth;
    // The display depth counts from the module level: a function at depth 2 or less gets 0, one
    // nested at depth 3 gets 1.
    code_.PatchInstruction(use.position, TOpcode::CALL, f.value, depth > 1 ? depth - 2 : 0, f.parameterCount);
  };
  switch (use.kind) {
    case kUseCall: {
      const TIdentifier& id = *use.identifier;
      if (id.kind != kIdentFunction) fail("variable '" + use.name + "' used as a function");
      if (!ArgumentsMatch(use, id)) fail("type of function '" + use.name + "' don't match");
      call(id);
      break;
    }
    case kUseAssign: {
      const TIdentifier& id = *use.identifier;
      if (id.kind == kIdentFunction) fail("function '" + use.name + "' used as left value");
      // A var parameter's slot already holds the address of the caller's variable, so loading its
      // value gives the address to store through.
      PatchLoad(use, id, id.kind == kIdentVariable ? kLoadAddress : kLoad);
      break;
    }
    case kUseRead: {
      const bool passed = PassedToVarParameter(use);
      if (!use.name.empty() && use.name[0] == '@') {
        const int32_t index = std::atoi(use.name.c_str() + 1);
        if (passed) {
          if (IsGameVariableReadOnly(index)) fail("read only variable " + std::to_string(index) + " used as var parameter");
          code_.PatchInstruction(use.position, TOpcode::LD_ADDR_ZKVAR, index);
        } else {
          code_.PatchInstruction(use.position, TOpcode::LD_ZKVAR, index);
        }
        break;
      }
      const TIdentifier& id = *use.identifier;
      if (id.kind == kIdentFunction) {
        if (!ArgumentsMatch(use, id)) fail("function '" + use.name + "' type don't match");
        if (passed) fail("function '" + use.name + "' used as var parameter");
        call(id);
      } else if (id.kind == kIdentVariable) {
        // A variable passed by reference gives its address, otherwise its value.
        PatchLoad(use, id, passed ? kLoadAddress : kLoad);
      } else {
        // A var parameter read normally goes through the address in its slot; passed on to another
        // var parameter, that address is handed over unchanged.
        PatchLoad(use, id, passed ? kLoad : kLoadFrom);
      }
      break;
    }
    case kUseBuiltin: {
      const int32_t number = std::atoi(use.name.c_str() + 1);
      const char* signature = BuiltinSignature(number);
      const char* name = BuiltinName(number);
      // An unknown built-in gets -1, which equals no argument count, so it fails the check below
      // instead of being called.
      const int32_t letters = signature ? static_cast<int32_t>(std::strlen(signature)) : -1;
      bool ok = letters == use.argumentCount;
      for (int32_t i = 1; ok && i <= letters; ++i)
        if (signature[i - 1] == 'v' &&
            !(static_cast<size_t>(i) < use.argumentFlags.size() && use.argumentFlags[static_cast<size_t>(i)]))
          ok = false;
      if (!ok) fail("type of zk function '" + std::string(name ? name : "") + "' don't match");
      code_.PatchInstruction(use.position, TOpcode::CALL_ZK, number);
      break;
    }
    default: break;
  }
}

}  // namespace zk
