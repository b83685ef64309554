// The debugger's pages of a compiled script: variables with their tags, triggers, tags and a
// thread's state.
#include "editor/scripting/EdDebugPages.h"
#include "tests/script/compiler_fixture.h"

#include <gtest/gtest.h>

namespace zk::test {
namespace {

// Compares the pages with exact texts, first for a small script that is compiled, started and run
// through its starting trigger, then for tags and a thread filled in by hand. Lines that stand for
// a variable or trigger carry a tag number, and DebugTriggerOfTag leads from such a number back to
// the trigger.
TEST(DebugPages, VariablesTriggersAndValueTexts) {
  TCompileFixture fx;
  ASSERT_EQ(fx.Compile("var count, s; export e;\n"
                       "starting begin count := 3; s := [1, 'a', [], 2.5]; end;\n"
                       "every 5 + 2 marked 3 do count := 1;\n"
                       "on UnitDestroyed(u) do e := u;"),
            "");
  StartScript(fx.rt());
  // Only the starting body runs, which gives count and s their values; e is set by a trigger that
  // has not fired and so shows "---".
  fx.RunStarting();
  const auto vars = ed::DebugVarsPage(fx.rt());
  ASSERT_EQ(vars.size(), 9u);
  EXPECT_EQ(vars[0].text, ">>>>> EXPORT VARIABLES <<<<<");
  EXPECT_EQ(vars[2].text, "                   e: ---");
  EXPECT_EQ(vars[2].tag, 1);
  EXPECT_EQ(vars[4].text, ">>>>> MODULE VARIABLES <<<<<");
  EXPECT_EQ(vars[6].text, "      main     count: 3");
  // 65537 is 65536 + 1, which keeps it apart from tag 1 of the exported e.
  EXPECT_EQ(vars[6].tag, 65537);
  EXPECT_EQ(vars[7].text, "      main         s: [1,\"a\",[],2.5]");
  const auto triggers = ed::DebugTriggersPage(fx.rt(), [](int32_t source, int32_t line) {
    return "src" + std::to_string(source) + ":" + std::to_string(line);
  });
  ASSERT_EQ(triggers.size(), 5u);
  EXPECT_EQ(triggers[0].text.substr(0, 8), "S       ");
  EXPECT_EQ(triggers[2].text, "+  [3]  src0:3");
  EXPECT_EQ(triggers[2].tag, 2);
  EXPECT_EQ(triggers[4].text, "+       src0:4");
  ASSERT_NE(ed::DebugTriggerOfTag(fx.rt(), triggers[4].tag), nullptr);
  EXPECT_EQ(ed::DebugTriggerOfTag(fx.rt(), 1), nullptr);
}

TEST(DebugPages, TagsMarkTheirGapsAndThreadsTheirWaits) {
  const auto tags = ed::DebugTagsPage({{3, 10}, {4, -1}, {7, 0}});
  std::vector<std::string> lines;
  for (const auto& l : tags) lines.push_back(l.text);
  // The jump from 4 to 7 gives a single " - ", not one for each absent number, and another one
  // closes the list.
  EXPECT_EQ(lines, (std::vector<std::string>{">>> TAGS (integers) <<<", "Tag 3 ...... 10", "Tag 4 ...... -1", " - ",
                                             "Tag 7 ...... 0", " - "}));
  TScriptThread t;
  t.position = 12;
  t.waitKind = 3;
  t.waitCounter = 4;
  t.waitHandle = 9;
  EXPECT_EQ(ed::DebugThreadState(t), (std::vector<std::string>{"Ac: ---", "PC: 12", "Waiting 4 and playing sound 9"}));
}

}  // namespace
}  // namespace zk::test
