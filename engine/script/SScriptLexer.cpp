#include "engine/script/SScriptLexer.h"

#include "engine/foundation/KeywordTable.h"
#include "engine/foundation/S_DecimalSeperator.h"
#include "engine/foundation/tsoubor.h"
#include "engine/script/SBuiltins.h"
#include "engine/script/SScriptNameIndex.h"
#include "engine/script/SScriptNames.h"
#include "engine/script/SScriptValue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace zk {

// ---------------------------------------------------------------------------------------------
// Reserved words

const std::string& TokenKindText(int32_t kind) { return KeywordText(252 + kind); }

// The reserved words as a tree of their letters (lower case): a word is scanned one step down the
// tree per character, so whether the text read so far can still grow into a reserved word, and
// which word it is, costs no look-up of its own.
class TReservedWords {
 public:
  TReservedWords() {
    nodes_.emplace_back();
    texts_.push_back(nullptr);
    for (int32_t k = 1; k <= kReservedWordCount; ++k) {
      texts_.push_back(&TokenKindText(k));
      int32_t node = 0;
      for (char c : AsciiLowerText(TokenKindText(k))) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= kAlphabet) {
          node = -1;
          break;
        }
        if (nodes_[static_cast<size_t>(node)].next[u] == 0) {
          nodes_[static_cast<size_t>(node)].next[u] = static_cast<int16_t>(nodes_.size());
          nodes_.emplace_back();
        }
        node = nodes_[static_cast<size_t>(node)].next[u];
      }
      if (node > 0 && nodes_[static_cast<size_t>(node)].word == 0) nodes_[static_cast<size_t>(node)].word = static_cast<int16_t>(k);
    }
  }
  // The node reached from `node` by the character c; -1 when no reserved word goes on that way
  // (and from -1 on).
  int32_t Step(int32_t node, char c) const {
    const auto u = static_cast<unsigned char>(AsciiLower(c));
    if (node < 0 || u >= kAlphabet) return -1;
    const int16_t next = nodes_[static_cast<size_t>(node)].next[u];
    return next == 0 ? -1 : next;
  }
  // The reserved word that ends at `node`, or 0.
  int32_t Word(int32_t node) const { return node <= 0 ? 0 : nodes_[static_cast<size_t>(node)].word; }
  // The text of reserved word k (1 to kReservedWordCount) as the keyword table writes it.
  const std::string& Text(int32_t k) const { return *texts_[static_cast<size_t>(k)]; }

 private:
  static constexpr unsigned kAlphabet = 128;
  struct TNode {
    int16_t next[kAlphabet] = {};
    int16_t word = 0;
  };
  std::vector<TNode> nodes_;
  std::vector<const std::string*> texts_;
};

