#include "engine/script/SScriptVM.h"

#include "engine/script/SScriptLexer.h"

#include <charconv>
#include <cstring>
#include <exception>
#include <iterator>
#include <memory>
#include <vector>

namespace zk {

// ---------------------------------------------------------------------------------------------
// Threads, hooks, messages

void ResetThread(TScriptThread& thread) {
  for (int32_t i = 0; i < thread.valueDepth && i < kThreadStackSize; ++i) thread.valueStack[static_cast<size_t>(i)].Finalize();
  for (int32_t i = 0; i < thread.paramDepth && i < kThreadStackSize; ++i) thread.paramStack[static_cast<size_t>(i)].Finalize();
  thread.valueDepth = thread.paramDepth = thread.callDepth = 0;
  thread.position = 0;
  thread.waitKind = 0;
  thread.accumulator.Finalize();
  thread.alive = false;
  thread.procedure = nullptr;
  thread.sync = true;
  // The length lies on the record's first line, the text's room on the next: most threads end
  // without an error and never touch that.
  if (!thread.error.empty()) thread.error.clear();
}

void StartThreadAt(TScriptThread& thread, TProcedureNode& node) {
  ResetThread(thread);
  thread.position = node.entry;
  thread.procedure = &node;
  thread.alive = true;
}

bool PushThreadArgument(TScriptThread& thread, const TScriptValue& value) {
  if (thread.paramDepth >= kThreadStackSize) return false;
  thread.paramStack.Reserve(thread.paramDepth + 1);
  thread.paramStack[static_cast<size_t>(thread.paramDepth++)] = value;
  return true;
}

std::string ScriptRuntimeMessage(int32_t position, std::string_view text) {
  return "Runtime error at " + std::to_string(position) + ": " + std::string(text) + "!";
}

bool (*ListReadPastEndQuestion)(const std::string& text) = nullptr;
bool IgnoreListReadErrors = false;

void AskAboutListReadPastEnd(int32_t position, int32_t index, const TScriptValue& list) {
  if (!ListReadPastEndQuestion || IgnoreListReadErrors) return;
  const std::string text = ScriptRuntimeMessage(position, "reading beyond end of list: " + std::to_string(index) +
                                                              " of " + ValueToText(list) +
                                                              ", result set to 0, ignore further errors?");
  if (ListReadPastEndQuestion(text)) IgnoreListReadErrors = true;
}

std::string ScriptSourcePlace(const TScriptRuntime& rt, int32_t position) {
  const TStatementMark* mark = rt.code.StatementAt(position);
  if (!mark || mark->source < 0) return {};
  return " (" + ScriptSourceNames().Name(mark->source) + " line " + std::to_string(mark->line) + ")";
}

void ReportScriptWarning(TScriptRuntime& rt, TScriptThread& thread, std::string_view text) {
  rt.hooks.warning(rt, thread, ScriptRuntimeMessage(thread.position, text));
}

void ScriptThreadError(TScriptRuntime& rt, TScriptThread& thread, int32_t position, std::string_view text) {
  thread.alive = false;
  thread.error = ScriptRuntimeMessage(position, text);
  rt.hooks.warning(rt, thread, thread.error);
}

namespace {

void MissingBuiltin(TScriptRuntime& rt, int32_t index, TScriptValue&, TScriptThread& thread) {
  ScriptThreadError(rt, thread, thread.position, "built-in function " + std::to_string(index) + " is not available");
}
const char* NoSignature(int32_t) { return nullptr; }
void MissingGameVariableRead(TScriptRuntime& rt, int32_t index, TScriptValue&, TScriptThread& thread) {
  ScriptThreadError(rt, thread, thread.position, "game variable " + std::to_string(index) + " is not available");
}
void MissingGameVariableWrite(TScriptRuntime& rt, int32_t index, const TScriptValue&, TScriptThread& thread) {
  ScriptThreadError(rt, thread, thread.position, "game variable " + std::to_string(index) + " is not available");
}
void DropWarning(TScriptRuntime&, const TScriptThread&, const std::string&) {}

}  // namespace

TScriptHooks DefaultScriptHooks() {
  return TScriptHooks{MissingBuiltin, NoSignature, NoSignature, MissingGameVariableRead, MissingGameVariableWrite,
                      DropWarning};
}

TScriptRuntime& ScriptRuntime() {
  static TScriptRuntime runtime;
  return runtime;
}

// ---------------------------------------------------------------------------------------------
// One instruction

namespace {

int32_t WrapAdd(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t WrapSub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
int32_t WrapMul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }

// The work of one instruction. Every check that fails ends the thread with a run-time error and
// makes the step return false, after which the instruction does nothing more.
class TStep {
 public:
  TStep(TScriptRuntime& rt, TScriptThread& t) : rt_(rt), t_(t), start_(t.position) {}

  void Run();

 private:
  bool Fail(std::string_view text) {
    ScriptThreadError(rt_, t_, start_, text);
    return false;
  }
  void Warn(std::string_view text) { ReportScriptWarning(rt_, t_, text); }

  bool Read(int32_t& word) {
    if (t_.position < 0 || t_.position >= rt_.code.Count()) return Fail("instruction runs past the end of the code");
    word = rt_.code.Word(t_.position++);
    return true;
  }
  bool Skip(int32_t words) {
    int32_t ignored;
    for (int32_t i = 0; i < words; ++i)
      if (!Read(ignored)) return false;
    return true;
  }

  // Value stack.
  bool Pop(TScriptValue& out) {
    if (t_.valueDepth <= 0) return Fail("value stack underflow");
    out = std::move(t_.valueStack[static_cast<size_t>(--t_.valueDepth)]);
    return true;
  }
  bool Push(TScriptValue v) {
    if (t_.valueDepth >= kThreadStackSize) return Fail("value stack overflow");
    t_.valueStack.Reserve(t_.valueDepth + 1);
    t_.valueStack[static_cast<size_t>(t_.valueDepth++)] = std::move(v);
    return true;
  }
  TScriptValue* Top(int32_t below) {
    if (t_.valueDepth <= below) {
      Fail("value stack underflow");
      return nullptr;
    }
    return &t_.valueStack[static_cast<size_t>(t_.valueDepth - 1 - below)];
  }

  // Parameter and call stacks.
  bool PushParam(TScriptValue v) {
    if (t_.paramDepth >= kThreadStackSize) return Fail("parameter stack overflow");
    t_.paramStack.Reserve(t_.paramDepth + 1);
    t_.paramStack[static_cast<size_t>(t_.paramDepth++)] = std::move(v);
    return true;
  }
  bool DropParams(int32_t n) {
    if (n > t_.paramDepth) return Fail("parameter stack underflow");
    for (int32_t i = 0; i < n; ++i) t_.paramStack[static_cast<size_t>(--t_.paramDepth)].Finalize();
    return true;
  }
  bool PushCall(int32_t word) {
    if (t_.callDepth >= kThreadStackSize) return Fail("call stack overflow (calls nested too deep)");
    t_.callStack.Reserve(t_.callDepth + 1);
    t_.callStack[static_cast<size_t>(t_.callDepth++)] = word;
    return true;
  }
  bool PopCall(int32_t& word) {
    if (t_.callDepth <= 0) return Fail("call stack underflow");
    word = t_.callStack[static_cast<size_t>(--t_.callDepth)];
    return true;
  }
  // Call-stack entry by index from the bottom; below the bottom lies the outermost frame, based at 0.
  int32_t CallEntry(int32_t index) const { return index >= 0 ? t_.callStack[static_cast<size_t>(index)] : 0; }

  // Variables.
  TScriptValue* Local(int32_t k, int32_t i) {
    const int64_t base = t_.callDepth == 0 ? 0 : CallEntry(t_.callDepth - 2 - k);
    const int64_t cell = base + static_cast<int64_t>(i) - 1;
    if (k < 0 || cell < 0 || cell >= t_.paramDepth) {
      Fail("local variable VAR[" + std::to_string(k) + "]: " + std::to_string(i) + " does not exist");
      return nullptr;
    }
    return &t_.paramStack[static_cast<size_t>(cell)];
  }
  TScriptValue* SetVariable(int8_t scope, int32_t i) {
    TScriptValue* cell = rt_.memory.Variable(scope, i);
    if (!cell) Fail(ScopeName(scope) + " variable " + std::to_string(i) + " does not exist");
    return cell;
  }
  TScriptValue* StackCell(int32_t i) {
    if (i < 1 || i > t_.paramDepth) {
      Fail("parameter stack cell " + std::to_string(i) + " does not exist");
      return nullptr;
    }
    return &t_.paramStack[static_cast<size_t>(i - 1)];
  }
  TScriptValue* Cell(int8_t scope, int32_t i) {
    if (scope >= 0) return Local(scope, i);
    return scope == kScopeStackCell ? StackCell(i) : SetVariable(scope, i);
  }
  // An argument on its way to the parameter stack. A local's address names its variable relative
  // to the running frame; the callee runs in another frame, so the address is fixed to the cell.
  bool PushArgument(const TScriptValue& value) {
    if (value.Kind() != TValueKind::Address || value.AddressScope() < 0) return PushParam(value);
    const TScriptValue* cell = Local(value.AddressScope(), value.AddressIndex());
    if (!cell) return false;
    const auto index = static_cast<int32_t>(cell - t_.paramStack.data()) + 1;
    return PushParam(TScriptValue::Address(kScopeStackCell, index));
  }
  // The cell an address names, or nullptr when it names none (no error) or a game variable.
  TScriptValue* PeekCell(const TScriptValue& address) {
    if (address.Kind() != TValueKind::Address) return nullptr;
    const int8_t scope = address.AddressScope();
    const int32_t i = address.AddressIndex();
    if (scope >= 0) {
      const int64_t base = t_.callDepth == 0 ? 0 : CallEntry(t_.callDepth - 2 - scope);
      const int64_t cell = base + static_cast<int64_t>(i) - 1;
      return cell >= 0 && cell < t_.paramDepth ? &t_.paramStack[static_cast<size_t>(cell)] : nullptr;
    }
    if (scope == kScopeStackCell) return i >= 1 && i <= t_.paramDepth ? &t_.paramStack[static_cast<size_t>(i - 1)] : nullptr;
    if (scope == kScopeGameVariable || scope < kScopeStackCell) return nullptr;
    return rt_.memory.Variable(scope, i);
  }
  // s := s & piece: the text of the left side is held only by itself and the variable that the
  // next instruction stores the result into, so it may grow in place; the store then gives the
  // variable the grown text, and nothing saw it in between.
  bool StoredBackInPlace(const TCountedString& text) {
    if (text.Holders() != 2 || t_.valueDepth < 1 || t_.position < 0 || t_.position >= rt_.code.Count() ||
        rt_.code.Word(t_.position) != Op(TOpcode::ST_TO_ADDR))
      return false;
    const TScriptValue* cell = PeekCell(t_.valueStack[static_cast<size_t>(t_.valueDepth - 1)]);
    return cell && cell->Kind() == TValueKind::String && cell->StringView().data() == text.View().data();
  }
  bool Load(int8_t scope, int32_t i, TScriptValue& out) {
    if (scope == kScopeGameVariable) {
      TScriptValue v;
      rt_.hooks.readGameVariable(rt_, i, v, t_);
      out = std::move(v);
      return t_.error.empty();
    }
    if (scope < kScopeStackCell) return Fail("variable address with unknown scope");
    TScriptValue* cell = Cell(scope, i);
    if (!cell) return false;
    out = *cell;
    return true;
  }
  bool Store(int8_t scope, int32_t i, const TScriptValue& value) {
    if (scope == kScopeGameVariable) {
      rt_.hooks.writeGameVariable(rt_, i, value, t_);
      return t_.error.empty();
    }
    if (scope < kScopeStackCell) return Fail("variable address with unknown scope");
    TScriptValue* cell = Cell(scope, i);
    if (!cell) return false;
    *cell = value;
    return true;
  }
  bool StoreThrough(const TScriptValue& address, const TScriptValue& value) {
    if (address.Kind() != TValueKind::Address) {
      Warn("cannot read address, instruction ignored");
      return true;
    }
    return Store(address.AddressScope(), address.AddressIndex(), value);
  }
  bool LoadThrough(const TScriptValue& address, TScriptValue& out) {
    if (address.Kind() != TValueKind::Address) {
      Warn("cannot use address, result set to 0");
      out = TScriptValue::Integer(0);
      return true;
    }
    return Load(address.AddressScope(), address.AddressIndex(), out);
  }

  // Instruction families.
  bool ReadVariableOperands(int8_t& scope, int32_t& i);
  void Arithmetic(TOpcode op);
  void Comparison(TOpcode op);
  void LoadVariable(int8_t scope);
  void LoadFromVariable(int8_t scope);
  void LoadAddress(int8_t scope);
  void ForStep(TOpcode op);
  void CallBuiltin();
  void Call();
  void Return();

