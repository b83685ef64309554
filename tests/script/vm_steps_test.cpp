// Running a thread through RunScriptThreadSteps gives what running it one instruction at a time
// gives: the same variables, accumulator, stacks, warnings, errors and instruction count.
#include "compiler_fixture.h"
#include "script_machine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zk::test {
namespace {

struct TOutcome {
  std::string variables, accumulator, error;
  std::string stacks;  // the cells of both stacks up to their depths, as the debugger shows them
  std::vector<std::string> warnings;
  int32_t position = 0, valueDepth = 0, paramDepth = 0, callDepth = 0;
  int64_t steps = 0;
  bool alive = false;
  bool enabled = false;  // the procedure's own flag, which ENABLE and DISABLE set
};

std::vector<std::string>& Warnings() {
  static std::vector<std::string> warnings;
  return warnings;
}

// Runs the starting block, or with `periodic` the first periodic procedure (after the starting
// block, when there is one, has run to its end one instruction at a time).
TOutcome RunProgram(const std::string& source, bool batched, int64_t budget, bool periodic = false) {
  TCompileFixture f;
  EXPECT_EQ(f.Compile(source), "");
  TScriptRuntime& rt = f.rt();
  rt.hooks.warning = [](TScriptRuntime&, const TScriptThread&, const std::string& text) { Warnings().push_back(text); };
  Warnings().clear();
  auto thread = std::make_unique<TScriptThread>();
  if (periodic && rt.memory.startingBlock) {
    StartThreadAt(*thread, *rt.memory.startingBlock);
    while (thread->alive) RunScriptThread(rt, *thread);
    Warnings().clear();
  }
  TProcedureNode& node = periodic ? rt.memory.periodicProcedures.front() : *rt.memory.startingBlock;
  node.enabled = true;
  StartThreadAt(*thread, node);
  TOutcome o;
  if (batched) {
    o.steps = RunScriptThreadSteps(rt, *thread, budget);
  } else {
    while (o.steps < budget && thread->alive && thread->waitKind == 0) {
      RunScriptThread(rt, *thread);
      ++o.steps;
    }
  }
  for (const auto* set : {&rt.memory.exports, &rt.memory.modules})
    for (const TScriptValue& v : *set) o.variables += ValueToText(v) + ";";
  o.accumulator = ValueToText(thread->accumulator);
  for (int32_t i = 0; i < thread->paramDepth; ++i) o.stacks += ValueToText(thread->paramStack[static_cast<size_t>(i)]) + ";";
  o.stacks += "|";
  for (int32_t i = 0; i < thread->valueDepth; ++i) o.stacks += ValueToText(thread->valueStack[static_cast<size_t>(i)]) + ";";
  o.error = thread->error;
  o.warnings = Warnings();
  o.position = thread->position;
  o.valueDepth = thread->valueDepth;
  o.paramDepth = thread->paramDepth;
  o.callDepth = thread->callDepth;
  o.alive = thread->alive;
  o.enabled = node.enabled;
  return o;
}

void ExpectSame(const TOutcome& batched, const TOutcome& single) {
  EXPECT_EQ(batched.variables, single.variables);
  EXPECT_EQ(batched.accumulator, single.accumulator);
  EXPECT_EQ(batched.stacks, single.stacks);
  EXPECT_EQ(batched.error, single.error);
  EXPECT_EQ(batched.warnings, single.warnings);
  EXPECT_EQ(batched.position, single.position);
  EXPECT_EQ(batched.valueDepth, single.valueDepth);
  EXPECT_EQ(batched.paramDepth, single.paramDepth);
  EXPECT_EQ(batched.callDepth, single.callDepth);
  EXPECT_EQ(batched.steps, single.steps);
  EXPECT_EQ(batched.alive, single.alive);
  EXPECT_EQ(batched.enabled, single.enabled);
}

TEST(ScriptThreadSteps, SameAsSingleSteps) {
  const char* programs[] = {
      // integers, comparisons, jumps, loops both ways, case, repeat
      "var r, s; starting var i; begin for i := 1 to 50 do if i mod 3 = 0 then s := s + i else s := s - 1;\n"
      "for i := 9 downto 2 do r := r * 2 + i div 2; case r mod 5 of 0..1: s := s + 1; else s := s * 3; end;\n"
      "repeat r := r - 7; until (r < 0) or not (r <> 3) and true xor false; end;",
      // wrapping, division by zero and by -1, reals, strings and other kinds in the arithmetic
      "var a, b, c, d, e; starting begin a := 2147483647 + 1; b := 7 div 0 + 7 mod 0; c := (0 - 2147483647 - 1) div -1;\n"
      "d := 1 + 2.5 * 2 - 7 / 2; e := 'ab' + 1 & [1, 'x'] & -2.5; a := [1, 2] < 'abc'; end;",
      // calls, recursion, nested functions, var parameters
      "var r; function F(n); begin if n < 2 then result := n else result := F(n - 1) + F(n - 2); end;\n"
      "function Sw(var x, var y); var t; begin t := x; x := y; y := t; end;\n"
      "function O(n); var k; function I; begin k := k + n; end; begin I; I; Sw(k, n); result := [k, n]; end;\n"
      "starting var p, q; begin p := 1; q := F(12); Sw(p, q); r := [p, q, O(5)]; end;",
      // lists: literals, joining, indexing, for-in, sets
      "var l, m, s; starting var x; begin l := []; for x in [3, 1, 2] do l := l ^ [x * 10]; m := l ^ l;\n"
      "s := [l[0], l[2], l[9], m[6]] union [1] isect [1, 30] diff [2]; for x in 5 do s := s ^ x; end;",
      // a run-time error of the thread: a call nested too deep
      "var r; function D(n); begin result := D(n + 1); end; starting r := D(0);",
      // the end of the code reached without END
      "var r; function G; begin r := 1; end; starting G;",
      // division by constants at the ends of the integer range, both signs
      "var a, b, c; starting var k, n; begin for n := 0 to 7 do begin\n"
      "case n of 0: k := 0 - 2147483647 - 1; 1: k := 2147483647; 2: k := 0 - 2147483647; 3: k := 0;\n"
      "4: k := 1; 5: k := -1; 6: k := 123456789; else k := -987654321; end;\n"
      "a := a + k div 7 + k mod 7 + k div -7 + k mod -7 + k div 1 + k mod 1 + k div 2 + k mod -2;\n"
      "b := b + k div 2147483647 + k mod 2147483647 + k div -2147483647 + k mod -2147483647 + k div 65536;\n"
      "c := [c, k div 10 mod 10, k mod 1000 div -3, k div -1, k mod -1, k div 0, k mod 0]; end; end;",
      // the fused sequences with other kinds of values, module variables and a store into the loop variable
      "var a, b, s, l; starting var i, j, x; begin s := 'x'; s := s + 1; x := 2.5; x := x * 2; l := [1]; x := l - 1;\n"
      "a := s; b := l; j := b; for i := 1.5 to 4 do a := a & i; for i := 1 to 20 do i := i + 2;\n"
      "for i := 9 downto 1 do begin j := i; b := b ^ [i mod 3, i < j, j - i, a = s]; end;\n"
      "for i := 3 downto 5 do a := 0; a := a + i * j - i div j; end;",
      // one value added to a list, stored or not, with shared lists, strings, empty cells, lists and
      // values that are no lists on either side
      "var a, b, c, d; starting var x, y; begin a := [1]; b := a; a := a ^ [x]; x := 's'; a := a ^ [x];\n"
      "c := b ^ [x] ^ [a]; y := 5; d := y ^ [x]; d := d ^ [y] ^ [x]; b := [b ^ [y], a]; y := b; y := y ^ [y];\n"
      "for x in c do d := d ^ [x]; a := d; end;",
      // comparisons with constants and their tests, arguments computed with constants, results
      // returned, assignments before a jump, with integers and with other kinds of values
      "var r, s; function F(n); begin if n <= 1 then result := n else if n = 2 then result := 1\n"
      "else if n <> 3 then result := F(n - 1) + F(n - 2) else result := 2; end;\n"
      "function G(x); var k; begin k := x; if x > 5 then k := x else if x >= 3 then k := s else k := r;\n"
      "result := k + (x - 2) + G(x + 1) * 0; if x < 9 then result := result + 1; end;\n"
      "function H(x); begin if x < 4 then result := x; result := [x, x + 1, x - 1]; end;\n"
      "starting begin s := 'a'; r := F(15) + F(2.5); s := [G(6), H(2), H('b'), H(2.5)]; end;",
      // updates of a variable by another combined with a constant, the variable itself included, with
      // divisors the single step must see and values that are no integers
      "var a, b, c, d; starting var k, x; begin a := 1; b := 2; c := 3; d := 4; for k := -9 to 9 do begin\n"
      "a := a + k div 7; b := b - k mod -3; c := c + k * 2; d := d - k mod 0; x := x + k mod 5; x := x - x mod 4;\n"
      "end; x := 2.5; a := a + x * 2; x := 'z'; b := b - x mod 3; c := x + c div 4; end;",
      // a function ending in an assignment: to its result or to another variable, with integers,
      // strings and shared lists, and frames holding lists and strings when they return
      "var r; function A(x, y); var k; begin if x < y then k := y else result := x; end;\n"
      "function B(x); begin if x = 0 then result := x else result := B(x - 1) ^ [x]; end;\n"
      "function C(l); var s; begin s := 'k'; if l = [] then result := s else result := l; end;\n"
      "starting var m; begin m := [1, 2]; r := [A(1, 2), A(3, 2), A('a', 'b'), B(3), C(m), C([]), m]; end;",
      // calls and returns that meet strings and lists: in the accumulator as an argument is made or a
      // function starts, in the result a sum is stored into, and as arguments of the recursion
      "var r, s; function F(n); begin if n < 2 then result := n else result := F(n - 1) + F(n - 2); end;\n"
      "function L(n); var k; begin k := [n]; if n < 1 then result := k else result := L(n - 1) ^ k; end;\n"
      "function G(n); begin result := 'g'; if n < 2 then result := n else result := G(n - 1) + G(n - 2); end;\n"
      "function T(n); var k; begin k := s; result := F(n - 1) + F(n - 2); end;\n"
      "starting begin s := 'a'; r := [s & F(6), L(3), G(4), F('ab'), F([3]), T(5), s & T(4), s]; end;",
      // the value stack filling up inside the sequences of a deep recursion
      "var r; function D(n); begin result := n + (1 + (2 + (3 + D(n + 1)))); end; starting r := D(0);",
      // a variable made from another and a constant, with every operation, locals, divisors the
      // single step must see and values that are no integers; a block enabling itself at its end
      "var a, b, c, s; starting var k, x; begin a := 7; for k := -3 to 3 do begin b := a + 2; c := k * 3;\n"
      "x := k - 5; a := x div 2; b := k mod 3; c := b div 0; x := k mod 0; s := [s, a = 1, b <> 2, c < 3,\n"
      "x <= 4, k > 0, k >= 1, k and 1, k or 0, k xor 1, a div -1, a mod 1]; end; x := 'v'; a := x + 1;\n"
      "b := 2.5; c := b * 2; k := [1]; x := k - 1; enable; end;",
      // loops whose body is one statement v := w op c or v := w add (x op c), both ways, with the
      // loop variable itself updated, divisors the single step must see, a value turning into no
      // integer half way and a body of more statements
      "var a, b, c, d, s; starting var i, j, x; begin for i := 1 to 40 do a := a + i mod 7;\n"
      "for i := 30 downto -5 do b := b - i div 3; for i := 1 to 9 do c := c * 3; for i := 12 downto 1 do d := i + 2;\n"
      "for i := 1 to 20 do i := i + 1 mod 3; for j := 1 to 4 do x := x + j mod 0; s := 2147483640;\n"
      "for i := 1 to 12 do s := s + 1; x := 1; for i := 1 to 5 do x := x + 2.5 * 1; for i := 1 to 0 do a := 0;\n"
      "for i := 1 to 6 do begin a := a - i; b := b + i mod 4; end; j := 'q'; for i := 1 to 3 do c := c + j mod 2; end;",
      // texts joined onto a variable's own text: constants, integers, texts and empty cells; the
      // variable itself among the pieces, empty or not; its text held elsewhere too; values that
      // are no text on either side; statements one after the other; in a loop and in a frame
      "var s, t, u, w; function J(x); var k; begin k := ''; k := k & x & '-' & k; k := k & 7 & x;\n"
      "k := k & k & x; result := k; end; starting var i, e, r; begin s := ''; for i := 1 to 5 do s := s & i & ',' & e;\n"
      "t := s; s := s & 'x' & t; u := 5; u := u & 'a'; w := 'w'; w := w & w & 1; r := 2.5; w := w & r;\n"
      "r := [1]; w := w & r; e := 'e'; s := s & e & -2147483647 - 1; s := s & s & -7; t := [J(3), J('q'), t]; end;",
  };
  for (const char* source : programs) {
    SCOPED_TRACE(source);
    for (int64_t budget : {int64_t{1} << 40, int64_t{37}, int64_t{1}}) {
      ExpectSame(RunProgram(source, true, budget), RunProgram(source, false, budget));
    }
  }
}

// A periodic procedure disables itself as it starts and here enables itself again at its end,
// or not; the two ways leave the procedure's flag alike, whatever instruction the budget ends at.
// Its start, a first assignment and the ENABLE; END after it run at once: also with values that
// are no integers, another statement after it, or at the code's end.
TEST(ScriptThreadSteps, PeriodicProceduresSetTheirFlagAsSingleSteps) {
  const std::string sources[] = {
      "var a, b; every 1 do begin a := a + 1; enable; end; every 2 do b := a;",
      "var a, b; every 1 do begin a := a * 3; end; every 2 do b := a;",
      "var a, b; every 1 do begin a := a - 2; if a < 0 then enable; end; every 2 do b := a;",
      "var a, b; starting a := 'x'; every 1 do begin a := a + 1; enable; end; every 2 do b := a;",
      "var a, b; starting a := 2.5; every 1 do begin b := a mod 2; enable; end; every 2 do b := a;",
      "var a, b; starting a := 2147483647; every 1 do begin b := a + 1; a := b div 2; enable; end; every 2 do b := a;",
      "var a, b; every 1 do begin b := a div 7; enable; end;",
  };
  for (const std::string& source : sources) {
    SCOPED_TRACE(source);
    const TOutcome whole = RunProgram(source, false, int64_t{1} << 40, true);
    EXPECT_FALSE(whole.alive);
    for (int64_t budget = 1; budget <= whole.steps + 1; ++budget) {
      SCOPED_TRACE(budget);
      ExpectSame(RunProgram(source, true, budget, true), RunProgram(source, false, budget, true));
    }
  }
  EXPECT_TRUE(RunProgram(sources[0], true, 1000, true).enabled);
  EXPECT_FALSE(RunProgram(sources[1], true, 1000, true).enabled);
}

// Each stack takes 2048 entries, and the one after gives the error it always gave, whether the
// instructions run one by one or many at once.
TEST(ScriptThreadSteps, StacksHoldTheirWholeDepthAndNoMore) {
  struct TCase {
    TOpcode push;
    int32_t pushes;
    const char* error;
  };
  const int32_t limit = kThreadStackSize;
  const TCase cases[] = {
      {TOpcode::PUSH, limit, ""},
      {TOpcode::PUSH, limit + 1, "Runtime error at 2050: value stack overflow!"},
      {TOpcode::PPUSH, limit, ""},
      {TOpcode::PPUSH, limit + 1, "Runtime error at 2050: parameter stack overflow!"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.push)) + " x " + std::to_string(c.pushes));
    std::vector<int32_t> words = {Op(TOpcode::LD_INT), 5};
    words.insert(words.end(), static_cast<size_t>(c.pushes), Op(c.push));
    words.insert(words.end(), {Op(TOpcode::END), Op(TOpcode::NOP), Op(TOpcode::NOP), Op(TOpcode::NOP)});
    std::string outcomes[2];
    for (const bool batched : {false, true}) {
      TScriptRuntime rt;
      rt.code.LoadWords(words.data(), static_cast<int32_t>(words.size()));
      auto thread = std::make_unique<TScriptThread>();
      TProcedureNode node;
      StartThreadAt(*thread, node);
      if (batched) {
        RunScriptThreadSteps(rt, *thread, 100000);
      } else {
        while (thread->alive) RunScriptThread(rt, *thread);
      }
      EXPECT_EQ(thread->error, c.error);
      EXPECT_EQ(c.push == TOpcode::PUSH ? thread->valueDepth : thread->paramDepth, limit);
      const TThreadStack<TScriptValue>& stack = c.push == TOpcode::PUSH ? thread->valueStack : thread->paramStack;
      outcomes[batched] = std::to_string(thread->position) + " " + ValueToText(stack[0]) + " " +
                          ValueToText(stack[static_cast<size_t>(limit - 1)]);
    }
    EXPECT_EQ(outcomes[0], outcomes[1]);
  }
}

