// The message log's wrapping of dialogue lines with a speaker's prefix, and its hint rows.
#include <gtest/gtest.h>

#include "engine/gameui/ULogForm.h"

namespace zk {
namespace {

// Every character 6 pixels wide.
int32_t Width6(const std::u16string& s) { return int32_t(s.size()) * 6; }

TEST(LogForm, WrapsASpeakerPrefixWithin39Characters) {
  const struct {
    std::u16string text;
    int32_t limit;
    std::vector<std::u16string> rows;
  } cases[] = {
      // The name only on the first row; the continuation rows start at the width of "Anna: ".
      {u"Anna: one two three four five six", 70, {u"Anna: one ", u"#36 two ", u"#36 three ", u"#36 four ", u"#36 five ", u"#36 six"}},
      // A colon after the 39th character makes no prefix.
      {std::u16string(40, u'x') + u": aa bb", 270, {std::u16string(40, u'x') + u": aa ", u"bb"}},
      // A word longer than the row is broken inside the word.
      {u"abcdefghij", 30, {u"abcd", u"efgh", u"ij"}},
      {u"short", 300, {u"short"}},
  };
  for (const auto& c : cases) EXPECT_EQ(WrapLogText(c.text, c.limit, Width6), c.rows) << std::string(c.text.begin(), c.text.end());
}

TEST(LogForm, HintRowJoinsTheFirstTwoParts) {
  EXPECT_EQ(HintLogRow(u"Title\rBody\rMore"), u"TitleBody");
  EXPECT_EQ(HintLogRow(u"Plain"), u"Plain");
}

}  // namespace
}  // namespace zk
