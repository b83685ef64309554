// Order texts: the fixed-width decimal texts through which every order of a player or a script
// enters the lock-step simulation. The writers here produce exactly the texts the decoder expects;
// the reader checks every field and refuses a malformed text as a whole, since in a multiplayer
// game an order text is input from another machine.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

// A text of at most 255 single-byte characters, kept with its length byte (256 bytes in all).
class TCommandString {
 public:
  static constexpr size_t kCapacity = 255;

  TCommandString() = default;
  // False (and the text left unchanged) when the result would be longer than 255 characters.
  bool Assign(std::string_view text);
  bool Append(std::string_view text);
  std::string_view View() const { return std::string_view(chars_.data(), length_); }
  std::string Text() const { return std::string(View()); }
  size_t Length() const { return length_; }
  bool operator==(const TCommandString& other) const { return View() == other.View(); }

 private:
  uint8_t length_ = 0;
  std::array<char, kCapacity> chars_{};
};

// Flags of an order text.
constexpr char kCommandAdd = '+';      // behind the unit's existing tasks
constexpr char kCommandReplace = '>';  // in place of the unit's tasks
constexpr char kCommandIgnore = '&';   // the whole text has no effect

// Order codes outside the printable range, and the codes of the system texts.
constexpr uint8_t kCodeCheckReport = ':';
constexpr uint8_t kCodeSideRelation = '+';
constexpr uint8_t kCodeSideOption = 149;
// The player skipped the running dialogue (Backspace): every machine marks it in the same tick.
constexpr uint8_t kCodeDialogueSkip = 148;
// A player's answer to a script's question: every machine hands the script the same answer in
// the same tick.
constexpr uint8_t kCodeQueryAnswer = 147;
// The people a player chose on a script's selection screen, under the question's number.
constexpr uint8_t kCodeSelectionAnswer = 146;
// Class changes the player made on a script's selection screen (the people, the question, the
// class), and the player leaving the mission from that screen (the question).
constexpr uint8_t kCodeSelectionClass = 156;
constexpr uint8_t kCodeSelectionCancel = 155;
// The selection's leader changed (one unit, or none): every machine raises the script's event.
constexpr uint8_t kCodeLeaderChange = 157;
constexpr uint8_t kCodeFormation = 'f';
// A player buries a dead person's record (one unit, the player's side as parameter).
constexpr uint8_t kCodeBury = 145;
// Option bytes of the side-option text.
constexpr uint8_t kOptionStandGround = 150;
constexpr uint8_t kOptionRunAwayWounded = 152;
constexpr uint8_t kOptionRunAwayNonCombat = 153;
constexpr uint8_t kOptionRunAwayVehicles = 154;

// How the text continues after the code (and after the unit list of a unit order).
enum class TCommandLayout : uint8_t {
  Unknown,       // a code without meaning: unit list, the rest is not read
  None,          // unit list only
  To,            // " to:" X "," Y " "
  Unit,          // " unit:" U " "
  UnitPar,       // " unit:" U " " " par:" P " "
  UnitTo,        // " unit:" U " " " to:" X "," Y " "
  ToPar,         // " to:" X "," Y " " " par:" P " "
  Par,           // " par:" P " " (P a side)
  Build,         // " to:" X "," Y " unitcr:" K "," D " "
  Label,         // one label of its code, then P " "
  Comb,          // " comb:" A " " B " " C " " D " "
  On,            // " on:" A "," B " "
  Place,         // " unit:" U " " " x:" X " " " y:" Y " " F " "
  Formation,     // count ":" then id "(" X "," Y ")" entries separated by ","
  CheckReport,   // check tick "," player "," value
  SideRelation,  // A " " B " " V " "
  SideOption,    // option byte, side " " value " "
  DialogueSkip,  // nothing after the code
  QueryAnswer,   // question number Q " " option O " " (Q in par, O in value)
  SelectionAnswer,  // unit list, then " par:" Q " " (the question number)
  SelectionClass,   // unit list, then " par:" Q " " " prof:" C " " (C a class 1..21 in kind)
};

TCommandLayout CommandLayoutOf(uint8_t code);
// The label of a code of layout Label (" a_type:", " unitcr:", " weapon:", " prof:", " tech:",
// " wait:" or " vesk:"); empty for every other code.
std::string_view CommandLabelOf(uint8_t code);

// Most identifiers a 255-character unit order can carry (12 characters of head, 5 per unit),
// and most entries of a formation move (16 characters each after the count and ":").
constexpr int kCommandUnitCapacity = 48;
constexpr int kFormationCapacity = 15;
// Writer limits: interface selections, script lists and formation moves.
constexpr int kSelectionUnitsPerText = 40;
constexpr size_t kSelectionTextClose = 220;
constexpr int kScriptUnitLimit = 42;
constexpr int kScriptHighestUnit = 2000;
constexpr int kFormationEntriesPerText = 14;

struct TFormationEntry {
  int32_t id = 0;
  int32_t x = 0;
  int32_t y = 0;
};