// Calls nest as deep as the call stack holds their frames; one more gives the error it always gave.
TEST(ScriptThreadSteps, CallsNestToTheCallStacksDepthAndNoMore) {
  auto source = [](int depth) {
    return "var r; function D(n); begin if n > 0 then result := D(n - 1) + 1; end; starting r := D(" +
           std::to_string(depth) + ");";
  };
  for (const bool batched : {false, true}) {
    SCOPED_TRACE(batched);
    const TOutcome deepest = RunProgram(source(681), batched, int64_t{1} << 40);
    EXPECT_EQ(deepest.error, "");
    EXPECT_EQ(deepest.variables, "681;");
    const TOutcome deeper = RunProgram(source(682), batched, int64_t{1} << 40);
    EXPECT_NE(deeper.error.find(": call stack overflow (calls nested too deep)!"), std::string::npos) << deeper.error;
    EXPECT_EQ(deeper.callDepth, kThreadStackSize - 2);
    ExpectSame(deeper, RunProgram(source(682), !batched, int64_t{1} << 40));
  }
}

// A budget ending at every instruction of a run, inside the fused sequences too, leaves the
// thread exactly where the single steps leave it.
// s := s & piece grows the variable's text in place; a text another variable also holds, a text
// joined to itself, and a text stored elsewhere are left as they were.
TEST(ScriptThreadSteps, TextGrownInPlaceOnlyForItsOwnVariable) {
  const std::string source =
      "var s, t, u, w, z, m, v;\n"
      "starting var i, l; begin\n"
      "  s := 'a'; t := s; s := s & 'b';\n"
      "  u := 'x'; u := u & u;\n"
      "  l := 'p'; for i := 1 to 3 do l := l & i; w := l;\n"
      "  z := w & '!'; w := w & '?';\n"
      "  v := 'v'; m := [v]; v := v & 1 & 'x'; v := v & m & v & 2; m := m ^ [v]; v := v & '.' & 3;\n"
      "end;\n";
  for (const bool batched : {false, true}) {
    const TOutcome o = RunProgram(source, batched, 1000);
    EXPECT_EQ(o.variables, "ab;a;xx;p123?;p123!;[v,v1x[v]v1x2];v1x[v]v1x2.3;") << batched;
  }
}

