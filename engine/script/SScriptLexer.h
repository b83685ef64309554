// The lexer of the VESK script language: reads one source text character by character and gives
// the parser one token at a time. It already resolves the game's fixed vocabulary (constants,
// game variables, built-ins, events, the map's named units and areas), and it composes the
// compile and link error messages of the whole compiler.
#pragma once
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zk {

// A compile or link error: "Compiling error at <source> line <n>: <message>!" (or "Linking error").
struct ECompileError : std::runtime_error {
  using std::runtime_error::runtime_error;
  ECompileError(const std::string& text, int32_t sourceIndex, int32_t atLine)
      : std::runtime_error(text), source(sourceIndex), line(atLine) {}
  int32_t source = -1;  // the source index and line the error names; -1 when it names none
  int32_t line = 0;
};

// Token kinds; kind k is keyword-table entry 252 + k.
enum TTokenKind : int32_t {
  tkEndOfFile = -7, tkEvent = -6, tkGameVariable = -5, tkBuiltin = -4, tkIdentifier = -3,
  tkInteger = -2, tkReal = -1, tkString = 0,
  tkStarting = 1, tkFinal, tkCampaign, tkTrigger, tkEvery, tkOntime, tkMarked, tkOn, tkFunction,
  tkBegin, tkEnd, tkVar, tkExport, tkGlobal, tkIf, tkThen, tkElse, tkWhile, tkDo, tkRepeat,
  tkUntil, tkFor, tkTo, tkDownto, tkIn, tkUnion, tkIsect, tkDiff, tkCase, tkOf, tkNext,
  tkContinue, tkBreak, tkExit, tkTrue, tkFalse, tkAssign, tkEqual, tkLess, tkLessEqual,
  tkGreater, tkGreaterEqual, tkNotEqual, tkEqualEqual, tkSlashEqual, tkComma, tkSemicolon,
  tkColon, tkPlus, tkMinus, tkStar, tkDiv, tkMod, tkSlash, tkAnd, tkOr, tkNot, tkXor, tkAndU,
  tkOrU, tkXorU, tkNotU, tkDotDot, tkCaret, tkAmpersand, tkLParen, tkRParen, tkLBracket,
  tkRBracket, tkSync, tkAsync, tkEnable, tkDisable, tkMark,
};
inline constexpr int32_t kReservedWordCount = 74;

// The text of a token kind as the keyword table writes it ("identifier", ";", "end").
const std::string& TokenKindText(int32_t kind);
// 1 to 74 when text is a reserved word or operator (any case), else 0.
int32_t FindReservedWord(std::string_view text);
bool IsReservedWordPrefix(std::string_view text);
bool IsValidIdentifier(std::string_view text);

// What the lexer needs of the world: the identifiers of the map's units and the names of its
// areas. Filled in by the world model; empty by default.
struct TScriptWorldNames {
  // (identifier, unit number 1 to 2000) of every unit, in unit-number order.
  std::function<std::vector<std::pair<std::string, int32_t>>()> unitIdentifiers;
  // The map's area names in area order (area number = position + 1).
  std::function<std::vector<std::string>()> areaNames;
};
TScriptWorldNames& ScriptWorldNames();

// The named-unit list: lives across compilations until it is freed.
void BuildUnitIdentifierList();
// Replaces the list by stored pairs (a loaded saved game); the first of equal names stays.
void SetUnitIdentifierList(const std::vector<std::pair<std::string, int32_t>>& pairs);
void FreeUnitIdentifierList();
bool UnitIdentifierListExists();
// The list's pairs as they were given (each name once, the first number), for a saved game.
std::vector<std::pair<std::string, int32_t>> UnitIdentifierPairs();
bool FindUnitIdentifier(std::string_view text, int32_t& number);
// Area names as the lexer sees them during one compilation (refreshed by the driver).
void RefreshAreaNames();
bool FindAreaName(std::string_view text, int32_t& number);

// The sources of the mission being compiled, for messages: mission entries carry their enable
// marker as first character.
struct TScriptSourceNames {
  std::vector<std::string> missionSources;
  std::vector<std::string> librarySources;
  int32_t current = 0;  // index in mission sources then library sources
  std::string Name(int32_t index) const;
};
TScriptSourceNames& ScriptSourceNames();
// Told the line the lexer reached in steps of 10 lines (10, 20, ...) while a source is read; the
// editor's progress window follows it. Empty by default.
std::function<void(int32_t line)>& LexerProgress();

[[noreturn]] void RaiseCompileErrorAt(int32_t line, const std::string& message);
[[noreturn]] void RaiseLinkError(int32_t sourceIndex, int32_t line, const std::string& message);

class TReservedWords;
class TScriptVocabulary;

class TScriptLexer {
 public:
  // Starts lexing a source text and reads the first token. A byte 0 ends the source.
  void Open(std::string source);
  void Close();

  // Replaces the current token by the next; returns the kind that was current.
  int32_t NextToken();
  char ReadSourceChar();

  [[noreturn]] void RaiseCompileError(const std::string& message) const { RaiseCompileErrorAt(line, message); }

  // State of the current token.
  int32_t kind = tkEndOfFile;
  std::string text;
  int32_t integerValue = 0;
  double realValue = 0.0;
  std::string stringValue;
  std::string statementText;  // tokens since the last statement mark, joined by spaces
  int32_t line = 1;

 private:
  void Scan();
  void ScanNumber(char first);
  void ScanWord(char first);
  void ScanString();
  // The word in text looked up; `word` is the reserved word it spells, or 0, and `identifier`
  // whether it is a well-formed identifier.
  void LookUpWord(int32_t word, bool identifier);
  // Reads on until the lookahead is `stop` or the source has ended.
  void SkipUntil(char stop);

  // The tables of the fixed words, found once when a source is opened.
  const TReservedWords* reserved_ = nullptr;
  const TScriptVocabulary* vocabulary_ = nullptr;
  bool vocabularyOfIdentifiers_ = false;
  std::string source_;
  size_t pos_ = 0;
  char lookahead_ = 0;
  bool afterNumberDot_ = false;
  int32_t reportedLine_ = 0;
};

}  // namespace zk
