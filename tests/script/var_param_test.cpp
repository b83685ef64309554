// Var parameters: the callee reads and writes the caller's variable, whatever frame the variable
// lives in and however many calls the address is passed on through.
#include "compiler_fixture.h"
#include "script_machine.h"

#include <gtest/gtest.h>

namespace zk::test {
namespace {

constexpr const char* kHelpers = R"(
function Swap(var a, var b); var t; begin t := a; a := b; b := t; end;
function Pass(var x, var y); var pad; begin pad := 99; Swap(x, y); end;
function SetTo(var v, n); begin v := n; end;
function Inc(var v); begin v := v + 1; end;
function Inc2(var v); var pad1, pad2; begin pad1 := 1; pad2 := 2; Inc(v); Inc(v); end;
function Deep(var v, n); begin if n > 0 then Deep(v, n - 1) else v := v * 10 + 2; end;
function Append(var l, x); begin l := l ^ [x]; end;
function Count(var v); begin for v := 1 to 4 do; end;
function Each(var v, list); var sum; begin for v in list do sum := sum + v; result := sum; end;
)";

struct TCase {
  const char* name;
  const char* body;  // after the helpers; leaves its answer in the module variable r
  const char* expected;
};

TEST(ScriptVarParameters, WriteBackToTheCallersVariable) {
  const TCase cases[] = {
      {"locals of the starting block", "starting var a, b; begin a := 1; b := 2; Swap(a, b); r := a * 10 + b; end;", "21"},
      {"locals of a function, two levels",
       "function Run; var p, q; begin p := 3; q := 4; Pass(p, q); result := p * 10 + q; end; starting r := Run;", "43"},
      {"the callee's own local and its var parameter",
       "function Bump(var v); var own; begin own := 5; SetTo(own, 7); SetTo(v, v + own); end;\n"
       "starting var x; begin x := 1; Bump(x); r := x; end;",
       "8"},
      {"module and exported variables, two levels",
       "export e; var m; starting begin e := 10; m := 100; Inc2(e); Inc2(m); r := e * 1000 + m; end;", "12102"},
      {"a local of the enclosing function",
       "function Outer; var total;\n  function Inner; begin Inc2(total); end;\n"
       "begin total := 1; Inner; Inner; result := total; end; starting r := Outer;",
       "5"},
      {"through many recursive calls", "starting var x; begin x := 4; Deep(x, 6); r := x; end;", "42"},
      {"a list held in a local", "starting var l; begin l := [1]; Append(l, 2); Append(l, 3); r := l; end;", "[1,2,3]"},
      {"loop variables through the address",
       "starting var x, y, s; begin Count(x); s := Each(y, [5, 6, 7]); r := [x, y, s]; end;",
       "[5,7,18]"},  // a counting loop leaves its variable one step past the limit
      {"a var parameter passed to a plain parameter passes the value",
       "function Twice(n); begin result := n * 2; end; function Show(var v); begin result := Twice(v); end;\n"
       "starting var x; begin x := 3; Inc(x); r := Show(x); end;",
       "8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TCompileFixture f;
    ASSERT_EQ(f.Compile(std::string("var r;\n") + kHelpers + c.body), "");
    EXPECT_EQ(f.RunStarting(), "");
    EXPECT_EQ(ValueToText(f.Var("r")), c.expected);
  }
}

// No module declares GLOBAL variables, but compiled code may address them: a GLOBAL address
// passed on through two calls still names the variable.
TEST(ScriptVarParameters, GlobalAddressThroughTwoCalls) {
  TScriptMachine m;
  m.Globals(1);
  auto& c = m.code();
  c.EmitOpOperandPadded(TOpcode::LD_ADDR_GLOB, 1);  // 0
  c.EmitOpcode(TOpcode::PPUSH);                     // 4
  c.EmitCall(10, 0, 1);                             // 5
  c.EmitOpcode(TOpcode::END);                       // 9
  c.EmitOpTwoOperands(TOpcode::LD_VAR, 0, 1);       // 10: passes its var parameter on
  c.EmitOpcode(TOpcode::PPUSH);
  c.EmitCall(20, 0, 1);
  c.EmitOpcode(TOpcode::RET);                       // 19
  c.EmitOpTwoOperands(TOpcode::LD_VAR, 0, 1);       // 20: stores through it
  c.EmitOpcode(TOpcode::PUSH);
  c.EmitOpOperand(TOpcode::LD_INT, 42);
  c.EmitOpcode(TOpcode::ST_TO_ADDR);
  c.EmitOpcode(TOpcode::RET);
  m.Run();
  EXPECT_EQ(m.thread().error, "");
  EXPECT_EQ(ValueAsInteger(m.Global(1)), 42);
  EXPECT_EQ(m.thread().paramDepth, 0);
}

TEST(ScriptVarParameters, ListElementsAndExpressionsAreNoVariables) {
  TCompileFixture f;
  EXPECT_EQ(f.Compile(std::string(kHelpers) + "starting var l; begin l := [1, 2]; Inc(l[1]); end;"),
            "Linking error at main line 11: type of function 'Inc' don't match!");
}

// On the machine: a local's address handed to the parameter stack names the cell itself; an
// address that names no cell of the stack is a run-time error of the thread.
TEST(ScriptVarParameters, MachinePassesLocalsAsStackCells) {
  TScriptMachine m;
  m.PushParam(I(1));
  m.PushParam(I(2));
  auto& c = m.code();
  c.EmitOpTwoOperands(TOpcode::LD_ADDR_VAR, 0, 2);
  c.EmitOpcode(TOpcode::PPUSH);
  c.EmitOpTwoOperands(TOpcode::LD_ADDR_VAR, 0, 1);
  c.EmitOpcode(TOpcode::PPUSH);
  c.EmitOpcode(TOpcode::END);
  m.Run();
  ASSERT_EQ(m.thread().paramDepth, 4);
  EXPECT_EQ(ValueToText(m.thread().paramStack[2]), "STACK: 2");
  EXPECT_EQ(ValueToText(m.thread().paramStack[3]), "STACK: 1");

  TScriptMachine bad;
  bad.PushParam(TScriptValue::Address(kScopeStackCell, 5));
  bad.code().EmitOpTwoOperands(TOpcode::LD_FROM_VAR, 0, 1);
  bad.code().EmitOpcode(TOpcode::END);
  bad.Run();
  EXPECT_EQ(bad.thread().error, "Runtime error at 0: parameter stack cell 5 does not exist!");
}

}  // namespace
}  // namespace zk::test