TEST(ScriptThreadSteps, EveryBudgetStopsAtTheSameInstruction) {
  const std::string sources[] = {
      "var r, s; starting var i, j; begin j := 3; for i := 1 to 6 do begin s := s + i mod 4 - j; r := j;\n"
      "if i * 2 > j then j := j + 1; end; for i := 4 downto 1 do r := r - i div 2; end;",
      "var r, l; function F(n); begin if n < 2 then result := n else result := F(n - 1) + F(n - 2); end;\n"
      "starting var x; begin r := F(5); for x in [1, 'a', 2] do l := l ^ [x]; l := [l ^ [r], l]; end;",
      "var a, b; starting var k; begin for k := 1 to 12 do begin a := a + k mod 5; b := b - a * 3; end; end;",
      "var r; function G(n); var a, b, c; begin a := n; b := a + 1; c := 'x'; result := [a, b, c]; end;\n"
      "starting var i; begin for i := 1 to 8 do r := G(i); end;",
      // frames of integers and of strings dropped, then new frames over their cells: arguments,
      // results and locals read before they are first assigned
      "var r; function S(x); var t, u; begin t := 'w' & x; u := x; result := [t, u]; end;\n"
      "function N(x); var a, b, c; begin a := x * 3; b := a; c := b; result := a + b + c; end;\n"
      "function P(x); var k, m; begin result := [k, m, x]; end; function Q; var n; begin result := n; end;\n"
      "starting var i; begin for i := 1 to 4 do r := [r, S(i), N(i), P(i), Q, S('s'), P(S(i)), Q]; end;",
      "var a, b; starting var i; begin for i := 1 to 30 do a := a + i mod 4; for i := 20 downto 1 do b := b * 2;\n"
      "for i := 1 to 25 do b := b - a div 3; end;",
      "var s, t; starting var i, k; begin k := 'k'; for i := 1 to 6 do begin s := s & i & ',' & k; k := k & '.';\n"
      "t := s; end; s := s & 1; end;"};
  for (const std::string& source : sources) {
    const int64_t total = RunProgram(source, false, int64_t{1} << 40).steps;
    ASSERT_GT(total, 100);
    for (int64_t budget = 1; budget <= total + 1; ++budget) {
      SCOPED_TRACE(budget);
      ExpectSame(RunProgram(source, true, budget), RunProgram(source, false, budget));
    }
  }
}

