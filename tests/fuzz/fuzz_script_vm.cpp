// Random script code through the verifier and the machine. The first byte chooses the form: raw
// little-endian words, or a compact form in which each byte names an opcode and the following
// bytes give small operands, so that most inputs are near-valid programs. Code the verifier
// accepts must never underflow the value stack; any code must never crash the machine; and the
// run of many instructions at once must end exactly where single steps end.
#include "engine/script/SScriptVM.h"
#include "engine/script/SScriptVerify.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace zk;

// The mask wraps any index onto the eight cells, 9 landing on cell 0 again. The read and write
// hooks refuse such an index first, so that scripts see an error instead. The cells outlive a run
// and must be emptied before the next.
TScriptValue& GameVariable(int32_t index) {
  static TScriptValue cells[8];
  return cells[(index - 1) & 7];
}

// The built-ins look at the parameter stack directly and check its depth themselves, because
// unverified code may call them with too few parameters. Number 4 throws a plain
// std::runtime_error, which the loops below do not catch, so the machine has to handle it itself.
void Builtin(TScriptRuntime& rt, int32_t index, TScriptValue& result, TScriptThread& t) {
  switch (index) {
    case 1: result = TScriptValue::Integer(t.paramDepth); break;
    case 2: if (t.paramDepth > 0) result = t.paramStack[static_cast<size_t>(t.paramDepth - 1)]; break;
    case 3: if (t.paramDepth > 1) ValueAsList(t.paramStack[static_cast<size_t>(t.paramDepth - 2)]); break;
    case 4: throw std::runtime_error("refused");
    default: ScriptThreadError(rt, t, t.position, "no such built-in"); break;
  }
}
// The entries follow the numbers in Builtin, and nullptr marks a number that does not exist. Their
// count must agree with limits.builtins.
const char* Signature(int32_t index) {
  static const char* signatures[] = {"", "i", "l-", "ii"};
  return index >= 1 && index <= 4 ? signatures[index - 1] : nullptr;
}
const char* Name(int32_t index) { return index == 4 ? "Refuse" : nullptr; }
void ReadVariable(TScriptRuntime& rt, int32_t index, TScriptValue& v, TScriptThread& t) {
  if (index < 1 || index > 8) return ScriptThreadError(rt, t, t.position, "no such game variable");
  v = GameVariable(index);
}
void WriteVariable(TScriptRuntime& rt, int32_t index, const TScriptValue& v, TScriptThread& t) {
  if (index < 1 || index > 8) return ScriptThreadError(rt, t, t.position, "no such game variable");
  GameVariable(index) = v;
}

std::vector<std::string>& Warnings() {
  static std::vector<std::string> warnings;
  return warnings;
}

// What a run leaves behind, as text.
std::string Outcome(const TScriptRuntime& rt, const TScriptThread& t) {
  std::string out = t.error + "|" + std::to_string(t.position) + " " + std::to_string(t.valueDepth) + " " +
                    std::to_string(t.paramDepth) + " " + std::to_string(t.callDepth) + " " + (t.alive ? "+" : "-");
  // Turning a value into text can itself exceed a value limit. The limit's message then takes the
  // place of the remaining values, so two equal states still give equal text.
  try {
    out += "|" + ValueToText(t.accumulator);
    for (const auto* set : {&rt.memory.globals, &rt.memory.exports, &rt.memory.modules})
      for (const TScriptValue& v : *set) out += ";" + ValueToText(v);
  } catch (const EScriptLimit& limit) {
    out += "|" + limit.text;
  }
  for (const std::string& w : Warnings()) out += "|" + w;
  return out;
}

