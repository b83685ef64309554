/*
 * Decodes the script words in three passes and stops at the first fault, whose text becomes the
 * result's error. The first pass marks in start_ where instructions begin and checks their
 * operands, and the second uses those marks to tell a jump target from an operand word. The third
 * follows control flow from the entries with a work list and keeps one stack depth per position.
 * The order is fixed, because the later passes decode words and index by jump targets without
 * checking them again.
 */
#include "engine/script/SScriptVerify.h"

#include "engine/script/SOpcodes.h"
#include "engine/script/SScriptVM.h"

namespace zk {

namespace {

struct TStackEffect {
  int32_t needs;  // cells the instruction reads from the value stack
  int32_t delta;  // change of the depth
};

// An instruction that changes the value stack has to be listed here: the default counts it as
// leaving the depth alone, and pass 3 would then carry a wrong depth to whatever follows. The FOR
// instructions need two cells but leave both in place, while DOUBLE needs one and adds one, so
// depth 1 becomes 2.
TStackEffect ValueStackEffect(TOpcode op) {
  switch (op) {
    case TOpcode::PLUS: case TOpcode::MINUS: case TOpcode::MUL: case TOpcode::DIV: case TOpcode::MOD:
    case TOpcode::DIVREAL: case TOpcode::EQUAL: case TOpcode::LESS: case TOpcode::LESSEQUAL:
    case TOpcode::GREATER: case TOpcode::GREATEREQUAL: case TOpcode::NONEQUAL: case TOpcode::AND:
    case TOpcode::OR: case TOpcode::XOR: case TOpcode::LIST: case TOpcode::ADD: case TOpcode::STR:
    case TOpcode::ARRAY: case TOpcode::IN: case TOpcode::UNION: case TOpcode::ISECT: case TOpcode::DIFF:
    case TOpcode::POP: case TOpcode::ST_TO_ADDR:
      return {1, -1};
    case TOpcode::DOUBLE: return {1, 1};
    case TOpcode::PUSH: return {0, 1};
    case TOpcode::FOR_IN: case TOpcode::FOR_TO: case TOpcode::FOR_DOWNTO: return {2, 0};
    default: return {0, 0};
  }
}

// Serves a single Run: start_ is moved out at the end, and a failed pass 3 can leave positions in
// work_. The code and the limits are referenced, not copied, so both must outlive it.
class TVerifier {
 public:
  TVerifier(std::span<const int32_t> code, const TCodeLimits& limits) : code_(code), limits_(limits) {}

  TCodeVerification Run(std::span<const int32_t> entries) {
    TCodeVerification result;
    // Comes first because Count() narrows the size to 32 bits and the passes rely on it.
    if (code_.size() > static_cast<size_t>(kCodeCapacity)) {
      result.error = Damaged("the code is longer than 65536 words", -1);
    } else if (Walk() && Targets(entries) && Stack(entries)) {
      result.ok = true;
    } else {
      result.error = error_;
    }
    // Handed over on failure too: empty when the code was too long, and flagged just up to the
    // fault when pass 1 stopped early.
    result.instructionStart = std::move(start_);
    return result;
  }

 private:
  static std::string Damaged(const std::string& what, int32_t position) {
    std::string text = "Damaged script code: " + what;
    if (position >= 0) text += " at position " + std::to_string(position);
    return text;
  }
  // Returns false so that a check can read "condition || Reject(...)" and pass the failure
  // straight up.
  bool Reject(const std::string& what, int32_t position) {
    error_ = Damaged(what, position);
    return false;
  }
  int32_t Count() const { return static_cast<int32_t>(code_.size()); }
  int32_t W(int32_t p) const { return code_[static_cast<size_t>(p)]; }
  bool IsStart(int32_t p) const { return p >= 0 && p < Count() && start_[static_cast<size_t>(p)]; }

  static bool InRange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

