// The names the game gives the people of the sample data, by their nation's name group: the
// Arabians get Arabian names (and a few German ones), the Russians Russian and Ukrainian ones.
#include "engine/world/UWorldHooks.h"
#include "platform/text/CodePage.h"
#include "tests/common/InProcessGame.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zk {
namespace {

TEST(SampleNames, EachNationsPeopleGetTheNamesOfItsGroup) {
  if (!*test::kSampleGamePath) GTEST_SKIP() << "the sample game is not built";
  EXPECT_TRUE(test::RunInProcessGame("sample_names", [] {
    ASSERT_TRUE(WorldRuleHooks.randomName);
    struct TGroup {
      const char* who;
      int32_t group;
      std::set<std::string> allowed;  // every word a name of the group may hold
    } groups[] = {
        {"Arabian desert warriors", 2, {"Haddad", "Nasser", "Koch", "Omar", "Yusuf", "Frank", "Klaus", "Leila", "Nadia", "Greta"}},
        {"other Arabians", 3, {"Haddad", "Nasser", "Koch", "Omar", "Yusuf", "Frank", "Klaus", "Leila", "Nadia", "Greta"}},
        {"Russians", 4, {"Volkov", "Petrenko", "Ivan", "Pavel", "Nadia", "Olena"}},
    };
    for (const TGroup& g : groups)
      for (int sex = 0; sex <= 1; ++sex)
        for (int n = 0; n < 200; ++n) {
          const std::string name = WideToUtf8(WorldRuleHooks.randomName(g.group, sex, 0));
          std::string word;
          for (size_t i = 0; i <= name.size(); ++i) {
            if (i < name.size() && name[i] != ' ') {
              word += name[i];
              continue;
            }
            if (!word.empty()) {
              EXPECT_TRUE(g.allowed.count(word)) << g.who << ": " << name;
            }
            word.clear();
          }
        }
  }, {}));
}

}  // namespace
}  // namespace zk