  TScriptRuntime& rt_;
  TScriptThread& t_;
  int32_t start_;
  TScriptValue& acc() { return t_.accumulator; }
};

void TStep::Arithmetic(TOpcode op) {
  TScriptValue left;
  if (!Pop(left)) return;
  const TScriptValue& right = acc();
  const bool real = left.Kind() == TValueKind::Real || right.Kind() == TValueKind::Real;
  TScriptValue result;
  switch (op) {
    case TOpcode::PLUS:
    case TOpcode::MINUS:
    case TOpcode::MUL:
      if (real) {
        const double a = ValueAsReal(left), b = ValueAsReal(right);
        result = TScriptValue::Real(op == TOpcode::PLUS ? a + b : op == TOpcode::MINUS ? a - b : a * b);
      } else {
        const int32_t a = ValueAsInteger(left), b = ValueAsInteger(right);
        result = TScriptValue::Integer(op == TOpcode::PLUS ? WrapAdd(a, b) : op == TOpcode::MINUS ? WrapSub(a, b) : WrapMul(a, b));
      }
      break;
    case TOpcode::DIV:
    case TOpcode::MOD: {
      const int32_t d = ValueAsInteger(right);
      const int32_t a = ValueAsInteger(left);
      if (d == 0) {
        Warn(op == TOpcode::DIV ? "division by zero (div), result counts as 0" : "division by zero (mod), result counts as 0");
        result = TScriptValue::Integer(0);
      } else if (d == -1) {
        // The one quotient that does not fit: wraps like every other integer result.
        result = TScriptValue::Integer(op == TOpcode::DIV ? WrapSub(0, a) : 0);
      } else {
        result = TScriptValue::Integer(op == TOpcode::DIV ? a / d : a % d);
      }
      break;
    }
    case TOpcode::DIVREAL: {
      const double d = ValueAsReal(right);
      if (d != 0.0) {
        result = TScriptValue::Real(ValueAsReal(left) / d);
      } else {
        Warn("division by zero (/), result counts as 0.0");
        result = TScriptValue::Real(0.0);
      }
      break;
    }
    default: break;
  }
  acc() = std::move(result);
}

void TStep::Comparison(TOpcode op) {
  TScriptValue left;
  if (!Pop(left)) return;
  const TScriptValue& right = acc();
  int c;
  if (TypesComparable(left.Kind(), right.Kind())) {
    c = CompareValues(left, right);
  } else {
    const int32_t a = ValueAsInteger(left), b = ValueAsInteger(right);
    c = a < b ? -1 : (a > b ? 1 : 0);
  }
  bool r = false;
  switch (op) {
    case TOpcode::EQUAL: r = c == 0; break;
    case TOpcode::LESS: r = c < 0; break;
    case TOpcode::LESSEQUAL: r = c <= 0; break;
    case TOpcode::GREATER: r = c > 0; break;
    case TOpcode::GREATEREQUAL: r = c >= 0; break;
    default: r = c != 0; break;
  }
  acc() = TScriptValue::Boolean(r);
}

// Reads the operands of a variable instruction: "i 0 0" for a set or a game variable, "k i 0"
// for a local (scope is 0 then and becomes k; an address's scope byte holds 0 to 127 levels).
bool TStep::ReadVariableOperands(int8_t& scope, int32_t& i) {
  if (scope < 0) return Read(i) && Skip(2);
  int32_t k;
  if (!Read(k) || !Read(i) || !Skip(1)) return false;
  if (k < 0 || k > 127)
    return Fail("local variable VAR[" + std::to_string(k) + "]: " + std::to_string(i) + " does not exist");
  scope = static_cast<int8_t>(k);
  return true;
}

void TStep::LoadVariable(int8_t scope) {
  int32_t i;
  if (!ReadVariableOperands(scope, i)) return;
  TScriptValue v;
  if (Load(scope, i, v)) acc() = std::move(v);
}

void TStep::LoadFromVariable(int8_t scope) {
  int32_t i;
  if (!ReadVariableOperands(scope, i)) return;
  TScriptValue address;
  if (!Load(scope, i, address)) return;
  TScriptValue v;
  if (LoadThrough(address, v)) acc() = std::move(v);
}

void TStep::LoadAddress(int8_t scope) {
  int32_t i;
  if (ReadVariableOperands(scope, i)) acc() = TScriptValue::Address(scope, i);
}

void TStep::ForStep(TOpcode op) {
  TScriptValue* top = Top(0);
  TScriptValue* below = top ? Top(1) : nullptr;
  if (!below) return;
  if (op == TOpcode::FOR_IN) {
    TScriptValue element;
    if (TakeFirstListElement(*top, element)) {
      if (!StoreThrough(*below, element)) return;
      acc() = TScriptValue::Integer(1);
    } else {
      acc() = TScriptValue::Integer(0);
    }
    return;
  }
  TScriptValue current;
  if (!LoadThrough(*below, current)) return;
  const int32_t v = op == TOpcode::FOR_TO ? WrapAdd(ValueAsInteger(current), 1) : WrapSub(ValueAsInteger(current), 1);
  if (!StoreThrough(*below, TScriptValue::Integer(v))) return;
  const int32_t limit = ValueAsInteger(*Top(0));
  acc() = TScriptValue::Boolean(op == TOpcode::FOR_TO ? limit >= v : v >= limit);
}

void TStep::CallBuiltin() {
  int32_t b;
  if (!Read(b) || !Skip(2)) return;
  acc().Finalize();
  try {
    rt_.hooks.callBuiltin(rt_, b, acc(), t_);
  } catch (const std::exception& e) {
    const char* name = rt_.hooks.builtinName(b);
    throw EScriptError("VESK function \"" + std::string(name ? name : std::to_string(b)) + "\" : " + e.what());
  }
  if (!t_.error.empty()) return;
  const char* signature = rt_.hooks.builtinSignature(b);
  DropParams(signature ? static_cast<int32_t>(std::strlen(signature)) : 0);
}

void TStep::Call() {
  int32_t target, d, n;
  if (!Read(target) || !Read(d) || !Read(n)) return;
  if (d < 0 || n < 0 || n > t_.paramDepth) {
    Fail("call with a damaged frame");
    return;
  }
  if (static_cast<int64_t>(t_.callDepth) + d + 3 > kThreadStackSize) {
    Fail("call stack overflow (calls nested too deep)");
    return;
  }
  // The callee's frame k levels out belongs to the function it is declared in, k levels out. The
  // caller, running at static depth dc (0 in a block), sees that frame dc - d + k levels out; the
  // callee is visible from the caller, so d <= dc + 1 and the frames are all within the caller's
  // display (d = dc + 1: declared directly inside the caller).
  const int32_t top = t_.callDepth;
  const int32_t dc = top == 0 ? 0 : CallEntry(top - 1);
  if (d > dc + 1) {
    Fail("call with a damaged frame");
    return;
  }
  PushCall(t_.position);
  for (int32_t k = d; k >= 1; --k) PushCall(top == 0 ? 0 : CallEntry(top - 2 - (dc - d + k)));
  PushCall(t_.paramDepth - n);
  PushCall(d);
  t_.position = target;
}

void TStep::Return() {
  int32_t d, base, ret;
  if (!PopCall(d) || !PopCall(base)) return;
  if (d < 0 || d >= t_.callDepth || base < 0 || base > t_.paramDepth) {
    Fail("return with a damaged frame");
    return;
  }
  DropParams(t_.paramDepth - base);
  t_.callDepth -= d;
  if (!PopCall(ret)) return;
  t_.position = ret;
}

void TStep::Run() {
  if (!t_.error.empty()) return;  // ended by a run-time error
  if (t_.position < 0 || t_.position >= rt_.code.Count()) {
    Fail("code position outside the code");
    return;
  }
  const int32_t word = rt_.code.Word(t_.position++);
  const TOpcode op = static_cast<TOpcode>(word);
  TScriptValue left;
  int32_t a = 0, b = 0;
  switch (op) {
    case TOpcode::IFFALSE:
    case TOpcode::IFTRUE:
    case TOpcode::GO:
      if (!Read(a)) return;
      if (op == TOpcode::GO || (ValueAsInteger(acc()) == 0) == (op == TOpcode::IFFALSE)) t_.position = a;
      break;
    case TOpcode::ENABLE:
    case TOpcode::DISABLE:
      if (t_.procedure) t_.procedure->enabled = op == TOpcode::ENABLE;
      break;
    case TOpcode::ENABLE_MARKED:
    case TOpcode::DISABLE_MARKED:
      rt_.memory.SetMarkedEnabled(ValueAsInteger(acc()), op == TOpcode::ENABLE_MARKED);
      break;
    case TOpcode::MARK:
      if (t_.procedure) t_.procedure->mark = ValueAsInteger(acc());
      break;
    case TOpcode::SYNC: t_.sync = true; break;
    case TOpcode::ASYNC: t_.sync = false; break;
    case TOpcode::PLUS:
    case TOpcode::MINUS:
    case TOpcode::MUL:
    case TOpcode::DIV:
    case TOpcode::MOD:
    case TOpcode::DIVREAL:
      Arithmetic(op);
      break;
    case TOpcode::NEG: acc() = TScriptValue::Integer(WrapSub(0, ValueAsInteger(acc()))); break;
    case TOpcode::INC: acc() = TScriptValue::Integer(WrapAdd(ValueAsInteger(acc()), 1)); break;
    case TOpcode::DEC: acc() = TScriptValue::Integer(WrapSub(ValueAsInteger(acc()), 1)); break;
    case TOpcode::EQUAL:
    case TOpcode::LESS:
    case TOpcode::LESSEQUAL:
    case TOpcode::GREATER:
    case TOpcode::GREATEREQUAL:
    case TOpcode::NONEQUAL:
      Comparison(op);
      break;
    case TOpcode::AND:
    case TOpcode::OR:
    case TOpcode::XOR: {
      if (!Pop(left)) return;
      const bool l = ValueIsTrue(left), r = ValueIsTrue(acc());
      acc() = TScriptValue::Boolean(op == TOpcode::AND ? l && r : op == TOpcode::OR ? l || r : l != r);
      break;
    }
    case TOpcode::NOT: acc() = TScriptValue::Boolean(!ValueIsTrue(acc())); break;
    case TOpcode::EMPTY: acc() = TScriptValue::EmptyList(); break;
    case TOpcode::LIST:
      if (!Pop(left)) return;
      PrependListValue(acc(), std::move(left));
      break;
    case TOpcode::ADD:
      if (!Pop(left)) return;
      PrependList(acc(), left);
      break;
    case TOpcode::STR: {
      if (!Pop(left)) return;
      TCountedString text = ValueToCountedString(left);
      left.Finalize();  // the text alone holds a string's storage now, and grows in place
      TCountedString tail = ValueToCountedString(acc());
      if (StoredBackInPlace(text)) text.AppendShared(tail.View());
      else AppendCountedString(text, tail);
      acc() = TScriptValue::String(std::move(text));
      break;
    }
    case TOpcode::ARRAY: {
      const int32_t n = ValueAsInteger(acc());
      if (!Pop(left)) return;
      ValueAsList(left);
      const int32_t index = n < 1 ? 1 : n;
      if (left.ListCount() < index) {
        AskAboutListReadPastEnd(t_.position, index, left);
        acc() = TScriptValue::Integer(0);
      } else {
        acc() = left.ListElement(index - 1);
      }
      break;
    }
    case TOpcode::IN:
      if (!Pop(left)) return;
      acc() = TScriptValue::Boolean(ValueInList(left, acc()));
      break;
    case TOpcode::UNION:
      if (!Pop(left)) return;
      ListUnion(left, acc());
      break;
    case TOpcode::ISECT:
      if (!Pop(left)) return;
      ListIntersection(left, acc());
      break;
    case TOpcode::DIFF:
      if (!Pop(left)) return;
      ListDifference(left, acc());
      break;
    case TOpcode::DOUBLE: {
      TScriptValue* top = Top(0);
      if (top) Push(*top);
      break;
    }
    case TOpcode::PUSH: Push(std::move(acc())); break;
    case TOpcode::POP:
      if (Pop(left)) acc() = std::move(left);
      break;
    case TOpcode::FOR_IN:
    case TOpcode::FOR_TO:
    case TOpcode::FOR_DOWNTO:
      ForStep(op);
      break;
    case TOpcode::PPUSH: PushArgument(acc()); break;
    case TOpcode::PPOPN:
      if (!Read(a)) return;
      if (a >= 1) DropParams(a);
      break;
    case TOpcode::LD_GLOB: LoadVariable(kScopeGlobal); break;
    case TOpcode::LD_EXP: LoadVariable(kScopeExport); break;
    case TOpcode::LD_LOC: LoadVariable(kScopeModule); break;
    case TOpcode::LD_ZKVAR: LoadVariable(kScopeGameVariable); break;
    case TOpcode::LD_VAR: LoadVariable(0); break;
    case TOpcode::LD_FROM_GLOB: LoadFromVariable(kScopeGlobal); break;
    case TOpcode::LD_FROM_EXP: LoadFromVariable(kScopeExport); break;
    case TOpcode::LD_FROM_LOC: LoadFromVariable(kScopeModule); break;
    case TOpcode::LD_FROM_ZKVAR:
      if (!Skip(3)) return;
      throw EScriptError("Unexpected instruction " + OpcodeName(word));
    case TOpcode::LD_FROM_VAR: LoadFromVariable(0); break;
    case TOpcode::LD_ADDR_GLOB: LoadAddress(kScopeGlobal); break;
    case TOpcode::LD_ADDR_EXP: LoadAddress(kScopeExport); break;
    case TOpcode::LD_ADDR_LOC: LoadAddress(kScopeModule); break;
    case TOpcode::LD_ADDR_ZKVAR: LoadAddress(kScopeGameVariable); break;
    case TOpcode::LD_ADDR_VAR: LoadAddress(0); break;
    case TOpcode::ST_TO_ADDR:
      if (!Pop(left)) return;
      StoreThrough(left, acc());
      break;
    case TOpcode::LD_INT:
      if (Read(a)) acc() = TScriptValue::Integer(a);
      break;
    case TOpcode::LD_REAL: {
      if (!Read(a) || !Read(b)) return;
      const uint64_t bits = static_cast<uint64_t>(static_cast<uint32_t>(a)) | (static_cast<uint64_t>(static_cast<uint32_t>(b)) << 32);
      double value;
      std::memcpy(&value, &bits, sizeof value);
      acc() = TScriptValue::Real(value);
      break;
    }
    case TOpcode::LD_STRING:
      if (!Read(a)) return;
      if (a < 1 || a > rt_.code.StringCount()) {
        Fail("string constant " + std::to_string(a) + " does not exist");
        return;
      }
      acc() = TScriptValue::String(rt_.code.StringConstant(a));
      break;
    case TOpcode::CALL_ZK: CallBuiltin(); break;
    case TOpcode::CALL: Call(); break;
    case TOpcode::RET: Return(); break;
    case TOpcode::END: t_.alive = false; break;
    case TOpcode::NOP: break;
    case TOpcode::NOP2:
    case TOpcode::NOP3:
    case TOpcode::NOP4:
    case TOpcode::NOP5:
    case TOpcode::NOP6:
      Skip(OperandWords(OpcodeLayout(word)));
      break;
    default:  // TICKTEST, LAND to LNOT, TIME and every word that is no opcode
      Warn("unknown instruction code " + std::to_string(word) + ", instruction ignored");
      break;
  }
}

}  // namespace

void RunScriptThread(TScriptRuntime& rt, TScriptThread& thread) {
  rt.currentThread = &thread;
  const int32_t start = thread.position;
  try {
    TStep(rt, thread).Run();
  } catch (const EScriptLimit& limit) {
    ScriptThreadError(rt, thread, start, limit.text);
  } catch (const std::bad_alloc&) {
    ScriptThreadError(rt, thread, start, "out of memory");
  }
}

// ---------------------------------------------------------------------------------------------
// Runs of instructions
//
// The loop below does what RunScriptThread does, instruction by instruction, for the common cases
// (integers, variables, stacks, jumps and calls) without the checks' detours. Whenever an
// instruction is not plainly such a case (another kind of value, a bound that would be passed, a
// warning to give) it runs that one instruction through RunScriptThread, so every result, warning
// and error stays exactly that of the single step.

namespace {

#if defined(__GNUC__)
#define ZK_HOT_INLINE inline __attribute__((always_inline))
#else
#define ZK_HOT_INLINE inline
#endif

ZK_HOT_INLINE int32_t AsInteger(const TScriptValue& v) { return v.Kind() == TValueKind::Integer ? v.IntegerPayload() : ValueAsInteger(v); }

// The cell an address names, or nullptr when it is a game variable or names nothing (the single
// step then gives the error).
// `frame` is where the running frame's cells begin on the parameter stack (FrameBase), the base of
// the locals at static distance 0.
ZK_HOT_INLINE int32_t FrameBase(const TScriptThread& t) { return t.callDepth >= 2 ? t.callStack[static_cast<size_t>(t.callDepth - 2)] : 0; }
ZK_HOT_INLINE TScriptValue* FastCell(TScriptRuntime& rt, TScriptThread& t, int32_t frame, int8_t scope, int32_t i) {
  if (scope == 0) {
    // One unsigned test for both ends: a cell below 0 wraps past the depth.
    const auto cell = static_cast<uint64_t>(static_cast<int64_t>(frame) + i - 1);
    if (cell >= static_cast<uint64_t>(t.paramDepth)) return nullptr;
    // A stack with cells has room: the cell found is never null, and the callers' tests of it
    // fold into the test of the depth.
    TScriptValue* const cells = t.paramStack.data();
    if (!cells) __builtin_unreachable();
    return &cells[cell];
  }
  if (scope > 0) {
    int32_t base = 0;
    if (t.callDepth != 0) {
      const int32_t entry = t.callDepth - 2 - scope;
      base = entry >= 0 ? t.callStack[static_cast<size_t>(entry)] : 0;
    }
    const int64_t cell = static_cast<int64_t>(base) + i - 1;
    return cell >= 0 && cell < t.paramDepth ? &t.paramStack[static_cast<size_t>(cell)] : nullptr;
  }
  if (scope >= kScopeGlobal) {  // the variable sets, as TScriptMemory::Variable finds them
    std::vector<TScriptValue>& set = scope == kScopeModule   ? rt.memory.modules
                                     : scope == kScopeExport ? rt.memory.exports
                                                             : rt.memory.globals;
    const auto cell = static_cast<uint64_t>(static_cast<int64_t>(i) - 1);
    return cell < set.size() ? &set[static_cast<size_t>(cell)] : nullptr;
  }
  if (scope == kScopeStackCell) return i >= 1 && i <= t.paramDepth ? &t.paramStack[static_cast<size_t>(i - 1)] : nullptr;
  return nullptr;  // a game variable, or no scope at all
}

// Empties cells[from - 1] down to cells[to]; returns to.
[[gnu::noinline]] int32_t FinalizeCellsDown(TScriptValue* cells, int32_t from, int32_t to) {
  while (from > to) cells[--from].Finalize();
  return to;
}

// Whether neither cell shares storage: the kinds that do are String's and above, each with the bit
// of String's kind or one above it, and the kinds below have none of those bits.
ZK_HOT_INLINE bool NoStorageIn(const TScriptValue& a, const TScriptValue& b) {
  static_assert(static_cast<unsigned>(TValueKind::String) == 4 && static_cast<unsigned>(TValueKind::List) >= 4);
  return (static_cast<unsigned>(a.Kind()) | static_cast<unsigned>(b.Kind())) < static_cast<unsigned>(TValueKind::String);
}

// cells[0] to cells[n - 1] := value.
[[gnu::noinline]] void SetIntegerCells(TScriptValue* cells, int32_t n, int32_t value) {
  for (int32_t i = 0; i < n; ++i) cells[i].SetInteger(value);
}

// A handler's address is nearly always one (the expectation keeps the finding of its cell in line
// with the handler, not in a block of its own further off).
ZK_HOT_INLINE TScriptValue* FastAddressed(TScriptRuntime& rt, TScriptThread& t, int32_t frame, const TScriptValue& address) {
  return __builtin_expect(address.Kind() == TValueKind::Address, 1)
             ? FastCell(rt, t, frame, address.AddressScope(), address.AddressIndex())
             : nullptr;
}

// s := s & piece & ... with the pieces' instructions from `from` up to the store at `to`: the
// pieces appended to the text of `cell` (the variable s) where it lies, which is right when the
// cell alone holds its text (nothing else sees it grow). False, with nothing changed, when it does
// not, when a piece is no integer, text or empty cell or is the variable s itself (read before it
// changes), or when the text might pass its limit: the single steps then join the pieces as they
// always do.
[[gnu::noinline]] bool AppendTextPieces(TScriptRuntime& rt, TScriptThread& t, int32_t frame, int32_t from, int32_t to,
                                        TScriptValue& cell) {
  if (!cell.HoldsOwnString()) return false;
  const int32_t* const code = rt.code.Words();
  // Each piece is PUSH; its load; STR. The variable loaded as a piece, or nullptr for a constant.
  auto pieceCell = [&](int32_t q) -> const TScriptValue* {
    const int32_t op = code[q];
    if (op == Op(TOpcode::LD_VAR)) return FastCell(rt, t, frame, static_cast<int8_t>(code[q + 1]), code[q + 2]);
    return FastCell(rt, t, frame, static_cast<int8_t>(kScopeGlobal + (op - Op(TOpcode::LD_GLOB))), code[q + 1]);
  };
  constexpr int64_t kIntegerDigits = 11;  // the longest text of an integer, "-2147483648"
  int64_t length = static_cast<int64_t>(cell.StringView().size());
  for (int32_t q = from + 1; q < to; q += code[q] == Op(TOpcode::LD_INT) || code[q] == Op(TOpcode::LD_STRING) ? 4 : 6) {
    if (code[q] == Op(TOpcode::LD_INT)) {
      length += kIntegerDigits;
    } else if (code[q] == Op(TOpcode::LD_STRING)) {
      if (code[q + 1] < 1 || code[q + 1] > rt.code.StringCount()) return false;
      length += rt.code.StringConstant(code[q + 1]).Length();
    } else {
      const TScriptValue* piece = pieceCell(q);
      if (!piece || piece == &cell) return false;
      if (piece->Kind() == TValueKind::Integer) length += kIntegerDigits;
      else if (piece->Kind() == TValueKind::String) length += static_cast<int64_t>(piece->StringView().size());
      else if (piece->Kind() != TValueKind::Empty) return false;
    }
  }
  if (length > ScriptValueLimits().maxStringLength) return false;
  auto appendInteger = [&](int32_t value) {
    char digits[kIntegerDigits + 1];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    cell.AppendToOwnString(std::string_view(digits, static_cast<size_t>(written.ptr - digits)));
  };
  for (int32_t q = from + 1; q < to; q += code[q] == Op(TOpcode::LD_INT) || code[q] == Op(TOpcode::LD_STRING) ? 4 : 6) {
    if (code[q] == Op(TOpcode::LD_INT)) {
      appendInteger(code[q + 1]);
    } else if (code[q] == Op(TOpcode::LD_STRING)) {
      cell.AppendToOwnString(rt.code.StringConstant(code[q + 1]).View());
    } else {
      const TScriptValue* piece = pieceCell(q);
      if (piece->Kind() == TValueKind::Integer) appendInteger(piece->IntegerPayload());
      else cell.AppendToOwnString(piece->StringView());
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// The decoded code
//
// Beside the words of the code the machine keeps one step record per code position: which handler
// runs the instruction starting there, and for the common short sequences of instructions (a
// variable pushed, a variable combined with a constant, a loop step and its test, an assignment)
// one handler that does the whole sequence at once, with its operands read out beforehand. Such a
// handler counts every instruction of its sequence against the budget; when the budget would end
// inside the sequence, or the sequence is not plainly the common case, only its first instruction
// runs, by the handler of that instruction alone. A jump into the middle of a sequence finds the
// record of the position it lands on, so every jump behaves as in the words themselves.

// The integer operations that the fused handlers do: name, when the single step must do it
// instead (a warning or a quotient that may not fit), and the result of a and b.
// The integer operations that the fused handlers do: name, when the single step must do it
// instead (a warning or a quotient that may not fit), the result of a and b, and the result when b
// is a constant of the code (with `magic` its reciprocal).
// The longer sequences are fused for a few of them only (the additions and the comparisons): every
// handler more in the loop below makes the compiler keep less of its state in registers.
#define ZK_ADDITIVE_BINOPS(X)                                                   \
  X(PLUS, false, WrapAdd(a, b), WrapAdd(a, b))                                  \
  X(MINUS, false, WrapSub(a, b), WrapSub(a, b))
#define ZK_COMPARISON_BINOPS(X)                                                 \
  X(EQUAL, false, a == b, a == b)                                               \
  X(LESS, false, a < b, a < b)                                                  \
  X(LESSEQUAL, false, a <= b, a <= b)                                           \
  X(GREATER, false, a > b, a > b)                                               \
  X(GREATEREQUAL, false, a >= b, a >= b)                                        \
  X(NONEQUAL, false, a != b, a != b)
#define ZK_INTEGER_BINOPS(X)                                                    \
  ZK_ADDITIVE_BINOPS(X)                                                         \
  X(MUL, false, WrapMul(a, b), WrapMul(a, b))                                   \
  X(DIV, b == 0 || b == -1, a / b, DivideByConstant(a, b, e->magic))            \
  X(MOD, b == 0 || b == -1, a % b, RemainderByConstant(a, b, e->magic))         \
  ZK_COMPARISON_BINOPS(X)                                                       \
  X(AND, false, a != 0 && b != 0, a != 0 && b != 0)                             \
  X(OR, false, a != 0 || b != 0, a != 0 || b != 0)                              \
  X(XOR, false, (a != 0) != (b != 0), (a != 0) != (b != 0))

#define ZK_BINOP_OPCODE(name, refused, expr, constant) Op(TOpcode::name),
constexpr int32_t kBinopOpcodes[] = {ZK_INTEGER_BINOPS(ZK_BINOP_OPCODE)};
constexpr int32_t kAdditiveOpcodes[] = {ZK_ADDITIVE_BINOPS(ZK_BINOP_OPCODE)};
constexpr int32_t kComparisonOpcodes[] = {ZK_COMPARISON_BINOPS(ZK_BINOP_OPCODE)};
#undef ZK_BINOP_OPCODE
constexpr int32_t kBinopCount = static_cast<int32_t>(std::size(kBinopOpcodes));
constexpr int32_t kAdditiveCount = static_cast<int32_t>(std::size(kAdditiveOpcodes));
constexpr int32_t kComparisonCount = static_cast<int32_t>(std::size(kComparisonOpcodes));

// Handlers beyond the opcodes' own (which are numbered as the opcodes, 0 being the single step).
enum : uint16_t {
  kPushVar = kOpcodeCount + 1,  // LD_x v; PUSH
  kPushAddress,                 // LD_ADDR_x v; PUSH
  kAssignInt,                   // LD_ADDR_x v; PUSH; LD_INT c; ST_TO_ADDR
  kAssignVar,                   // LD_ADDR_x v; PUSH; LD_x w; ST_TO_ADDR
  kPushAddressValue,            // LD_ADDR_x v; PUSH; LD_x w; PUSH
  kForToIf,                     // FOR_TO; IFFALSE l
  kForDowntoIf,                 // FOR_DOWNTO; IFFALSE l
  kGoForToIf,                   // GO m, with FOR_TO; IFFALSE l at m
  kGoForDowntoIf,               // GO m, with FOR_DOWNTO; IFFALSE l at m
  kStoreGo,                     // ST_TO_ADDR; GO l
  kStoreGoForToIf,              // ST_TO_ADDR; GO m, with FOR_TO; IFFALSE l at m
  kStoreGoForDowntoIf,          // ST_TO_ADDR; GO m, with FOR_DOWNTO; IFFALSE l at m
  kAppendVar,                   // LD_x v; PUSH; EMPTY; LIST; ADD              (the popped list ^ [v])
  kAppendVarStore,              // LD_x v; PUSH; EMPTY; LIST; ADD; ST_TO_ADDR  (the same, stored)
  kPushParamInt,                // LD_INT c; PPUSH  (a function's result, made at its start)
  kPushParamCall,               // PPUSH; CALL t d n
  kLoadReturn,                  // LD_x v; RET
  kAssignVarGo,                 // LD_ADDR_x v; PUSH; LD_x w; ST_TO_ADDR; GO l
  kUpdateVarConst,              // LD_ADDR_x v; PUSH; LD_x w; PUSH; LD_x x; PUSH; LD_INT c; op; add; ST_TO_ADDR
  kAssignVarReturn,             // LD_ADDR_x v; PUSH; LD_x w; ST_TO_ADDR; GO l, with LD_x u; RET at l
  kPushParamsInt,               // LD_INT c; PPUSH; PPUSH ... (a function's result and locals)
  kAssignVarConst,              // LD_ADDR_x v; PUSH; LD_x w; PUSH; LD_INT c; op; ST_TO_ADDR
  kGoDisable,                   // GO m, with DISABLE at m (a periodic procedure's start)
  kEnableEnd,                   // ENABLE; END (a periodic procedure's end)
  kStartAssignVarConst,         // GO m, with DISABLE; LD_ADDR_x v; PUSH; LD_x w; PUSH; LD_INT c; op; ST_TO_ADDR at m
  kStartAssignVarConstEnd,      // the same, then ENABLE; END (a procedure of one statement that runs again)
  kUpdateForToIf,               // the update of kUpdateVarConst, then GO m, with FOR_TO; IFFALSE l at m
  kUpdateForDowntoIf,           // the same with FOR_DOWNTO
  kAssignConstForToIf,          // the assignment of kAssignVarConst, then GO m, with FOR_TO; IFFALSE l at m
  kAssignConstForDowntoIf,      // the same with FOR_DOWNTO
  kAppendText,                  // LD_ADDR_x v; PUSH; LD_x v; then PUSH; piece; STR (each piece); ST_TO_ADDR
  kAppendToVar,                 // LD_ADDR_x v; PUSH; LD_x v; PUSH; LD_x w; PUSH; EMPTY; LIST; ADD; ST_TO_ADDR
  kPopStore,                    // op; ST_TO_ADDR      (the popped value op the accumulator, stored)
  kPopConst = kPopStore + kBinopCount,      // LD_INT c; op        (the popped value op c)
  kPopVar = kPopConst + kBinopCount,        // LD_x w; op          (the popped value op w)
  kAccConst = kPopVar + kBinopCount,        // PUSH; LD_INT c; op  (the accumulator op c)
  kAccVar = kAccConst + kBinopCount,        // PUSH; LD_x w; op    (the accumulator op w)
  kVarConst = kAccVar + kBinopCount,        // LD_x v; PUSH; LD_INT c; op
  kVarVar = kVarConst + kBinopCount,        // LD_x v; PUSH; LD_x w; op
  kVarConstIf = kVarVar + kBinopCount,            // LD_x v; PUSH; LD_INT c; cmp; IFFALSE l
  kPushVarConst = kVarConstIf + kComparisonCount,  // PUSH; LD_x v; PUSH; LD_INT c; add
  kPopConstCall = kPushVarConst + kAdditiveCount,  // LD_INT c; add; PPUSH; CALL t d n
  kPopStoreReturn = kPopConstCall + kAdditiveCount,  // add; ST_TO_ADDR; LD_x v; RET
  kPushVarConstCall = kPopStoreReturn + kAdditiveCount,  // PUSH; LD_x v; PUSH; LD_INT c; add; PPUSH; CALL t d n
  kAddressVarConstCall = kPushVarConstCall + kAdditiveCount,  // LD_ADDR_x v; PUSH; LD_x w; PUSH; LD_INT c; add; PPUSH; CALL
  kHandlerCount = kAddressVarConstCall + kAdditiveCount,
};


}  // namespace

// One cache line each, so that the record at a position is found by a shift. (Outside the file's
// anonymous namespace: the decoded code that holds the records is named in the header.)
struct alignas(64) TDecodedStep {
  const void* target = nullptr;  // where the handler's code lies
  uint16_t handler = 0;  // the handler for the sequence starting here
  uint8_t base = 0;     // the handler for the one instruction starting here
  uint8_t count = 1;    // instructions the handler runs
  int8_t scope = 0, scope2 = 0;
  bool returnsAssigned = false;  // kAssignVarReturn: the variable returned is the one assigned
  int32_t a = 0, b = 0;  // variable indices, a constant or jump targets (inside the code or at its end)
  int32_t jump = 0;      // the target of a test ending a sequence that already has a and b
  uint64_t magic = 0;    // a constant divisor's reciprocal
  // An update v := w add (x op c): the third variable, op, whether add subtracts, and c.
  int8_t scope3 = 0;
  bool subtract = false;
  // A CALL whose operands are sound (target inside the code or at its end, display depth and
  // argument count not negative), with the target in a, the display depth in b and the argument
  // count in jump; callee is the record at the target when the display depth is 0 (nullptr for any
  // other instruction: a call with a display finds the record by its target).
  bool sound = false;
  uint8_t operation = 0;
  int32_t index3 = 0, constant = 0;
  int32_t next = 0;  // where a sequence ending in a loop step goes on while the loop runs
  const TDecodedStep* callee = nullptr;
};
static_assert(sizeof(TDecodedStep) == 64);

namespace {

}  // namespace

struct TDecodedScriptCode {
  uint64_t revision = 0;
  std::vector<TDecodedStep> steps;
};

namespace {

// Reads the variable operand of the instruction at q: the loads (or, with `address`, the address
// loads) of a local at a plain static distance, or of a global, exported or module variable.
bool VariableOperand(const int32_t* code, int32_t count, int32_t q, bool address, int8_t& scope, int32_t& index) {
  if (q < 0 || q > count - 4) return false;
  const int32_t op = code[q];
  const TOpcode local = address ? TOpcode::LD_ADDR_VAR : TOpcode::LD_VAR;
  const TOpcode first = address ? TOpcode::LD_ADDR_GLOB : TOpcode::LD_GLOB;  // then EXP, LOC
  if (op == Op(local)) {
    if (code[q + 1] < 0 || code[q + 1] > 127) return false;
    scope = static_cast<int8_t>(code[q + 1]);
    index = code[q + 2];
    return true;
  }
  if (op < Op(first) || op > Op(first) + 2) return false;
  scope = static_cast<int8_t>(kScopeGlobal + (op - Op(first)));
  index = code[q + 1];
  return true;
}
bool LoadOperand(const int32_t* code, int32_t count, int32_t q, int8_t& scope, int32_t& index) {
  return VariableOperand(code, count, q, false, scope, index);
}
bool AddressOperand(const int32_t* code, int32_t count, int32_t q, int8_t& scope, int32_t& index) {
  return VariableOperand(code, count, q, true, scope, index);
}

// The words of a piece that a text is joined with in s := s & piece & ...: a constant (LD_INT c,
// LD_STRING k) or a variable loaded; 0 for any other instruction at q.
int32_t TextPieceWords(const int32_t* code, int32_t count, int32_t q) {
  const int32_t op = q >= 0 && q <= count - 4 ? code[q] : 0;
  if (op == Op(TOpcode::LD_INT) || op == Op(TOpcode::LD_STRING)) return 2;
  int8_t scope;
  int32_t index;
  return LoadOperand(code, count, q, scope, index) ? 4 : 0;
}

// The most pieces that one record joins at once (its count must fit in a byte).
constexpr int32_t kMaxTextPieces = 32;

// The pieces of s := s & piece & ... at p: LD_ADDR_x v; PUSH; LD_x v, then PUSH; piece; STR for
// each piece, then ST_TO_ADDR at `store`; 0 when the code at p is no such statement.
int32_t TextPieces(const int32_t* code, int32_t count, int32_t p, int32_t& store) {
  auto at = [&](int32_t q) { return q >= 0 && q <= count - 4 ? code[q] : 0; };
  int8_t scope, loaded;
  int32_t index, loadedIndex;
  if (!AddressOperand(code, count, p, scope, index) || at(p + 4) != Op(TOpcode::PUSH) ||
      !LoadOperand(code, count, p + 5, loaded, loadedIndex) || loaded != scope || loadedIndex != index)
    return 0;
  int32_t pieces = 0, q = p + 9;
  for (; pieces < kMaxTextPieces && at(q) == Op(TOpcode::PUSH); ++pieces) {
    const int32_t words = TextPieceWords(code, count, q + 1);
    if (words == 0 || at(q + 1 + words) != Op(TOpcode::STR)) break;
    q += 2 + words;
  }
  if (pieces == 0 || at(q) != Op(TOpcode::ST_TO_ADDR)) return 0;
  store = q;
  return pieces;
}

// Division by a constant d with |d| >= 2 without a divide instruction: |a| / |d| is the high word
// of |a| times the reciprocal 2^64 / |d| rounded up, which is exact for every 32-bit |a|; the
// remainder comes from the low word in the same way. The signs are those of the truncating
// division.
__extension__ using TUnsigned128 = unsigned __int128;
uint32_t Magnitude(int32_t v) { return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v); }
uint64_t DivisionMagic(int32_t d) {
  const uint32_t m = Magnitude(d);
  return m <= 1 ? 0 : UINT64_MAX / m + 1;  // 0 where no division is fused
}
ZK_HOT_INLINE int32_t DivideByConstant(int32_t a, int32_t d, uint64_t magic) {
  const uint32_t n = Magnitude(a);
  const auto q = static_cast<uint32_t>((static_cast<TUnsigned128>(magic) * n) >> 64);
  return static_cast<int32_t>((a < 0) != (d < 0) ? 0u - q : q);
}
ZK_HOT_INLINE int32_t RemainderByConstant(int32_t a, int32_t d, uint64_t magic) {
  const uint64_t low = magic * Magnitude(a);
  const auto r = static_cast<uint32_t>((static_cast<TUnsigned128>(low) * Magnitude(d)) >> 64);
  return static_cast<int32_t>(a < 0 ? 0u - r : r);
}

// a op c for the operation and the constant c of a fused update (c's reciprocal in magic).
ZK_HOT_INLINE int32_t WithConstant(const TDecodedStep* e, int32_t a) {
  const int32_t b = e->constant;
  switch (e->operation) {
#define ZK_CONSTANT_CASE(name, refused, expr, constant) \
  case Op(TOpcode::name): return (constant);
    ZK_INTEGER_BINOPS(ZK_CONSTANT_CASE)
#undef ZK_CONSTANT_CASE
    default: return 0;
  }
}

// The rounds of a loop whose body ends in v := w add (x op c) (with Update) or v := w op c, each
// followed by the loop step, as the record e makes them: one round, and with `whole` (the
// statement is the whole body) more while the loop runs, the budget `left` allows a whole round and
// the operands stay integers. Gives whether the loop runs on and what is left of the budget. A loop
// of its own here, outside the machine's loop, leaves the machine's registers to its own state (and
// the budget is passed by value: its address taken would keep it out of a register there).
struct TLoopRounds {
  bool again;
  int64_t left;
};
template <bool Update, bool Up>
[[gnu::noinline]] TLoopRounds AssignLoop(const TDecodedStep* e, bool whole, TScriptValue* target,
                                         const TScriptValue* first, const TScriptValue* operand, TScriptValue* counter,
                                         int32_t limit, int64_t left) {
  for (;;) {
    int32_t r = WithConstant(e, operand->IntegerPayload());
    if (Update) r = e->subtract ? WrapSub(first->IntegerPayload(), r) : WrapAdd(first->IntegerPayload(), r);
    target->SetInteger(r);
    const int32_t v = Up ? WrapAdd(AsInteger(*counter), 1) : WrapSub(AsInteger(*counter), 1);
    counter->SetInteger(v);
    const bool again = Up ? limit >= v : v >= limit;
    if (!again || !whole || left < e->count || first->Kind() != TValueKind::Integer ||
        operand->Kind() != TValueKind::Integer)
      return {again, left};
    left -= e->count;
  }
}

// The place of op among the opcodes of a family, or -1.
template <size_t N>
int32_t IndexAmong(const int32_t (&opcodes)[N], int32_t op) {
  for (size_t i = 0; i < N; ++i)
    if (opcodes[i] == op) return static_cast<int32_t>(i);
  return -1;
}
int32_t BinopIndex(int32_t op) { return IndexAmong(kBinopOpcodes, op); }
int32_t AdditiveIndex(int32_t op) { return IndexAmong(kAdditiveOpcodes, op); }
int32_t ComparisonIndex(int32_t op) { return IndexAmong(kComparisonOpcodes, op); }
// The same for an operation with the constant c on the right; a division by 0, -1 (for the
// warning or the quotient that may not fit) or 1 is left to the instruction itself.
int32_t ConstantBinopIndex(int32_t op, int32_t c) {
  if ((op == Op(TOpcode::DIV) || op == Op(TOpcode::MOD)) && c >= -1 && c <= 1) return -1;
  return BinopIndex(op);
}

// The most PPUSH instructions that one record makes at once (its count must fit in a byte).
constexpr int32_t kMaxFusedPushes = 64;

// The record for position p of code with `count` words.
// With `fold`, a periodic procedure's start takes in the record of its first statement.
TDecodedStep DecodeStep(const int32_t* code, int32_t count, int32_t p, bool fold = true) {
  TDecodedStep s;
  // Every instruction starting at or below count - 4 has all its operand words inside the code;
  // the handlers of the opcodes rely on that.
  if (p > count - 4) return s;
  const int32_t op = code[p];
  if (op < 1 || op > kOpcodeCount) return s;
  s.handler = s.base = static_cast<uint8_t>(op);
  // Opcode at q when the instruction there lies wholly inside the code, else 0.
  auto at = [&](int32_t q) { return q >= 0 && q <= count - 4 ? code[q] : 0; };
  auto fuse = [&](int32_t handler, int32_t instructions) {
    s.handler = static_cast<uint16_t>(handler);
    s.count = static_cast<uint8_t>(instructions);
  };
  // The constant c as the right operand of a fused operation.
  auto constant = [&](int32_t c) {
    s.b = c;
    s.magic = DivisionMagic(c);
  };
  int8_t scope;
  int32_t index;
  // The variable loaded at q as the second operand (s.scope2, s.b).
  auto second = [&](int32_t q) { return LoadOperand(code, count, q, s.scope2, s.b); };
  // A jump target that the fused handlers may go to without a test: inside the code or at its end
  // (where the record of the single step waits).
  auto target = [&](int32_t q) { return q >= 0 && q <= count; };
  // Whether a loop step with its test (FOR_TO or FOR_DOWNTO, then IFFALSE) lies at m: the offset of
  // its handler from the one for FOR_TO (0 or 1), with the test's target in exit and m + 3 in again;
  // else -1.
  auto loopStep = [&](int32_t m, int32_t& exit, int32_t& again) {
    const int32_t step = at(m);
    if ((step != Op(TOpcode::FOR_TO) && step != Op(TOpcode::FOR_DOWNTO)) || at(m + 1) != Op(TOpcode::IFFALSE) ||
        !target(code[m + 2]))
      return -1;
    exit = code[m + 2];
    again = m + 3;
    return step == Op(TOpcode::FOR_TO) ? 0 : 1;
  };
  // A sequence of `words` words from p followed by the jump back to its loop's step: the handler
  // given the one for FOR_TO, with the loop's exit in s.jump and its body in s.next; else `alone`.
  auto loopTail = [&](int32_t words, int32_t forTo, int32_t alone) {
    if (at(p + words) != Op(TOpcode::GO)) return alone;
    const int32_t offset = loopStep(code[p + words + 1], s.jump, s.next);
    return offset < 0 ? alone : forTo + offset;
  };
  if (LoadOperand(code, count, p, scope, index)) {
    s.scope = scope;
    s.a = index;
    if (at(p + 4) == Op(TOpcode::PUSH) && at(p + 5) == Op(TOpcode::EMPTY) && at(p + 6) == Op(TOpcode::LIST) &&
        at(p + 7) == Op(TOpcode::ADD)) {
      if (at(p + 8) == Op(TOpcode::ST_TO_ADDR)) fuse(kAppendVarStore, 6);
      else fuse(kAppendVar, 5);
    } else if (at(p + 4) == Op(TOpcode::PUSH)) {
      const int32_t next = at(p + 5);
      if (next == Op(TOpcode::LD_INT) && ConstantBinopIndex(at(p + 7), code[p + 6]) >= 0) {
        constant(code[p + 6]);
        if (ComparisonIndex(at(p + 7)) >= 0 && at(p + 8) == Op(TOpcode::IFFALSE) && code[p + 9] >= 0 &&
            code[p + 9] <= count) {
          s.jump = code[p + 9];
          fuse(kVarConstIf + ComparisonIndex(at(p + 7)), 5);
        } else {
          fuse(kVarConst + BinopIndex(at(p + 7)), 4);
        }
      } else if (second(p + 5) && BinopIndex(at(p + 9)) >= 0) {
        fuse(kVarVar + BinopIndex(at(p + 9)), 4);
      } else {
        fuse(kPushVar, 2);
      }
    } else if (BinopIndex(at(p + 4)) >= 0) {
      fuse(kPopVar + BinopIndex(at(p + 4)), 2);
    } else if (at(p + 4) == Op(TOpcode::RET)) {
      fuse(kLoadReturn, 2);
    }
    return s;
  }
  if (AddressOperand(code, count, p, scope, index)) {
    if (at(p + 4) != Op(TOpcode::PUSH)) return s;
    s.scope = scope;
    s.a = index;
    int8_t scope3;
    int32_t index3;
    int32_t store;
    if (at(p + 5) == Op(TOpcode::LD_INT) && at(p + 7) == Op(TOpcode::ST_TO_ADDR)) {
      s.b = code[p + 6];
      fuse(kAssignInt, 4);
    } else if (const int32_t pieces = TextPieces(code, count, p, store); pieces > 0) {
      s.jump = store;
      fuse(kAppendText, 4 + 3 * pieces);
    } else if (second(p + 5) && s.scope2 == scope && s.b == index && at(p + 9) == Op(TOpcode::PUSH) &&
               LoadOperand(code, count, p + 10, s.scope2, s.b) && at(p + 14) == Op(TOpcode::PUSH) &&
               at(p + 15) == Op(TOpcode::EMPTY) && at(p + 16) == Op(TOpcode::LIST) && at(p + 17) == Op(TOpcode::ADD) &&
               at(p + 18) == Op(TOpcode::ST_TO_ADDR)) {
      fuse(kAppendToVar, 10);
    } else if (second(p + 5) && at(p + 9) == Op(TOpcode::PUSH) && at(p + 10) == Op(TOpcode::LD_INT) &&
               AdditiveIndex(at(p + 12)) >= 0 && at(p + 13) == Op(TOpcode::PPUSH) && at(p + 14) == Op(TOpcode::CALL)) {
      s.constant = code[p + 11];
      fuse(kAddressVarConstCall + AdditiveIndex(at(p + 12)), 8);
    } else if (second(p + 5) && at(p + 9) == Op(TOpcode::PUSH) && LoadOperand(code, count, p + 10, scope3, index3) &&
               at(p + 14) == Op(TOpcode::PUSH) && at(p + 15) == Op(TOpcode::LD_INT) &&
               ConstantBinopIndex(at(p + 17), code[p + 16]) >= 0 && AdditiveIndex(at(p + 18)) >= 0 &&
               at(p + 19) == Op(TOpcode::ST_TO_ADDR)) {
      s.scope3 = scope3;
      s.index3 = index3;
      s.operation = static_cast<uint8_t>(at(p + 17));
      s.subtract = at(p + 18) == Op(TOpcode::MINUS);
      s.constant = code[p + 16];
      s.magic = DivisionMagic(code[p + 16]);
      const int32_t handler = loopTail(20, kUpdateForToIf, kUpdateVarConst);
      fuse(handler, handler == kUpdateVarConst ? 10 : 13);
    } else if (second(p + 5) && at(p + 9) == Op(TOpcode::PUSH) && at(p + 10) == Op(TOpcode::LD_INT) &&
               ConstantBinopIndex(at(p + 12), code[p + 11]) >= 0 && at(p + 13) == Op(TOpcode::ST_TO_ADDR)) {
      s.operation = static_cast<uint8_t>(at(p + 12));
      s.constant = code[p + 11];
      s.magic = DivisionMagic(code[p + 11]);
      const int32_t handler = loopTail(14, kAssignConstForToIf, kAssignVarConst);
      fuse(handler, handler == kAssignVarConst ? 7 : 10);
    } else if (second(p + 5) && at(p + 9) == Op(TOpcode::ST_TO_ADDR)) {
      if (at(p + 10) == Op(TOpcode::GO) && code[p + 11] >= 0 && code[p + 11] <= count) {
        s.jump = code[p + 11];
        if (LoadOperand(code, count, s.jump, scope3, index3) && at(s.jump + 4) == Op(TOpcode::RET)) {
          s.scope3 = scope3;
          s.index3 = index3;
          s.returnsAssigned = scope3 == scope && index3 == index;
          fuse(kAssignVarReturn, 7);
        } else {
          fuse(kAssignVarGo, 5);
        }
      } else {
        fuse(kAssignVar, 4);
      }
    } else if (second(p + 5) && at(p + 9) == Op(TOpcode::PUSH)) {
      fuse(kPushAddressValue, 4);
    } else {
      fuse(kPushAddress, 2);
    }
    return s;
  }
  // The loop step at m for the handlers that keep its exit in s.a and its body in s.b: the handler
  // given the one for FOR_TO, or -1.
  auto loopStepAB = [&](int32_t m, int32_t forTo) {
    const int32_t offset = loopStep(m, s.a, s.b);
    return offset < 0 ? -1 : forTo + offset;
  };
  if (BinopIndex(op) >= 0) {
    if (at(p + 1) == Op(TOpcode::ST_TO_ADDR)) {
      if (AdditiveIndex(op) >= 0 && LoadOperand(code, count, p + 2, scope, index) && at(p + 6) == Op(TOpcode::RET)) {
        s.scope = scope;
        s.a = index;
        fuse(kPopStoreReturn + AdditiveIndex(op), 4);
      } else {
        fuse(kPopStore + BinopIndex(op), 2);
      }
    }
    return s;
  }
  switch (static_cast<TOpcode>(op)) {
    case TOpcode::LD_INT:
      if (ConstantBinopIndex(at(p + 2), code[p + 1]) >= 0) {
        constant(code[p + 1]);
        if (AdditiveIndex(at(p + 2)) >= 0 && at(p + 3) == Op(TOpcode::PPUSH) && at(p + 4) == Op(TOpcode::CALL))
          fuse(kPopConstCall + AdditiveIndex(at(p + 2)), 4);
        else
          fuse(kPopConst + BinopIndex(at(p + 2)), 2);
      } else if (at(p + 2) == Op(TOpcode::PPUSH)) {
        s.b = code[p + 1];
        int32_t pushes = 1;
        while (pushes < kMaxFusedPushes && at(p + 2 + pushes) == Op(TOpcode::PPUSH)) ++pushes;
        fuse(pushes == 1 ? kPushParamInt : kPushParamsInt, 1 + pushes);
      }
      break;
    case TOpcode::PPUSH:
      if (at(p + 1) == Op(TOpcode::CALL)) fuse(kPushParamCall, 2);
      break;
    case TOpcode::PUSH:
      if (at(p + 1) == Op(TOpcode::LD_INT) && ConstantBinopIndex(at(p + 3), code[p + 2]) >= 0) {
        constant(code[p + 2]);
        fuse(kAccConst + BinopIndex(at(p + 3)), 3);
      } else if (second(p + 1) && BinopIndex(at(p + 5)) >= 0) {
        fuse(kAccVar + BinopIndex(at(p + 5)), 3);
      } else if (LoadOperand(code, count, p + 1, s.scope, s.a) && at(p + 5) == Op(TOpcode::PUSH) &&
                 at(p + 6) == Op(TOpcode::LD_INT) && AdditiveIndex(at(p + 8)) >= 0) {
        constant(code[p + 7]);
        if (at(p + 9) == Op(TOpcode::PPUSH) && at(p + 10) == Op(TOpcode::CALL))
          fuse(kPushVarConstCall + AdditiveIndex(at(p + 8)), 7);
        else
          fuse(kPushVarConst + AdditiveIndex(at(p + 8)), 5);
      }
      break;
    case TOpcode::FOR_TO:
    case TOpcode::FOR_DOWNTO: {
      const int32_t handler = loopStepAB(p, kForToIf);
      if (handler >= 0) fuse(handler, 2);
      break;
    }
    case TOpcode::GO: {
      const int32_t handler = loopStepAB(code[p + 1], kGoForToIf);
      if (handler >= 0) {
        fuse(handler, 3);
      } else if (at(code[p + 1]) == Op(TOpcode::DISABLE)) {
        const int32_t first = code[p + 1] + 1;
        s.a = first;
        fuse(kGoDisable, 2);
        // The start and a first statement v := w op c run from one record (the one line of the
        // records that a short procedure then touches), with the ENABLE; END right after it.
        if (const TDecodedStep statement = fold ? DecodeStep(code, count, first, false) : TDecodedStep{};
            statement.handler == kAssignVarConst) {
          const int32_t after = first + 14;
          const bool ends = at(after) == Op(TOpcode::ENABLE) && at(after + 1) == Op(TOpcode::END);
          s = statement;
          s.base = static_cast<uint8_t>(op);
          s.jump = ends ? after + 2 : after;
          fuse(ends ? kStartAssignVarConstEnd : kStartAssignVarConst, 2 + statement.count + (ends ? 2 : 0));
        }
      }
      break;
    }
    case TOpcode::ENABLE:
      if (at(p + 1) == Op(TOpcode::END)) fuse(kEnableEnd, 2);
      break;
    case TOpcode::CALL:
      // The call's operands, read out for op_call; the record at the target is found once all
      // records are made.
      if (target(code[p + 1]) && code[p + 2] >= 0 && code[p + 3] >= 0) {
        s.a = code[p + 1];
        s.b = code[p + 2];
        s.jump = code[p + 3];
        s.sound = true;
      }
      break;
    case TOpcode::ST_TO_ADDR: {
      if (at(p + 1) != Op(TOpcode::GO)) break;
      const int32_t handler = loopStepAB(code[p + 2], kStoreGoForToIf);
      if (handler >= 0) {
        fuse(handler, 4);
      } else if (target(code[p + 2])) {
        s.a = code[p + 2];
        fuse(kStoreGo, 2);
      }
      break;
    }
    default:
      break;
  }
  return s;
}

// The records of the runtime's code, made anew when the code has changed; `handlers` gives the
// code of each handler. One record more than the code has words stands at its end: the single
// step, which gives the error of running past the end. The runtime holds them.
const TDecodedScriptCode& DecodedCode(TScriptRuntime& rt, const void* const* handlers) {
  const uint64_t revision = rt.code.Revision();
  if (!rt.decodedCode || rt.decodedCode->revision != revision) {
    auto decoded = std::make_shared<TDecodedScriptCode>();
    decoded->revision = revision;
    const int32_t count = rt.code.Count();
    decoded->steps.resize(static_cast<size_t>(count) + 1);
    const int32_t* const words = rt.code.Words();
    for (int32_t p = 0; p < count; ++p) decoded->steps[static_cast<size_t>(p)] = DecodeStep(words, count, p);
    for (TDecodedStep& step : decoded->steps) {
      step.target = handlers[step.handler];
      if (step.sound && step.b == 0) step.callee = &decoded->steps[static_cast<size_t>(step.a)];
    }
    rt.decodedCode = std::move(decoded);
  }
  return *rt.decodedCode;
}

}  // namespace

// Each handler keeps its own jump to the next handler: merging them into one shared jump (which
// GCC does by default) makes the jumps much harder to predict. A cell is copied as its two 8-byte
// words, never as one 16-byte block: the block read of a cell just written word by word cannot be
// served from the store buffer and waits for the writes to reach the cache.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-crossjumping", "no-gcse", "no-tree-slp-vectorize")))
#endif
int64_t RunScriptThreadSteps(TScriptRuntime& rt, TScriptThread& t, int64_t budget) {
  // Indexed by the handler number of the step records: first the opcodes' own handlers (0 for the
  // word that is no opcode), those not listed running as a single step; then the fused ones.
#define ZK_LABEL_POP_STORE(name, refused, expr, constant) &&pop_store_##name,
#define ZK_LABEL_POP_CONST(name, refused, expr, constant) &&pop_const_##name,
#define ZK_LABEL_POP_VAR(name, refused, expr, constant) &&pop_var_##name,
#define ZK_LABEL_ACC_CONST(name, refused, expr, constant) &&acc_const_##name,
#define ZK_LABEL_ACC_VAR(name, refused, expr, constant) &&acc_var_##name,
#define ZK_LABEL_VAR_CONST(name, refused, expr, constant) &&var_const_##name,
#define ZK_LABEL_VAR_VAR(name, refused, expr, constant) &&var_var_##name,
#define ZK_LABEL_VAR_CONST_IF(name, refused, expr, constant) &&var_const_if_##name,
#define ZK_LABEL_PUSH_VAR_CONST(name, refused, expr, constant) &&push_var_const_##name,
#define ZK_LABEL_POP_CONST_CALL(name, refused, expr, constant) &&pop_const_call_##name,
#define ZK_LABEL_POP_STORE_RETURN(name, refused, expr, constant) &&pop_store_return_##name,
#define ZK_LABEL_PUSH_VAR_CONST_CALL(name, refused, expr, constant) &&push_var_const_call_##name,
#define ZK_LABEL_ADDRESS_VAR_CONST_CALL(name, refused, expr, constant) &&address_var_const_call_##name,
  static const void* const kHandlers[kHandlerCount] = {
      &&single, &&op_if, &&op_if, &&op_go, &&single, &&op_enable, &&op_disable, &&single, &&single, &&single, &&single,
      &&single, &&op_plus, &&op_minus, &&op_unary, &&op_mul, &&op_div, &&op_mod, &&single,
      &&op_unary, &&op_unary, &&op_equal, &&op_less, &&op_lessequal, &&op_greater, &&op_greaterequal, &&op_nonequal,
      &&op_and, &&op_or, &&op_xor, &&op_not, &&single, &&single, &&single, &&single, &&op_empty,
      &&op_list, &&op_add, &&single, &&op_array, &&single, &&single, &&single, &&single, &&single, &&op_double,
      &&op_push, &&op_pop, &&op_for_in, &&op_for, &&op_for, &&op_ppush, &&single, &&op_ld_set, &&op_ld_set,
      &&op_ld_set, &&single, &&op_ld_var, &&single, &&single, &&single, &&single, &&op_ld_from_var,
      &&op_addr_set, &&op_addr_set, &&op_addr_set, &&single, &&op_addr_var, &&op_store, &&op_ld_int, &&single,
      &&op_ld_string, &&single, &&op_call, &&op_ret, &&op_end, &&op_nop, &&single, &&single, &&single, &&single,
      &&single,
      &&push_var, &&push_address, &&assign_int, &&assign_var, &&push_address_value, &&for_to_if, &&for_downto_if,
      &&go_for_to_if, &&go_for_downto_if, &&store_go, &&store_go_for_to_if, &&store_go_for_downto_if,
      &&append_var, &&append_var_store, &&push_param_int, &&push_param_call, &&load_return, &&assign_var_go,
      &&update_var_const, &&assign_var_return, &&push_params_int, &&assign_var_const, &&go_disable, &&enable_end,
      &&start_assign_var_const, &&start_assign_var_const_end, &&update_for_to_if, &&update_for_downto_if,
      &&assign_const_for_to_if, &&assign_const_for_downto_if, &&append_text, &&append_to_var,
      ZK_INTEGER_BINOPS(ZK_LABEL_POP_STORE) ZK_INTEGER_BINOPS(ZK_LABEL_POP_CONST) ZK_INTEGER_BINOPS(ZK_LABEL_POP_VAR)
      ZK_INTEGER_BINOPS(ZK_LABEL_ACC_CONST) ZK_INTEGER_BINOPS(ZK_LABEL_ACC_VAR)
      ZK_INTEGER_BINOPS(ZK_LABEL_VAR_CONST) ZK_INTEGER_BINOPS(ZK_LABEL_VAR_VAR)
      ZK_COMPARISON_BINOPS(ZK_LABEL_VAR_CONST_IF) ZK_ADDITIVE_BINOPS(ZK_LABEL_PUSH_VAR_CONST)
      ZK_ADDITIVE_BINOPS(ZK_LABEL_POP_CONST_CALL) ZK_ADDITIVE_BINOPS(ZK_LABEL_POP_STORE_RETURN)
      ZK_ADDITIVE_BINOPS(ZK_LABEL_PUSH_VAR_CONST_CALL) ZK_ADDITIVE_BINOPS(ZK_LABEL_ADDRESS_VAR_CONST_CALL)
  };
#undef ZK_LABEL_POP_STORE
#undef ZK_LABEL_POP_CONST
#undef ZK_LABEL_POP_VAR
#undef ZK_LABEL_ACC_CONST
#undef ZK_LABEL_ACC_VAR
#undef ZK_LABEL_VAR_CONST
#undef ZK_LABEL_VAR_VAR
#undef ZK_LABEL_VAR_CONST_IF
#undef ZK_LABEL_PUSH_VAR_CONST
#undef ZK_LABEL_POP_CONST_CALL
#undef ZK_LABEL_POP_STORE_RETURN
#undef ZK_LABEL_PUSH_VAR_CONST_CALL
#undef ZK_LABEL_ADDRESS_VAR_CONST_CALL
  if (!t.alive || t.waitKind != 0) return 0;
  if (!t.error.empty()) return budget;  // a thread ended by an error runs nothing, step after step
  // A built-in run by a single step may change the code, and with it the runtime's records (the
  // ones read here may then be gone): after every single step the records are read only while the
  // runtime still holds these for the same code.
  const TDecodedScriptCode* const decoded = &DecodedCode(rt, kHandlers);
  const uint64_t revision = decoded->revision;
  const TDecodedStep* const steps = decoded->steps.data();
  const int32_t* const code = rt.code.Words();
  const auto count = static_cast<uint32_t>(rt.code.Count());
  int64_t left = budget;  // instructions the budget still allows
  int32_t pos = t.position;
  const TDecodedStep* e = nullptr;  // the record at pos
  int32_t frame = FrameBase(t);      // made again whenever the call stack changes
  // Code that a built-in replaced: every further instruction runs as a single step.
  auto singleSteps = [&] {
    while (left > 0 && t.alive && t.waitKind == 0) {
      --left;
      RunScriptThread(rt, t);
    }
    return budget - left;
  };
  rt.currentThread = &t;

// A handler that cannot do its instruction plainly goes to `single` before it changes anything,
// so pos is still the instruction's position there; a fused handler that cannot do its sequence
// plainly hands the first instruction to that instruction's own handler in the same way.
// ZK_STEP goes on at a position known to lie inside the code or at its end: the next one in
// line, or a jump target checked when the records were made. ZK_NEXT goes on at any position.
// ZK_ADVANCE(n) goes on n words further.
#define ZK_GO()                                          \
  do {                                                   \
    left -= e->count;                                    \
    if (left < 0) goto short_budget;                     \
    goto* e->target;                                     \
  } while (0)
#define ZK_STEP()                                        \
  do {                                                   \
    e = &steps[pos];                                     \
    ZK_GO();                                             \
  } while (0)
#define ZK_ADVANCE(n)                                    \
  do {                                                   \
    pos += (n);                                          \
    e += (n);  /* e is the record at pos throughout */   \
    ZK_GO();                                             \
  } while (0)
#define ZK_NEXT()                                        \
  do {                                                   \
    if (static_cast<uint32_t>(pos) >= count) goto outside; \
    ZK_STEP();                                           \
  } while (0)
#define ZK_ALONE()                  \
  do {                              \
    left += e->count - 1;           \
    goto* kHandlers[e->base];       \
  } while (0)

  try {
    ZK_NEXT();

  outside:  // the single step gives the error
    if (left <= 0) goto out;
    --left;
    goto single;
  short_budget:  // the budget ends inside the sequence: only its first instruction runs
    left += e->count;
    if (left <= 0) goto out;
    --left;
    goto* kHandlers[e->base];

  single:
    t.position = pos;
    RunScriptThread(rt, t);
    pos = t.position;
    if (!t.alive || t.waitKind != 0) goto out;
    if (!t.error.empty()) {
      left = 0;
      goto out;
    }
    if (rt.code.Revision() != revision || rt.decodedCode.get() != decoded) return singleSteps();
    rt.currentThread = &t;
    frame = FrameBase(t);
    ZK_NEXT();
  op_go:
    pos = code[pos + 1];
    ZK_NEXT();
  op_if:
    pos = (AsInteger(t.accumulator) == 0) == (code[pos] == Op(TOpcode::IFFALSE)) ? code[pos + 1] : pos + 2;
    ZK_NEXT();
  op_ld_int:
    t.accumulator.SetInteger(code[pos + 1]);
    ZK_ADVANCE(2);
  op_ld_var: {
    if (code[pos + 1] < 0 || code[pos + 1] > 127) goto single;
    TScriptValue* cell = FastCell(rt, t, frame, static_cast<int8_t>(code[pos + 1]), code[pos + 2]);
    if (!cell) goto single;
    t.accumulator = *cell;
    ZK_ADVANCE(4);
  }
  op_ld_set: {
    TScriptValue* cell = FastCell(rt, t, frame, static_cast<int8_t>(kScopeGlobal + (code[pos] - Op(TOpcode::LD_GLOB))), code[pos + 1]);
    if (!cell) goto single;
    t.accumulator = *cell;
    ZK_ADVANCE(4);
  }
  op_ld_from_var: {
    if (code[pos + 1] < 0 || code[pos + 1] > 127) goto single;
    TScriptValue* holder = FastCell(rt, t, frame, static_cast<int8_t>(code[pos + 1]), code[pos + 2]);
    TScriptValue* cell = holder ? FastAddressed(rt, t, frame, *holder) : nullptr;
    if (!cell) goto single;
    t.accumulator = *cell;
    ZK_ADVANCE(4);
  }
  op_addr_var:
    if (code[pos + 1] < 0 || code[pos + 1] > 127) goto single;
    t.accumulator.SetAddress(static_cast<int8_t>(code[pos + 1]), code[pos + 2]);
    ZK_ADVANCE(4);
  op_addr_set:
    t.accumulator.SetAddress(static_cast<int8_t>(kScopeGlobal + (code[pos] - Op(TOpcode::LD_ADDR_GLOB))), code[pos + 1]);
    ZK_ADVANCE(4);
  op_ld_string:
    if (code[pos + 1] < 1 || code[pos + 1] > rt.code.StringCount()) goto single;
    t.accumulator = TScriptValue::String(rt.code.StringConstant(code[pos + 1]));
    ZK_ADVANCE(2);
  op_empty:
    t.accumulator = TScriptValue::EmptyList();
    ZK_ADVANCE(1);
  op_push:
    if (t.valueDepth >= t.valueStack.Room()) goto single;
    t.valueStack[t.valueDepth++] = std::move(t.accumulator);
    ZK_ADVANCE(1);
  op_pop:
    if (t.valueDepth <= 0) goto single;
    t.accumulator = std::move(t.valueStack[--t.valueDepth]);
    ZK_ADVANCE(1);
  op_double:
    if (t.valueDepth <= 0 || t.valueDepth >= t.valueStack.Room()) goto single;
    t.valueStack[t.valueDepth] = t.valueStack[t.valueDepth - 1];
    ++t.valueDepth;
    ZK_ADVANCE(1);
  op_ppush:
    if (t.paramDepth >= t.paramStack.Room() || (t.accumulator.Kind() == TValueKind::Address && t.accumulator.AddressScope() >= 0)) goto single;
    t.paramStack[t.paramDepth++] = t.accumulator;
    ZK_ADVANCE(1);
// An operation on two integers (the popped left operand and the accumulator) giving an integer;
// any other operands run as a single step.
#define ZK_INTEGER_BINARY(label, refused, expr)                                                                \
  label: {                                                                                                     \
    if (t.valueDepth <= 0) goto single;                                                                        \
    TScriptValue& leftCell = t.valueStack[t.valueDepth - 1];                                                   \
    if (leftCell.Kind() != TValueKind::Integer || t.accumulator.Kind() != TValueKind::Integer) goto single;    \
    const int32_t a = leftCell.IntegerPayload(), b = t.accumulator.IntegerPayload();                           \
    if (refused) goto single;                                                                                  \
    const int32_t r = (expr);                                                                                  \
    leftCell.Finalize();                                                                                       \
    --t.valueDepth;                                                                                            \
    t.accumulator.SetInteger(r);                                                                  \
    ZK_ADVANCE(1);                                                                                                 \
  }

  ZK_INTEGER_BINARY(op_plus, false, WrapAdd(a, b))
  ZK_INTEGER_BINARY(op_minus, false, WrapSub(a, b))
  ZK_INTEGER_BINARY(op_mul, false, WrapMul(a, b))
  ZK_INTEGER_BINARY(op_equal, false, a == b)
  ZK_INTEGER_BINARY(op_less, false, a < b)
  ZK_INTEGER_BINARY(op_lessequal, false, a <= b)
  ZK_INTEGER_BINARY(op_greater, false, a > b)
  ZK_INTEGER_BINARY(op_greaterequal, false, a >= b)
  ZK_INTEGER_BINARY(op_nonequal, false, a != b)
  // A divisor of 0 (a warning) or -1 (the quotient that may not fit) runs as a single step.
  ZK_INTEGER_BINARY(op_div, b == 0 || b == -1, a / b)
  ZK_INTEGER_BINARY(op_mod, b == 0 || b == -1, a % b)
  ZK_INTEGER_BINARY(op_and, false, a != 0 && b != 0)
  ZK_INTEGER_BINARY(op_or, false, a != 0 || b != 0)
  ZK_INTEGER_BINARY(op_xor, false, (a != 0) != (b != 0))
#undef ZK_INTEGER_BINARY
  op_not:
    t.accumulator.SetBoolean(!ValueIsTrue(t.accumulator));
    ZK_ADVANCE(1);
  op_unary: {
    const int32_t v = AsInteger(t.accumulator);
    t.accumulator.SetInteger(code[pos] == Op(TOpcode::INC)   ? WrapAdd(v, 1)
                                : code[pos] == Op(TOpcode::DEC) ? WrapSub(v, 1)
                                                           : WrapSub(0, v));
    ZK_ADVANCE(1);
  }
  op_add: {
    // x := x ^ y: the variable about to receive the result lets go of its list first, so that
    // the joined list grows in place instead of being copied. The step itself then runs as usual.
    // Only when the budget leaves room for the store: else the variable would keep nothing.
    if (left > 0 && t.valueDepth >= 2 && code[pos + 1] == Op(TOpcode::ST_TO_ADDR)) {
      TScriptValue& left = t.valueStack[t.valueDepth - 1];
      TScriptValue* target = FastAddressed(rt, t, frame, t.valueStack[t.valueDepth - 2]);
      const int64_t joined = static_cast<int64_t>(left.ListCount()) + (t.accumulator.Kind() == TValueKind::List ? t.accumulator.ListCount() : 1);
      if (target && left.Kind() == TValueKind::List && target->SharesStorageWith(left) &&
          joined <= ScriptValueLimits().maxListCount)
        target->Finalize();
    }
    if (t.valueDepth <= 0) goto single;
    // The popped cell is worked on where it lies (a handler keeps no values of its own).
    TScriptValue& popped = t.valueStack[--t.valueDepth];
    PrependList(t.accumulator, popped);
    popped.Finalize();
    ZK_ADVANCE(1);
  }
  op_list: {
    if (t.valueDepth <= 0) goto single;
    PrependListValue(t.accumulator, std::move(t.valueStack[--t.valueDepth]));
    ZK_ADVANCE(1);
  }
  op_array: {
    if (t.valueDepth <= 0) goto single;
    const int32_t n = AsInteger(t.accumulator);
    TScriptValue& list = t.valueStack[t.valueDepth - 1];
    if (list.Kind() != TValueKind::List) goto single;
    const int32_t index = n < 1 ? 1 : n;
    if (list.ListCount() < index) {
      // The editor asks about it: the single step does.
      if (ListReadPastEndQuestion && !IgnoreListReadErrors) goto single;
      t.accumulator.SetInteger(0);
    } else {
      t.accumulator = list.ListElement(index - 1);
    }
    t.valueStack[--t.valueDepth].Finalize();
    ZK_ADVANCE(1);
  }
  op_for_in: {
    if (t.valueDepth < 2) goto single;
    TScriptValue& list = t.valueStack[t.valueDepth - 1];
    TScriptValue* cell = FastAddressed(rt, t, frame, t.valueStack[t.valueDepth - 2]);
    if (!cell || list.Kind() != TValueKind::List) goto single;
    t.accumulator.SetInteger(TakeFirstListElement(list, *cell) ? 1 : 0);
    ZK_ADVANCE(1);
  }
  op_store: {
    if (t.valueDepth <= 0) goto single;
    TScriptValue* cell = FastAddressed(rt, t, frame, t.valueStack[t.valueDepth - 1]);
    if (!cell) goto single;
    *cell = t.accumulator;
    t.valueStack[--t.valueDepth].Finalize();
    ZK_ADVANCE(1);
  }
  op_for: {
    if (t.valueDepth < 2) goto single;
    TScriptValue* cell = FastAddressed(rt, t, frame, t.valueStack[t.valueDepth - 2]);
    if (!cell) goto single;
    const bool up = code[pos] == Op(TOpcode::FOR_TO);
    const int32_t v = up ? WrapAdd(AsInteger(*cell), 1) : WrapSub(AsInteger(*cell), 1);
    cell->SetInteger(v);
    const int32_t limit = AsInteger(t.valueStack[t.valueDepth - 1]);
    t.accumulator.SetBoolean(up ? limit >= v : v >= limit);
    ZK_ADVANCE(1);
  }
// A call of a function declared outside every other (no display to copy), with the operands its
// record holds: the fused handlers make it with pos and e at the CALL, each by its own copy. Any
// other call goes to op_call_display, one whose operands are not sound to the single step.
// `integer`: the handler has just made the accumulator an integer.
#define ZK_CALL(integer)                                                                             \
  do {                                                                                               \
    const TDecodedStep* const callee = e->callee;                                                    \
    if (!callee) goto op_call_display;                                                               \
    const int32_t n = e->jump, top = t.callDepth, depth = t.paramDepth;                              \
    int32_t* const calls = t.callStack.data();                                                       \
    if (n > depth || top > t.callStack.Room() - 3 || (top != 0 && calls[top - 1] < -1)) goto single; \
    calls[top] = pos + 4;                                                                            \
    frame = depth - n;                                                                               \
    calls[top + 1] = frame;                                                                          \
    calls[top + 2] = 0;                                                                              \
    t.callDepth = top + 3;                                                                           \
    ZK_ENTER(depth, callee, integer);                                                                \
  } while (0)
// The callee entered (pos and e at the CALL, the parameter stack `depth` deep). A function's
// result made at its start (push_param_int) is made right here, with the depth at hand (the way
// expected, laid out in line). The cell above the depth holds no storage (every way down the stack
// empties the cells that do).
#define ZK_ENTER(depth, callee, integer)                                                             \
  do {                                                                                               \
    pos = e->a;                                                                                      \
    e = (callee);                                                                                    \
    if (__builtin_expect(e->handler == kPushParamInt && left >= e->count && (depth) < t.paramStack.Room(), 1)) { \
      TScriptValue& resultCell = t.paramStack[(depth)];                                              \
      if ((integer) || !t.accumulator.HoldsStorage()) {                                              \
        left -= e->count;                                                                            \
        t.accumulator.OverwriteInteger(e->b);                                                        \
        resultCell.OverwriteInteger(e->b);                                                           \
        t.paramDepth = (depth) + 1;                                                                  \
        ZK_ADVANCE(3);                                                                               \
      }                                                                                              \
    }                                                                                                \
    ZK_GO();                                                                                         \
  } while (0)
  op_call:
    ZK_CALL(false);
  // A call with a display: the callee's frames of the functions it is declared in.
  op_call_display: {
    if (!e->sound) goto single;
    const int32_t d = e->b, n = e->jump;
    const int32_t top = t.callDepth, depth = t.paramDepth;
    const int32_t dc = top == 0 ? 0 : t.callStack[top - 1];
    if (n > depth || d > dc + 1 || static_cast<int64_t>(top) + d + 3 > t.callStack.Room()) goto single;
    int32_t* const calls = t.callStack.data();
    calls[top] = pos + 4;
    // The display as TStep::Call builds it: the callee's frame k levels out is the caller's dc - d + k.
    for (int32_t k = d; k >= 1; --k) {
      const int32_t entry = top - 2 - (dc - d + k);
      calls[top + 1 + d - k] = top == 0 || entry < 0 ? 0 : calls[entry];
    }
    frame = depth - n;
    calls[top + 1 + d] = frame;
    calls[top + 2 + d] = d;
    t.callDepth = top + 3 + d;
    ZK_ENTER(depth, &steps[e->a], false);
  }
// The frame's cells from `base` up dropped, the parameter stack `depth` deep. They are left behind
// as they are when they share nothing (a cell above the depth is never read, only overwritten); a
// frame of one or two cells is looked at in one go, the kinds that share nothing lying below
// String's bit. Cells that share storage are emptied from the top down, as the single step drops
// them. The frame of one or two cells that share nothing is the way expected, laid out in line.
#define ZK_DROP_FRAME(base, depth)                                                                 \
  do {                                                                                             \
    TScriptValue* const cells = t.paramStack.data();                                               \
    if (__builtin_expect(static_cast<uint32_t>((depth) - (base) - 1) < 2 && NoStorageIn(cells[base], cells[(depth) - 1]), 1)) \
      (depth) = (base);                                                                            \
    while ((depth) > (base) && !cells[(depth) - 1].HoldsStorage()) --(depth);                      \
    if ((depth) > (base)) (depth) = FinalizeCellsDown(cells, (depth), (base));                     \
    t.paramDepth = (depth);                                                                        \
  } while (0)
// A return as the single step makes it, or the single step itself. The functions' last handlers
// each return by their own copy: each copy's jump to where the call came from is predicted apart.
// A frame without a display (the common one) is returned from here: where it returns to is read
// beside its display depth, not after it, so that the jump there waits for fewer loads. Frames
// with a display return by op_return_display.
#define ZK_RETURN()                                                                                \
  do {                                                                                             \
    const int32_t top = t.callDepth;                                                               \
    if (top < 3) goto single;                                                                      \
    const int32_t* const calls = t.callStack.data();                                               \
    const int32_t d = calls[top - 1], base = calls[top - 2], back = calls[top - 3];                \
    if (d != 0) goto op_return_display;                                                            \
    int32_t depth = t.paramDepth;                                                                  \
    if (static_cast<uint32_t>(base) > static_cast<uint32_t>(depth)) goto single;                   \
    ZK_DROP_FRAME(base, depth);                                                                    \
    t.callDepth = top - 3;                                                                         \
    pos = back;                                                                                    \
    frame = top >= 5 ? calls[top - 5] : 0;                                                         \
    ZK_NEXT();                                                                                     \
  } while (0)
  op_return_display: {
    const int32_t top = t.callDepth;
    if (top < 2) goto single;
    const int32_t d = t.callStack[top - 1], base = t.callStack[top - 2];
    int32_t depth = t.paramDepth;
    // One unsigned test for each pair of ends: top is 2 or more and depth never below 0.
    if (static_cast<uint32_t>(d) >= static_cast<uint32_t>(top - 2) || static_cast<uint32_t>(base) > static_cast<uint32_t>(depth))
      goto single;
    ZK_DROP_FRAME(base, depth);
    const int32_t below = top - 3 - d;
    t.callDepth = below;
    pos = t.callStack[below];
    frame = below >= 2 ? t.callStack[below - 2] : 0;
    ZK_NEXT();
  }
  op_ret:
    ZK_RETURN();
  op_end:
    t.alive = false;
    pos += 1;
    goto out;
  op_nop:
    ZK_ADVANCE(1);
  // Every periodic procedure disables itself as it starts, and most enable themselves again.
  op_enable:
    if (t.procedure) t.procedure->enabled = true;
    ZK_ADVANCE(1);
  op_disable:
    if (t.procedure) t.procedure->enabled = false;
    ZK_ADVANCE(1);

    // Fused sequences.
  push_var: {
    TScriptValue* cell = FastCell(rt, t, frame, e->scope, e->a);
    if (!cell || t.valueDepth >= t.valueStack.Room()) ZK_ALONE();
    t.accumulator.Finalize();
    t.valueStack[t.valueDepth++] = *cell;
    ZK_ADVANCE(5);
  }
  push_address:
    if (t.valueDepth >= t.valueStack.Room()) ZK_ALONE();
    t.accumulator.Finalize();
    t.valueStack[t.valueDepth++].SetAddress(e->scope, e->a);
    ZK_ADVANCE(5);
  push_address_value: {
    TScriptValue* cell = FastCell(rt, t, frame, e->scope2, e->b);
    if (!cell || t.valueDepth >= t.valueStack.Room() - 1) ZK_ALONE();
    t.accumulator.Finalize();
    t.valueStack[t.valueDepth++].SetAddress(e->scope, e->a);
    t.valueStack[t.valueDepth++] = *cell;
    ZK_ADVANCE(10);
  }
  assign_int: {
    TScriptValue* cell = FastCell(rt, t, frame, e->scope, e->a);
    if (!cell || t.valueDepth >= kThreadStackSize) ZK_ALONE();
    cell->SetInteger(e->b);
    t.accumulator.SetInteger(e->b);
    ZK_ADVANCE(8);
  }
// v := w, then on in line or (with the GO after it) at e->jump.
#define ZK_ASSIGN_VAR(label, jumps)                                             \
  label: {                                                                      \
    TScriptValue* from = FastCell(rt, t, frame, e->scope2, e->b);               \
    TScriptValue* cell = FastCell(rt, t, frame, e->scope, e->a);                \
    if (!from || !cell || t.valueDepth >= kThreadStackSize) ZK_ALONE();         \
    t.accumulator = *from;                                                      \
    *cell = t.accumulator;                                                      \
    if (jumps) {                                                                \
      pos = e->jump;                                                            \
      ZK_STEP();                                                                \
    }                                                                           \
    ZK_ADVANCE(10);                                                             \
  }
  ZK_ASSIGN_VAR(assign_var, false)
  ZK_ASSIGN_VAR(assign_var_go, true)
#undef ZK_ASSIGN_VAR
  store_go: {
    if (t.valueDepth <= 0) ZK_ALONE();
    TScriptValue* cell = FastAddressed(rt, t, frame, t.valueStack[t.valueDepth - 1]);
    if (!cell) ZK_ALONE();
    *cell = t.accumulator;
    t.valueStack[--t.valueDepth].Finalize();
    pos = e->a;
    ZK_STEP();
  }

  // Cells that hold storage are left to the handlers of the single instructions (here and in the
  // handlers of calls and returns below): the fast way then calls nothing.
  push_param_int: {
    if (t.paramDepth >= t.paramStack.Room()) ZK_ALONE();
    TScriptValue& cell = t.paramStack[t.paramDepth];
    if (t.accumulator.HoldsStorage() || cell.HoldsStorage()) ZK_ALONE();
    t.accumulator.OverwriteInteger(e->b);
    cell.OverwriteInteger(e->b);
    ++t.paramDepth;
    ZK_ADVANCE(3);
  }
  // The loop over the cells is a call's: a loop here would make the compiler keep less in registers.
  push_params_int: {
    const int32_t pushes = e->count - 1, depth = t.paramDepth;
    if (depth > t.paramStack.Room() - pushes) ZK_ALONE();
    t.accumulator.SetInteger(e->b);
    SetIntegerCells(&t.paramStack[depth], pushes, e->b);
    t.paramDepth = depth + pushes;
    ZK_ADVANCE(2 + pushes);
  }
  // The argument pushed, then the call as op_call makes it (or as the single step, at its position).
  push_param_call:
    if (t.paramDepth >= t.paramStack.Room() || (t.accumulator.Kind() == TValueKind::Address && t.accumulator.AddressScope() >= 0)) ZK_ALONE();
    t.paramStack[t.paramDepth++] = t.accumulator;
    pos += 1;
    e += 1;
    goto op_call;
  // The result loaded, then the return as op_ret makes it (or as the single step, at its position).
  load_return: {
    const TScriptValue* cell = FastCell(rt, t, frame, e->scope, e->a);
    if (!cell) ZK_ALONE();
    t.accumulator = *cell;
    pos += 4;
    ZK_RETURN();
  }
  // v := w, the jump to the end of the function, and there the result loaded and returned as
  // load_return does it. Loading the cell just stored leaves the accumulator as it is.
  assign_var_return: {
    TScriptValue* from = FastCell(rt, t, frame, e->scope2, e->b);
    TScriptValue* cell = FastCell(rt, t, frame, e->scope, e->a);
    const TScriptValue* result = e->returnsAssigned ? cell : FastCell(rt, t, frame, e->scope3, e->index3);
    if (!from || !cell || !result || t.valueDepth >= kThreadStackSize) ZK_ALONE();
    if (from->HoldsStorage() || cell->HoldsStorage() || result->HoldsStorage() || t.accumulator.HoldsStorage()) {
      t.accumulator = *from;
      *cell = t.accumulator;
      if (result != cell) t.accumulator = *result;
    } else {
      // The result read from where it came from, not from the cell just written.
      const TScriptValue& loaded = result == cell ? *from : *result;
      cell->OverwriteCopy(*from);
      t.accumulator.OverwriteCopy(loaded);
    }
    pos = e->jump + 4;
    ZK_RETURN();
  }

  // v := w add (x op c), the constant's operation chosen by the record (its jump predicted from
  // where it was last taken). The two cells pushed and popped again never reach the stack.
  update_var_const: {
    if (t.valueDepth > kThreadStackSize - 3) ZK_ALONE();
    TScriptValue* target = FastCell(rt, t, frame, e->scope, e->a);
    const TScriptValue* augend = FastCell(rt, t, frame, e->scope2, e->b);
    const TScriptValue* operand = FastCell(rt, t, frame, e->scope3, e->index3);
    if (!target || !augend || !operand || augend->Kind() != TValueKind::Integer ||
        operand->Kind() != TValueKind::Integer)
      ZK_ALONE();
    const int32_t w = augend->IntegerPayload(), r0 = WithConstant(e, operand->IntegerPayload());
    const int32_t r = e->subtract ? WrapSub(w, r0) : WrapAdd(w, r0);
    t.accumulator.SetInteger(r);
    target->SetInteger(r);
    ZK_ADVANCE(20);
  }
  // v := w op c. The two cells pushed and popped again never reach the stack.
  assign_var_const: {
    if (t.valueDepth > kThreadStackSize - 2) ZK_ALONE();
    TScriptValue* target = FastCell(rt, t, frame, e->scope, e->a);
    const TScriptValue* first = FastCell(rt, t, frame, e->scope2, e->b);
    if (!target || !first || first->Kind() != TValueKind::Integer) ZK_ALONE();
    const int32_t r = WithConstant(e, first->IntegerPayload());
    t.accumulator.SetInteger(r);
    target->SetInteger(r);
    ZK_ADVANCE(14);
  }
// GO m; DISABLE; v := w op c, and with `ends` the ENABLE; END after it. The procedure's flag is
// written once, as the two instructions leave it.
#define ZK_START_ASSIGN_VAR_CONST(label, ends)                                           \
  label: {                                                                               \
    if (t.valueDepth > kThreadStackSize - 2) ZK_ALONE();                                 \
    TScriptValue* target = FastCell(rt, t, frame, e->scope, e->a);                       \
    const TScriptValue* first = FastCell(rt, t, frame, e->scope2, e->b);                 \
    if (!target || !first || first->Kind() != TValueKind::Integer) ZK_ALONE();           \
    const int32_t r = WithConstant(e, first->IntegerPayload());                          \
    if (t.procedure) t.procedure->enabled = (ends);                                      \
    t.accumulator.SetInteger(r);                                                         \
    target->SetInteger(r);                                                               \
    pos = e->jump;                                                                       \
    if (ends) {                                                                          \
      t.alive = false;                                                                   \
      goto out;                                                                          \
    }                                                                                    \
    ZK_STEP();                                                                           \
  }
  ZK_START_ASSIGN_VAR_CONST(start_assign_var_const, false)
  ZK_START_ASSIGN_VAR_CONST(start_assign_var_const_end, true)
#undef ZK_START_ASSIGN_VAR_CONST
  go_disable:
    if (t.procedure) t.procedure->enabled = false;
    pos = e->a;
    ZK_STEP();
  enable_end:
    if (t.procedure) t.procedure->enabled = true;
    t.alive = false;
    pos += 2;
    goto out;
// The last statement of a loop's body, v := w add (x op c) (with `update`) or v := w op c, then
// the jump back to the loop's step and its test. The loop variable's address and the limit lie on
// the stack below the cells the statement would push. When the statement is the whole body, the
// loop goes round in AssignLoop for as long as the budget allows whole rounds and the operands
// stay integers; the cells stay where they are meanwhile (nothing else runs) and the limit is fixed.
#define ZK_ASSIGN_LOOP(label, update, up)                                                             \
  label: {                                                                                            \
    const int32_t depth = t.valueDepth;                                                               \
    if (depth < 2 || depth > kThreadStackSize - 3) ZK_ALONE();                                        \
    TScriptValue* counter = FastAddressed(rt, t, frame, t.valueStack[depth - 2]);                     \
    TScriptValue* target = FastCell(rt, t, frame, e->scope, e->a);                                    \
    const TScriptValue* first = FastCell(rt, t, frame, e->scope2, e->b);                              \
    const TScriptValue* operand = (update) ? FastCell(rt, t, frame, e->scope3, e->index3) : first;    \
    if (!counter || !target || !first || !operand || first->Kind() != TValueKind::Integer ||          \
        operand->Kind() != TValueKind::Integer)                                                       \
      ZK_ALONE();                                                                                     \
    const TLoopRounds rounds = AssignLoop<(update), (up)>(e, e->next == pos, target, first, operand,   \
                                                          counter, AsInteger(t.valueStack[depth - 1]), left); \
    left = rounds.left;                                                                               \
    t.accumulator.SetBoolean(rounds.again);                                                           \
    pos = rounds.again ? e->next : e->jump;                                                           \
    ZK_STEP();                                                                                        \
  }
  ZK_ASSIGN_LOOP(update_for_to_if, true, true)
  ZK_ASSIGN_LOOP(update_for_downto_if, true, false)
  ZK_ASSIGN_LOOP(assign_const_for_to_if, false, true)
  ZK_ASSIGN_LOOP(assign_const_for_downto_if, false, false)
#undef ZK_ASSIGN_LOOP

// s := s & piece & ...: the text grown where it lies (AppendTextPieces), then the store's result
// in the accumulator. The address and the texts pushed and popped again never reach the stack.
// The accumulator lets go of what it holds first (the statement's first instruction replaces it
// anyway): most often the text of s, stored there by the statement before.
  append_text: {
    if (t.valueDepth > kThreadStackSize - 2) ZK_ALONE();
    TScriptValue* cell = FastCell(rt, t, frame, e->scope, e->a);
    if (!cell) ZK_ALONE();
    t.accumulator.Finalize();
    if (!AppendTextPieces(rt, t, frame, pos + 9, e->jump, *cell)) ZK_ALONE();
    t.accumulator = *cell;
    pos = e->jump + 1;
    ZK_STEP();
  }

  // v := v ^ [w], v holding a list and w no list (so that nothing is nested deeper): w added at the
  // end of v's list where it lies (copied first only when something else holds it too), then the
  // store's result in the accumulator. The accumulator lets go of what it holds first, most often
  // the list of v stored there by the statement before (the statement's first instruction replaces
  // it anyway). The cells pushed and popped again never reach the stack. A list that would pass its
  // limit is left to the single steps, which give the error at the instruction that raises it.
  append_to_var: {
    if (t.valueDepth > kThreadStackSize - 3) ZK_ALONE();
    TScriptValue* list = FastCell(rt, t, frame, e->scope, e->a);
    const TScriptValue* element = FastCell(rt, t, frame, e->scope2, e->b);
    if (!list || !element || list->Kind() != TValueKind::List || element->Kind() == TValueKind::List ||
        list->ListCount() >= ScriptValueLimits().maxListCount)
      ZK_ALONE();
    t.accumulator.Finalize();
    AppendListValue(*list, *element);
    t.accumulator = *list;
    ZK_ADVANCE(19);
  }

// l ^ [v] with the list l on the stack and v a variable that holds no list (so that nothing is
// nested deeper): v is added at the end of l where l lies, without the one-element list between.
// With the store, the variable about to receive the result lets go of its list first (as op_add
// does), so that the list grows in place instead of being copied. A list that would pass its limit
// is left to the single steps, which give the error at the instruction that raises it.
#define ZK_APPEND_VAR(label, store)                                                                   \
  label: {                                                                                            \
    const int32_t depth = t.valueDepth;                                                               \
    if (depth < ((store) ? 2 : 1) || depth >= kThreadStackSize) ZK_ALONE();                           \
    const TScriptValue* element = FastCell(rt, t, frame, e->scope, e->a);                             \
    TScriptValue& list = t.valueStack[depth - 1];                                                     \
    TScriptValue* target = (store) ? FastAddressed(rt, t, frame, t.valueStack[depth - 2]) : nullptr;  \
    if (!element || element->Kind() == TValueKind::List || list.Kind() != TValueKind::List ||        \
        ((store) && !target) || list.ListCount() >= ScriptValueLimits().maxListCount)                 \
      ZK_ALONE();                                                                                     \
    t.accumulator.Finalize();                                                                         \
    if ((store) && target->SharesStorageWith(list)) target->Finalize();                               \
    AppendListValue(list, *element);                                                                  \
    t.accumulator = std::move(list);                                                                  \
    if (store) {                                                                                      \
      *target = t.accumulator;                                                                        \
      t.valueStack[depth - 2].Finalize();                                                             \
      t.valueDepth = depth - 2;                                                                       \
      ZK_ADVANCE(9);                                                                                  \
    }                                                                                                 \
    t.valueDepth = depth - 1;                                                                         \
    ZK_ADVANCE(8);                                                                                    \
  }
  ZK_APPEND_VAR(append_var, false)
  ZK_APPEND_VAR(append_var_store, true)
#undef ZK_APPEND_VAR

// The loop step and its test: the loop variable's address and the limit lie on the stack; the
// test goes on at e->b while the loop runs and leaves it for e->a. `stored` is the cell that
// ST_TO_ADDR writes first (with the address popped), or nullptr.
#define ZK_LOOP_STEP(label, up, stored)                                                     \
  label: {                                                                                  \
    const int32_t depth = t.valueDepth - ((stored) ? 1 : 0);                                 \
    if (depth < 2) ZK_ALONE();                                                              \
    TScriptValue* storeCell = (stored) ? FastAddressed(rt, t, frame, t.valueStack[depth]) : nullptr; \
    TScriptValue* cell = FastAddressed(rt, t, frame, t.valueStack[depth - 2]);                     \
    if (!cell || ((stored) && !storeCell)) ZK_ALONE();                                      \
    if (stored) {                                                                           \
      *storeCell = t.accumulator;                                                           \
      t.valueStack[--t.valueDepth].Finalize();                                              \
    }                                                                                       \
    const int32_t v = (up) ? WrapAdd(AsInteger(*cell), 1) : WrapSub(AsInteger(*cell), 1);   \
    cell->SetInteger(v);                                                                    \
    const int32_t limit = AsInteger(t.valueStack[depth - 1]);                               \
    const bool again = (up) ? limit >= v : v >= limit;                                      \
    t.accumulator.SetBoolean(again);                                                        \
    pos = again ? e->b : e->a;                                                              \
    ZK_STEP();                                                                              \
  }
  ZK_LOOP_STEP(for_to_if, true, false)
  ZK_LOOP_STEP(for_downto_if, false, false)
  ZK_LOOP_STEP(go_for_to_if, true, false)
  ZK_LOOP_STEP(go_for_downto_if, false, false)
  ZK_LOOP_STEP(store_go_for_to_if, true, true)
  ZK_LOOP_STEP(store_go_for_downto_if, false, true)
#undef ZK_LOOP_STEP

// The integer operations with their operands taken from the stack, the accumulator, a variable
// or a constant. The value pushed and popped again inside a sequence never reaches the stack.
#define ZK_INTEGER_CELL(cell, scope, index)                                \
  const TScriptValue* cell = FastCell(rt, t, frame, e->scope, e->index);           \
  if (!cell || cell->Kind() != TValueKind::Integer) ZK_ALONE();
#define ZK_INTEGER_RESULT(refused, expr, words) \
  if (refused) ZK_ALONE();                      \
  t.accumulator.SetInteger(expr);  \
  ZK_ADVANCE((words));
#define ZK_POP_STORE(name, refused, expr, constant)                                               \
  pop_store_##name: {                                                                             \
    if (t.valueDepth < 2) ZK_ALONE();                                                             \
    TScriptValue& leftCell = t.valueStack[t.valueDepth - 1];                                      \
    TScriptValue* cell = FastAddressed(rt, t, frame, t.valueStack[t.valueDepth - 2]);                    \
    if (!cell || leftCell.Kind() != TValueKind::Integer || t.accumulator.Kind() != TValueKind::Integer) \
      ZK_ALONE();                                                                                 \
    const int32_t a = leftCell.IntegerPayload(), b = t.accumulator.IntegerPayload();              \
    if (refused) ZK_ALONE();                                                                      \
    const int32_t r = (expr);                                                                     \
    leftCell.Finalize();                                                                          \
    t.valueStack[t.valueDepth - 2].Finalize();                                                    \
    t.valueDepth -= 2;                                                                            \
    t.accumulator.SetInteger(r);                                                                  \
    cell->SetInteger(r);                                                                          \
    ZK_ADVANCE(2);                                                                                    \
  }
// The result stored, then loaded again and returned as op_ret returns (or the single step, at
// its position).
#define ZK_POP_STORE_RETURN(name, refused, expr, constant)                                        \
  pop_store_return_##name: {                                                                      \
    if (t.valueDepth < 2) ZK_ALONE();                                                             \
    TScriptValue& leftCell = t.valueStack[t.valueDepth - 1];                                      \
    TScriptValue* cell = FastAddressed(rt, t, frame, t.valueStack[t.valueDepth - 2]);             \
    const TScriptValue* result = FastCell(rt, t, frame, e->scope, e->a);                          \
    if (!cell || !result || leftCell.Kind() != TValueKind::Integer ||                             \
        t.accumulator.Kind() != TValueKind::Integer || cell->HoldsStorage() || result->HoldsStorage()) \
      ZK_ALONE();                                                                                 \
    const int32_t a = leftCell.IntegerPayload(), b = t.accumulator.IntegerPayload();              \
    const int32_t r = (expr);                                                                     \
    leftCell.OverwriteEmpty();                                                                    \
    t.valueStack[t.valueDepth - 2].OverwriteEmpty();                                              \
    t.valueDepth -= 2;                                                                            \
    cell->OverwriteInteger(r);                                                                    \
    if (result == cell) t.accumulator.OverwriteInteger(r);                                        \
    else t.accumulator.OverwriteCopy(*result);                                                    \
    pos += 6;                                                                                     \
    ZK_RETURN();                                                                                  \
  }
#define ZK_POP_CONST(name, refused, expr, constant)                                              \
  pop_const_##name: {                                                                  \
    if (t.valueDepth <= 0) ZK_ALONE();                                                 \
    TScriptValue& leftCell = t.valueStack[t.valueDepth - 1];                           \
    if (leftCell.Kind() != TValueKind::Integer) ZK_ALONE();                            \
    const int32_t a = leftCell.IntegerPayload(), b = e->b;                             \
    leftCell.Finalize();                                                               \
    --t.valueDepth;                                                                    \
    ZK_INTEGER_RESULT(false, constant, 3)                                                  \
  }
#define ZK_POP_VAR(name, refused, expr, constant)                                                \
  pop_var_##name: {                                                                    \
    if (t.valueDepth <= 0) ZK_ALONE();                                                 \
    TScriptValue& leftCell = t.valueStack[t.valueDepth - 1];                           \
    ZK_INTEGER_CELL(right, scope, a)                                                   \
    if (leftCell.Kind() != TValueKind::Integer) ZK_ALONE();                            \
    const int32_t a = leftCell.IntegerPayload(), b = right->IntegerPayload();          \
    if (refused) ZK_ALONE();                                                           \
    leftCell.Finalize();                                                               \
    --t.valueDepth;                                                                    \
    ZK_INTEGER_RESULT(false, expr, 5)                                                  \
  }
#define ZK_ACC_CONST(name, refused, expr, constant)                                                             \
  acc_const_##name: {                                                                                 \
    if (t.valueDepth >= kThreadStackSize || t.accumulator.Kind() != TValueKind::Integer) ZK_ALONE(); \
    const int32_t a = t.accumulator.IntegerPayload(), b = e->b;                                       \
    ZK_INTEGER_RESULT(false, constant, 4)                                                               \
  }
