/*
 * Splits one line of Pascal-like script into coloured tokens in a single pass. Every character has
 * a class, the class serves as the scan state, and a change of state ends one token and begins the
 * next; strings and comments hold their state until their closing mark. Identifiers are looked up
 * in the keyword set when they end. Each line is scanned by itself, and its open and close columns
 * record braces whose partner is not on the line.
 */
#include "editor/tools/EdHighlight.h"

#include <array>
#include <unordered_set>

namespace zk::ed {

namespace {

// States of the scan besides the character classes (1, the line comment, ends the scan at once).
constexpr uint8_t kStNone = 10, kStEnd = 11;
// These numbers are stored as the token's kind and passed to TokenRole, so they must agree with
// the tk constants.
constexpr uint8_t kClBlank = 0, kClIdent = 3, kClSymbol = 4, kClQuote = 5, kClDigit = 6, kClSlash = 7,
                  kClOpen = 8, kClClose = 9;

// The class of a character of the upper-cased line; small letters class as their capitals.
const std::array<uint8_t, 256>& CharClasses() {
  static const std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
      // Whatever the tests below do not name stays a symbol, tabs included. Bytes from 128 up
      // count as letters, so accented words stay whole.
      uint8_t k = kClSymbol;
      if (c == ' ') k = kClBlank;
      else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 128) k = kClIdent;
      else if (c == '\'') k = kClQuote;
      else if (c >= '0' && c <= '9') k = kClDigit;
      else if (c == '/') k = kClSlash;
      else if (c == '{') k = kClOpen;
      else if (c == '}') k = kClClose;
      t[c] = k;
    }
    return t;
  }();
  return table;
}

// Also the size of the buffer a word is upper-cased into, so a longer keyword needs a larger value
// here.
constexpr size_t kLongestKeyword = 14;  // RESOURCESTRING

const std::unordered_set<std::string_view>& KeywordSet() {
  // The views point at string literals, so they stay valid for the whole run. The repeated "ON"
  // collapses into one entry.
  static const std::unordered_set<std::string_view> set(HighlightKeywords().begin(), HighlightKeywords().end());
  return set;
}

}  // namespace

const std::vector<std::string_view>& HighlightKeywords() {
  // Compared in this order; "ON" stands twice.
  static const std::vector<std::string_view> words = {
      "AND", "ARRAY", "AS", "ASM", "AUTOMATED", "BEGIN", "CASE", "CLASS", "CONST", "CONSTRUCTOR",
      "DESTRUCTOR", "DISPINTERFACE", "DIV", "DO", "DOWNTO", "ELSE", "END", "EXCEPT", "EXPORT",
      "EXPORTS", "FILE", "FINALIZATION", "FINALLY", "FOR", "FUNCTION", "GOTO", "IF",
      "IMPLEMENTATION", "IN", "INHERITED", "INITIALIZATION", "INLINE", "INTERFACE", "IS", "LABEL",
      "LIBRARY", "MOD", "NIL", "NOT", "OBJECT", "OF", "ON", "OR", "OUT", "PACKED", "PRIVATE",
      "PROCEDURE", "PROGRAM", "PROTECTED", "PUBLIC", "PUBLISHED", "PROPERTY", "RAISE", "RECORD",
      "REPEAT", "RESOURCESTRING", "SET", "SHL", "SHR", "STRING", "THEN", "THREADVAR", "TO", "TRY",
      "TYPE", "UNIT", "UNTIL", "USES", "VAR", "WHILE", "WITH", "XOR", "BREAK", "CAMPAIGN",
      "CONTINUE", "EVERY", "EXIT", "FINAL", "GLOBAL", "NEXT", "ONTIME", "STARTING", "TRIGGER",
      "_AND", "_OR", "_XOR", "_NOT", "ON", "MARKED", "UNION", "DIFF", "ISECT"};
  return words;
}

