// The highlighter's tokens of one line and the carry of the comment state down the text.
#include "editor_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace zk::ed::test {
namespace {

// "role:text" of every token, blank-separated; roles p c k i s str n.
std::string Tokens(const std::string& text, int32_t* close = nullptr, int32_t* open = nullptr) {
  TEdLine line;
  line.text = text;
  HighlightLine(line);
  static const char* roles[] = {"p", "c", "k", "i", "s", "str", "n"};
  std::string out;
  for (const TEdToken& t : line.tokens) {
    if (!out.empty()) out += " ";
    out += std::string(roles[t.role]) + ":" + text.substr(size_t(t.start - 1), size_t(t.length));
  }
  if (close) *close = line.closeColumn;
  if (open) *open = line.openColumn;
  return out;
}

TEST(Highlighter, TokensOfALine) {
  struct TCase {
    const char* text;
    const char* tokens;
  } cases[] = {
      {"abc12 x", "i:abc12 p:  i:x"},
      {"12ab", "n:12 i:ab"},
      {"begin Begin BEGIN", "k:begin p:  k:Begin p:  k:BEGIN"},
      {"BEGINNER", "i:BEGINNER"},
      {"1/2", "n:1 s:/ n:2"},
      {"a // rest 'x' {", "i:a p:  c:// rest 'x' {"},
      {"x := 'a{b}' ;", "i:x p:  s::= p:  str:'a{b}' p:  s:;"},
      {"{ it's } y", "c:{ it's } p:  i:y"},
      {"};", "s:};"},
      {"} x", "s:} p:  i:x"},
      {"'open", "str:'open"},
      {"every 0$5 do", "k:every p:  n:0 s:$ n:5 p:  k:do"},
      {"a\tb", "i:a s:\t i:b"},
      {"   ", ""},
      {"on _and diff trigger", "k:on p:  k:_and p:  k:diff p:  k:trigger"},
  };
  for (const auto& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
}

TEST(Highlighter, CloseAndOpenColumns) {
  int32_t close = 0, open = 0;
  Tokens("abc { open", &close, &open);
  EXPECT_EQ(close, 0);
  EXPECT_EQ(open, 10);
  Tokens("rest } x", &close, &open);
  EXPECT_EQ(close, 6);
  EXPECT_EQ(open, 0);
  Tokens("s 'a}' x", &close, &open);
  EXPECT_EQ(close, 4);  // a "}" inside a string marks the column before it
  Tokens("{a} }", &close, &open);
  EXPECT_EQ(close, 5);
}

TEST(Highlighter, KeywordList) {
  EXPECT_EQ(HighlightKeywords().size(), 92u);
  EXPECT_TRUE(IsHighlightKeyword("resourcestring"));
  EXPECT_TRUE(IsHighlightKeyword("Isect"));
  EXPECT_FALSE(IsHighlightKeyword("sync"));
  EXPECT_FALSE(IsHighlightKeyword(""));
  EXPECT_FALSE(IsHighlightKeyword("RESOURCESTRINGS"));
}

TEST(CarryWalk, CommentFlagsFollowAnOpenBraceAndTheWalkStopsAtTheFirstUnchangedLine) {
  TEditorFixture f;
  std::string text = "{ open";
  for (int i = 2; i <= 30; ++i) text += i == 12 ? "|end }" : "|x";
  f.Set(text);
  for (int l = 2; l <= 11; ++l) EXPECT_TRUE(f.text.GetLine(l)->inComment) << l;
  EXPECT_FALSE(f.text.GetLine(12)->inComment);
  for (int l = 13; l <= 30; ++l) EXPECT_FALSE(f.text.GetLine(l)->inComment) << l;

  // A "}" typed into line 2 ends the comment there: lines 3 to 11 leave it; line 12 already
  // was outside and stops the walk.
  f.text.highlightVisits = 0;
  f.text.PutText(1, 2, TEdLink::Single, "}");
  EXPECT_FALSE(f.text.GetLine(2)->inComment);
  for (int l = 3; l <= 11; ++l) EXPECT_FALSE(f.text.GetLine(l)->inComment) << l;
  EXPECT_EQ(f.text.highlightVisits, 1 + 10);

  // An ordinary key inside the open comment visits its own line and the next.
  f.text.Undo();
  f.text.highlightVisits = 0;
  f.text.PutText(1, 5, TEdLink::Single, "y");
  EXPECT_TRUE(f.text.GetLine(5)->inComment);
  EXPECT_EQ(f.text.highlightVisits, 2);

  // Typing the "{" itself turns the following lines into comment up to the closing line.
  TEditorFixture g;
  g.Set("a|b|c|d}|e");
  g.text.highlightVisits = 0;
  g.text.PutText(1, 1, TEdLink::Single, "{");
  EXPECT_TRUE(g.text.GetLine(2)->inComment);
  EXPECT_TRUE(g.text.GetLine(3)->inComment);
  EXPECT_FALSE(g.text.GetLine(4)->inComment);
  EXPECT_FALSE(g.text.GetLine(5)->inComment);
  EXPECT_EQ(g.text.highlightVisits, 1 + 3);
}

// A text set whole gets its comment marks by a quicker scan and its tokens when a line is first
// asked for: both must be what the full highlight of each line gives. Every line of up to six
// characters made of a letter, a blank, a quote, both braces, a slash and a digit.
TEST(Highlighter, QuickCommentMarksEqualTheFullScan) {
  const char alphabet[] = {'a', ' ', '\'', '{', '}', '/', '1'};
  std::string line;
  size_t checked = 0;
  std::function<void()> each = [&] {
    TEdLine full, quick;
    full.text = quick.text = line;
    HighlightLine(full);
    HighlightMarks(quick);
    ASSERT_EQ(quick.closeColumn, full.closeColumn) << "[" << line << "]";
    ASSERT_EQ(quick.openColumn, full.openColumn) << "[" << line << "]";
    ++checked;
    if (line.size() == 6) return;
    for (const char c : alphabet) {
      line.push_back(c);
      each();
      line.pop_back();
      if (testing::Test::HasFatalFailure()) return;
    }
  };
  each();
  EXPECT_EQ(checked, size_t(1 + 7 + 49 + 343 + 2401 + 16807 + 117649));

  // The tokens made later are the full scan's, and the comment state of the lines is the same as
  // highlighting each line in turn gives.
  TEditorFixture f;
  f.Set("a := 'x}' { open|still // in|b } c 'y'|{ c } //d|e}");
  const char* const lines[] = {"a := 'x}' { open", "still // in", "b } c 'y'", "{ c } //d", "e}"};
  const bool inComment[] = {false, true, false, false, false};
  for (int32_t l = 1; l <= 5; ++l) {
    TEdLine alone;
    alone.text = lines[l - 1];
    HighlightLine(alone);
    const TEdLine* got = f.text.GetLine(l);
    ASSERT_EQ(got->tokens.size(), alone.tokens.size()) << l;
    for (size_t k = 0; k < got->tokens.size(); ++k) {
      EXPECT_EQ(got->tokens[k].start, alone.tokens[k].start) << l;
      EXPECT_EQ(got->tokens[k].length, alone.tokens[k].length) << l;
      EXPECT_EQ(got->tokens[k].role, alone.tokens[k].role) << l;
    }
    EXPECT_EQ(got->closeColumn, alone.closeColumn) << l;
    EXPECT_EQ(got->inComment, inComment[l - 1]) << l;
  }
}

TEST(CarryWalk, SettingATextHighlightsEveryLineOnce) {
  TEditorFixture f;
  f.text.highlightVisits = 0;
  f.Set("a|b|c|d");
  EXPECT_EQ(f.text.highlightVisits, 4);
}

}  // namespace
}  // namespace zk::ed::test
