// The debugger's artifacts page: the research flag of every side and the icon states that are set.
#include "editor/scripting/EdDebugPages.h"

#include <gtest/gtest.h>

namespace zk::test {
namespace {

// Builds the expected page beside the real one and compares all lines at once, so order and
// spacing count too. Two lambdas supply the state: one tells which side has the research, the
// other gives a pair of numbers for a side and icon.
TEST(DebugArtifactsPage, EverySidesResearchAndOnlyTheIconsThatAreSet) {
  const auto page = ed::DebugArtifactsPage([](int32_t side) { return side == 2; },
                                           [](int32_t side, int32_t icon) {
                                             if (side == 1 && icon == 3) return std::pair<int32_t, int32_t>(5, -2);
                                             if (side == 1 && icon == 12) return std::pair<int32_t, int32_t>(0, 7);
                                             // A pair of zeros keeps an icon off the page; one
                                             // number other than zero is enough to list it, as 0,
                                             // 7 does for icon 12.
                                             return std::pair<int32_t, int32_t>(0, 0);
                                           });
  std::vector<std::string> lines;
  for (const auto& l : page) lines.push_back(l.text);
  std::vector<std::string> want{">>> Artifact technology research <<<"};
  for (int s = 0; s <= 8; ++s) want.push_back(" Side " + std::to_string(s) + (s == 2 ? ": Enabled" : ": Disabled"));
  want.push_back(" ");
  want.push_back(">>> Artifact icons state <<<");
  for (int s = 0; s <= 8; ++s) {
    want.push_back(" > Icons for SIDE " + std::to_string(s) + " <");
    if (s == 1) {
      want.push_back("      3: 5, -2");
      want.push_back("     12: 0, 7");
    }
  }
  EXPECT_EQ(lines, want);
}

}  // namespace
}  // namespace zk::test