bool IsHighlightKeyword(std::string_view word) {
  // The length test keeps the copy below inside its buffer and spares long words the lookup.
  if (word.empty() || word.size() > kLongestKeyword) return false;
  char upper[kLongestKeyword];
  for (size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    upper[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return KeywordSet().count(std::string_view(upper, word.size())) > 0;
}

TEdColourRole TokenRole(uint8_t kind) {
  switch (kind) {
    case tkBlanks: return crPlain;
    case tkLineComment: case tkBraceComment: case tkClosingBrace: return crComment;
    case tkKeyword: return crKeyword;
    case tkIdentifier: return crIdentifier;
    case tkSymbols: case tkSlash: return crSymbol;
    case tkString: return crString;
    case tkNumber: return crNumber;
    default: return crPlain;
  }
}

void HighlightLine(TEdLine& line) {
  auto& tokens = line.tokens;
  tokens.clear();
  line.closeColumn = 0;
  line.openColumn = 0;
  line.inComment = false;
  const std::string& text = line.text;
  // Trailing blanks are left out of the scan, and a line of nothing but blanks gets no tokens.
  int32_t n = static_cast<int32_t>(text.size());
  while (n > 0 && text[n - 1] == ' ') --n;
  if (n == 0) return;
  const auto& classes = CharClasses();

  uint8_t state = kStNone;
  int32_t current = -1;  // index of the current token
  // Ends the current token just before position i and begins one there in the present state. At
  // the end of the line it only does the former. Positions count from 1.
  auto startToken = [&](int32_t i) {
    if (current >= 0) tokens[current].length = i - tokens[current].start;
    if (state == kStEnd) return;
    tokens.push_back(TEdToken{i, 0, state, TokenRole(state)});
    current = static_cast<int32_t>(tokens.size()) - 1;
  };
  // Ends the token with character i included. With no state left, the next character begins a new
  // token even if it has the same class.
  auto closeToken = [&](int32_t i) {
    tokens[current].length = i - tokens[current].start + 1;
    state = kStNone;
  };

  // The extra step at n + 1 brings in the end state, which closes the last token and gives a final
  // identifier its keyword test.
  for (int32_t i = 1; i <= n + 1; ++i) {
    const uint8_t prev = state;
    const unsigned char c = i <= n ? static_cast<unsigned char>(text[i - 1]) : 0;
    state = i <= n ? classes[c] : kStEnd;
    if (prev == kClQuote) {
      // A doubled quote needs no special case: 'it''s' becomes two string tokens side by side.
      if (state == kClQuote) {
        closeToken(i);
      } else {
        if (c == '}' && i <= n && line.closeColumn == 0) line.closeColumn = i - 1;
        state = kClQuote;
      }
    } else if (prev == kClSlash) {
      if (state == kClSlash) {
        // The second slash turns the slash token into a comment reaching the last nonblank
        // character. In "x:=1 // a" it starts at 6 and has length 9 - 6 + 1 = 4.
        TEdToken& t = tokens[current];
        t.kind = tkLineComment;
        t.role = crComment;
        t.length = n - t.start + 1;
        state = kStNone;
        break;
      }
      startToken(i);
    } else if (prev == kClOpen) {
      // Quotes and slashes inside a brace comment are passed over; only a closing brace ends it.
      if (state == kClClose) closeToken(i);
      else state = kClOpen;
    } else if (prev == kClClose) {
      // A closing brace met outside a comment may end one begun on an earlier line; the first one
      // found is kept.
      if (line.closeColumn == 0) line.closeColumn = i - 1;
      tokens[current].role = crSymbol;
      // Symbols directly after the brace join its token, so "};" is one token.
      if (state != kClSymbol) startToken(i);
    } else if (state != prev) {
      // Digits continue an identifier, so "a1" is one token, but a letter after a number begins a
      // new one: "1a" gives two.
      if (prev == kClIdent && state == kClDigit) {
        state = kClIdent;
      } else {
        if (prev == kClIdent && current >= 0) {
          TEdToken& t = tokens[current];
          t.length = i - t.start;
          // The length is set first because the lookup needs it; the start counts from 1 and the
          // text from 0.
          if (IsHighlightKeyword(std::string_view(text).substr(t.start - 1, t.length))) {
            t.kind = tkKeyword;
            t.role = crKeyword;
          }
        }
        startToken(i);
      }
    }
  }
  // An unclosed string or brace comment runs to the last nonblank character. After a line comment
  // there is no state left, so its length stands.
  if (state != kStNone && current >= 0) tokens[current].length = n - tokens[current].start + 1;
  if (state == kClOpen) line.openColumn = n;
}

}  // namespace zk::ed