#define ZK_ACC_VAR(name, refused, expr, constant)                                                               \
  acc_var_##name: {                                                                                   \
    if (t.valueDepth >= kThreadStackSize || t.accumulator.Kind() != TValueKind::Integer) ZK_ALONE(); \
    ZK_INTEGER_CELL(right, scope2, b)                                                                 \
    const int32_t a = t.accumulator.IntegerPayload(), b = right->IntegerPayload();                    \
    ZK_INTEGER_RESULT(refused, expr, 6)                                                               \
  }
#define ZK_VAR_CONST(name, refused, expr, constant)          \
  var_const_##name: {                              \
    if (t.valueDepth >= kThreadStackSize) ZK_ALONE(); \
    ZK_INTEGER_CELL(first, scope, a)                \
    const int32_t a = first->IntegerPayload(), b = e->b; \
    ZK_INTEGER_RESULT(false, constant, 8)            \
  }
#define ZK_VAR_VAR(name, refused, expr, constant)                                   \
  var_var_##name: {                                                       \
    if (t.valueDepth >= kThreadStackSize) ZK_ALONE();                     \
    ZK_INTEGER_CELL(first, scope, a)                                       \
    ZK_INTEGER_CELL(right, scope2, b)                                     \
    const int32_t a = first->IntegerPayload(), b = right->IntegerPayload(); \
    ZK_INTEGER_RESULT(refused, expr, 10)                                  \
  }