namespace {

const TReservedWords& Reserved() {
  static const TReservedWords r;
  return r;
}

int32_t ReservedNode(std::string_view text) {
  int32_t node = text.empty() ? -1 : 0;
  for (char c : text) node = Reserved().Step(node, c);
  return node;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Letters and digits (the characters an identifier goes on with), by a table.
struct TWordCharacters {
  bool is[256] = {};
  constexpr TWordCharacters() {
    for (int c = 0; c < 256; ++c)
      is[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= '0' && c <= '9');
  }
};
constexpr TWordCharacters kWordCharacters;
bool IsWordCharacter(char c) { return kWordCharacters.is[static_cast<unsigned char>(c)]; }

}  // namespace

// The fixed vocabulary in look-up order: constants, game variables, built-ins, events.
struct TVocabularyEntry {
  int32_t kind;
  int32_t value;
};
class TScriptVocabulary : public TCaseFreeTable<TVocabularyEntry> {};

namespace {

const TScriptVocabulary& Vocabulary() {
  static const TScriptVocabulary table = [] {
    TScriptVocabulary m;
    for (const auto& c : ScriptConstants) m.Add(c.name, TVocabularyEntry{tkInteger, c.value});
    for (int32_t i = 0; i < kScriptGameVariableCount; ++i)
      m.Add(ScriptGameVariables[i].name, TVocabularyEntry{tkGameVariable, i + 1});
    for (int32_t i = 0; i < kBuiltinCount; ++i)
      if (BuiltinTable[i].name[0]) m.Add(BuiltinTable[i].name, TVocabularyEntry{tkBuiltin, i + 1});
    for (int32_t i = 0; i < 62; ++i) m.Add(ScriptEventNames[i].name, TVocabularyEntry{tkEvent, i + 1});
    return m;
  }();
  return table;
}

// Whether every name of the vocabulary is an identifier (a word with any other character then
// needs no look-up there).
bool VocabularyOfIdentifiers() {
  static const bool all = [] {
    for (const auto& c : ScriptConstants)
      if (!IsValidIdentifier(c.name)) return false;
    for (int32_t i = 0; i < kScriptGameVariableCount; ++i)
      if (!IsValidIdentifier(ScriptGameVariables[i].name)) return false;
    for (int32_t i = 0; i < kBuiltinCount; ++i)
      if (BuiltinTable[i].name[0] && !IsValidIdentifier(BuiltinTable[i].name)) return false;
    for (int32_t i = 0; i < 62; ++i)
      if (!IsValidIdentifier(ScriptEventNames[i].name)) return false;
    return true;
  }();
  return all;
}

}  // namespace

int32_t FindReservedWord(std::string_view text) { return Reserved().Word(ReservedNode(text)); }

bool IsReservedWordPrefix(std::string_view text) { return ReservedNode(text) > 0; }

bool IsValidIdentifier(std::string_view text) {
  if (text.empty() || !IsLetter(text[0])) return false;
  for (char c : text.substr(1))
    if (!IsLetter(c) && !IsDigit(c)) return false;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Units, areas, sources, messages

TScriptWorldNames& ScriptWorldNames() {
  static TScriptWorldNames names;
  return names;
}

namespace {
std::unique_ptr<TNameIndex> g_unitList;
std::vector<std::pair<std::string, int32_t>> g_unitPairs;  // the spelling given, for saves
TNameIndex g_areaNames;
}  // namespace

void SetUnitIdentifierList(const std::vector<std::pair<std::string, int32_t>>& pairs) {
  if (!g_unitList) g_unitList = std::make_unique<TNameIndex>();
  g_unitList->Clear();
  g_unitPairs.clear();
  for (const auto& [name, number] : pairs) {
    int32_t known = 0;
    if (name.empty() || g_unitList->Find(name, known)) continue;
    g_unitList->Add(name, number);
    g_unitPairs.emplace_back(name, number);
  }
}

void BuildUnitIdentifierList() {
  auto& source = ScriptWorldNames().unitIdentifiers;
  SetUnitIdentifierList(source ? source() : std::vector<std::pair<std::string, int32_t>>{});
}

void FreeUnitIdentifierList() {
  g_unitList.reset();
  g_unitPairs.clear();
}
std::vector<std::pair<std::string, int32_t>> UnitIdentifierPairs() { return g_unitPairs; }
bool UnitIdentifierListExists() { return g_unitList != nullptr; }

bool FindUnitIdentifier(std::string_view text, int32_t& number) { return g_unitList && g_unitList->Find(text, number); }

void RefreshAreaNames() {
  g_areaNames.Clear();
  auto& source = ScriptWorldNames().areaNames;
  if (!source) return;
  const std::vector<std::string> names = source();
  for (size_t i = 0; i < names.size(); ++i) g_areaNames.Add(names[i], static_cast<int32_t>(i + 1));
}

bool FindAreaName(std::string_view text, int32_t& number) { return g_areaNames.Find(text, number); }

std::function<void(int32_t line)>& LexerProgress() {
  static std::function<void(int32_t line)> progress;
  return progress;
}

TScriptSourceNames& ScriptSourceNames() {
  static TScriptSourceNames names;
  return names;
}

std::string TScriptSourceNames::Name(int32_t index) const {
  const int32_t missions = static_cast<int32_t>(missionSources.size());
  if (index >= 0 && index < missions) {
    const std::string& entry = missionSources[static_cast<size_t>(index)];
    return entry.empty() ? entry : entry.substr(1);
  }
  const int32_t library = index - missions;
  if (library >= 0 && library < static_cast<int32_t>(librarySources.size())) return librarySources[static_cast<size_t>(library)];
  return std::string();
}

void RaiseCompileErrorAt(int32_t line, const std::string& message) {
  const auto& s = ScriptSourceNames();
  throw ECompileError("Compiling error at " + s.Name(s.current) + " line " + std::to_string(line) + ": " + message + "!",
                      s.current, line);
}

void RaiseLinkError(int32_t sourceIndex, int32_t line, const std::string& message) {
  throw ECompileError("Linking error at " + ScriptSourceNames().Name(sourceIndex) + " line " + std::to_string(line) +
                          ": " + message + "!",
                      sourceIndex, line);
}

// ---------------------------------------------------------------------------------------------
// The lexer

void TScriptLexer::Open(std::string source) {
  reserved_ = &Reserved();
  vocabulary_ = &Vocabulary();
  vocabularyOfIdentifiers_ = VocabularyOfIdentifiers();
  const size_t zero = source.find('\0');
  if (zero != std::string::npos) source.resize(zero);
  source_ = std::move(source);
  pos_ = 0;
  line = 1;
  reportedLine_ = 0;
  afterNumberDot_ = false;
  kind = tkEndOfFile;
  text.clear();
  statementText.clear();
  lookahead_ = 0;
  ReadSourceChar();
  NextToken();
}

void TScriptLexer::Close() {
  source_.clear();
  source_.shrink_to_fit();
  pos_ = 0;
  lookahead_ = 0;
}

char TScriptLexer::ReadSourceChar() {
  const char c = lookahead_;
  if (pos_ < source_.size()) {
    lookahead_ = source_[pos_++];
    if (lookahead_ == '\n') ++line;
  } else {
    lookahead_ = 0;
  }
  return c;
}

void TScriptLexer::SkipUntil(char stop) {
  if (lookahead_ == stop || lookahead_ == 0) return;
  // The characters passed over are read as ReadSourceChar reads them, a whole run at once.
  const char* const from = source_.data() + pos_;
  const char* const end = source_.data() + source_.size();
  const void* found = std::memchr(from, stop, static_cast<size_t>(end - from));
  const char* const until = found ? static_cast<const char*>(found) : end;
  if (stop != '\n') line += static_cast<int32_t>(std::count(from, until, '\n'));
  if (!found) {
    pos_ = source_.size();
    lookahead_ = 0;
    return;
  }
  pos_ = static_cast<size_t>(until - source_.data()) + 1;
  lookahead_ = stop;
  if (stop == '\n') ++line;
}

int32_t TScriptLexer::NextToken() {
  const int32_t was = kind;
  if (!text.empty()) {
    if (!statementText.empty()) statementText += ' ';
    statementText += text;
  }
  if (line >= reportedLine_ + 10) {
    reportedLine_ += 10;
    if (const auto& progress = LexerProgress()) progress(reportedLine_);
  }
  Scan();
  return was;
}

void TScriptLexer::Scan() {
  if (afterNumberDot_) {
    afterNumberDot_ = false;
    if (lookahead_ == '.') {
      ReadSourceChar();
      kind = tkDotDot;
      text = "..";
      return;
    }
  }
  for (;;) {
    while (lookahead_ == '\t' || lookahead_ == '\n' || lookahead_ == '\r' || lookahead_ == ' ') ReadSourceChar();
    const char c = ReadSourceChar();
    if (c == '/' && lookahead_ == '/') {
      SkipUntil('\n');
      continue;
    }
    if (c == '{') {
      // A brace left open would silently swallow the rest of the source: the error is at the brace.
      const int32_t opened = line;
      SkipUntil('}');
      if (lookahead_ == 0) RaiseCompileErrorAt(opened, "unterminated comment");
      ReadSourceChar();
      continue;
    }
    if (IsDigit(c)) return ScanNumber(c);
    if (c == 0) {
      kind = tkEndOfFile;
      text = "end_of_file";
      return;
    }
    if (c == '\'') return ScanString();
    return ScanWord(c);
  }
}

void TScriptLexer::ScanString() {
  std::string collected;
  const int32_t opened = line;
  while (lookahead_ != '\'') {
    if (lookahead_ == 0) RaiseCompileErrorAt(opened, "unterminated string");
    collected += ReadSourceChar();
  }
  ReadSourceChar();
  kind = tkString;
  text = collected;
  stringValue = std::move(collected);
}

void TScriptLexer::ScanNumber(char first) {
  std::string digits(1, first);
  bool dot = false;
  while (IsDigit(lookahead_) || (lookahead_ == '.' && !dot)) {
    if (lookahead_ == '.') dot = true;
    digits += ReadSourceChar();
  }
  if (digits.back() == '.') {
    digits.pop_back();
    afterNumberDot_ = true;
    dot = false;
  }
  text = digits;
  if (dot) {
    kind = tkReal;
    realValue = StrToFloatDot(digits);
    return;
  }
  kind = tkInteger;
  integerValue = DataStrToInt(digits);
  if (lookahead_ != '$') return;

  // A time constant: minutes "$" seconds, in ticks of 1/35 second.
  ReadSourceChar();
  const int64_t minutes = integerValue;
  const std::string minutesText = text;
  Scan();
  const bool plain = text.find('$') == std::string::npos;
  int64_t ticks = 0;
  if (kind == tkInteger && plain) {
    ticks = minutes * 2100 + static_cast<int64_t>(integerValue) * 35;
  } else if (kind == tkReal && plain) {
    ticks = RealToScriptInteger(std::nearbyint((static_cast<double>(minutes) * 60.0 + realValue) * 35.0));
  } else {
    RaiseCompileError("Time constant error");
  }
  kind = tkInteger;
  integerValue = static_cast<int32_t>(static_cast<uint32_t>(ticks));
  text = minutesText + "$" + text;
}

void TScriptLexer::ScanWord(char first) {
  // The word grows while it is an identifier, or while the text with the next character is still
  // the beginning of a reserved word (so ":=" and "<>" are read whole, and "x:=" stops at "x").
  const TReservedWords& reserved = *reserved_;
  int32_t node = reserved.Step(0, first);
  bool identifier = IsLetter(first);
  if (identifier && lookahead_ != 0) {
    // The letters and digits that follow, as one run of the source: the first character lies
    // before the lookahead, which lies before pos_, and none of them is a line break.
    const size_t start = pos_ - 2, size = source_.size();
    size_t end = pos_ - 1;
    const char* const chars = source_.data();
    for (; node >= 0 && end < size && IsWordCharacter(chars[end]); ++end) node = reserved.Step(node, chars[end]);
    while (end < size && IsWordCharacter(chars[end])) ++end;
    text.assign(source_, start, end - start);
    if (end > pos_ - 1) {
      pos_ = end;
      lookahead_ = 0;
      ReadSourceChar();
    }
  } else {
    text.assign(1, first);
  }
  for (;;) {
    const char la = lookahead_;
    if (la == 0) break;
    const bool stillIdentifier = identifier && IsWordCharacter(la);
    const int32_t next = reserved.Step(node, la);
    if (!stillIdentifier && next < 0) break;
    text += ReadSourceChar();
    node = next;
    identifier = stillIdentifier;
  }
  LookUpWord(reserved.Word(node), identifier);
}

void TScriptLexer::LookUpWord(int32_t word, bool identifier) {
  const uint32_t hash = CaseFreeHash(text);
  // The fixed vocabulary holds identifiers only (Vocabulary checks it), so other words skip it.
  if (identifier || !vocabularyOfIdentifiers_)
    if (const TVocabularyEntry* entry = vocabulary_->FindHashed(text, hash)) {
      kind = entry->kind;
      integerValue = entry->value;
      return;
    }
  int32_t number = 0;
  if ((g_unitList && g_unitList->FindHashed(text, hash, number)) || g_areaNames.FindHashed(text, hash, number)) {
    kind = tkInteger;
    integerValue = number;
    return;
  }
  if (word) {
    kind = word;
    text = reserved_->Text(word);
    return;
  }
  if (identifier) {
    kind = tkIdentifier;
    return;
  }
  RaiseCompileError("Character ignored '" + text + "'");
}

}  // namespace zk