// Every field an order text can carry. Writers fill the fields of the code's layout; the reader
// sets them from the text (the others stay 0).
struct TCommandRecord {
  int32_t tick = 0;
  char flag = kCommandReplace;
  uint8_t code = 0;
  // Unit list (unit orders) or formation entries (code "f").
  int32_t count = 0;
  std::array<int32_t, kCommandUnitCapacity> units{};
  std::array<TFormationEntry, kFormationCapacity> formation{};
  // Parameter parts.
  int32_t x = 0, y = 0;            // hex column and row
  int32_t unit = 0;                // U (an area number for "k")
  int32_t par = 0;                 // P
  int32_t kind = 0, dir = 0;       // K and D of a build order
  std::array<int32_t, 4> comb{};   // A..D of "j"
  int32_t onSwitch = 0, onValue = 0;
  bool remote = false;             // F of "p": "1" remote, "0" timed
  // System texts.
  int32_t checkTick = 0;
  int32_t player = 0;
  uint32_t checkValue = 0;
  int32_t sideA = 0, sideB = 0, value = 0;
  uint8_t option = 0;
};

// The cursor over a text with the four reading routines. A routine that meets the end of the text
// or a character that is not a digit fails, leaves the cursor where it was and marks the reader as
// failed; the value is then 0.
class TCommandReader {
 public:
  explicit TCommandReader(std::string_view text) : text_(text) {}
  bool ReadCommandNumber(int width, uint64_t& value);
  bool ReadCommandTick(int32_t& value);
  bool ReadCommandNumber4(int32_t& value);
  bool ReadCommandChar(uint8_t& value);
  // Skips a label or separator, which must stand in the text exactly.
  bool SkipLiteral(std::string_view literal);
  size_t Position() const { return pos_; }
  bool AtEnd() const { return pos_ == text_.size(); }
  bool Failed() const { return failed_; }

 private:
  bool Fail();
  std::string_view text_;
  size_t pos_ = 0;
  bool failed_ = false;
};

// Reads a whole text into record. False, with error telling why, for a malformed text: a field
// that is short or holds a non-digit, a label that differs, a count beyond the list's capacity,
// characters after the last part, or a value outside its range (sides 0..8, relations 0..3,
// player slots 0..7, directions 0..5, switches 0..13, check values of 32 bits). A text with the
// flag "&" is valid whatever follows the flag; nothing after the flag is read.
bool DecodeCommandString(std::string_view text, TCommandRecord& record, std::string* error = nullptr);

// Writes one text from record. The tick is written modulo 1000000 (the decoder never uses it, and
// a wider number would shift every later field). False, and out unchanged, when the code has no
// layout, the flag is not "+", ">" or "&", a value does not fit its field or range, or the text
// would pass 255 characters.
bool WriteCommandString(const TCommandRecord& record, TCommandString& out);

// An interface selection (leader first): texts of at most 40 identifiers each, a list also closed
// when its text reaches 220 characters; every text repeats the tick, flag, code and parameters of
// record. Empty when the ids are empty or a text cannot be written.
std::vector<TCommandString> WriteSelectionCommands(const TCommandRecord& record, const std::vector<int32_t>& ids);

// A script list: identifiers outside 0..2000 are skipped; none, or more than 42, give no text.
bool WriteScriptCommand(const TCommandRecord& record, const std::vector<int32_t>& ids, TCommandString& out);

// A formation move: texts of at most 14 entries each.
std::vector<TCommandString> WriteFormationCommands(int32_t tick, char flag, const std::vector<TFormationEntry>& entries);

// System texts, always with the flag ">". False when a value is out of range (check ticks above
// 999999 included, since the reader takes six digits).
bool WriteCheckReport(int32_t tick, int32_t checkTick, int32_t player, uint32_t value, TCommandString& out);
bool WriteSideRelation(int32_t tick, int32_t sideA, int32_t sideB, int32_t value, TCommandString& out);
bool WriteSideOption(int32_t tick, uint8_t option, int32_t side, int32_t value, TCommandString& out);
bool WriteDialogueSkip(int32_t tick, TCommandString& out);
// The answer (option 1..9999) to the script's question number `question` (0..9999).
bool WriteQueryAnswer(int32_t tick, int32_t question, int32_t option, TCommandString& out);
// The chosen identifiers (1..2000, at most 48) of the selection for question `question`.
bool WriteSelectionAnswer(int32_t tick, int32_t question, const std::vector<int32_t>& ids, TCommandString& out);
// The people (1..2000, at most 48) given class cls (1..21) on the selection for `question`.
bool WriteSelectionClass(int32_t tick, int32_t question, int32_t cls, const std::vector<int32_t>& ids, TCommandString& out);
// The player left the mission from the selection for `question`.
bool WriteSelectionCancel(int32_t tick, int32_t question, TCommandString& out);
// The selection's new leader (0: none).
bool WriteLeaderChange(int32_t tick, int32_t leader, TCommandString& out);

}  // namespace zk