// A comparison (or another operation) of a variable with a constant and the test of its result.
#define ZK_VAR_CONST_IF(name, refused, expr, constant)   \
  var_const_if_##name: {                                 \
    if (t.valueDepth >= kThreadStackSize) ZK_ALONE();    \
    ZK_INTEGER_CELL(first, scope, a)                     \
    const int32_t a = first->IntegerPayload(), b = e->b; \
    if (t.accumulator.HoldsStorage()) ZK_ALONE();        \
    const int32_t r = (constant);                        \
    t.accumulator.OverwriteInteger(r);                   \
    /* Two ways on, each with its own jump: the test is  \
       known as soon as r is, and where each way goes is \
       predicted apart. */                               \
    if (r == 0) {                                        \
      pos = e->jump;                                     \
      ZK_STEP();                                         \
    }                                                    \
    ZK_ADVANCE(10);                                      \
  }
// The accumulator pushed, then a variable combined with a constant.
#define ZK_PUSH_VAR_CONST(name, refused, expr, constant)                   \
  push_var_const_##name: {                                                 \
    if (t.valueDepth >= t.valueStack.Room() - 1) ZK_ALONE();               \
    ZK_INTEGER_CELL(first, scope, a)                                       \
    const int32_t a = first->IntegerPayload(), b = e->b;                   \
    t.valueStack[t.valueDepth++] = std::move(t.accumulator);               \
    t.accumulator.SetInteger(constant);                                    \
    ZK_ADVANCE(9);                                                         \
  }
