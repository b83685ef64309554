/*
 * Compiles small scripts through TCompileFixture and checks either the error text or, after
 * RunStarting, the values the script left in its module variables. Further tests look at the
 * compiled form itself: periodic procedures, event handlers, code words and size limits. The last
 * test covers the table of built-in functions and how a call reaches its handler. Fixtures share
 * process-wide hooks, so a test with several finishes with one before it builds the next.
 */
#include "engine/script/SBuiltins.h"
#include "engine/script/SScriptCompiler.h"
#include "engine/script/SScriptVerify.h"
#include "tests/script/compiler_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace zk {
namespace {

using test::TCompileFixture;

TEST(ScriptCompiler, CompileAndLinkMessages) {
  // Each source is compiled alone as module main, and the message shows which stage refused it.
  // Syntax, block and redefinition mistakes are compiling errors. Whether a name exists and is
  // used in the right way is settled only at linking, so "x := 1" inside a starting block passes
  // the compiler and then fails as undefined.
  const struct {
    const char* source;
    const char* message;
  } cases[] = {
      {"starting begin x := 1; end;", "Linking error at main line 1: undefined identifier 'x'!"},
      {"var x; starting begin x; end;", "Linking error at main line 1: variable 'x' used as a function!"},
      {"function f(var a); begin end; var x; starting begin f(x + 1); end;",
       "Linking error at main line 1: type of function 'f' don't match!"},
      {"function f(a, b); begin end; starting begin f(1); end;",
       "Linking error at main line 1: type of function 'f' don't match!"},
      {"function f(var a); begin end; starting begin f(all_units); end;",
       "Linking error at main line 1: read only variable 3 used as var parameter!"},
      {"function f; begin end; starting begin f := 1; end;",
       "Linking error at main line 1: function 'f' used as left value!"},
      {"function f(a); begin end; var x; starting begin x := f; end;",
       "Linking error at main line 1: function 'f' type don't match!"},
      {"function f; begin end; function g(var a); begin end; starting begin g(f); end;",
       "Linking error at main line 1: function 'f' used as var parameter!"},
      {"starting begin Rand(1); end;", "Linking error at main line 1: type of zk function 'Rand' don't match!"},
      {"var x; var X;", "Compiling error at main line 1: identifier redefined '$main:X'!"},
      {"starting; starting;", "Compiling error at main line 1: 'starting' block redefined!"},
      {"final; final;", "Compiling error at main line 1: 'final' block redefined!"},
      {"campaign begin end;", "Compiling error at main line 1: 'campaign' block in mission module!"},
      {"global x;", "Compiling error at main line 1: 'global' definition in mission module!"},
      {"starting global x; begin end;", "Compiling error at main line 1: 'global' definition inside program block!"},
      {"function f; export x; begin end;", "Compiling error at main line 1: 'export' definition inside program block!"},
      {"x := 1;", "Compiling error at main line 1: definition or trigger expected but 'x' found!"},
      {"starting begin continue; end;", "Compiling error at main line 1: command 'continue' outside of loop!"},
      {"starting break;", "Compiling error at main line 1: command 'break' outside of loop!"},
      {"every x do;", "Compiling error at main line 1: integer constant expected after EVERY!"},
      {"every 5 + y do;", "Compiling error at main line 1: integer constant expected in offset after EVERY!"},
      {"every 5 marked z do;", "Compiling error at main line 1: integer constant expected after MARKED!"},
      {"every 5 x;", "Compiling error at main line 1: 'do' or command expected but 'x' found!"},
      {"on Contact(a) do;", "Compiling error at main line 1: ',' expected but ')' found!"},
      {"on x do;", "Compiling error at main line 1: 'zk_event' expected but 'x' found!"},
      {"on UnitDestroyed(a) do; on UnitDestroyed(b) do;", "Compiling error at main line 1: Event 'UnitDestroyed' redeclared!"},
      {"var x; starting x := ;", "Compiling error at main line 1: Expression expected!"},
      {"function f begin end;", "Compiling error at main line 1: ';' or '(' expected but 'begin' found!"},
      {"function f(a b); begin end;", "Compiling error at main line 1: ',' or ')' expected but 'b' found!"},
      {"function f(1); begin end;", "Compiling error at main line 1: 'identifier' or 'var' expected but '1' found!"},
      {"function f; x;", "Compiling error at main line 1: 'begin' or definition expected but 'x' found!"},
      {"var x, y; starting begin x := 1 y := 2 end;", "Compiling error at main line 1: 'end' or command expected but 'y' found!"},
      {"var x; starting repeat x", "Compiling error at main line 1: 'until' or command expected but 'end_of_file' found!"},
      {"starting case 1 of else ; else ; end;", "Compiling error at main line 1: 'else' used twice in case command!"},
      {"starting case 1 of 1 a; end;", "Compiling error at main line 1: ':' expected but 'a' found!"},
      {"starting case 1 do", "Compiling error at main line 1: 'of' expected but 'do' found!"},
      {"var i; starting for i 1 to 2 do;", "Compiling error at main line 1: 'in', '=' or ':=' expected but '1' found!"},
      {"var i; starting for i := 1 do;", "Compiling error at main line 1: 'to' or 'downto' expected but 'do' found!"},
      {"starting for 1", "Compiling error at main line 1: 'identifier' expected but '1' found!"},
      {"starting tick 5;", "Compiling error at main line 1: '=' or ':=' expected but '5' found!"},
      {"starting Msg('a' 'b');", "Compiling error at main line 1: ')' or ',' expected but 'b' found!"},
      {"starting x := [1 2];", "Compiling error at main line 1: ',' or ']' expected but '2' found!"},
      {"starting x := (1;", "Compiling error at main line 1: ')' expected but ';' found!"},
      {"starting\nbegin\nend", "Compiling error at main line 3: ';' expected but 'end_of_file' found!"},
      {"starting begin x := a == b; end;", "Compiling error at main line 1: 'end' or command expected but '==' found!"},
  };
  for (const auto& c : cases) {
    TCompileFixture f;
    EXPECT_EQ(f.Compile(c.source), c.message) << c.source;
  }
}

TEST(ScriptCompiler, ErrorsNameTheSourceAndTheLine) {
  TCompileFixture f;
  EXPECT_EQ(f.Compile({{"first", "var a;"}, {"-off", "nonsense"}, {"third", "\n\nstarting a := 1;"}}),
            "Linking error at third line 3: undefined identifier 'a'!");
  // A parameter written with "var" twice stops the compilation without a message.
  TCompileFixture g;
  bool running = true;
  EXPECT_EQ(g.Compile({{"main", "function f(var var x); begin end;"}}, &running), "(stopped)");
  EXPECT_FALSE(running);
}

TEST(ScriptCompiler, ScopesAcrossModules) {
  TCompileFixture f;
  // own is a plain var of other, so Later in main can't see it, though the exported Helper can be
  // called from there.
  ASSERT_EQ(f.Compile({{"main", "export x; var y; starting begin x := Helper(3); y := Later(2); end;\n"
                                "function Later(n); begin result := n * 100 + own; end;"},
                       {"other", "var own, y; export function Helper(n); begin own := 5; y := 1; result := n + own; end;"}}),
            "Linking error at main line 2: undefined identifier 'own'!");
  TCompileFixture g;
  // main has an exported x and a plain x; other declares neither. Helper(3) sets own to 5, writes
  // 77 to the exported x and returns 3 + 5 = 8, which goes to main's plain x. Later(2) then gives
  // 2 * 100 + 8 = 208. Helper's y := 1 hits the y of other, not main's.
  ASSERT_EQ(g.Compile({{"main", "export x; var y, x; starting begin x := Helper(3); y := Later(2); end;\n"
                                "function Later(n); begin result := n * 100 + x; end;"},
                       {"other", "var own, y; export function Helper(n); begin own := 5; y := 1; x := 77; result := n + own; end;"}}),
            "");
  EXPECT_EQ(g.RunStarting(), "");
  EXPECT_EQ(g.Int("x"), 8);      // the module's own x hides the exported one
  EXPECT_EQ(g.Int("y"), 208);
  EXPECT_EQ(ValueAsInteger(g.rt().memory.exports[0]), 77);
}

// Thousands of names in the module scope, the same names in two modules, and names that differ
// only in case: each module sees its own, and a name given twice is refused however many came
// between.
TEST(ScriptCompiler, ManyNamesInTheScopes) {
  constexpr int kNames = 3000;
  // Writes kNames lines of declarations, one line with a summing function and one with an exported
  // setter, so text appended to it stands on line kNames + 3. Names are declared with a capital V
  // but partly used with a small one, to exercise lookup without case. With add = 1 the setter
  // stores 1, 10 and 100, and the sum is 111.
  auto module = [&](const std::string& base, int add) {
    std::string s;
    for (int i = 0; i < kNames; ++i) s += "var V" + std::to_string(i) + ";\n";
    s += "function Sum" + base + "; var k; begin for k := 0 to 0 do result := v0 + V1499 + v" +
         std::to_string(kNames - 1) + "; end;\n";
    s += "export function Set" + base + "; begin v0 := " + std::to_string(add) + "; V1499 := " +
         std::to_string(10 * add) + "; v" + std::to_string(kNames - 1) + " := " + std::to_string(100 * add) + "; end;\n";
    return s;
  };
  TCompileFixture f;
  // SetOther runs after SetMain and stores 2, 20 and 200 in names spelled the same, so a sum of
  // 111 rather than 222 shows that the modules' variables are separate.
  ASSERT_EQ(f.Compile({{"main", module("Main", 1) + "var r, q; starting begin SetMain; SetOther; r := SumMain; end;"},
                       {"other", module("Other", 2)}}),
            "");
  EXPECT_EQ(f.RunStarting(), "");
  EXPECT_EQ(f.Int("r"), 111);
  EXPECT_EQ(f.Int("v1499"), 0);  // the fixture reads names as written: the module keeps its own spelling
  EXPECT_EQ(f.Int("V1499"), 10);

  TCompileFixture g;
  EXPECT_EQ(g.Compile(module("Main", 1) + "var v2999;"),
            "Compiling error at main line " + std::to_string(kNames + 3) + ": identifier redefined '$main:v2999'!");
  TCompileFixture h;
  // Parameters clash without case too, but their names carry no "$main:" prefix, as they belong to
  // the function's scope.
  EXPECT_EQ(h.Compile(module("Main", 1) + "function F(a, b, A); begin end;"),
            "Compiling error at main line " + std::to_string(kNames + 3) + ": identifier redefined 'A'!");
  TCompileFixture k;
  EXPECT_EQ(k.Compile(module("Main", 1) + "var r; starting r := v3000;"),
            "Linking error at main line " + std::to_string(kNames + 3) + ": undefined identifier 'v3000'!");
}

TEST(ScriptCompiler, StatementsRun) {
  TCompileFixture f;
  ASSERT_EQ(f.Compile(R"(
var pv, c1, c2, c3, sum, down, rep, lst, idx, fa, swapped, nest, ex, wh, strs, rl, st, setv;
function Fact(n); begin if n <= 1 then result := 1 else result := n * Fact(n - 1); end;
function Swap(var a, var b); var t; begin t := a; a := b; b := t; end;
function Pass(var a); begin Swap(a, swapped); end;
function Outer(n);
var local;
  function Inner(k); begin result := local * k; end;
begin local := n + 1; result := Inner(10); end;
function FirstOver(list, limit); var v; begin
  for v in list do if v > limit then begin result := v; exit; end;
  result := -1;
end;
starting
var i, j;
begin
  case 3 of 1..2: c1 := 1; 3, 4: c1 := 2; else c1 := 3; end;
  case 9 of 1: c2 := 1; 2..5: c2 := 2; end;
  case 9 of 1: c3 := 1; else c3 := 5; end;
  for i := 1 to 4 do sum := sum + i;
  for i = 3 downto 1 do down := down * 10 + i;
  repeat rep := rep + 1; if rep = 2 then continue; until rep > 3;
  lst := [1, 2, 3,];
  idx := [[5, 6], [7, 8]][2][1];
  fa := Fact(5);
  swapped := 1; pv := 2; Pass(pv); swapped := swapped * 10 + pv;
  nest := Outer(4);
  ex := FirstOver([3, 9, 12], 8);
  while true do begin wh := wh + 1; if wh >= 3 then break; end;
  strs := 'a' & 1 & 'b';
  rl := 7 / 2;
  st := 2$30 + 0$1;
  setv := [1, 2, 3] union [3, 4] diff [1];
  for i := 1 to 3 do for j := 1 to 3 do if j = 2 then break;
end;
)"),
            "");
  EXPECT_EQ(f.RunStarting(), "");
  EXPECT_EQ(f.Int("c1"), 2);
  // No branch fits 9 and there is no else, so c2 keeps the 0 that an unassigned variable reads as.
  EXPECT_EQ(f.Int("c2"), 0);
  EXPECT_EQ(f.Int("c3"), 5);
  EXPECT_EQ(f.Int("sum"), 10);
  EXPECT_EQ(f.Int("down"), 321);
  EXPECT_EQ(f.Int("rep"), 4);
  EXPECT_EQ(ValueToText(f.Var("lst")), ValueToText(TScriptValue::List({TScriptValue::Integer(1), TScriptValue::Integer(2), TScriptValue::Integer(3)})));
  // Indexes count from 1: the second inner list is [7, 8] and its first item is 7.
  EXPECT_EQ(f.Int("idx"), 7);
  EXPECT_EQ(f.Int("fa"), 120);
  // Pass hands its own var parameter on to Swap, so the swap reaches pv itself: pv becomes 1,
  // swapped 2, and 2 * 10 + 1 = 21. Had Pass handed on a copy, pv would stay 2 and the result
  // would be 22.
  EXPECT_EQ(f.Int("swapped"), 21);
  EXPECT_EQ(f.Int("nest"), 50);
  // exit leaves at 9, the first item over 8, and keeps the result; without it the function's last
  // line would make it -1.
  EXPECT_EQ(f.Int("ex"), 9);
  EXPECT_EQ(f.Int("wh"), 3);
  EXPECT_EQ(ValueToText(f.Var("strs")), "a1b");
  EXPECT_DOUBLE_EQ(ValueAsReal(f.Var("rl")), 3.5);
  // a$b counts as (a * 60 + b) * 35: 2$30 is 150 * 35 = 5250, and 0$1 adds 35.
  EXPECT_EQ(f.Int("st"), 5285);
  // Worked from the left: the union holds 1, 2, 3 and 4, with the shared 3 kept once, and diff [1]
  // leaves three. Taking diff first would leave four.
  EXPECT_EQ(f.Var("setv").ListCount(), 3);
  // The compiled code passes the verifier that guards code read from files.
  const auto v = VerifyLoadedScript(f.rt());
  EXPECT_TRUE(v.ok) << v.error;
}

TEST(ScriptCompiler, PeriodicProceduresAndHandlers) {
  TCompileFixture f;
  ASSERT_EQ(f.Compile("var x; every 0$5 + 0$1 do; every 5 trigger x > 1 marked 3 do x := 0; do begin end;\n"
                      "on Contact(a, b) marked 4 do x := a + b; on EndTheMissionRaised do;"),
            "");
  // Procedures are stored in source order. 0$5 + 0$1 gives a period of 5 * 35 = 175 and an offset
  // of 35; a bare do gets period 1 and offset 0.
  auto& p = f.rt().memory.periodicProcedures;
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].period, 175);
  EXPECT_EQ(p[0].startOffset, 35);
  EXPECT_EQ(p[1].period, 5);
  EXPECT_EQ(p[1].mark, 3);
  EXPECT_EQ(p[2].period, 1);
  EXPECT_EQ(p[2].startOffset, 0);
  EXPECT_TRUE(p[2].enabled);
  // Handlers are found by event number, 29 for Contact and 20 for EndTheMissionRaised. The ASSERT
  // guards the dereferences that follow.
  ASSERT_TRUE(f.rt().memory.eventHandlers[29]);
  EXPECT_EQ(f.rt().memory.eventHandlers[29]->mark, 4);
  EXPECT_TRUE(f.rt().memory.eventHandlers[20]);
  // A periodic procedure disables itself when its body runs.
  auto thread = std::make_unique<TScriptThread>();
  StartThreadAt(*thread, p[2]);
  for (int i = 0; i < 100 && thread->alive; ++i) RunScriptThread(f.rt(), *thread);
  EXPECT_FALSE(p[2].enabled);
  // The handler's parameters are its first locals.
  StartThreadAt(*thread, *f.rt().memory.eventHandlers[29]);
  PushThreadArgument(*thread, TScriptValue::Integer(3));
  PushThreadArgument(*thread, TScriptValue::Integer(4));
  for (int i = 0; i < 100 && thread->alive; ++i) RunScriptThread(f.rt(), *thread);
  EXPECT_EQ(thread->error, "");
  EXPECT_EQ(f.Int("x"), 7);
}