// Calls whose operands are damaged, in code no compiler writes: the run of many instructions ends
// where the single steps end, with the same error or the same frame.
TEST(ScriptThreadSteps, DamagedCallsAsSingleSteps) {
  struct TCall {
    int32_t target, depth, arguments;
  };
  // LD_INT 5; PPUSH; CALL t d n; END; then at 10 the callee: LD_INT 7; PPUSH; RET.
  const TCall calls[] = {{10, 0, 1}, {10, 1, 1}, {10, 0, 0}, {15, 0, 1},  {16, 0, 1}, {40, 0, 1},
                         {-1, 0, 1}, {10, -1, 1}, {10, 2, 1}, {10, 0, 2}, {10, 0, -1}, {9, 0, 1}};
  // What a run leaves: instructions run, position, parameter depth, error and call stack.
  auto run = [](const TCall& call, bool batched) {
    auto rt = std::make_unique<TScriptRuntime>();
    const int32_t words[] = {Op(TOpcode::LD_INT), 5, Op(TOpcode::PPUSH), Op(TOpcode::CALL), call.target, call.depth,
                             call.arguments, Op(TOpcode::END), Op(TOpcode::NOP), Op(TOpcode::NOP), Op(TOpcode::LD_INT),
                             7, Op(TOpcode::PPUSH), Op(TOpcode::RET), Op(TOpcode::END), Op(TOpcode::NOP)};
    rt->code.LoadWords(words, static_cast<int32_t>(std::size(words)));
    auto thread = std::make_unique<TScriptThread>();
    TProcedureNode node;
    StartThreadAt(*thread, node);
    int64_t steps = 0;
    if (batched) {
      steps = RunScriptThreadSteps(*rt, *thread, 1000);
    } else {
      for (; steps < 1000 && thread->alive && thread->waitKind == 0; ++steps) RunScriptThread(*rt, *thread);
    }
    std::string outcome = std::to_string(steps) + " " + std::to_string(thread->position) + " " +
                          std::to_string(thread->paramDepth) + " " + thread->error + " |";
    for (int32_t i = 0; i < thread->callDepth; ++i) outcome += " " + std::to_string(thread->callStack[static_cast<size_t>(i)]);
    return outcome;
  };
  for (const TCall& call : calls) {
    SCOPED_TRACE(std::to_string(call.target) + " " + std::to_string(call.depth) + " " + std::to_string(call.arguments));
    EXPECT_EQ(run(call, true), run(call, false));
  }
}

