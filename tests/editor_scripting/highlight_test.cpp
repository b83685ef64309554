// The highlighter's tokens of one line and the carry of the comment state down the text.
#include "editor_fixture.h"

#include <gtest/gtest.h>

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

TEST(CarryWalk, SettingATextHighlightsEveryLineOnce) {
  TEditorFixture f;
  f.text.highlightVisits = 0;
  f.Set("a|b|c|d");
  EXPECT_EQ(f.text.highlightVisits, 4);
}

}  // namespace
}  // namespace zk::ed::test
