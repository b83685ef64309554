/*
 * Drives the script interpreter one instruction at a time and checks the state it leaves behind.
 * Most tests emit instructions into a TScriptMachine's code, call Step or Run, and then inspect
 * the accumulator, the value and parameter stacks, the variables and the collected warnings;
 * Binary and Unary shorten this for a single operator. Three outcomes are kept apart: a warning
 * with a substitute result while the thread lives on, an error text that ends the thread, and an
 * EScriptError that leaves Step as an exception. Code positions in the expected messages count
 * words, so changing the length of an emitted instruction shifts them.
 */
#include "engine/script/SScriptVM.h"

#include "tests/script/script_machine.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zk {
namespace {

using test::I;
using test::L;
using test::R;
using test::S;
using test::TScriptMachine;

// Puts the kind in front of the text so that equal-looking values of different kinds do not match,
// such as "int 1" and "str 1". The array is indexed by the numeric value of TValueKind, so its
// order must follow that enumeration.
std::string Text(const TScriptValue& v) {
  const char* kinds[] = {"empty", "int", "real", "addr", "str", "list"};
  return std::string(kinds[static_cast<int>(v.Kind())]) + " " + ValueToText(v);
}

TEST(ScriptMachine, ArithmeticAndWarnings) {
  struct Case {
    TOpcode op;
    TScriptValue left, right;
    const char* result;
    // Null means that the operation must finish without a warning.
    const char* warning;
  };
  // Integer division truncates toward zero and the remainder takes the sign of the left operand:
  // -7 div 2 is -3 and -7 mod 2 is -1. Overflow wraps, so INT32_MIN div -1 stays INT32_MIN. The
  // logical operators test a real without rounding it, which is why 0.4 AND 2 gives 1 although 0.4
  // converts to the integer 0.
  const Case cases[] = {
      {TOpcode::DIV, I(7), I(2), "int 3", nullptr},
      {TOpcode::DIV, I(-7), I(2), "int -3", nullptr},
      {TOpcode::MOD, I(-7), I(2), "int -1", nullptr},
      {TOpcode::MOD, I(7), I(-2), "int 1", nullptr},
      {TOpcode::DIV, I(7), I(0), "int 0", "Runtime error at 1: division by zero (div), result counts as 0!"},
      {TOpcode::MOD, I(7), I(0), "int 0", "Runtime error at 1: division by zero (mod), result counts as 0!"},
      {TOpcode::DIVREAL, R(7.0), I(0), "real 0.0", "Runtime error at 1: division by zero (/), result counts as 0.0!"},
      {TOpcode::DIV, I(INT32_MIN), I(-1), "int -2147483648", nullptr},
      {TOpcode::MOD, I(INT32_MIN), I(-1), "int 0", nullptr},
      {TOpcode::DIV, R(7.6), R(2.4), "int 4", nullptr},  // 8 div 2
      {TOpcode::DIVREAL, I(7), I(2), "real 3.5", nullptr},
      {TOpcode::PLUS, I(1), R(2.5), "real 3.5", nullptr},
      {TOpcode::PLUS, S("ab"), I(1), "int 3", nullptr},  // numeric, not a join
      {TOpcode::PLUS, I(INT32_MAX), I(1), "int -2147483648", nullptr},
      {TOpcode::MINUS, I(3), I(5), "int -2", nullptr},
      {TOpcode::MINUS, R(0.5), I(1), "real -0.5", nullptr},
      {TOpcode::MUL, I(6), I(7), "int 42", nullptr},
      {TOpcode::MUL, L({I(1), I(2)}), R(1.5), "real 3.0", nullptr},
      {TOpcode::STR, I(1), R(2.0), "str 12.0", nullptr},
      {TOpcode::STR, L({I(1), S("b")}), TScriptValue(), "str [1,b]", nullptr},
      {TOpcode::AND, R(0.4), I(2), "int 1", nullptr},
      {TOpcode::AND, I(1), S(""), "int 0", nullptr},
      {TOpcode::OR, I(0), L({I(0)}), "int 1", nullptr},
      {TOpcode::OR, I(0), R(0.0), "int 0", nullptr},
      {TOpcode::XOR, I(1), I(5), "int 0", nullptr},
      {TOpcode::XOR, I(0), I(5), "int 1", nullptr},
  };
  for (const Case& c : cases) {
    // A fresh machine per case keeps the warnings of one case from being counted in the next.
    TScriptMachine m;
    SCOPED_TRACE(ValueToText(c.left) + " op " + std::to_string(Op(c.op)) + " " + ValueToText(c.right));
    EXPECT_EQ(Text(m.Binary(c.op, c.left, c.right)), c.result);
    if (c.warning) {
      // Must be an ASSERT: with an empty list the next line would index past its end.
      ASSERT_EQ(m.warnings().size(), 1u);
      EXPECT_EQ(m.warnings()[0], c.warning);
    } else {
      EXPECT_TRUE(m.warnings().empty());
    }
    // The left operand travels over the value stack, so a depth of 0 shows that the operator has
    // removed it. A division by zero must not end the thread either.
    EXPECT_EQ(m.thread().valueDepth, 0);
    EXPECT_TRUE(m.thread().alive);
  }
}

// Operand and result both sit in the accumulator. Integer operators round a real first, with
// halves going to the even neighbour: NEG 2.5 becomes -2, and INC 1.5 becomes 2 + 1 = 3. NOT looks
// at the unrounded value, so NOT 0.4 is 0. EMPTY discards the 5 and leaves an empty list.
TEST(ScriptMachine, UnaryOperations) {
  struct Case {
    TOpcode op;
    TScriptValue value;
    const char* result;
  };
  const Case cases[] = {
      {TOpcode::NEG, R(2.5), "int -2"},  {TOpcode::NEG, I(INT32_MIN), "int -2147483648"},
      {TOpcode::INC, R(1.5), "int 3"},   {TOpcode::DEC, S("abc"), "int 2"},
      {TOpcode::NOT, R(0.4), "int 0"},   {TOpcode::NOT, TScriptValue(), "int 1"},
      {TOpcode::EMPTY, I(5), "list []"},
  };
  for (const Case& c : cases) {
    TScriptMachine m;
    EXPECT_EQ(Text(m.Unary(c.op, c.value)), c.result) << Op(c.op);
  }
}

TEST(ScriptMachine, Comparisons) {
  struct Case {
    TOpcode op;
    TScriptValue left, right;
    int result;
  };
  // Reals are compared unrounded: 2.5 <= 2 is 0, whereas rounding 2.5 to 2 first would make it 1.
  // Lists of equal length are decided by their elements, so [1,3] is greater than [1,2]. For
  // addresses the first component outranks the second: (-4, 5) is less than (-3, 1).
  const Case cases[] = {
      {TOpcode::EQUAL, I(1), R(1.0), 1},            // comparable: compared as numbers
      {TOpcode::EQUAL, I(1), L({I(1)}), 1},         // not comparable: 1 against the count 1
      {TOpcode::EQUAL, S("ab"), S("ab"), 1},
      {TOpcode::NONEQUAL, S("ab"), S("AB"), 1},
      {TOpcode::LESS, S("abc"), I(4), 1},           // the length 3 against 4
      {TOpcode::LESS, L({I(9), I(9)}), L({I(1), I(2), I(3)}), 1},  // count first
      {TOpcode::GREATER, L({I(1), I(3)}), L({I(1), I(2)}), 1},
      {TOpcode::LESSEQUAL, R(2.5), I(2), 0},
      {TOpcode::GREATEREQUAL, I(2), R(2.0), 1},
      {TOpcode::GREATER, TScriptValue(), I(-1), 1},  // empty counts as 0
      {TOpcode::EQUAL, TScriptValue(), TScriptValue(), 1},
      {TOpcode::LESS, TScriptValue::Address(-4, 5), TScriptValue::Address(-3, 1), 1},
  };
  for (const Case& c : cases) {
    TScriptMachine m;
    SCOPED_TRACE(ValueToText(c.left) + " op " + std::to_string(Op(c.op)) + " " + ValueToText(c.right));
    const TScriptValue r = m.Binary(c.op, c.left, c.right);
    // The kind is checked separately because a comparison must yield an integer, not merely
    // something that converts to 0 or 1.
    EXPECT_EQ(r.Kind(), TValueKind::Integer);
    EXPECT_EQ(r.IntegerPayload(), c.result);
  }
}

TEST(ScriptMachine, ListOperations) {
  struct Case {
    TOpcode op;
    TScriptValue left, right;
    const char* result;
  };
  // LIST puts the left operand in front as one element, so [0] before an empty list becomes [[0]],
  // while ADD joins the elements of both sides. IN is strict about kinds: 1 is not found in [1.0],
  // although EQUAL treats the two as equal. UNION and ISECT drop duplicates. ARRAY counts from 1,
  // takes an index below 1 as the first element, and gives int 0 past the end or for an empty
  // list.
  const Case cases[] = {
      {TOpcode::LIST, I(1), L({I(2)}), "list [1,2]"},
      {TOpcode::LIST, L({I(0)}), TScriptValue::EmptyList(), "list [[0]]"},
      {TOpcode::ADD, L({I(1)}), I(2), "list [1,2]"},
      {TOpcode::ADD, I(1), L({I(2), I(3)}), "list [1,2,3]"},
      {TOpcode::ADD, TScriptValue(), TScriptValue(), "list []"},
      {TOpcode::IN, I(1), L({R(1.0)}), "int 0"},
      {TOpcode::IN, I(1), L({I(2), I(1)}), "int 1"},
      {TOpcode::IN, S("a"), S("a"), "int 1"},
      {TOpcode::UNION, L({I(1), I(1), I(2)}), L({I(2), I(3)}), "list [1,2,3]"},
      {TOpcode::ISECT, L({I(3), I(1), I(3)}), I(3), "list [3]"},
      {TOpcode::DIFF, L({I(1), I(2), I(2), I(4)}), L({I(2)}), "list [1,4]"},
      // ARRAY: the list is the left operand, the index in the accumulator.
      {TOpcode::ARRAY, L({I(10), I(20), I(30)}), I(2), "int 20"},
      {TOpcode::ARRAY, L({I(10), I(20), I(30)}), I(0), "int 10"},
      {TOpcode::ARRAY, L({I(10), I(20), I(30)}), I(-5), "int 10"},
      {TOpcode::ARRAY, L({I(10), I(20), I(30)}), I(3), "int 30"},
      {TOpcode::ARRAY, L({I(10), I(20), I(30)}), I(4), "int 0"},
      {TOpcode::ARRAY, L({L({I(5)})}), R(1.4), "list [5]"},
      {TOpcode::ARRAY, TScriptValue::EmptyList(), I(1), "int 0"},
      {TOpcode::ARRAY, TScriptValue::EmptyList(), I(0), "int 0"},
      {TOpcode::ARRAY, S("x"), I(1), "str x"},  // a non-list operand is a one-element list
  };
  for (const Case& c : cases) {
    TScriptMachine m;
    SCOPED_TRACE(ValueToText(c.left) + " op " + std::to_string(Op(c.op)) + " " + ValueToText(c.right));
    EXPECT_EQ(Text(m.Binary(c.op, c.left, c.right)), c.result);
    EXPECT_EQ(m.thread().valueDepth, 0);
  }
}

TEST(ScriptMachine, JumpRulesOfIffalseAgainstNot) {
  for (TOpcode jump : {TOpcode::IFFALSE, TOpcode::IFTRUE}) {
    for (const TScriptValue& v : {R(0.4), R(0.6), I(0), S("")}) {
      TScriptMachine m;
      // Target 40 lies outside this two-word code. That does no harm here, because a position is
      // checked when the next instruction is fetched and just one step is run.
      m.code().EmitOpOperand(jump, 40);
      m.acc() = v;
      m.Step();
      // The conditional jumps test the value after conversion to an integer: 0.4 becomes 0 and 0.6
      // becomes 1, so IFFALSE jumps on the first and IFTRUE on the second.
      const bool zero = ValueAsInteger(v) == 0;
      const bool jumped = m.thread().position == 40;
      EXPECT_EQ(jumped, jump == TOpcode::IFFALSE ? zero : !zero) << ValueToText(v);
      if (!jumped) {
        // A jump that is not taken still has to step over its operand, so execution goes on at
        // word 2.
        EXPECT_EQ(m.thread().position, 2);
      }
    }
  }
  // IFFALSE takes 0.4 as false (it converts to 0) while NOT takes it as true.
  TScriptMachine m;
  EXPECT_EQ(ValueAsInteger(m.Unary(TOpcode::NOT, R(0.4))), 0);
  TScriptMachine g;
  g.code().EmitOpOperand(TOpcode::GO, 7);
  g.Step();
  EXPECT_EQ(g.thread().position, 7);
}

// Follows a single 5 from the accumulator through both stacks. Each Step below matches one emitted
// instruction, so the two lists must stay in the same order.
TEST(ScriptMachine, StackInstructions) {
  TScriptMachine m;
  m.code().EmitOpOperand(TOpcode::LD_INT, 5);
  m.code().EmitOpcode(TOpcode::PUSH);
  m.code().EmitOpcode(TOpcode::DOUBLE);
  m.code().EmitOpcode(TOpcode::POP);
  m.code().EmitOpcode(TOpcode::PPUSH);
  m.code().EmitOpcode(TOpcode::PPUSH);
  m.code().EmitOpOperand(TOpcode::PPOPN, 1);
  m.code().EmitOpOperand(TOpcode::PPOPN, 0);
  m.code().EmitOpOperand(TOpcode::PPOPN, -3);
  m.Step();
  m.Step();  // PUSH moves the accumulator
  EXPECT_TRUE(m.acc().IsEmpty());
  EXPECT_EQ(m.thread().valueDepth, 1);
  // The accumulator is empty at this point, so DOUBLE must copy the top of the value stack; the 5
  // that POP brings back can have come from nowhere else.
  m.Step();  // DOUBLE
  EXPECT_EQ(m.thread().valueDepth, 2);
  m.Step();  // POP
  EXPECT_EQ(ValueAsInteger(m.acc()), 5);
  EXPECT_EQ(m.thread().valueDepth, 1);
  m.Step();
  m.Step();
  EXPECT_EQ(m.thread().paramDepth, 2);
  EXPECT_EQ(ValueAsInteger(m.thread().paramStack[1]), 5);  // PPUSH copies
  EXPECT_EQ(ValueAsInteger(m.acc()), 5);
  m.Step();
  EXPECT_EQ(m.thread().paramDepth, 1);
  // PPOPN empties the slot it gives up instead of just lowering the depth, so no old value is left
  // above the top of the stack.
  EXPECT_TRUE(m.thread().paramStack[1].IsEmpty());
  // The counts 0 and -3 remove nothing and raise no error.
  m.Step();
  m.Step();
  EXPECT_EQ(m.thread().paramDepth, 1);
  EXPECT_TRUE(m.thread().alive);
}

TEST(ScriptMachine, VariablesAndAddresses) {
  TScriptMachine m;
  m.Globals(3);
  m.Global(2) = L({I(1), I(2)});
  // Variable numbers in instructions start at 1, while these arrays start at 0: LD_EXP 1 reads
  // exports[0] and LD_LOC 3 reads modules[2].
  m.memory().exports[0] = S("e");
  m.memory().modules[2] = I(33);
  auto& c = m.code();
  c.EmitOpOperandPadded(TOpcode::LD_GLOB, 2);       // 0
  c.EmitOpOperandPadded(TOpcode::LD_EXP, 1);        // 4
  c.EmitOpOperandPadded(TOpcode::LD_LOC, 3);        // 8
  c.EmitOpOperandPadded(TOpcode::LD_ADDR_GLOB, 1);  // 12: GLOBAL 1 := address of MODULE 3
  c.EmitOpcode(TOpcode::PUSH);                      // 16
  c.EmitOpOperandPadded(TOpcode::LD_ADDR_LOC, 3);   // 17
  c.EmitOpcode(TOpcode::ST_TO_ADDR);                // 21
  c.EmitOpOperandPadded(TOpcode::LD_FROM_GLOB, 1);  // 22
  c.EmitOpOperandPadded(TOpcode::LD_FROM_EXP, 1);   // 26: not an address
  c.EmitOpcode(TOpcode::END);
  m.Step();
  EXPECT_EQ(ValueToText(m.acc()), "[1,2]");
  m.Step();
  EXPECT_EQ(ValueToText(m.acc()), "e");
  m.Step();
  EXPECT_EQ(ValueAsInteger(m.acc()), 33);
  // Runs the store from word 12 to word 21. ST_TO_ADDR takes its target address from the value
  // stack and the value from the accumulator, so the target has to be pushed before the value is
  // loaded.
  for (int i = 0; i < 4; ++i) m.Step();
  EXPECT_EQ(ValueToText(m.Global(1)), "MODULE: 3");
  EXPECT_EQ(ValueToText(m.acc()), "MODULE: 3");  // the accumulator keeps the stored value
  // GLOBAL 1 now holds the address of MODULE 3, and LD_FROM_GLOB follows it to the 33 stored there
  // instead of returning the address.
  m.Step();
  EXPECT_EQ(ValueAsInteger(m.acc()), 33);
  // EXPORT 1 holds the string "e", so there is no address to follow and the load yields 0. The
  // warning names word 30, since the position has already passed the four words that start at 26.
  m.Step();
  EXPECT_EQ(Text(m.acc()), "int 0");
  ASSERT_EQ(m.warnings().size(), 1u);
  EXPECT_EQ(m.warnings()[0], "Runtime error at 30: cannot use address, result set to 0!");
  EXPECT_EQ(m.thread().valueDepth, 0);

  // LD_FROM_LOC through a MODULE variable that holds the address of a GLOBAL one.
  m.memory().modules[0] = TScriptValue::Address(kScopeGlobal, 2);
  // The position rests on the END at word 30. Moving it to the current end of the code skips that
  // END, so the next Step runs the instruction emitted below.
  m.thread().position = m.code().Count();
  m.code().EmitOpOperandPadded(TOpcode::LD_FROM_LOC, 1);
  m.Step();
  EXPECT_EQ(ValueToText(m.acc()), "[1,2]");

  // The loaded copy is independent of the variable.
  TScriptMachine n;
  n.Globals(1);
  n.Global(1) = L({I(1)});
  n.code().EmitOpOperandPadded(TOpcode::LD_GLOB, 1);
  n.Step();
  AppendListInteger(n.acc(), 2);
  EXPECT_EQ(ValueToText(n.Global(1)), "[1]");

  // Storing through a value that is no address is ignored with a warning.
  TScriptMachine s;
  // Binary pushes the 3 as the target address and leaves the 9 in the accumulator. The accumulator
  // keeps the 9 although nothing was stored.
  EXPECT_EQ(Text(s.Binary(TOpcode::ST_TO_ADDR, I(3), I(9))), "int 9");
  ASSERT_EQ(s.warnings().size(), 1u);
  EXPECT_EQ(s.warnings()[0], "Runtime error at 1: cannot read address, instruction ignored!");

  // Forming an address does not check that its target exists: this thread has no locals, yet
  // VAR[2]: 5 is built without a warning. Existence matters when the address is used.
  TScriptMachine a;
  a.code().EmitOpTwoOperands(TOpcode::LD_ADDR_VAR, 2, 5);
  a.code().EmitOpOperandPadded(TOpcode::LD_ADDR_ZKVAR, 7);
  a.code().EmitOpOperandPadded(TOpcode::LD_ADDR_EXP, 4);
  a.Step();
  EXPECT_EQ(ValueToText(a.acc()), "VAR[2]: 5");
  a.Step();
  EXPECT_EQ(ValueToText(a.acc()), "ZK: 7");
  a.Step();
  EXPECT_EQ(ValueToText(a.acc()), "EXPORT: 4");
}

// Level 0 is the current frame, and in the block itself its local n is paramStack[n - 1]. The two
// pushed values are thus locals 1 and 2, and each further PPUSH creates the next one.
TEST(ScriptMachine, LocalVariablesOfABlockAndThroughAddresses) {
  TScriptMachine m;
  m.PushParam(I(10));
  m.PushParam(I(20));
  auto& c = m.code();
  c.EmitOpTwoOperands(TOpcode::LD_VAR, 0, 2);        // 0
  c.EmitOpTwoOperands(TOpcode::LD_ADDR_VAR, 0, 1);   // 4
  c.EmitOpcode(TOpcode::PUSH);                       // 8
  c.EmitOpOperand(TOpcode::LD_INT, 11);              // 9
  c.EmitOpcode(TOpcode::ST_TO_ADDR);                 // 11
  c.EmitOpTwoOperands(TOpcode::LD_ADDR_VAR, 0, 1);   // 12
  c.EmitOpcode(TOpcode::PPUSH);                      // 16: local 3 holds the address of local 1
  c.EmitOpTwoOperands(TOpcode::LD_FROM_VAR, 0, 3);   // 17
  c.EmitOpTwoOperands(TOpcode::LD_VAR, 0, 4);        // 21: no such local
  m.Step();
  EXPECT_EQ(ValueAsInteger(m.acc()), 20);
  // These six steps store 11 through the address of local 1 and then push that address as local 3.
  // LD_FROM_VAR on local 3 must therefore arrive at 11.
  for (int i = 0; i < 6; ++i) m.Step();
  EXPECT_EQ(ValueAsInteger(m.thread().paramStack[0]), 11);
  m.Step();
  EXPECT_EQ(ValueAsInteger(m.acc()), 11);
  m.Step();
  // There are three locals, so reading the fourth is an error that ends the thread, unlike a value
  // that is no address, which just gives a warning. The message names word 21, the start of the
  // failing instruction, not the word after it.
  EXPECT_FALSE(m.thread().alive);
  EXPECT_EQ(m.thread().error, "Runtime error at 21: local variable VAR[0]: 4 does not exist!");
}

TEST(ScriptMachine, LoadsOfConstants) {
  TScriptMachine m;
  m.code().EmitOpOperand(TOpcode::LD_INT, -9);
  m.code().EmitReal(-0.75);
  // The explicit length 3 keeps the zero character inside the string; without it the view would
  // stop after "a".
  m.code().EmitStringLoad(TOpcode::LD_STRING, std::string_view("a\0b", 3));
  // One string constant has been added, so number 2 does not exist. Emitting the load succeeds,
  // and the mistake shows up when the instruction runs.
  m.code().EmitOpOperand(TOpcode::LD_STRING, 2);
  m.Step();
  EXPECT_EQ(Text(m.acc()), "int -9");
  m.Step();
  EXPECT_EQ(Text(m.acc()), "real -0.75");
  m.Step();
  EXPECT_EQ(m.acc().StringView(), std::string_view("a\0b", 3));
  m.Step();
  EXPECT_FALSE(m.thread().alive);
  EXPECT_EQ(m.thread().error, "Runtime error at 7: string constant 2 does not exist!");
}

TEST(ScriptMachine, CountingLoops) {
  struct Case {
    TOpcode step;
    int32_t from, to, sum, last;
  };
  // GLOBAL 1 is the loop variable and GLOBAL 2 the sum. Counting 1 to 4 adds up to 10 and leaves
  // 5; counting down 4 to 2 gives 9 and leaves 1. From 3 up to 1 the body never runs, so the sum
  // stays 0 and the variable keeps its start value 3.
  for (const Case& k : {Case{TOpcode::FOR_TO, 1, 4, 10, 5}, Case{TOpcode::FOR_DOWNTO, 4, 2, 9, 1},
                        Case{TOpcode::FOR_TO, 3, 1, 0, 3}}) {
    TScriptMachine m;
    m.Globals(2);
    m.Global(2) = I(0);
    test::EmitForLoop(m.code(), k.step, k.from, k.to);
    m.Run();
    EXPECT_FALSE(m.thread().alive);
    EXPECT_TRUE(m.thread().error.empty()) << m.thread().error;
    EXPECT_EQ(ValueAsInteger(m.Global(2)), k.sum);
    EXPECT_EQ(ValueAsInteger(m.Global(1)), k.last);  // one step past the limit
    // Whatever the loop keeps on the value stack must be gone when it ends; otherwise each
    // finished loop would use up stack space.
    EXPECT_EQ(m.thread().valueDepth, 0);
  }
}

// FOR_IN expects the address of the loop variable on the value stack with the list above it. Each
// pass takes the first element off that list, stores it through the address and sets the
// accumulator to 1. An empty list gives 0 and leaves the variable alone.
TEST(ScriptMachine, ForInConsumesTheLoopList) {
  TScriptMachine m;
  m.Globals(2);
  m.Global(2) = L({I(4), I(5)});
  auto& c = m.code();
  c.EmitOpOperandPadded(TOpcode::LD_ADDR_GLOB, 1);
  c.EmitOpcode(TOpcode::PUSH);
  c.EmitOpOperandPadded(TOpcode::LD_GLOB, 2);
  c.EmitOpcode(TOpcode::PUSH);
  const int32_t top = c.Count();
  c.EmitOpcode(TOpcode::FOR_IN);
  // Four steps prepare the stack and the fifth is the first FOR_IN.
  m.Run(5);
  EXPECT_EQ(ValueAsInteger(m.acc()), 1);
  EXPECT_EQ(ValueAsInteger(m.Global(1)), 4);
  EXPECT_EQ(ValueToText(m.thread().valueStack[1]), "[5]");
  // Setting the position back plays the part of the jump at the end of a loop body.
  m.thread().position = top;
  m.Step();
  EXPECT_EQ(ValueAsInteger(m.Global(1)), 5);
  m.thread().position = top;
  m.Step();
  EXPECT_EQ(Text(m.acc()), "int 0");
  EXPECT_EQ(Text(m.thread().valueStack[1]), "list []");
  EXPECT_EQ(ValueAsInteger(m.Global(1)), 5);
  EXPECT_EQ(ValueToText(m.Global(2)), "[4,5]");  // the variable's list is untouched
}

// ENABLE, DISABLE and MARK act on the procedure the thread belongs to, while ENABLE_MARKED and
// DISABLE_MARKED search the event handlers and the periodic procedures for a matching mark. The
// mark 5 on the second periodic procedure proves that others are left alone.
TEST(ScriptMachine, ControlOfProcedures) {
  TScriptMachine m;
  TProcedureNode own, marked, other;
  *m.memory().HandlerSlot(1) = std::make_unique<TProcedureNode>();
  (*m.memory().HandlerSlot(1))->mark = 4;
  m.memory().NewPeriodicProcedure(nullptr, 0)->mark = 4;
  m.memory().NewPeriodicProcedure(nullptr, 0)->mark = 5;
  m.thread().procedure = &own;
  auto& c = m.code();
  for (TOpcode op : {TOpcode::ENABLE, TOpcode::MARK, TOpcode::ENABLE_MARKED, TOpcode::DISABLE, TOpcode::ASYNC})
    c.EmitOpcode(op);
  // The mark is taken from the accumulator and rounded, so 4.4 means 4. None of the following
  // instructions replaces the accumulator, so DISABLE_MARKED at the end still uses the same value.
  m.acc() = R(4.4);
  m.Step();
  EXPECT_TRUE(own.enabled);
  m.Step();
  EXPECT_EQ(own.mark, 4);
  m.Step();
  EXPECT_TRUE((*m.memory().HandlerSlot(1))->enabled);
  EXPECT_TRUE(m.memory().periodicProcedures[0].enabled);
  EXPECT_FALSE(m.memory().periodicProcedures[1].enabled);
  m.Step();
  EXPECT_FALSE(own.enabled);
  m.Step();
  EXPECT_FALSE(m.thread().sync);
  c.EmitOpcode(TOpcode::SYNC);
  c.EmitOpcode(TOpcode::DISABLE_MARKED);
  m.Step();
  EXPECT_TRUE(m.thread().sync);
  m.Step();
  EXPECT_FALSE((*m.memory().HandlerSlot(1))->enabled);
  EXPECT_FALSE(m.memory().periodicProcedures[0].enabled);

  // Without a procedure ENABLE, DISABLE and MARK do nothing.
  TScriptMachine n;
  n.code().EmitOpcode(TOpcode::ENABLE);
  n.code().EmitOpcode(TOpcode::MARK);
  n.Run(2);
  EXPECT_TRUE(n.thread().alive);
}

TEST(ScriptMachine, NopsUnknownCodesAndEnd) {
  TScriptMachine m;
  auto& c = m.code();
  int32_t expected = 0;
  for (TOpcode op : {TOpcode::NOP, TOpcode::NOP2, TOpcode::NOP3, TOpcode::NOP4, TOpcode::NOP5, TOpcode::NOP6}) {
    c.EmitOpcode(op);
    m.Step();
    expected += 1 + OperandWords(OpcodeLayout(Op(op)));
    EXPECT_EQ(m.thread().position, expected);
  }
  // The sum in the loop is built from the same layout table as the code under test, so a wrong
  // table could agree with itself. The fixed total of 21 words rules that out.
  EXPECT_EQ(expected, 21);
  // An unknown code is skipped as a single word, because its operand count cannot be known. The
  // first one, 4, stands at word 21: the step ends at 22, and the warning names 22.
  for (int32_t word : {4, 31, 32, 33, 34, 40, 0, 82, -1}) {
    c.EmitWord(word);
    c.EmitWord(69);  // would be an operand if one were read
    m.Step();
    EXPECT_EQ(m.thread().position, ++expected) << word;
    EXPECT_EQ(m.warnings().back(), "Runtime error at " + std::to_string(expected) + ": unknown instruction code " +
                                       std::to_string(word) + ", instruction ignored!");
    // Jumps over the 69, which would otherwise run as an instruction of its own in the next round.
    m.thread().position = ++expected;
  }
  EXPECT_TRUE(m.thread().alive);
  c.EmitOpcode(TOpcode::END);
  m.Step();
  EXPECT_FALSE(m.thread().alive);
  // An empty error text is what distinguishes a normal END from a thread stopped by a failure.
  EXPECT_TRUE(m.thread().error.empty());
}

// Built-in 1 "Sum" (ii) adds its two arguments; built-in 2 "Boom" (i) raises an error.
void TestBuiltin(TScriptRuntime&, int32_t index, TScriptValue& result, TScriptThread& t) {
  if (index == 2) throw std::runtime_error("boom");
  // The last argument lies on top of the parameter stack, so a is the first argument and b the
  // second. Weighting a by 10 makes their order visible: 1 and 2 give 12, and swapped they would
  // give 21.
  const int32_t a = ValueAsInteger(t.paramStack[static_cast<size_t>(t.paramDepth - 2)]);
  const int32_t b = ValueAsInteger(t.paramStack[static_cast<size_t>(t.paramDepth - 1)]);
  result = TScriptValue::Integer(a * 10 + b);
}
// A signature has one letter per argument, and its length tells CALL_ZK how many values to remove
// afterwards. Null marks a number without a function.
const char* TestSignature(int32_t index) { return index == 1 ? "ii" : index == 2 ? "i" : nullptr; }
const char* TestName(int32_t index) { return index == 1 ? "Sum" : index == 2 ? "Boom" : nullptr; }

TEST(ScriptMachine, BuiltinCalls) {
  TScriptMachine m;
  m.rt().hooks.callBuiltin = TestBuiltin;
  m.rt().hooks.builtinSignature = TestSignature;
  m.rt().hooks.builtinName = TestName;
  // This 9 lies beneath the two arguments of the first call and must survive it. It then serves as
  // the single argument of the second call.
  m.PushParam(I(9));
  m.PushParam(I(1));
  m.PushParam(I(2));
  m.acc() = S("old");
  m.code().EmitOpOperandPadded(TOpcode::CALL_ZK, 1);
  m.code().EmitOpOperandPadded(TOpcode::CALL_ZK, 2);
  m.Step();
  EXPECT_EQ(Text(m.acc()), "int 12");
  EXPECT_EQ(m.thread().paramDepth, 1);  // the signature's two arguments are removed
  try {
    // An exception from a built-in function is not turned into a thread error. It leaves Step as
    // an EScriptError that puts the function's name before the original message.
    m.Step();
    FAIL() << "no error";
  } catch (const EScriptError& e) {
    EXPECT_STREQ(e.what(), "VESK function \"Boom\" : boom");
  }
  EXPECT_EQ(m.thread().position, 8);    // past the instruction
  EXPECT_EQ(m.thread().paramDepth, 1);  // its argument stays

  // LD_FROM_ZKVAR is never executed.
  TScriptMachine z;
  z.code().EmitOpOperandPadded(TOpcode::LD_FROM_ZKVAR, 1);
  try {
    z.Step();
    FAIL() << "no error";
  } catch (const EScriptError& e) {
    EXPECT_STREQ(e.what(), "Unexpected instruction LD_FROM_ZKVAR");
  }
}

// Without a hook the instruction fails as a thread error, not as an exception, and the same text
// also goes to the warnings. The position stays at 4, past the four-word instruction, so the END
// there is not run.
TEST(ScriptMachine, UnfilledHooksEndTheThreadWithAnError) {
  struct Case {
    TOpcode op;
    const char* error;
  };
  for (const Case& k : {Case{TOpcode::CALL_ZK, "Runtime error at 4: built-in function 3 is not available!"},
                        Case{TOpcode::LD_ZKVAR, "Runtime error at 4: game variable 3 is not available!"}}) {
    TScriptMachine m;
    m.code().EmitOpOperandPadded(k.op, 3);
    m.code().EmitOpcode(TOpcode::END);
    m.Run();
    EXPECT_FALSE(m.thread().alive);
    EXPECT_EQ(m.thread().error, k.error);
    EXPECT_EQ(m.warnings().back(), k.error);
    EXPECT_EQ(m.thread().position, 4);
  }
}

// Stands in for the game's variables with one shared cell. Write ignores the index, and Read mixes
// the index with the stored number, so a result reveals both: index 3 with 7 stored reads as 307.
struct TGameVariables {
  static TScriptValue& Cell() {
    static TScriptValue cell;
    return cell;
  }
  static void Read(TScriptRuntime&, int32_t index, TScriptValue& v, TScriptThread&) {
    v = TScriptValue::Integer(index * 100 + ValueAsInteger(Cell()));
  }
  static void Write(TScriptRuntime&, int32_t, const TScriptValue& v, TScriptThread&) { Cell() = v; }
};

TEST(ScriptMachine, GameVariablesGoThroughTheHooks) {
  TScriptMachine m;
  m.rt().hooks.readGameVariable = TGameVariables::Read;
  m.rt().hooks.writeGameVariable = TGameVariables::Write;
  m.Globals(1);
  auto& c = m.code();
  c.EmitOpOperandPadded(TOpcode::LD_ADDR_ZKVAR, 2);
  c.EmitOpcode(TOpcode::PUSH);
  c.EmitOpOperand(TOpcode::LD_INT, 7);
  c.EmitOpcode(TOpcode::ST_TO_ADDR);
  c.EmitOpOperandPadded(TOpcode::LD_ZKVAR, 3);
  c.EmitOpOperandPadded(TOpcode::LD_ADDR_ZKVAR, 5);
  c.EmitOpcode(TOpcode::PPUSH);
  // Local 1 holds the address of game variable 5, so following it must end in the read hook as
  // well: 5 * 100 + 7 = 507.
  c.EmitOpTwoOperands(TOpcode::LD_FROM_VAR, 0, 1);
  c.EmitOpcode(TOpcode::END);
  // Five steps reach as far as LD_ZKVAR. Storing through a game variable's address has by then
  // called the write hook with 7.
  m.Run(5);
  EXPECT_EQ(ValueAsInteger(TGameVariables::Cell()), 7);
  EXPECT_EQ(ValueAsInteger(m.acc()), 307);
  m.Run();
  EXPECT_EQ(ValueAsInteger(m.acc()), 507);
  // The cell is static and outlives the machine, so its value is finalized here instead of being
  // carried beyond the test.
  TGameVariables::Cell().Finalize();
}

// function twice(x) begin result := x * 2 end; in a block: GLOBAL 1 := twice(21).
TEST(ScriptMachine, ProcedureCallsAndResults) {
  TScriptMachine m;
  m.Globals(1);
  auto& c = m.code();
  // The target 22 is written before the function exists. NOP2 pads the function to exactly that
  // length, and the ASSERT on Count guards the number if an instruction changes size.
  c.EmitOpOperand(TOpcode::GO, 22);          // 0: past the function
  const int32_t twice = c.Count();           // 2
  // The parameter x is local 1 of the called frame, and this pushed 0 becomes local 2, which holds
  // the result. For x = 21 the code multiplies 21 by 2 and stores 42 there.
  c.EmitOpOperand(TOpcode::LD_INT, 0);       // result starts as 0
  c.EmitOpcode(TOpcode::PPUSH);              // 4
  c.EmitOpTwoOperands(TOpcode::LD_ADDR_VAR, 0, 2);  // 5
  c.EmitOpcode(TOpcode::PUSH);               // 9
  c.EmitOpTwoOperands(TOpcode::LD_VAR, 0, 1);       // 10
  c.EmitOpcode(TOpcode::PUSH);               // 14
  c.EmitOpOperand(TOpcode::LD_INT, 2);       // 15
  c.EmitOpcode(TOpcode::MUL);                // 17
  c.EmitOpcode(TOpcode::ST_TO_ADDR);         // 18
  c.EmitOpcode(TOpcode::RET);                // 19 (LD_VAR result omitted: the accumulator holds it)
  c.EmitOpcode(TOpcode::NOP2);               // 20
  ASSERT_EQ(c.Count(), 22);
  c.EmitOpOperandPadded(TOpcode::LD_ADDR_GLOB, 1);  // 22
  c.EmitOpcode(TOpcode::PUSH);
  c.EmitOpOperand(TOpcode::LD_INT, 21);
  c.EmitOpcode(TOpcode::PPUSH);
  // The address of GLOBAL 1 waits on the value stack during the call. The function must leave that
  // stack as it found it, or the ST_TO_ADDR below would take the wrong target.
  c.EmitCall(twice, 0, 1);
  c.EmitOpcode(TOpcode::ST_TO_ADDR);
  c.EmitOpcode(TOpcode::END);
  m.Run();
  EXPECT_TRUE(m.thread().error.empty()) << m.thread().error;
  EXPECT_EQ(ValueAsInteger(m.Global(1)), 42);
  EXPECT_EQ(m.thread().paramDepth, 0);  // arguments and locals vanish on return
  EXPECT_EQ(m.thread().callDepth, 0);
  EXPECT_EQ(m.thread().valueDepth, 0);
}

// A function nested in a block reads the block's local through the display (k = 1), and a
// function nested in it reads both levels.
TEST(ScriptMachine, NestedFunctionsReachOuterLocals) {
  TScriptMachine m;
  m.Globals(1);
  auto& c = m.code();
  const TLabel body = c.NewLabel();
  // The operand of the GO at word 0 is word 1. The -1 emitted there is a placeholder that
  // PatchLabels replaces once the label has been placed.
  c.AddLabelReference(body, 1);
  c.EmitOpOperand(TOpcode::GO, -1);
  const int32_t inner = c.Count();  // inner(): the block's local 1 plus outer's parameter 1
  // Levels count outward from the running function: 0 is its own frame, 1 that of outer and 2 that
  // of the block. The sum is therefore 1000 + 5 = 1005.
  c.EmitOpTwoOperands(TOpcode::LD_VAR, 2, 1);
  c.EmitOpcode(TOpcode::PUSH);
  c.EmitOpTwoOperands(TOpcode::LD_VAR, 1, 1);
  c.EmitOpcode(TOpcode::PLUS);
  c.EmitOpcode(TOpcode::RET);
  const int32_t outer = c.Count();  // outer(p): calls inner
  // The second argument is the number of enclosing levels the callee can reach, two for inner and
  // one for outer; the third is the number of arguments.
  c.EmitCall(inner, 2, 0);
  c.EmitOpcode(TOpcode::RET);
  c.PlaceLabel(body, c.Count());
  c.PatchLabels();
  c.EmitOpOperand(TOpcode::LD_INT, 1000);
  c.EmitOpcode(TOpcode::PPUSH);              // the block's local 1
  c.EmitOpOperand(TOpcode::LD_INT, 5);
  c.EmitOpcode(TOpcode::PPUSH);
  c.EmitCall(outer, 1, 1);
  // Returning from outer removes its parameter, but the block has to drop its own local. The
  // accumulator keeps the result throughout.
  c.EmitOpOperand(TOpcode::PPOPN, 1);
  c.EmitOpcode(TOpcode::END);
  m.Run();
  EXPECT_TRUE(m.thread().error.empty()) << m.thread().error;
  EXPECT_EQ(ValueAsInteger(m.acc()), 1005);
  EXPECT_EQ(m.thread().paramDepth, 0);
}

// function fact(n): if n <= 1 then result := 1 else result := n * fact(n - 1).
void EmitFactorial(TScriptCode& c, bool withBase) {
  c.EmitOpOperand(TOpcode::GO, 0);  // patched below
  const int32_t fact = c.Count();
  const TLabel recurse = c.NewLabel(), done = c.NewLabel();
  c.EmitOpTwoOperands(TOpcode::LD_VAR, 0, 1);
  c.EmitOpcode(TOpcode::PUSH);
  // Without the base case n is compared with INT32_MIN, which a count down from 10 does not reach
  // before a stack is full.
  c.EmitOpOperand(TOpcode::LD_INT, withBase ? 1 : INT32_MIN);
  c.EmitOpcode(TOpcode::LESSEQUAL);
  // The reference names the operand word, which comes right after the opcode about to be emitted,
  // hence Count() + 1 before the emit.
  c.AddLabelReference(recurse, c.Count() + 1);
  c.EmitOpOperand(TOpcode::IFFALSE, -1);
  c.EmitOpOperand(TOpcode::LD_INT, 1);
  c.AddLabelReference(done, c.Count() + 1);
  c.EmitOpOperand(TOpcode::GO, -1);
  c.PlaceLabel(recurse, c.Count());
  c.EmitOpTwoOperands(TOpcode::LD_VAR, 0, 1);
  // n is kept on the value stack across the recursive call, one entry per level, and MUL takes it
  // back after the return.
  c.EmitOpcode(TOpcode::PUSH);
  c.EmitOpTwoOperands(TOpcode::LD_VAR, 0, 1);
  c.EmitOpcode(TOpcode::DEC);
  c.EmitOpcode(TOpcode::PPUSH);
  c.EmitCall(fact, 0, 1);
  c.EmitOpcode(TOpcode::MUL);
  c.PlaceLabel(done, c.Count());
  c.EmitOpcode(TOpcode::RET);
  // Word 1 is the operand of the leading GO. It can be filled in now that the function's end is
  // known, so that execution starts at the call of fact(10).
  c.SetWord(1, c.Count());
  c.EmitOpOperand(TOpcode::LD_INT, 10);
  c.EmitOpcode(TOpcode::PPUSH);
  c.EmitCall(fact, 0, 1);
  c.EmitOpcode(TOpcode::END);
  c.PatchLabels();
}

TEST(ScriptMachine, RecursionWorksAndTooDeepRecursionEndsTheThread) {
  TScriptMachine m;
  EmitFactorial(m.code(), true);
  m.Run();
  EXPECT_TRUE(m.thread().error.empty()) << m.thread().error;
  EXPECT_EQ(ValueAsInteger(m.acc()), 3628800);

  TScriptMachine deep;
  EmitFactorial(deep.code(), false);
  // The step limit bounds the test should the depth check ever fail to stop the recursion.
  deep.Run(1000000);
  EXPECT_FALSE(deep.thread().alive);
  // Each level uses the value, parameter and call stacks, so the test accepts an overflow message
  // from any of them.
  EXPECT_NE(deep.thread().error.find("stack overflow"), std::string::npos) << deep.thread().error;
  EXPECT_EQ(deep.warnings().back(), deep.thread().error);
}

TEST(ScriptMachine, DamagedCodeEndsTheThreadWithAnError) {
  struct Case {
    std::vector<int32_t> code;
    // Number of values pushed beforehand. One value is too few for an instruction that needs two,
    // and kThreadStackSize values leave no room for another push.
    int32_t valueDepth;
    const char* error;
  };
  // Raw words bypass the emit functions, so the interpreter itself has to check operands, variable
  // numbers and stack depths. In the cases with 99 and -4 the first step merely moves the
  // position, and the next one reports it as outside the code.
  const Case cases[] = {
      {{12}, 0, "Runtime error at 0: value stack underflow!"},
      {{47}, 0, "Runtime error at 0: value stack underflow!"},
      {{48}, 1, "Runtime error at 0: value stack underflow!"},
      {{46}, kThreadStackSize, "Runtime error at 0: value stack overflow!"},
      {{3, 99}, 0, "Runtime error at 99: code position outside the code!"},
      {{3, -4}, 0, "Runtime error at -4: code position outside the code!"},
      {{69}, 0, "Runtime error at 0: instruction runs past the end of the code!"},
      {{53, 1, 0, 0}, 0, "Runtime error at 0: GLOBAL variable 1 does not exist!"},
      {{59, 0, 0, 0}, 0, "Runtime error at 0: EXPORT variable 0 does not exist!"},
      {{74}, 0, "Runtime error at 0: call stack underflow!"},
      {{52, 2}, 0, "Runtime error at 0: parameter stack underflow!"},
      {{73, 0, 0, 1}, 0, "Runtime error at 0: call with a damaged frame!"},
      {{57, -1, 1, 0}, 0, "Runtime error at 0: local variable VAR[-1]: 1 does not exist!"},
  };
  for (const Case& k : cases) {
    TScriptMachine m;
    m.code().LoadWords(k.code.data(), static_cast<int32_t>(k.code.size()));
    for (int32_t i = 0; i < k.valueDepth; ++i) m.PushValue(I(i));
    m.Run(3);
    EXPECT_FALSE(m.thread().alive);
    EXPECT_EQ(m.thread().error, k.error) << k.code[0];
    // A further step must neither run anything nor overwrite the first error.
    m.Step();  // an ended thread stays ended
    EXPECT_EQ(m.thread().error, k.error);
  }
}

TEST(ScriptMachine, ThreadRecordLifecycle) {
  auto t = std::make_unique<TScriptThread>();
  TProcedureNode node;
  node.entry = 17;
  t->valueStack.Reserve(1);
  t->paramStack.Reserve(1);
  t->valueDepth = 1;
  t->valueStack[0] = L({I(1)});
  t->paramDepth = 1;
  t->paramStack[0] = S("x");
  t->accumulator = I(4);
  t->sync = false;
  // The record has been filled by hand to look like one used before. Starting it must reset the
  // depths, empty the old values, and turn sync back on, not just set the position to the node's
  // entry.
  StartThreadAt(*t, node);
  EXPECT_TRUE(t->alive);
  EXPECT_EQ(t->position, 17);
  EXPECT_EQ(t->procedure, &node);
  EXPECT_TRUE(t->sync);
  EXPECT_EQ(t->valueDepth + t->paramDepth + t->callDepth, 0);
  EXPECT_TRUE(t->valueStack[0].IsEmpty());
  EXPECT_TRUE(t->accumulator.IsEmpty());
  EXPECT_TRUE(PushThreadArgument(*t, I(3)));
  EXPECT_EQ(t->paramDepth, 1);
  // Raising the depth alone imitates a full stack without filling it; PushThreadArgument must then
  // refuse and return false. The depth is set back to 1 afterwards to match the one argument
  // really pushed.
  t->paramDepth = kThreadStackSize;
  EXPECT_FALSE(PushThreadArgument(*t, I(3)));
  t->paramDepth = 1;
}

}  // namespace
}  // namespace zk
