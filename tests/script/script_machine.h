// A small test bench for the script machine: a run time with its own code, a thread, and the
// warnings the machine reports.
#pragma once
#include "engine/script/SScriptVM.h"

#include <memory>
#include <string>
#include <vector>

namespace zk::test {

class TScriptMachine {
 public:
  TScriptMachine() : rt_(std::make_unique<TScriptRuntime>()), thread_(std::make_unique<TScriptThread>()) {
    rt_->hooks.warning = [](TScriptRuntime&, const TScriptThread&, const std::string& text) { Sink().push_back(text); };
    Sink().clear();
    thread_->alive = true;
  }
  ~TScriptMachine() { Sink().clear(); }

  TScriptRuntime& rt() { return *rt_; }
  TScriptCode& code() { return rt_->code; }
  TScriptMemory& memory() { return rt_->memory; }
  TScriptThread& thread() { return *thread_; }
  TScriptValue& acc() { return thread_->accumulator; }
  static std::vector<std::string>& warnings() { return Sink(); }

  void Globals(int32_t n) {
    rt_->memory.globalCount = rt_->memory.exportCount = rt_->memory.moduleCount = n;
    rt_->memory.AllocateScriptVariables();
  }
  TScriptValue& Global(int32_t i) { return rt_->memory.globals[static_cast<size_t>(i - 1)]; }

  void PushValue(TScriptValue v) {
    thread_->valueStack.Reserve(thread_->valueDepth + 1);
    thread_->valueStack[static_cast<size_t>(thread_->valueDepth++)] = std::move(v);
  }
  void PushParam(TScriptValue v) {
    thread_->paramStack.Reserve(thread_->paramDepth + 1);
    thread_->paramStack[static_cast<size_t>(thread_->paramDepth++)] = std::move(v);
  }

  void Step() { RunScriptThread(*rt_, *thread_); }
  // Runs from the thread's position until it ends or the step budget is spent; returns the steps.
  int Run(int budget = 100000) {
    int steps = 0;
    while (thread_->alive && steps < budget) {
      Step();
      ++steps;
    }
    return steps;
  }

  // Runs one instruction op with `left` on the value stack and `right` in the accumulator.
  TScriptValue Binary(TOpcode op, TScriptValue left, TScriptValue right) {
    const int32_t at = code().Count();
    code().EmitWord(Op(op));
    thread_->position = at;
    PushValue(std::move(left));
    acc() = std::move(right);
    Step();
    return acc();
  }
  TScriptValue Unary(TOpcode op, TScriptValue value) {
    const int32_t at = code().Count();
    code().EmitWord(Op(op));
    thread_->position = at;
    acc() = std::move(value);
    Step();
    return acc();
  }

 private:
  static std::vector<std::string>& Sink() {
    static std::vector<std::string> sink;
    return sink;
  }
  std::unique_ptr<TScriptRuntime> rt_;
  std::unique_ptr<TScriptThread> thread_;
};

// for i := from to `to` do sum := sum + i (or downto), as the compiler writes it
// (GLOBAL 1 = i, GLOBAL 2 = sum).
inline void EmitForLoop(TScriptCode& c, TOpcode step, int32_t from, int32_t to) {
  c.EmitOpOperandPadded(TOpcode::LD_ADDR_GLOB, 1);
  c.EmitOpcode(TOpcode::PUSH);
  c.EmitOpcode(TOpcode::DOUBLE);
  c.EmitOpOperand(TOpcode::LD_INT, from);
  c.EmitOpcode(step == TOpcode::FOR_TO ? TOpcode::DEC : TOpcode::INC);
  c.EmitOpcode(TOpcode::ST_TO_ADDR);
  c.EmitOpOperand(TOpcode::LD_INT, to);
  c.EmitOpcode(TOpcode::PUSH);
  const int32_t top = c.Count();
  c.EmitOpcode(step);
  const TLabel end = c.NewLabel();
  c.AddLabelReference(end, c.Count() + 1);
  c.EmitOpOperand(TOpcode::IFFALSE, -1);
  c.EmitOpOperandPadded(TOpcode::LD_ADDR_GLOB, 2);
  c.EmitOpcode(TOpcode::PUSH);
  c.EmitOpOperandPadded(TOpcode::LD_GLOB, 2);
  c.EmitOpcode(TOpcode::PUSH);
  c.EmitOpOperandPadded(TOpcode::LD_GLOB, 1);
  c.EmitOpcode(TOpcode::PLUS);
  c.EmitOpcode(TOpcode::ST_TO_ADDR);
  c.EmitOpOperand(TOpcode::GO, top);
  c.PlaceLabel(end, c.Count());
  c.EmitOpcode(TOpcode::POP);
  c.EmitOpcode(TOpcode::POP);
  c.EmitOpcode(TOpcode::END);
  c.PatchLabels();
}

inline TScriptValue I(int32_t v) { return TScriptValue::Integer(v); }
inline TScriptValue R(double v) { return TScriptValue::Real(v); }
inline TScriptValue S(const char* v) { return TScriptValue::String(std::string_view(v)); }
inline TScriptValue L(std::vector<TScriptValue> v) { return TScriptValue::List(std::move(v)); }

}  // namespace zk::test