// A variable combined with a constant and passed as the argument of the call that follows (op_call
// makes it, or the single step at its position): after the accumulator pushed, or after the
// address of the variable that will receive the result pushed. The cells written above the
// stacks' depths hold no storage to release.
#define ZK_VAR_CONST_CALL(label, scope, index, constant, push, accumulatorFree, words, folded) \
  label: {                                                                                 \
    if (t.valueDepth >= t.valueStack.Room() - 1 || t.paramDepth >= t.paramStack.Room()) ZK_ALONE(); \
    ZK_INTEGER_CELL(first, scope, index)                                                   \
    TScriptValue& pushed = t.valueStack[t.valueDepth];                                     \
    TScriptValue& argument = t.paramStack[t.paramDepth];                                   \
    if ((accumulatorFree) && t.accumulator.HoldsStorage()) ZK_ALONE();                    \
    const int32_t a = first->IntegerPayload(), b = (constant);                             \
    const int32_t r = (folded);                                                            \
    push;                                                                                  \
    ++t.valueDepth;                                                                        \
    t.accumulator.OverwriteInteger(r);                                                     \
    argument.OverwriteInteger(r);                                                          \
    ++t.paramDepth;                                                                        \
    pos += (words);                                                                        \
    e += (words);                                                                          \
    ZK_CALL(true);                                                                         \
  }
