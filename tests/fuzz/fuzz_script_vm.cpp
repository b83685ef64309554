// Random script code through the verifier and the machine. The first byte chooses the form: raw
// little-endian words, or a compact form in which each byte names an opcode and the following
// bytes give small operands, so that most inputs are near-valid programs. Code the verifier
// accepts must never underflow the value stack; any code must never crash the machine.
#include "engine/script/SScriptVM.h"
#include "engine/script/SScriptVerify.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using namespace zk;

TScriptValue& GameVariable(int32_t index) {
  static TScriptValue cells[8];
  return cells[(index - 1) & 7];
}

void Builtin(TScriptRuntime& rt, int32_t index, TScriptValue& result, TScriptThread& t) {
  switch (index) {
    case 1: result = TScriptValue::Integer(t.paramDepth); break;
    case 2: if (t.paramDepth > 0) result = t.paramStack[static_cast<size_t>(t.paramDepth - 1)]; break;
    case 3: if (t.paramDepth > 1) ValueAsList(t.paramStack[static_cast<size_t>(t.paramDepth - 2)]); break;
    case 4: throw std::runtime_error("refused");
    default: ScriptThreadError(rt, t, t.position, "no such built-in"); break;
  }
}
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

std::vector<int32_t> Decode(const uint8_t* data, size_t size) {
  std::vector<int32_t> words;
  if (size == 0) return words;
  if (data[0] & 1) {
    for (size_t i = 1; i + 4 <= size; i += 4) {
      int32_t w;
      std::memcpy(&w, data + i, 4);
      words.push_back(w);
    }
    return words;
  }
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
  static std::unique_ptr<TScriptRuntime> rt = [] {
    auto r = std::make_unique<TScriptRuntime>();
    r->hooks.callBuiltin = Builtin;
    r->hooks.builtinSignature = Signature;
    r->hooks.builtinName = Name;
    r->hooks.readGameVariable = ReadVariable;
    r->hooks.writeGameVariable = WriteVariable;
    r->code.AddStringConstant("text");
    r->code.AddStringConstant(std::string_view("\0x", 2));
    r->memory.globalCount = r->memory.exportCount = r->memory.moduleCount = 4;
    ScriptValueLimits().maxListCount = 256;
    ScriptValueLimits().maxStringLength = 4096;
    ScriptValueLimits().maxNesting = 200;
    return r;
  }();
  static auto thread = std::make_unique<TScriptThread>();
  static TProcedureNode node;

  const std::vector<int32_t> words = Decode(data, size);
  rt->code.LoadWords(words.data(), static_cast<int32_t>(words.size()));
  rt->memory.AllocateScriptVariables();
  for (int32_t i = 1; i <= 8; ++i) GameVariable(i).Finalize();

  TCodeLimits limits;
  limits.globals = limits.exports = limits.modules = 4;
  limits.strings = rt->code.StringCount();
  limits.gameVariables = 8;
  limits.builtins = 4;
  const int32_t entry = 0;
  const TCodeVerification verified = VerifyScriptCode(words, limits, std::span<const int32_t>(&entry, 1));

  StartThreadAt(*thread, node);
  for (int step = 0; step < 3000 && thread->alive; ++step) {
    try {
      RunScriptThread(*rt, *thread);
    } catch (const EScriptError&) {
      break;
    }
  }
  if (verified.ok && thread->error.find("value stack underflow") != std::string::npos) abort();
  ResetThread(*thread);
  return 0;
}