// Code changed between two runs is run as it now stands.
TEST(ScriptThreadSteps, ChangedCodeRunsAsChanged) {
  TCompileFixture f;
  ASSERT_EQ(f.Compile("var r; starting r := 5 + 2;"), "");
  TScriptRuntime& rt = f.rt();
  auto run = [&] {
    auto thread = std::make_unique<TScriptThread>();
    StartThreadAt(*thread, *rt.memory.startingBlock);
    RunScriptThreadSteps(rt, *thread, 1000);
    return ValueToText(rt.memory.modules[0]);
  };
  EXPECT_EQ(run(), "7");
  int32_t at = -1;
  for (int32_t p = 0; p + 1 < rt.code.Count(); ++p)
    if (rt.code.Word(p) == Op(TOpcode::LD_INT) && rt.code.Word(p + 1) == 2) at = p + 1;
  ASSERT_GE(at, 0);
  rt.code.SetWord(at, 30);
  EXPECT_EQ(run(), "35");
  // A copy of other code with the same words counts as other code too.
  TScriptCode other = rt.code;
  other.SetWord(at, 100);
  rt.code = other;
  EXPECT_EQ(run(), "105");
}

// A list or a text grown past its limit ends the thread at the instruction that grows it, whether
// the instructions run one by one or many at once.
TEST(ScriptThreadSteps, LimitsEndTheThreadAtTheInstruction) {
  struct TCase {
    int32_t TScriptValueLimits::*limit;
    int32_t value;
    const char* source;
    const char* error;
  };
  const TCase cases[] = {
      {&TScriptValueLimits::maxListCount, 100,
       "var l; starting var i; begin l := []; for i := 1 to 200 do l := l ^ [i]; end;", "list too long"},
      {&TScriptValueLimits::maxStringLength, 100,
       "var s; starting var i; begin s := ''; for i := 1 to 200 do s := s & i & ','; end;", "string too long"},
      {&TScriptValueLimits::maxStringLength, 100,
       "var s; starting var i; begin s := 'x'; for i := 1 to 200 do s := s & -2147483647 & 'ab'; end;",
       "string too long"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.source);
    const int32_t saved = ScriptValueLimits().*c.limit;
    ScriptValueLimits().*c.limit = c.value;
    const TOutcome single = RunProgram(c.source, false, int64_t{1} << 40), batched = RunProgram(c.source, true, int64_t{1} << 40);
    ScriptValueLimits().*c.limit = saved;
    EXPECT_NE(single.error.find(c.error), std::string::npos) << single.error;
    EXPECT_EQ(batched.error, single.error);
    EXPECT_EQ(batched.variables, single.variables);
    EXPECT_EQ(batched.steps, single.steps);
  }
}

}  // namespace
}  // namespace zk::test