// The accumulator pushed: the stack's cell takes over what it holds.
#define ZK_PUSH_VAR_CONST_CALL(name, refused, expr, folded) \
  ZK_VAR_CONST_CALL(push_var_const_call_##name, scope, a, e->b, pushed.OverwriteCopy(t.accumulator), false, 10, folded)
#define ZK_ADDRESS_VAR_CONST_CALL(name, refused, expr, folded)                                          \
  ZK_VAR_CONST_CALL(address_var_const_call_##name, scope2, b, e->constant,                       \
                    pushed.OverwriteAddress(e->scope, e->a), true, 14, folded)
// The popped value combined with a constant and passed as the argument of the call that follows,
// which op_call makes (or the single step, at its position).
#define ZK_POP_CONST_CALL(name, refused, expr, constant)                                      \
  pop_const_call_##name: {                                                                    \
    if (t.valueDepth <= 0 || t.paramDepth >= t.paramStack.Room()) ZK_ALONE();                 \
    TScriptValue& leftCell = t.valueStack[t.valueDepth - 1];                                  \
    if (leftCell.Kind() != TValueKind::Integer) ZK_ALONE();                                   \
    const int32_t a = leftCell.IntegerPayload(), b = e->b;                                    \
    const int32_t r = (constant);                                                             \
    leftCell.Finalize();                                                                      \
    --t.valueDepth;                                                                           \
    t.accumulator.SetInteger(r);                                                              \
    t.paramStack[t.paramDepth++].SetInteger(r);                                               \
    pos += 4;                                                                                 \
    e += 4;                                                                                   \
    ZK_CALL(true);                                                                            \
  }
  ZK_INTEGER_BINOPS(ZK_POP_STORE)
  ZK_INTEGER_BINOPS(ZK_POP_CONST)
  ZK_INTEGER_BINOPS(ZK_POP_VAR)
  ZK_INTEGER_BINOPS(ZK_ACC_CONST)
  ZK_INTEGER_BINOPS(ZK_ACC_VAR)
  ZK_INTEGER_BINOPS(ZK_VAR_CONST)
  ZK_INTEGER_BINOPS(ZK_VAR_VAR)
  ZK_COMPARISON_BINOPS(ZK_VAR_CONST_IF)
  ZK_ADDITIVE_BINOPS(ZK_PUSH_VAR_CONST)
  ZK_ADDITIVE_BINOPS(ZK_POP_CONST_CALL)
  ZK_ADDITIVE_BINOPS(ZK_POP_STORE_RETURN)
  ZK_ADDITIVE_BINOPS(ZK_PUSH_VAR_CONST_CALL)
  ZK_ADDITIVE_BINOPS(ZK_ADDRESS_VAR_CONST_CALL)
