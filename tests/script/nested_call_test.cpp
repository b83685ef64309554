// Nested functions reach the frames of the functions they are declared in, whoever calls them:
// the function itself, a sibling, or a function nested deeper.
#include "compiler_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace zk::test {
namespace {

struct TNestedCase {
  const char* name;
  const char* source;  // leaves its answer in the module variable r
  const char* expected;
};

TEST(ScriptNestedFunctions, ReachTheirEnclosingFrames) {
  const TNestedCase cases[] = {
      {"a nested function calling itself",
       "function Outer(n); var acc;\n"
       "  function Down(k); begin acc := acc + k * n; if k > 1 then Down(k - 1); end;\n"
       "begin acc := 0; Down(4); result := acc; end;\n"
       "starting r := Outer(10);",
       "100"},
      {"siblings calling each other",
       "function Outer(n); var log;\n"
       "  function Even(k); begin log := log * 10 + k; if k > 0 then Odd(k - 1); end;\n"
       "  function Odd(k); begin log := log * 10 + k; if k > 0 then Even(k - 1); end;\n"
       "begin log := 0; Even(n); result := log; end;\n"
       "starting r := Outer(3);",
       "3210"},
      {"a deeper function calling one of its enclosing function's siblings",
       "function Outer; var a;\n"
       "  function Bump; begin a := a + 1; end;\n"
       "  function Mid; var b;\n"
       "    function Leaf; begin Bump; b := b + 10 + a; end;\n"
       "  begin b := 0; Leaf; Leaf; result := b; end;\n"
       "begin a := 0; result := Mid * 100 + a; end;\n"
       "starting r := Outer;",
       "2302"},
      {"a nested function of a block, recursive, reading the block's local",
       "starting var base;\n"
       "  function Sum(k); begin if k = 0 then result := base else result := k + Sum(k - 1); end;\n"
       "begin base := 1000; r := Sum(5); end;",
       "1015"},
      {"var parameters handed on between nested functions",
       "function Outer; var total, step;\n"
       "  function Add(var v, n); begin v := v + n * step; if n > 1 then Add(v, n - 1); end;\n"
       "  function Twice(var w); begin Add(w, 2); Add(total, 1); end;\n"
       "begin step := 10; total := 0; Twice(total); result := total; end;\n"
       "starting r := Outer;",
       "40"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TCompileFixture f;
    ASSERT_EQ(f.Compile(std::string("var r;\n") + c.source), "");
    EXPECT_EQ(f.RunStarting(), "");
    EXPECT_EQ(ValueToText(f.Var("r")), c.expected);
    // The same through the decoded code the scheduler runs.
    f.rt().memory.AllocateScriptVariables();
    auto thread = std::make_unique<TScriptThread>();
    StartThreadAt(*thread, *f.rt().memory.startingBlock);
    RunScriptThreadSteps(f.rt(), *thread, 1000000);
    EXPECT_EQ(thread->error, "");
    EXPECT_EQ(ValueToText(f.Var("r")), c.expected);
  }
}

}  // namespace
}  // namespace zk::test

namespace zk::test {
namespace {

// A list read past its end gives 0 in both paths; the editor's question comes once with the
// position, the index and the list, and "ignore further errors" silences it.
TEST(ListReadPastEnd, GivesZeroAndAsksTheEditorOnceWhenItIgnoresFurtherErrors) {
  static std::vector<std::string> asked;
  asked.clear();
  IgnoreListReadErrors = false;
  ListReadPastEndQuestion = [](const std::string& text) {
    asked.push_back(text);
    return true;
  };
  const char* source = "var l, a, b;\nstarting begin l := [4, 5]; a := l[2]; b := l[7] + l[9]; end;";
  TCompileFixture f;
  ASSERT_EQ(f.Compile(source), "");
  EXPECT_EQ(f.RunStarting(), "");
  EXPECT_EQ(f.Int("a"), 5);
  EXPECT_EQ(f.Int("b"), 0);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find("reading beyond end of list: 7 of [4,5], result set to 0, ignore further errors?!"),
            std::string::npos)
      << asked[0];
  EXPECT_EQ(asked[0].rfind("Runtime error at ", 0), 0u);
  // Through the decoded code the scheduler runs, asked again once the flag is cleared.
  IgnoreListReadErrors = false;
  asked.clear();
  f.rt().memory.AllocateScriptVariables();
  auto thread = std::make_unique<TScriptThread>();
  StartThreadAt(*thread, *f.rt().memory.startingBlock);
  RunScriptThreadSteps(f.rt(), *thread, 1000000);
  EXPECT_EQ(thread->error, "");
  EXPECT_EQ(f.Int("b"), 0);
  EXPECT_EQ(asked.size(), 1u);
  // The game asks nothing.
  ListReadPastEndQuestion = nullptr;
  IgnoreListReadErrors = false;
  TCompileFixture g;
  ASSERT_EQ(g.Compile(source), "");
  EXPECT_EQ(g.RunStarting(), "");
  EXPECT_EQ(g.Int("b"), 0);
}

}  // namespace
}  // namespace zk::test
