/*
 * Checks the script lexer by turning short sources into token lists and comparing kinds, texts,
 * values and error messages. Sources go through Lex, which collects tokens until the end of the
 * file, or through LexError, which turns a thrown error into its text. The name tables the lexer
 * consults are global, so the test that fills them with unit and area names must empty them again
 * before it ends.
 */
#include "engine/script/SScriptLexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zk {
namespace {

// A copy of the lexer's current token, taken because the lexer exposes one token at a time through
// its own fields.
struct TToken {
  int32_t kind;
  std::string text;
  // Its meaning follows the kind: the number itself for an integer, ticks for a time constant, an
  // index for a builtin or an event.
  int32_t value;
};

// All tokens of a source up to the end of the file.
std::vector<TToken> Lex(const std::string& source) {
  // Set afresh for each source because errors take their file name from here; the messages show
  // "main" without the plus sign.
  ScriptSourceNames() = TScriptSourceNames{{"+main"}, {}, 0};
  TScriptLexer lex;
  lex.Open(source);
  std::vector<TToken> tokens;
  // Open already reads the first token, so the loop stores before it advances; an empty source
  // gives an empty list.
  while (lex.kind != tkEndOfFile) {
    tokens.push_back({lex.kind, lex.text, lex.integerValue});
    lex.NextToken();
  }
  return tokens;
}

// Gives the message of the error that stops the lexing, or an empty string when the whole source
// is read. Tokens read before the error are lost.
std::string LexError(const std::string& source) {
  try {
    Lex(source);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

TEST(ScriptLexer, TimeConstantsAreTicks) {
  const struct {
    const char* text;
    // Minutes and seconds at 35 ticks a second: 2$30 is 150 seconds, so 5250. Halves round to the
    // even number: 0$1.5 is 52.5 and gives 52, 0$2.5 is 87.5 and gives 88. Blanks and comments may
    // stand after the dollar sign.
    int32_t ticks;
  } cases[] = {{"0$1", 35}, {"1$0", 2100}, {"2$30", 5250}, {"0$1.5", 52}, {"0$2.5", 88}, {"1$ {c} 2", 2170}};
  for (const auto& c : cases) {
    const auto t = Lex(c.text);
    ASSERT_EQ(t.size(), 1u) << c.text;
    EXPECT_EQ(t[0].kind, tkInteger) << c.text;
    EXPECT_EQ(t[0].value, c.ticks) << c.text;
  }
  // The text keeps the source spelling although the value is in ticks.
  EXPECT_EQ(Lex("2$30")[0].text, "2$30");
  EXPECT_EQ(LexError("5$ 'x'"), "Compiling error at main line 1: Time constant error!");
  EXPECT_EQ(LexError("1$2$3"), "Compiling error at main line 1: Time constant error!");
}

TEST(ScriptLexer, NumbersDotsAndOperators) {
  auto kinds = [](const std::string& s) {
    std::vector<int32_t> k;
    for (const auto& t : Lex(s)) k.push_back(t.kind);
    return k;
  };
  // The first dot must not be taken into the number, or the range would be read as a real.
  EXPECT_EQ(kinds("1..5"), (std::vector<int32_t>{tkInteger, tkDotDot, tkInteger}));
  // A single dot after a number with no digit behind it is swallowed: no token and no error.
  const auto threeX = Lex("3.x");
  ASSERT_EQ(threeX.size(), 2u);
  EXPECT_EQ(threeX[0].value, 3);
  EXPECT_EQ(threeX[1].text, "x");
  EXPECT_EQ(kinds("3."), (std::vector<int32_t>{tkInteger}));
  EXPECT_EQ(kinds("2.5"), (std::vector<int32_t>{tkReal}));
  EXPECT_EQ(kinds("x:=1"), (std::vector<int32_t>{tkIdentifier, tkAssign, tkInteger}));
  EXPECT_EQ(kinds("a<>b"), (std::vector<int32_t>{tkIdentifier, tkNotEqual, tkIdentifier}));
  EXPECT_EQ(kinds("a< >b"), (std::vector<int32_t>{tkIdentifier, tkLess, tkGreater, tkIdentifier}));
  // The operator stops at "<=" because no reserved word begins with "<=-"; the minus becomes its
  // own token.
  EXPECT_EQ(kinds("a<=-b"), (std::vector<int32_t>{tkIdentifier, tkLessEqual, tkMinus, tkIdentifier}));
}

TEST(ScriptLexer, NamesResolveInOrderIgnoringCase) {
  for (const char* w : {"BEGIN", "Begin", "begin"}) {
    const auto t = Lex(w);
    EXPECT_EQ(t[0].kind, tkBegin);
    // Reserved words come back in lower case, while plain identifiers keep their spelling.
    EXPECT_EQ(t[0].text, "begin");
  }
  EXPECT_EQ(Lex("MyName")[0].text, "MyName");
  EXPECT_EQ(Lex("UNIT_HUMAN")[0].kind, tkInteger);
  EXPECT_EQ(Lex("b_behemoth")[0].value, 37);
  EXPECT_EQ(Lex("Tick")[0].kind, tkGameVariable);
  EXPECT_EQ(Lex("hidearea")[0].kind, tkBuiltin);
  EXPECT_EQ(Lex("HIDEAREA")[0].value, 333);
  EXPECT_EQ(Lex("unitdestroyed")[0].kind, tkEvent);
  EXPECT_EQ(Lex("unitdestroyed")[0].value, 2);

  ScriptWorldNames().unitIdentifiers = [] {
    return std::vector<std::pair<std::string, int32_t>>{{"Alpha", 7}, {"alpha", 9}, {"", 10}};
  };
  ScriptWorldNames().areaNames = [] { return std::vector<std::string>{"North", "begin", "north"}; };
  // The lexer sees the new names only after both lists are rebuilt, so the sources are set first.
  BuildUnitIdentifierList();
  RefreshAreaNames();
  EXPECT_EQ(Lex("ALPHA")[0].kind, tkInteger);
  // Of two names differing only in case the first wins, so 7 and not 9.
  EXPECT_EQ(Lex("ALPHA")[0].value, 7);
  // Areas count from 1 in list order; the later "north" does not replace the first.
  EXPECT_EQ(Lex("north")[0].value, 1);
  EXPECT_EQ(Lex("begin")[0].kind, tkInteger);  // an area name hides the reserved word
  // The sources are cleared before the refresh, which would otherwise read the same areas again
  // and leave "begin" an integer for later tests.
  ScriptWorldNames() = TScriptWorldNames{};
  FreeUnitIdentifierList();
  RefreshAreaNames();
  EXPECT_EQ(Lex("alpha")[0].kind, tkIdentifier);
}

TEST(ScriptLexer, CommentsStringsAndTheEnd) {
  // A comment or a string left open is reported where it opens, not where the source ends.
  EXPECT_EQ(LexError("x { never closed\n y"), "Compiling error at main line 1: unterminated comment!");
  EXPECT_EQ(LexError("x\n\ny := 'open\n\n z"), "Compiling error at main line 3: unterminated string!");
  EXPECT_EQ(Lex("// line\nx")[0].text, "x");
  EXPECT_EQ(LexError("x }"), "Compiling error at main line 1: Character ignored '}'!");
  EXPECT_EQ(LexError("\n#"), "Compiling error at main line 2: Character ignored '#'!");
  EXPECT_EQ(LexError("'open"), "Compiling error at main line 1: unterminated string!");
  // A doubled quote is no escape: it ends one string and opens the next. A line break inside a
  // string is kept.
  const auto s = Lex("'a\nb''c'");
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].text, "a\nb");
  EXPECT_EQ(s[1].text, "c");
  // The explicit length keeps the zero byte in the string; the lexer takes that byte as the end,
  // so y is never read.
  const std::string zero("x\0 y", 4);
  const auto z = Lex(zero);
  ASSERT_EQ(z.size(), 1u);
  EXPECT_EQ(z[0].text, "x");
  // An error found at the end of a line reports the following line.
  EXPECT_EQ(LexError("x #\ny"), "Compiling error at main line 2: Character ignored '#'!");
  // Too large for 32 bits, so it must throw rather than wrap round.
  EXPECT_THROW(Lex("99999999999"), std::exception);
}

TEST(ScriptLexer, CommentsKeepTheLineCount) {
  // The line an error names after comments of every kind: braces over several lines, a line
  // comment, one at the very end, one right before a brace.
  const struct {
    const char* source;
    const char* error;
  } cases[] = {
      {"{ a\n b\n c } #", "Compiling error at main line 3: Character ignored '#'!"},
      {"{}\n{\n}\n\n#", "Compiling error at main line 5: Character ignored '#'!"},
      {"// one\n// two\n#", "Compiling error at main line 3: Character ignored '#'!"},
      {"x // { not a comment opening\n#", "Compiling error at main line 2: Character ignored '#'!"},
      {"x\n{ // }\n#", "Compiling error at main line 3: Character ignored '#'!"},
      {"x\n\n{ open\n\n", "Compiling error at main line 3: unterminated comment!"},
  };
  for (const auto& c : cases) EXPECT_EQ(LexError(c.source), c.error) << c.source;
  // The end of the source closes a line comment, unlike a brace comment, which must be closed
  // explicitly.
  const auto t = Lex("a // the end, with no line after it");
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].text, "a");
  EXPECT_TRUE(Lex("// only a comment").empty());
}