#undef ZK_VAR_CONST_IF
#undef ZK_PUSH_VAR_CONST
#undef ZK_POP_CONST_CALL
#undef ZK_POP_STORE_RETURN
#undef ZK_PUSH_VAR_CONST_CALL
#undef ZK_ADDRESS_VAR_CONST_CALL
#undef ZK_VAR_CONST_CALL
#undef ZK_POP_STORE
#undef ZK_POP_CONST
#undef ZK_POP_VAR
#undef ZK_ACC_CONST
#undef ZK_ACC_VAR
#undef ZK_VAR_CONST
#undef ZK_VAR_VAR
#undef ZK_INTEGER_CELL
#undef ZK_INTEGER_RESULT

  out:
    t.position = pos;
  } catch (const EScriptLimit& limit) {  // from a list instruction at pos
    t.position = pos + 1;
    ScriptThreadError(rt, t, pos, limit.text);
  } catch (const std::bad_alloc&) {
    t.position = pos + 1;
    ScriptThreadError(rt, t, pos, "out of memory");
  }
#undef ZK_RETURN
#undef ZK_DROP_FRAME
#undef ZK_CALL
#undef ZK_ENTER
#undef ZK_NEXT
#undef ZK_STEP
#undef ZK_GO
#undef ZK_ADVANCE
#undef ZK_ALONE
  return budget - left;
}

#undef ZK_INTEGER_BINOPS
#undef ZK_ADDITIVE_BINOPS
#undef ZK_COMPARISON_BINOPS

}  // namespace zk

namespace zk {

// Every slot of the table and whether it is filled.
THookSlots ScriptMachineHookSlots() {
  const auto& h = DefaultScriptHooks();
  return {
      {"callBuiltin", HookSet(h.callBuiltin)},
      {"builtinSignature", HookSet(h.builtinSignature)},
      {"builtinName", HookSet(h.builtinName)},
      {"readGameVariable", HookSet(h.readGameVariable)},
      {"writeGameVariable", HookSet(h.writeGameVariable)},
      {"warning", HookSet(h.warning)},
  };
}

}  // namespace zk