std::vector<int32_t> Decode(const uint8_t* data, size_t size) {
  std::vector<int32_t> words;
  if (size == 0) return words;
  if (data[0] & 1) {
    // One to three bytes left at the end make no word and are dropped.
    for (size_t i = 1; i + 4 <= size; i += 4) {
      int32_t w;
      std::memcpy(&w, data + i, 4);
      words.push_back(w);
    }
    return words;
  }
  // The word limit is tested only between instructions, so the last one still gets all its
  // operands. Operands are signed bytes, 0xFF giving -1, and those past the end of the input read
  // as 0.
  for (size_t i = 1; i < size && words.size() < 4096;) {
    const int32_t op = data[i++] % 83;  // 82: a word that is no opcode
    words.push_back(op);
    for (int32_t k = OperandWords(OpcodeLayout(op)); k > 0; --k)
      words.push_back(i < size ? static_cast<int8_t>(data[i++]) : 0);
  }
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The runtime is built once and serves every input, so its string constants stay while LoadWords
  // brings in each new program.
  static std::unique_ptr<TScriptRuntime> rt = [] {
    auto r = std::make_unique<TScriptRuntime>();
    r->hooks.callBuiltin = Builtin;
    r->hooks.builtinSignature = Signature;
    r->hooks.builtinName = Name;
    r->hooks.readGameVariable = ReadVariable;
    r->hooks.writeGameVariable = WriteVariable;
    r->hooks.warning = [](TScriptRuntime&, const TScriptThread&, const std::string& text) {
      if (Warnings().size() < 64) Warnings().push_back(text);
    };
    r->code.AddStringConstant("text");
    // The length is given because the text starts with a zero byte, at which a plain C string
    // would end.
    r->code.AddStringConstant(std::string_view("\0x", 2));
    r->memory.globalCount = r->memory.exportCount = r->memory.moduleCount = 4;
    // Small limits keep a random program from building huge values within its step budget.
    ScriptValueLimits().maxListCount = 256;
    ScriptValueLimits().maxStringLength = 4096;
    ScriptValueLimits().maxNesting = 200;
    return r;
  }();
  static auto thread = std::make_unique<TScriptThread>();
  static TProcedureNode node;

  const std::vector<int32_t> words = Decode(data, size);
  rt->code.LoadWords(words.data(), static_cast<int32_t>(words.size()));

  TCodeLimits limits;
  // These counts must match the memory sizes and hooks set up above; otherwise the verifier would
  // judge the code against a different machine from the one that runs it.
  limits.globals = limits.exports = limits.modules = 4;
  limits.strings = rt->code.StringCount();
  limits.gameVariables = 8;
  limits.builtins = 4;
  const int32_t entry = 0;
  const TCodeVerification verified = VerifyScriptCode(words, limits, std::span<const int32_t>(&entry, 1));

  constexpr int64_t kBudget = 3000;
  // Both runs must begin from the same state, or their outcomes could not be compared. The script
  // variables, the game variables, the warnings and the thread all carry over from the run before
  // unless renewed here.
  auto start = [&] {
    rt->memory.AllocateScriptVariables();
    for (int32_t i = 1; i <= 8; ++i) GameVariable(i).Finalize();
    Warnings().clear();
    StartThreadAt(*thread, node);
  };

  start();
  int64_t steps = 0;
  bool raised = false;
  while (steps < kBudget && thread->alive) {
    // Counted before the call, so the instruction that ends the thread is included, as the batched
    // count must have it.
    ++steps;
    try {
      RunScriptThread(*rt, *thread);
    } catch (const EScriptError&) {
      raised = true;
      break;
    }
  }
  // Only the underflow is ruled out for verified code; it may still stop with other errors, and
  // rejected code may underflow.
  if (verified.ok && thread->error.find("value stack underflow") != std::string::npos) abort();
  const std::string single = Outcome(*rt, *thread);

  start();
  int64_t batchedSteps = -1;
  try {
    batchedSteps = RunScriptThreadSteps(*rt, *thread, kBudget);
  } catch (const EScriptError&) {
    // The batched run may raise only if the single steps did. The converse is left to the
    // comparison of outcomes below.
    if (!raised) abort();
  }
  if (Outcome(*rt, *thread) != single) abort();
  // A thread that ends on its 12th instruction must give 12 both ways, and one still alive at the
  // budget 3000. After a raised error there is no returned count to compare.
  if (!raised && batchedSteps != steps) abort();
  ResetThread(*thread);
  return 0;
}