  // Pass 1: instruction boundaries and operand ranges.
  bool Walk() {
    start_.assign(code_.size(), 0);
    for (int32_t p = 0; p < Count();) {
      const int32_t word = W(p);
      const char layout = OpcodeLayout(word);
      if (!layout) return Reject("unknown instruction code " + std::to_string(word), p);
      const int32_t length = 1 + OperandWords(layout);
      // Must precede Operands, which reads the operand words unchecked. With 12 words, a 4-word
      // instruction at position 10 has 2 left and is rejected.
      if (length > Count() - p) return Reject("instruction cut off by the end of the code", p);
      start_[static_cast<size_t>(p)] = 1;
      if (!Operands(static_cast<TOpcode>(word), p)) return false;
      p += length;
    }
    return true;
  }

  bool Operands(TOpcode op, int32_t p) {
    // An instruction without operands may be the last word; its own code is read instead, to stay
    // inside the span, and the value goes unused.
    const int32_t a = W(p + 1 < Count() ? p + 1 : p);
    // Indexes count from 1, so a limit of 0 rejects every index.
    auto index = [&](int32_t count, const char* what) {
      return InRange(a, 1, count) || Reject(std::string(what) + " " + std::to_string(a) + " does not exist", p);
    };
    auto local = [&]() {
      // The level stops at 127, the largest scope a signed byte can hold.
      const int32_t k = a, i = W(p + 2);
      return (InRange(k, 0, 127) && InRange(i, 1, kThreadStackSize)) ||
             Reject("local variable VAR[" + std::to_string(k) + "]: " + std::to_string(i) + " does not exist", p);
    };
    switch (op) {
      case TOpcode::PPOPN:
        return InRange(a, 0, kThreadStackSize) || Reject("parameter count " + std::to_string(a) + " out of range", p);
      case TOpcode::LD_GLOB: case TOpcode::LD_FROM_GLOB: case TOpcode::LD_ADDR_GLOB:
        return index(limits_.globals, "GLOBAL variable");
      case TOpcode::LD_EXP: case TOpcode::LD_FROM_EXP: case TOpcode::LD_ADDR_EXP:
        return index(limits_.exports, "EXPORT variable");
      case TOpcode::LD_LOC: case TOpcode::LD_FROM_LOC: case TOpcode::LD_ADDR_LOC:
        return index(limits_.modules, "MODULE variable");
      case TOpcode::LD_ZKVAR: case TOpcode::LD_FROM_ZKVAR: case TOpcode::LD_ADDR_ZKVAR:
        return index(limits_.gameVariables, "game variable");
      case TOpcode::LD_VAR: case TOpcode::LD_FROM_VAR: case TOpcode::LD_ADDR_VAR:
        return local();
      case TOpcode::LD_STRING: return index(limits_.strings, "string constant");
      case TOpcode::CALL_ZK: return index(limits_.builtins, "built-in function");
      // The target is left to pass 2, since a forward call lands where pass 1 has not yet been.
      case TOpcode::CALL: {
        const int32_t d = W(p + 2), n = W(p + 3);
        return (InRange(d, 0, kThreadStackSize - 3) && InRange(n, 0, kThreadStackSize)) ||
               Reject("call with a damaged frame", p);
      }
      default: return true;
    }
  }

  // Pass 2: every jump, call and entry lands on an instruction.
  bool Targets(std::span<const int32_t> entries) {
    for (int32_t entry : entries)
      if (!IsStart(entry)) return Reject("procedure entry " + std::to_string(entry) + " is no instruction", -1);
    for (int32_t p = 0; p < Count(); p += 1 + OperandWords(OpcodeLayout(W(p)))) {
      const TOpcode op = static_cast<TOpcode>(W(p));
      if (op == TOpcode::IFFALSE || op == TOpcode::IFTRUE || op == TOpcode::GO || op == TOpcode::CALL) {
        if (!IsStart(W(p + 1))) return Reject("jump target " + std::to_string(W(p + 1)) + " is no instruction", p);
      }
    }
    return true;
  }

