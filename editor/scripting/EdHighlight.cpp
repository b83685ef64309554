#include "editor/scripting/EdHighlight.h"

#include <array>
#include <atomic>
#include <cstring>
#include <new>
#include <thread>

// gcc leaves the scan's little helpers out of line unless told; clang inlines them anyway (and
// its inliner of this version does not take the attribute on a lambda).
#if defined(__GNUC__) && !defined(__clang__)
#define ZK_HIGHLIGHT_INLINE __attribute__((always_inline))
#else
#define ZK_HIGHLIGHT_INLINE
#endif

namespace zk::ed {

namespace {

// States of the scan besides the character classes (1, the line comment, ends the scan at once).
constexpr uint8_t kStNone = 10, kStEnd = 11;
constexpr uint8_t kClBlank = 0, kClIdent = 3, kClSymbol = 4, kClQuote = 5, kClDigit = 6, kClSlash = 7,
                  kClOpen = 8, kClClose = 9;

// The class of a character of the upper-cased line; small letters class as their capitals.
const std::array<uint8_t, 256>& CharClasses() {
  static const std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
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

constexpr size_t kLongestKeyword = 14;  // RESOURCESTRING

// The keywords by length and first letter: a word is compared only with the few that could match,
// each kept as its upper-case bytes packed into two 8-byte numbers (zeros behind the word).
struct TKeyword {
  uint64_t half[2] = {0, 0};
  // Built in registers: bytes stored one by one and read back as numbers would stall the load.
  template <class F>
  static TKeyword Packed(std::string_view w, F upper) {
    TKeyword k;
    for (size_t i = 0; i < w.size(); ++i) k.half[i / 8] |= uint64_t(static_cast<unsigned char>(upper(w[i]))) << (8 * (i % 8));
    return k;
  }
};
struct TKeywordBuckets {
  std::vector<TKeyword> at[kLongestKeyword + 1][28];
  static int Letter(char c) { return c == '_' ? 26 : (c >= 'A' && c <= 'Z') ? c - 'A' : 27; }
};

const TKeywordBuckets& KeywordBuckets();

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

namespace {

const TKeywordBuckets& KeywordBuckets() {
  static const TKeywordBuckets buckets = [] {
    TKeywordBuckets b;
    for (const std::string_view w : HighlightKeywords())
      b.at[w.size()][TKeywordBuckets::Letter(w[0])].push_back(TKeyword::Packed(w, [](char c) { return c; }));
    return b;
  }();
  return buckets;
}

inline char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool IsHighlightKeyword(std::string_view word) {
  if (word.empty() || word.size() > kLongestKeyword) return false;
  const auto& candidates = KeywordBuckets().at[word.size()][TKeywordBuckets::Letter(UpperAscii(word[0]))];
  if (candidates.empty()) return false;
  const TKeyword w = TKeyword::Packed(word, UpperAscii);
  for (const TKeyword& k : candidates)
    if (k.half[0] == w.half[0] && k.half[1] == w.half[1]) return true;
  return false;
}

namespace {

// The colour role of each token kind (and of the scan's states, which open tokens of their kind).
constexpr uint8_t kRoleOfKind[12] = {crPlain,  crComment, crKeyword, crIdentifier, crSymbol, crString,
                                     crNumber, crSymbol,  crComment, crComment,    crPlain,  crPlain};

}  // namespace

namespace {

// Blocks of 128-byte steps up to 4 KB, cut from large slabs and kept on a free list per size once
// given back; larger lists go to the heap. The slabs live as long as the program.
constexpr size_t kBlockStep = 128, kBlockSizes = 32, kSlabBytes = 256 * 1024;

struct TTokenBlocks {
  std::atomic_flag busy;  // held for a few instructions: a spin is cheaper than a mutex here
  std::vector<void*> free[kBlockSizes + 1];  // kept apart from the blocks: giving one back touches no block
  char* slab = nullptr;
  size_t slabLeft = 0;
};

TTokenBlocks& TokenBlocks() {
  static TTokenBlocks* blocks = new TTokenBlocks;  // never freed: lists may be given back at exit
  return *blocks;
}

size_t BlockSize(size_t bytes) { return (bytes + kBlockStep - 1) / kBlockStep; }

// Held by one thread at a time for a few instructions: another thread that finds it held gives
// its time slice away and tries again, and the holder need not wake anybody.
struct TBlocksLock {
  explicit TBlocksLock(TTokenBlocks& b) : blocks(b) {
    while (blocks.busy.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
  }
  ~TBlocksLock() { blocks.busy.clear(std::memory_order_release); }
  TTokenBlocks& blocks;
};

}  // namespace

void* TokenBlockTake(size_t bytes) {
  const size_t size = BlockSize(bytes);
  if (size == 0 || size > kBlockSizes) return ::operator new(bytes);
  TTokenBlocks& b = TokenBlocks();
  const TBlocksLock lock(b);
  if (!b.free[size].empty()) {
    void* block = b.free[size].back();
    b.free[size].pop_back();
    return block;
  }
  const size_t want = size * kBlockStep;
  if (b.slabLeft < want) {
    b.slab = static_cast<char*>(::operator new(kSlabBytes));
    b.slabLeft = kSlabBytes;
  }
  void* block = b.slab;
  b.slab += want;
  b.slabLeft -= want;
  return block;
}

void TokenBlockGive(void* block, size_t bytes) {
  const size_t size = BlockSize(bytes);
  if (size == 0 || size > kBlockSizes) {
    ::operator delete(block);
    return;
  }
  TTokenBlocks& b = TokenBlocks();
  const TBlocksLock lock(b);
  b.free[size].push_back(block);
}

TEdColourRole TokenRole(uint8_t kind) { return kind < 12 ? TEdColourRole(kRoleOfKind[kind]) : crPlain; }

namespace {

struct TMarks {
  int32_t closeColumn = 0, openColumn = 0;
};

// The tokens and the comment marks of a line's text.
TMarks ScanLine(const std::string& text, TEdTokens& out) {
  // Tokens are gathered in a scratch list and copied to the line at their exact number.
  thread_local std::vector<TEdToken> scratch;
  auto& tokens = scratch;
  tokens.clear();
  out.clear();
  TMarks line;
  int32_t n = static_cast<int32_t>(text.size());
  while (n > 0 && text[n - 1] == ' ') --n;
  if (n == 0) {
    out.shrink_to_fit();
    return line;
  }
  const auto& classes = CharClasses();

  uint8_t state = kStNone;
  int32_t current = -1;  // index of the current token
  auto startToken = [&](int32_t i) ZK_HIGHLIGHT_INLINE {
    if (current >= 0) tokens[current].length = i - tokens[current].start;
    if (state == kStEnd) return;
    tokens.push_back(TEdToken{i, 0, state, kRoleOfKind[state]});
    current = static_cast<int32_t>(tokens.size()) - 1;
  };
  auto closeToken = [&](int32_t i) ZK_HIGHLIGHT_INLINE {
    tokens[current].length = i - tokens[current].start + 1;
    state = kStNone;
  };
  // Inside a string or a brace comment: straight on to the character that closes it (its token
  // then ends there), or past the line end.
  auto runTo = [&](int32_t& i, char closing, uint8_t inside) ZK_HIGHLIGHT_INLINE {
    const void* at = i <= n ? std::memchr(text.data() + (i - 1), closing, size_t(n - (i - 1))) : nullptr;
    if (at) {
      i = int32_t(static_cast<const char*>(at) - text.data()) + 1;
      closeToken(i);
    } else {
      i = n + 1;
      state = inside;
    }
  };

  for (int32_t i = 1; i <= n + 1; ++i) {
    const uint8_t prev = state;
    const unsigned char c = i <= n ? static_cast<unsigned char>(text[i - 1]) : 0;
    state = i <= n ? classes[c] : kStEnd;
    if (prev == kClQuote) {
      // The first "}" inside the string marks the column before it.
      const int32_t from = i;
      runTo(i, '\'', kClQuote);
      if (line.closeColumn == 0)
        if (const void* brace = std::memchr(text.data() + (from - 1), '}', size_t(i - from)))
          line.closeColumn = int32_t(static_cast<const char*>(brace) - text.data());
    } else if (prev == kClSlash) {
      if (state == kClSlash) {
        TEdToken& t = tokens[current];
        t.kind = tkLineComment;
        t.role = crComment;
        t.length = n - t.start + 1;
        state = kStNone;
        break;
      }
      startToken(i);
    } else if (prev == kClOpen) {
      runTo(i, '}', kClOpen);
    } else if (prev == kClClose) {
      if (line.closeColumn == 0) line.closeColumn = i - 1;
      tokens[current].role = crSymbol;
      if (state != kClSymbol) startToken(i);
    } else if (state == prev) {
      // The token grows: pass over the rest of the run at once.
      while (i < n && classes[static_cast<unsigned char>(text[i])] == state) ++i;
    } else {
      if (prev == kClIdent && state == kClDigit) {
        state = kClIdent;
      } else {
        if (prev == kClIdent && current >= 0) {
          TEdToken& t = tokens[current];
          t.length = i - t.start;
          if (IsHighlightKeyword(std::string_view(text).substr(t.start - 1, t.length))) {
            t.kind = tkKeyword;
            t.role = crKeyword;
          }
        }
        startToken(i);
      }
    }
  }
  if (state != kStNone && current >= 0) tokens[current].length = n - tokens[current].start + 1;
  if (state == kClOpen) line.openColumn = n;
  out.assign(tokens.begin(), tokens.end());
  return line;
}

}  // namespace

void HighlightLine(TEdLine& line) {
  const TMarks marks = ScanLine(line.text, line.tokens);
  line.tokensPending = false;
  line.closeColumn = marks.closeColumn;
  line.openColumn = marks.openColumn;
  line.inComment = false;
}

void HighlightMarks(TEdLine& line) {
  line.tokens.clear();
  line.tokensPending = true;
  line.closeColumn = line.openColumn = 0;
  line.inComment = false;
  // The same states as the full scan, without tokens: plain text up to the next character that
  // matters, then a string or a brace comment straight on to its end.
  static const std::array<bool, 256> matters = [] {
    std::array<bool, 256> t{};
    for (const unsigned char c : {'\'', '{', '}', '/'}) t[c] = true;
    return t;
  }();
  const std::string& text = line.text;
  const char* const s = text.data();
  int32_t n = static_cast<int32_t>(text.size());
  while (n > 0 && s[n - 1] == ' ') --n;
  for (int32_t i = 0;;) {
    while (i < n && !matters[static_cast<unsigned char>(s[i])]) ++i;
    if (i >= n) break;
    const char c = s[i];
    if (c == '\'') {
      const void* quote = std::memchr(s + i + 1, '\'', size_t(n - i - 1));
      const int32_t end = quote ? int32_t(static_cast<const char*>(quote) - s) : n;
      if (line.closeColumn == 0)
        if (const void* brace = std::memchr(s + i + 1, '}', size_t(end - i - 1)))
          line.closeColumn = int32_t(static_cast<const char*>(brace) - s);  // the column before it
      if (!quote) break;
      i = end + 1;
    } else if (c == '{') {
      const void* brace = std::memchr(s + i + 1, '}', size_t(n - i - 1));
      if (!brace) {
        line.openColumn = n;
        break;
      }
      i = int32_t(static_cast<const char*>(brace) - s) + 1;
    } else if (c == '}') {
      if (line.closeColumn == 0) line.closeColumn = i + 1;
      ++i;
    } else if (i + 1 < n && s[i + 1] == '/') {
      break;  // the rest is a line comment
    } else {
      ++i;
    }
  }
}

void MakePendingTokens(const TEdLine& line) {
  if (!line.tokensPending) return;
  ScanLine(line.text, line.tokens);
  line.tokensPending = false;
}

}  // namespace zk::ed

#undef ZK_HIGHLIGHT_INLINE
