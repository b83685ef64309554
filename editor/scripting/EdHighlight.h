// The script editor's highlighter: cuts one line of script text into coloured tokens with a small
// state machine over character classes, and marks where a brace comment begun on an earlier line
// ends and whether the line leaves one open. The carry of the inside-a-comment state down the
// following lines is done by the text (TEdText::UpdateHighlight).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zk::ed {

// Colour roles of the scheme; the display maps them to colours.
enum TEdColourRole : uint8_t {
  crPlain, crComment, crKeyword, crIdentifier, crSymbol, crString, crNumber,
  crBlock, crSearchHit, crGutter, crBreakPoint, crMarkedLine, kEdColourRoleCount
};

// Token kinds.
enum TEdTokenKind : uint8_t {
  tkBlanks = 0, tkLineComment = 1, tkKeyword = 2, tkIdentifier = 3, tkSymbols = 4, tkString = 5,
  tkNumber = 6, tkSlash = 7, tkBraceComment = 8, tkClosingBrace = 9
};

struct TEdToken {
  int32_t start = 0;   // first column
  int32_t length = 0;  // number of columns
  uint8_t kind = tkBlanks;
  uint8_t role = crPlain;  // the colours it is drawn in
};

// Token lists come from a pool of blocks in a few sizes: a text of many lines takes and gives
// back its lists without going to the general heap for each line.
void* TokenBlockTake(size_t bytes);
void TokenBlockGive(void* block, size_t bytes);

template <class T>
struct TEdTokenAllocator {
  using value_type = T;
  TEdTokenAllocator() = default;
  template <class U>
  TEdTokenAllocator(const TEdTokenAllocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(TokenBlockTake(n * sizeof(T))); }
  void deallocate(T* p, size_t n) { TokenBlockGive(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const TEdTokenAllocator<U>&) const { return true; }
};
using TEdTokens = std::vector<TEdToken, TEdTokenAllocator<TEdToken>>;

// One line of the text.
struct TEdLine {
  std::string text;  // without line break
  // The tokens; a line of a text set whole gets them only when first asked for
  // (TEdText::GetLine), the rest of its highlighting at once.
  mutable TEdTokens tokens;
  mutable bool tokensPending = false;
  int32_t closeColumn = 0;  // first "}" that ends a comment opened above; 0 = none
  int32_t openColumn = 0;   // line length when the line ends inside an open "{"; 0 otherwise
  bool inComment = false;   // the whole line lies inside a brace comment
  bool breakPoint = false;
};

// The colour role of a token kind.
TEdColourRole TokenRole(uint8_t kind);
// The word, upper-cased, is one of the highlighter's 92 keywords.
bool IsHighlightKeyword(std::string_view word);
// The keyword list in its order (92 entries, "ON" twice).
const std::vector<std::string_view>& HighlightKeywords();
// Rebuilds the tokens, close column and open column of the line; clears the in-comment flag.
void HighlightLine(TEdLine& line);
// The close column and open column alone, as HighlightLine sets them; the tokens are left
// pending (MakePendingTokens makes them). Clears the in-comment flag.
void HighlightMarks(TEdLine& line);
// Makes the tokens of a line whose tokens are pending.
void MakePendingTokens(const TEdLine& line);

}  // namespace zk::ed
