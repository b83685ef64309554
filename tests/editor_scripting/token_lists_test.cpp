// The highlighter's token lists come from a shared pool: texts loaded, edited and dropped one
// after another, lines short and far longer than the pool's blocks, keep the very tokens that a
// line highlighted alone gets.
#include "editor_fixture.h"

#include <gtest/gtest.h>

namespace zk::ed::test {
namespace {

std::vector<TEdToken> Alone(const std::string& text) {
  TEdLine line;
  line.text = text;
  HighlightLine(line);
  return {line.tokens.begin(), line.tokens.end()};
}

void ExpectTokensAsAlone(const TEdText& t) {
  for (int32_t l = 1; l <= t.LineCount(); ++l) {
    const TEdLine* line = t.GetLine(l);
    const std::vector<TEdToken> got(line->tokens.begin(), line->tokens.end()), want = Alone(line->text);
    ASSERT_EQ(got.size(), want.size()) << "line " << l;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].start, want[i].start) << "line " << l;
      EXPECT_EQ(got[i].length, want[i].length) << "line " << l;
      EXPECT_EQ(got[i].kind, want[i].kind) << "line " << l;
      EXPECT_EQ(got[i].role, want[i].role) << "line " << l;
    }
  }
}

TEST(TokenLists, PooledListsMatchALineHighlightedAlone) {
  std::string source;
  for (int i = 0; i < 120; ++i) {
    std::string line = "  if x" + std::to_string(i) + " then";
    for (int k = 0; k < i * 3; ++k) line += " a 'b' 1";  // up to some 2,000 tokens
    source += line + "\r\n";
  }
  for (int round = 0; round < 3; ++round) {
    TEditorFixture f;
    f.text.SetText(source);
    ExpectTokensAsAlone(f.text);
    // Edits give lists back and take new ones of other sizes.
    for (int32_t l = 1; l <= f.text.LineCount(); l += 7) {
      f.text.SetCursorPos(3, l);
      f.Type(round == 1 ? "{ x" : "do y := 'z' ");
    }
    ExpectTokensAsAlone(f.text);
  }
}

}  // namespace
}  // namespace zk::ed::test