TEST(ScriptCompiler, LinkerShapes) {
  TCompileFixture f;
  ASSERT_EQ(f.Compile("function Outer(a); var l; function Inner; begin result := l; end; begin result := Inner; end;"), "");
  // Inner's read of l is LD_VAR one level out, index 3 (a, result, l).
  bool found = false;
  // Looks for the opcode followed by its two operand words at each start position; the bound keeps
  // p + 2 inside the code.
  for (int32_t p = 0; p + 3 < f.rt().code.Count(); ++p)
    if (f.rt().code.Word(p) == Op(TOpcode::LD_VAR) && f.rt().code.Word(p + 1) == 1 && f.rt().code.Word(p + 2) == 3) found = true;
  EXPECT_TRUE(found);
  // A name of 120 characters is its first 100.
  TCompileFixture g;
  const std::string longName(120, 'n');
  // The use has an x after its 100 letters, which is cut off, so it names the declared variable.
  // Without the cut it would be undefined at linking.
  EXPECT_EQ(g.Compile("var " + longName + "; starting " + longName.substr(0, 100) + "x := 1;"), "");
}

TEST(ScriptCompiler, SourcesLongerThanTheCodeBufferFail) {
  TCompileFixture f;
  std::string source = "var x; starting begin\n";
  // 20000 assignments are more than the buffer holds, and the failure comes while compiling,
  // before any linking. The line it strikes on isn't pinned, only the kind of error, the module
  // and the limit in the text.
  for (int i = 0; i < 20000; ++i) source += "x := 1;\n";
  source += "end;";
  const std::string error = f.Compile(source);
  EXPECT_EQ(error.rfind("Compiling error at main line ", 0), 0u) << error;
  EXPECT_NE(error.find("65536"), std::string::npos);
  TCompileFixture g;
  // 300 nested parentheses must end in an error message about nesting, although the expression is
  // well formed.
  EXPECT_NE(g.Compile("starting x := " + std::string(300, '(') + "1" + std::string(300, ')') + ";").find("nested too deeply"),
            std::string::npos);
}