TEST(ScriptLexer, WordsStopWhereNoReservedWordGoesOn) {
  // A word grows while it is an identifier or still the beginning of a reserved word.
  const struct {
    const char* source;
    std::vector<int32_t> kinds;
  } cases[] = {
      {"_AND _xor _Not _or", {tkAndU, tkXorU, tkNotU, tkOrU}},
      {"_andx", {tkIdentifier}},
      {"a:=b==c/=d", {tkIdentifier, tkAssign, tkIdentifier, tkEqualEqual, tkIdentifier, tkSlashEqual, tkIdentifier}},
      {"x>=y<=z", {tkIdentifier, tkGreaterEqual, tkIdentifier, tkLessEqual, tkIdentifier}},
      {"(a^b)&[c]", {tkLParen, tkIdentifier, tkCaret, tkIdentifier, tkRParen, tkAmpersand, tkLBracket, tkIdentifier, tkRBracket}},
      {"DownTo downtox Div mod2", {tkDownto, tkIdentifier, tkDiv, tkIdentifier}},
  };
  // "_andx" passes through the complete word "_and" but goes on growing as an identifier, so the
  // longer reading wins; "mod2" does the same.
  for (const auto& c : cases) {
    std::vector<int32_t> kinds;
    for (const auto& t : Lex(c.source)) kinds.push_back(t.kind);
    EXPECT_EQ(kinds, c.kinds) << c.source;
  }
  // After a word a lone dot is an error, unlike the dot after a number.
  EXPECT_EQ(LexError("end;end."), "Compiling error at main line 1: Character ignored '.'!");
  EXPECT_EQ(FindReservedWord("DownTo"), tkDownto);
  // Zero means no match; a mere beginning of a reserved word does not count.
  EXPECT_EQ(FindReservedWord("down"), 0);
  EXPECT_EQ(FindReservedWord(""), 0);
  EXPECT_TRUE(IsReservedWordPrefix("dow"));
  EXPECT_TRUE(IsReservedWordPrefix(":"));
  EXPECT_FALSE(IsReservedWordPrefix("downtox"));
  // The empty text is refused, though strictly it begins every word.
  EXPECT_FALSE(IsReservedWordPrefix(""));
}

}  // namespace
}  // namespace zk