  // Pass 3: the value-stack depth along every path, each procedure and function counted from 0.
  bool Stack(std::span<const int32_t> entries) {
    // -1 marks a position not reached yet; real depths start at 0.
    depth_.assign(code_.size(), -1);
    for (int32_t entry : entries)
      if (!Reach(entry, 0, -1)) return false;
    while (!work_.empty()) {
      const int32_t p = work_.back();
      work_.pop_back();
      const TOpcode op = static_cast<TOpcode>(W(p));
      const TStackEffect effect = ValueStackEffect(op);
      const int32_t depth = depth_[static_cast<size_t>(p)];
      // Tested before the delta is applied, so a depth never drops to -1 and gets mistaken for an
      // unreached position.
      if (depth < effect.needs) return Reject("value stack underflow", p);
      const int32_t after = depth + effect.delta;
      if (after > kThreadStackSize) return Reject("value stack overflow", p);
      const int32_t next = p + 1 + OperandWords(OpcodeLayout(W(p)));
      switch (op) {
        case TOpcode::GO:
          if (!Reach(W(p + 1), after, p)) return false;
          break;
        case TOpcode::IFFALSE:
        case TOpcode::IFTRUE:
          if (!Reach(W(p + 1), after, p) || !Reach(next, after, p)) return false;
          break;
        case TOpcode::CALL:
          // The callee starts from 0 and the caller goes on at its own depth. This holds because
          // RET demands depth 0: two PUSH and one PLUS give 1, 2, 1, and a RET there is rejected.
          if (!Reach(W(p + 1), 0, p) || !Reach(next, after, p)) return false;
          break;
        case TOpcode::RET:
          if (after != 0) return Reject("function returns with values left on the value stack", p);
          break;
        case TOpcode::END:
          break;
        default:
          if (!Reach(next, after, p)) return false;
          break;
      }
    }
    return true;
  }

  bool Reach(int32_t p, int32_t depth, int32_t from) {
    // Jump targets passed pass 2, so this catches falling through after the last instruction. It
    // reports the instruction it came from, as p is no position in the code.
    if (p >= Count()) return Reject("code runs past its end", from);
    int32_t& known = depth_[static_cast<size_t>(p)];
    // A position is queued just on its first visit, which is what ends the walk on loops.
    if (known == -1) {
      known = depth;
      work_.push_back(p);
      return true;
    }
    // If one branch pushes a value and the other does not, they meet with depths 1 and 0 and the
    // code is rejected.
    return known == depth || Reject("value stack depth differs where paths meet", p);
  }

  std::span<const int32_t> code_;
  const TCodeLimits& limits_;
  std::string error_;
  std::vector<uint8_t> start_;
  std::vector<int32_t> depth_;
  std::vector<int32_t> work_;
};

}  // namespace

TCodeVerification VerifyScriptCode(std::span<const int32_t> code, const TCodeLimits& limits,
                                   std::span<const int32_t> entries) {
  return TVerifier(code, limits).Run(entries);
}

TCodeVerification VerifyLoadedScript(const TScriptRuntime& rt, int32_t gameVariables, int32_t builtins) {
  const TScriptMemory& m = rt.memory;
  TCodeLimits limits;
  limits.globals = m.globalCount;
  limits.exports = m.exportCount;
  limits.modules = m.moduleCount;
  limits.strings = rt.code.StringCount();
  limits.gameVariables = gameVariables;
  limits.builtins = builtins;
  std::vector<int32_t> entries;
  // Absent blocks and empty handler slots are skipped. A new kind of thread start must be added to
  // these entries, or pass 3 will not follow code reachable from it alone.
  for (const auto* block : {&m.startingBlock, &m.finalBlock, &m.campaignBlock})
    if (*block) entries.push_back((*block)->entry);
  for (const auto& node : m.periodicProcedures) entries.push_back(node.entry);
  for (const auto& slot : m.eventHandlers)
    if (slot) entries.push_back(slot->entry);
  return VerifyScriptCode(std::span<const int32_t>(rt.code.Words(), static_cast<size_t>(rt.code.Count())), limits,
                          entries);
}

}  // namespace zk