// The handlers registered below are lambdas without captures, so they hand what they received to
// the test through these globals.
int32_t g_randArgs[2];
std::string g_text;
int32_t g_listCount;

TEST(ScriptBuiltins, TableAndDispatcher) {
  EXPECT_STREQ(BuiltinName(12), "Rand");
  EXPECT_STREQ(BuiltinSignature(12), "ii");
  // The numbering has gaps: 514 has no name although 540 below does, so callers of BuiltinName
  // must allow for null.
  EXPECT_EQ(BuiltinName(514), nullptr);
  int32_t index = 0;
  EXPECT_TRUE(FindBuiltin("hidearea", index));
  EXPECT_EQ(index, 333);
  EXPECT_TRUE(FindBuiltin("MiniMapVideo_IsActive", index));
  EXPECT_EQ(index, 540);

  TCompileFixture f;
  // Arguments are converted to what the handler asks for: 2.6 is rounded to 3, the list passed to
  // SayEffect becomes text, and the lone 5 passed to CenterOnUnits becomes a list of one.
  ASSERT_EQ(f.Compile("var x, y; starting begin x := Rand(2.6, 6); SayEffect([1, 2]); CenterOnUnits(5); YouWin; y := 1; end;"), "");
  // The script's start registers the built-in families; these stand in for three of them.
  RegisterBuiltinHandler(12, [](TBuiltinCall& c) {
    g_randArgs[0] = c.I(1);
    g_randArgs[1] = c.I(2);
    c.result = TScriptValue::Integer(c.I(1) + c.I(2));
  });
  RegisterBuiltinHandler(96, [](TBuiltinCall& c) { g_text = c.S(1); });
  RegisterBuiltinHandler(85, [](TBuiltinCall& c) { g_listCount = c.L(1).ListCount(); });
  // YouWin stands for a built-in without a handler.
  const TBuiltinHandler youWin = BuiltinHandler(103);
  RegisterBuiltinHandler(103, nullptr);
  const std::string error = f.RunStarting();
  RegisterBuiltinHandler(103, youWin);
  EXPECT_EQ(g_randArgs[0], 3);
  EXPECT_EQ(g_randArgs[1], 6);
  EXPECT_EQ(f.Int("x"), 9);
  EXPECT_EQ(g_text, ValueToText(TScriptValue::List({TScriptValue::Integer(1), TScriptValue::Integer(2)})));
  EXPECT_EQ(g_listCount, 1);
  EXPECT_NE(error.find("VESK function \"YouWin\" is not available"), std::string::npos) << error;
  // The missing handler ends the thread with an error at YouWin, so y := 1 is never reached.
  EXPECT_EQ(f.Int("y"), 0);
  RegisterBuiltinHandler(12, nullptr);
  RegisterBuiltinHandler(96, nullptr);
  RegisterBuiltinHandler(85, nullptr);
}

}  // namespace
}  // namespace zk
