/*
 * Turns orders into fixed-width decimal texts and parses such texts back into records.
 * CommandLayoutOf maps the code byte to a layout; orders with a unit list then share one set of
 * token tables, walked by AppendTokens to write and by ReadTokens to read, while the system texts
 * have hand-written branches on both sides. The writers near the end fill a TCommandRecord and
 * pass it to WriteCommandString, which builds the text in a local string and hands it over only
 * when complete. DecodeCommandString likewise parses into a local record and copies it out on
 * success. A change to a hand-written format must therefore be made in both the read and the write
 * branch.
 */
#include "engine/behaviour/TCommandString.h"

#include <algorithm>

namespace zk {

// Characters of a longer previous text stay in the array beyond the new length; View cuts at
// length_, so they do not show. The size check also keeps the cast to a single byte lossless.
bool TCommandString::Assign(std::string_view text) {
  if (text.size() > kCapacity) return false;
  std::copy(text.begin(), text.end(), chars_.begin());
  length_ = static_cast<uint8_t>(text.size());
  return true;
}

bool TCommandString::Append(std::string_view text) {
  // Comparing with the room left, rather than adding the sizes, cannot wrap, since length_ is at
  // most 255.
  if (text.size() > kCapacity - length_) return false;
  std::copy(text.begin(), text.end(), chars_.begin() + length_);
  length_ = static_cast<uint8_t>(length_ + text.size());
  return true;
}

// The single place that gives a code its format; reader and writer both ask here, so they agree on
// it. The parameter is unsigned because codes such as 149 would be negative in a signed char and
// miss their case.
TCommandLayout CommandLayoutOf(uint8_t code) {
  using L = TCommandLayout;
  switch (code) {
    case '#': case '*': case '2': case '3': case '4': case '@': case 'C': case 'F': case 'H':
    case 'I': case 'J': case 'K': case 'S': case 'U': case 'W': case 'Z': case '_': case 'n':
    case 'u': case 'x': case 'y': case 'z': case '~': case 141: case 142: case 144:
      return L::None;
    case 'M': case 'd': case 'a': case 124: case 'c': case '/': case '%': case '&': case 'G':
    case 'N': case 'g':
      return L::To;
    case 'A': case 'L': case 'R': case 92: case 'r': case 'D': case 'm': case 'k': case '6':
    case 'E': case 'O': case 'Q': case 'Y': case ']': case 'h': case 'l': case 't': case 'v':
    case 130: case 132: case 134: case 135: case 136: case 137: case 138: case 139: case 143:
      return L::Unit;
    case '5': case '<':
      return L::UnitPar;
    case 'T':
      return L::UnitTo;
    case '7': case 'V': case 'X': case 'e': case 'q': case 140:
      return L::ToPar;
    case '0': case '1': case '8': case '9': case kCodeBury:
      return L::Par;
    case 'B':
      return L::Build;
    case '-': case 'b': case 'w': case 'P': case 'i': case 's': case ';':
      return L::Label;
    case 'j':
      return L::Comb;
    case 'o':
      return L::On;
    case 'p':
      return L::Place;
    case kCodeFormation:
      return L::Formation;
    case kCodeCheckReport:
      return L::CheckReport;
    case kCodeSideRelation:
      return L::SideRelation;
    case kCodeSideOption:
      return L::SideOption;
    case kCodeDialogueSkip:
      return L::DialogueSkip;
    case kCodeQueryAnswer:
      return L::QueryAnswer;
    // A cancel carries an empty unit list and the question number, so it can share the layout of
    // the answer.
    case kCodeSelectionAnswer: case kCodeSelectionCancel:
      return L::SelectionAnswer;
    case kCodeSelectionClass:
      return L::SelectionClass;
    case kCodeLeaderChange:
      // The leader travels in the ordinary unit list, as one identifier or none, so no parameter
      // part is needed.
      return L::None;
    default:
      return L::Unknown;
  }
}

// The codes here must match those given layout Label above. For a code missing here the label
// would be empty, and both writer and reader would pass over it without an error.
std::string_view CommandLabelOf(uint8_t code) {
  switch (code) {
    case '-': return " a_type:";
    case 'b': return " unitcr:";
    case 'w': return " weapon:";
    case 'P': return " prof:";
    case 'i': return " tech:";
    case 's': return " wait:";
    case ';': return " vesk:";
    default: return {};
  }
}

// ---- reading routines ----

bool TCommandReader::Fail() {
  // The mark stays set for the reader's lifetime, even if a later read succeeds. Returning false
  // lets the reading routines end with it directly.
  failed_ = true;
  return false;
}

// Digits are gathered in a local and the cursor moves only once the whole field has proved
// numeric. Signs and blanks are refused: "0042" gives 42, while " 042" and "+042" fail.
bool TCommandReader::ReadCommandNumber(int width, uint64_t& value) {
  value = 0;
  // The cursor does not pass the end of the text, so this unsigned subtraction cannot wrap.
  if (width <= 0 || text_.size() - pos_ < static_cast<size_t>(width)) return Fail();
  uint64_t v = 0;
  for (int i = 0; i < width; ++i) {
    const char c = text_[pos_ + i];
    if (c < '0' || c > '9') return Fail();
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  pos_ += width;
  value = v;
  return true;
}

// Six digits reach at most 999999, so the narrowing to 32 bits loses nothing; after a failure the
// value is 0.
bool TCommandReader::ReadCommandTick(int32_t& value) {
  uint64_t v = 0;
  const bool ok = ReadCommandNumber(6, v);
  value = static_cast<int32_t>(v);
  return ok;
}

bool TCommandReader::ReadCommandNumber4(int32_t& value) {
  uint64_t v = 0;
  const bool ok = ReadCommandNumber(4, v);
  value = static_cast<int32_t>(v);
  return ok;
}

bool TCommandReader::ReadCommandChar(uint8_t& value) {
  value = 0;
  if (pos_ >= text_.size()) return Fail();
  // The cast keeps bytes above 127 positive, which the code and option comparisons depend on.
  value = static_cast<uint8_t>(text_[pos_++]);
  return true;
}

bool TCommandReader::SkipLiteral(std::string_view literal) {
  // Near the end of the text substr returns fewer characters, so a literal cut short compares
  // unequal and fails instead of reading beyond the text.
  if (text_.substr(pos_, literal.size()) != literal) return Fail();
  pos_ += literal.size();
  return true;
}

// ---- layouts as token lists, shared by the writer and the reader ----

namespace {

using FieldRef = int32_t& (*)(TCommandRecord&);

// One step of a layout. The field accessor is set for Number tokens alone, and lo and hi are
// inclusive bounds checked when writing as well as when reading.
struct TToken {
  enum Kind : uint8_t { Literal, Number, Label, RemoteFlag } kind;
  const char* literal;
  FieldRef field;
  int32_t lo;
  int32_t hi;
};

// The largest value four digits can hold; a larger one would need a fifth digit and shift the
// fields behind it.
constexpr int32_t kField4Max = 9999;

constexpr TToken Lit(const char* s) { return {TToken::Literal, s, nullptr, 0, 0}; }
constexpr TToken Num(FieldRef f, int32_t lo = 0, int32_t hi = kField4Max) { return {TToken::Number, nullptr, f, lo, hi}; }

// Accessors returning references let one table serve reading and writing. Functions are used
// instead of member pointers because a member pointer cannot name a single element of comb.
int32_t& FX(TCommandRecord& r) { return r.x; }
int32_t& FY(TCommandRecord& r) { return r.y; }
int32_t& FUnit(TCommandRecord& r) { return r.unit; }
int32_t& FPar(TCommandRecord& r) { return r.par; }
int32_t& FKind(TCommandRecord& r) { return r.kind; }
int32_t& FDir(TCommandRecord& r) { return r.dir; }
int32_t& FCombA(TCommandRecord& r) { return r.comb[0]; }
int32_t& FCombB(TCommandRecord& r) { return r.comb[1]; }
int32_t& FCombC(TCommandRecord& r) { return r.comb[2]; }
int32_t& FCombD(TCommandRecord& r) { return r.comb[3]; }
int32_t& FOnSwitch(TCommandRecord& r) { return r.onSwitch; }
int32_t& FOnValue(TCommandRecord& r) { return r.onValue; }

// Shared by the " par:" part of layout Par, the side relation and the side option, so changing it
// alters what all three accept.
constexpr int32_t kHighestSide = 8;
constexpr int32_t kHighestDirection = 5;
constexpr int32_t kHighestSwitch = 13;

// Column 12 and row 34 become " to:0012,0034 ". The closing blank belongs to the part and is
// required when reading.
constexpr TToken kTo[] = {Lit(" to:"), Num(FX), Lit(","), Num(FY), Lit(" ")};
constexpr TToken kUnit[] = {Lit(" unit:"), Num(FUnit), Lit(" ")};
constexpr TToken kUnitPar[] = {Lit(" unit:"), Num(FUnit), Lit(" "), Lit(" par:"), Num(FPar), Lit(" ")};
// Each part brings its own leading and closing blank, so two blanks stand between them: "
// unit:0007  to:0012,0034 ". Merging them would break the match with existing texts.
constexpr TToken kUnitTo[] = {Lit(" unit:"), Num(FUnit), Lit(" "), Lit(" to:"), Num(FX), Lit(","), Num(FY), Lit(" ")};
constexpr TToken kToPar[] = {Lit(" to:"), Num(FX), Lit(","), Num(FY), Lit(" "), Lit(" par:"), Num(FPar), Lit(" ")};
constexpr TToken kPar[] = {Lit(" par:"), Num(FPar, 0, kHighestSide), Lit(" ")};
// Same label and field as kPar, but the number is a question's and may use the full four digits
// instead of stopping at the highest side.
constexpr TToken kQuestion[] = {Lit(" par:"), Num(FPar), Lit(" ")};
constexpr TToken kQuestionClass[] = {Lit(" par:"), Num(FPar), Lit(" "), Lit(" prof:"), Num(FKind, 1, 21), Lit(" ")};
// Here the second label follows the row directly, so a single blank separates them: " to:0010,0020
// unitcr:0005,0003 ".
constexpr TToken kBuild[] = {Lit(" to:"), Num(FX), Lit(","), Num(FY), Lit(" unitcr:"), Num(FKind), Lit(","),
                             Num(FDir, 0, kHighestDirection), Lit(" ")};
// The label is looked up from the code at run time, so one table covers several codes; code "w"
// with parameter 12 gives " weapon:0012 ".
constexpr TToken kLabel[] = {{TToken::Label, nullptr, nullptr, 0, 0}, Num(FPar), Lit(" ")};
constexpr TToken kComb[] = {Lit(" comb:"), Num(FCombA), Lit(" "), Num(FCombB), Lit(" "), Num(FCombC), Lit(" "),
                            Num(FCombD), Lit(" ")};
constexpr TToken kOn[] = {Lit(" on:"), Num(FOnSwitch, 0, kHighestSwitch), Lit(","), Num(FOnValue), Lit(" ")};
// The flag is one character, not a four-digit field: " unit:0001  x:0010  y:0020 1 ".
constexpr TToken kPlace[] = {Lit(" unit:"), Num(FUnit), Lit(" "), Lit(" x:"), Num(FX), Lit(" "), Lit(" y:"), Num(FY),
                             Lit(" "), {TToken::RemoteFlag, nullptr, nullptr, 0, 0}, Lit(" ")};

// A half-open range pointing into the constant tables above, which it does not own. The default,
// two null pointers, is an empty list that the token loops pass over.
struct TTokenList {
  const TToken* begin = nullptr;
  const TToken* end = nullptr;
};

template <size_t N>
TTokenList ListOf(const TToken (&tokens)[N]) {
  return {tokens, tokens + N};
}

// The parameter tokens of a unit order's layout; an empty list for layout None.
bool ParameterTokens(TCommandLayout layout, TTokenList& list) {
  using L = TCommandLayout;
  // Layouts with a hand-written format answer false. Both callers ignore the result because their
  // own switches deal with those layouts first; a new unit-order layout without a case here would
  // be written and read with no parameters.
  switch (layout) {
    case L::None: list = {}; return true;
    case L::To: list = ListOf(kTo); return true;
    case L::Unit: list = ListOf(kUnit); return true;
    case L::UnitPar: list = ListOf(kUnitPar); return true;
    case L::UnitTo: list = ListOf(kUnitTo); return true;
    case L::ToPar: list = ListOf(kToPar); return true;
    case L::Par: list = ListOf(kPar); return true;
    case L::Build: list = ListOf(kBuild); return true;
    case L::Label: list = ListOf(kLabel); return true;
    case L::Comb: list = ListOf(kComb); return true;
    case L::On: list = ListOf(kOn); return true;
    case L::Place: list = ListOf(kPlace); return true;
    case L::SelectionAnswer: list = ListOf(kQuestion); return true;
    case L::SelectionClass: list = ListOf(kQuestionClass); return true;
    default: return false;
  }
}

// ---- writing helpers ----

// Appends value with leading zeros to exactly width digits; false when it does not fit.
bool AppendNumber(std::string& text, uint64_t value, int width) {
  // Digits are filled from the right and whatever remains of value shows an overflow: 42 in width
  // 4 gives "0042", while 12345 leaves 1 over and fails before text is touched.
  std::string digits(static_cast<size_t>(width), '0');
  for (int i = width - 1; i >= 0; --i) {
    digits[static_cast<size_t>(i)] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  if (value != 0) return false;
  text += digits;
  return true;
}

bool InRange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

constexpr int32_t kTickModulus = 1000000;

// The tick wraps to stay six digits wide, 1234567 becoming "234567", so AppendNumber cannot fail
// here and its result is ignored. Negative ticks are refused beforehand, as the remainder would be
// negative too.
bool AppendHead(std::string& text, int32_t tick, char flag, uint8_t code) {
  if (tick < 0) return false;
  AppendNumber(text, static_cast<uint64_t>(tick % kTickModulus), 6);
  text += flag;
  text += static_cast<char>(code);
  return true;
}

// The record is not const only because the accessors return writable references; nothing is
// changed. On failure text keeps the tokens already added, so the caller must discard it.
bool AppendTokens(std::string& text, const TTokenList& tokens, uint8_t code, TCommandRecord& record) {
  for (const TToken* t = tokens.begin; t != tokens.end; ++t) {
    switch (t->kind) {
      case TToken::Literal: text += t->literal; break;
      case TToken::Label: text += CommandLabelOf(code); break;
      case TToken::RemoteFlag: text += record.remote ? '1' : '0'; break;
      case TToken::Number: {
        const int32_t v = t->field(record);
        // The range test comes first, so a negative value is refused before the cast to unsigned.
        if (!InRange(v, t->lo, t->hi) || !AppendNumber(text, static_cast<uint64_t>(v), 4)) return false;
        break;
      }
    }
  }
  return true;
}

// Goes through a temporary so that out keeps its old text when the new one is too long.
bool Finish(const std::string& text, TCommandString& out) {
  TCommandString s;
  if (!s.Assign(text)) return false;
  out = s;
  return true;
}

bool ValidFlag(char flag) { return flag == kCommandAdd || flag == kCommandReplace || flag == kCommandIgnore; }

// ---- reading helpers ----

bool Refuse(std::string* error, std::string_view why, const TCommandReader& reader) {
  // The position is the cursor's at the moment of refusal: a malformed number is reported at its
  // first character, a number out of range just behind its digits.
  if (error) *error = "Order text rejected: " + std::string(why) + " at " + std::to_string(reader.Position());
  return false;
}

// The counterpart of AppendTokens over the same table. It fills record as it goes, so after a
// failure some fields are already set; DecodeCommandString passes its local record for that
// reason.
bool ReadTokens(TCommandReader& reader, const TTokenList& tokens, uint8_t code, TCommandRecord& record,
                std::string* error) {
  for (const TToken* t = tokens.begin; t != tokens.end; ++t) {
    switch (t->kind) {
      case TToken::Literal:
        if (!reader.SkipLiteral(t->literal)) return Refuse(error, "label or separator expected", reader);
        break;
      case TToken::Label:
        if (!reader.SkipLiteral(CommandLabelOf(code))) return Refuse(error, "label expected", reader);
        break;
      case TToken::RemoteFlag: {
        uint8_t c = 0;
        if (!reader.ReadCommandChar(c) || (c != '0' && c != '1')) return Refuse(error, "charge kind expected", reader);
        record.remote = c == '1';
        break;
      }
      case TToken::Number: {
        int32_t v = 0;
        if (!reader.ReadCommandNumber4(v)) return Refuse(error, "four digits expected", reader);
        if (!InRange(v, t->lo, t->hi)) return Refuse(error, "value out of range", reader);
        t->field(record) = v;
        break;
      }
    }
  }
  return true;
}

// Two entries read as "0002:0005(0010,0020),0006(0011,0020)". The colon is required even for a
// count of zero, unlike in a unit list.
bool ReadFormation(TCommandReader& reader, TCommandRecord& record, std::string* error) {
  int32_t count = 0;
  if (!reader.ReadCommandNumber4(count)) return Refuse(error, "count expected", reader);
  // Must come before the loop, since count comes from the text and decides how far the fixed array
  // is written.
  if (count > kFormationCapacity) return Refuse(error, "too many entries", reader);
  if (!reader.SkipLiteral(":")) return Refuse(error, "separator expected", reader);
  for (int32_t i = 0; i < count; ++i) {
    TFormationEntry& e = record.formation[static_cast<size_t>(i)];
    if (i > 0 && !reader.SkipLiteral(",")) return Refuse(error, "separator expected", reader);
    if (!reader.ReadCommandNumber4(e.id) || !reader.SkipLiteral("(") || !reader.ReadCommandNumber4(e.x) ||
        !reader.SkipLiteral(",") || !reader.ReadCommandNumber4(e.y) || !reader.SkipLiteral(")"))
      return Refuse(error, "formation entry expected", reader);
  }
  record.count = count;
  return true;
}

bool ReadCheckReport(TCommandReader& reader, TCommandRecord& record, std::string* error) {
  uint64_t tick = 0, value = 0;
  if (!reader.ReadCommandNumber(6, tick) || !reader.SkipLiteral(",") || !reader.ReadCommandNumber4(record.player) ||
      !reader.SkipLiteral(",") || !reader.ReadCommandNumber(10, value))
    return Refuse(error, "check report expected", reader);
  if (record.player > 7) return Refuse(error, "player slot out of range", reader);
  // Ten digits can express up to 9999999999, more than 32 bits hold, so the test has to precede
  // the narrowing cast.
  if (value > UINT32_MAX) return Refuse(error, "check value out of range", reader);
  record.checkTick = static_cast<int32_t>(tick);
  record.checkValue = static_cast<uint32_t>(value);
  return true;
}

bool ReadSideRelation(TCommandReader& reader, TCommandRecord& record, std::string* error) {
  if (!reader.ReadCommandNumber4(record.sideA) || !reader.SkipLiteral(" ") || !reader.ReadCommandNumber4(record.sideB) ||
      !reader.SkipLiteral(" ") || !reader.ReadCommandNumber4(record.value) || !reader.SkipLiteral(" "))
    return Refuse(error, "side relation expected", reader);
  // Only upper bounds are tested, because a field made of digits cannot be negative.
  if (record.sideA > kHighestSide || record.sideB > kHighestSide || record.value > 3)
    return Refuse(error, "value out of range", reader);
  return true;
}

bool IsSideOption(uint8_t option) {
  return option == kOptionStandGround || option == kOptionRunAwayWounded || option == kOptionRunAwayNonCombat ||
         option == kOptionRunAwayVehicles;
}

// The option byte stands directly after the code with no separator; side and value follow as four
// digits and a blank each.
bool ReadSideOption(TCommandReader& reader, TCommandRecord& record, std::string* error) {
  if (!reader.ReadCommandChar(record.option) || !reader.ReadCommandNumber4(record.sideA) || !reader.SkipLiteral(" ") ||
      !reader.ReadCommandNumber4(record.value) || !reader.SkipLiteral(" "))
    return Refuse(error, "side option expected", reader);
  if (record.sideA > kHighestSide) return Refuse(error, "side out of range", reader);
  if (!IsSideOption(record.option) || record.value > 1) return Refuse(error, "value out of range", reader);
  return true;
}

// Units 5 and 9 read as "0002:0005,0009". An empty list is just "0000", without a colon, and the
// parameters then follow at once.
bool ReadUnitList(TCommandReader& reader, TCommandRecord& record, std::string* error) {
  int32_t count = 0;
  if (!reader.ReadCommandNumber4(count)) return Refuse(error, "unit count expected", reader);
  if (count > kCommandUnitCapacity) return Refuse(error, "too many units", reader);
  for (int32_t i = 0; i < count; ++i) {
    if (!reader.SkipLiteral(i == 0 ? ":" : ",")) return Refuse(error, "separator expected", reader);
    if (!reader.ReadCommandNumber4(record.units[static_cast<size_t>(i)]))
      return Refuse(error, "unit identifier expected", reader);
  }
  record.count = count;
  return true;
}

}  // namespace

// Parsing fills a local record, so the caller's record stays untouched when the text is refused.
// The error string is written on refusal only.
bool DecodeCommandString(std::string_view text, TCommandRecord& record, std::string* error) {
  TCommandRecord r;
  TCommandReader reader(text);
  uint8_t flag = 0;
  if (!reader.ReadCommandTick(r.tick)) return Refuse(error, "tick expected", reader);
  if (!reader.ReadCommandChar(flag) || !ValidFlag(static_cast<char>(flag))) return Refuse(error, "flag expected", reader);
  r.flag = static_cast<char>(flag);
  // Leaves before the code is read, so "000000&" on its own is valid; the record then holds the
  // tick and flag, with code 0.
  if (r.flag == kCommandIgnore) {
    record = r;
    return true;
  }
  if (!reader.ReadCommandChar(r.code)) return Refuse(error, "order code expected", reader);
  const TCommandLayout layout = CommandLayoutOf(r.code);
  bool ok = false;
  switch (layout) {
    case TCommandLayout::CheckReport: ok = ReadCheckReport(reader, r, error); break;
    case TCommandLayout::SideRelation: ok = ReadSideRelation(reader, r, error); break;
    case TCommandLayout::SideOption: ok = ReadSideOption(reader, r, error); break;
    case TCommandLayout::Formation: ok = ReadFormation(reader, r, error); break;
    case TCommandLayout::DialogueSkip: ok = true; break;
    case TCommandLayout::QueryAnswer:
      ok = reader.ReadCommandNumber4(r.par) && reader.SkipLiteral(" ") && reader.ReadCommandNumber4(r.value) &&
           reader.SkipLiteral(" ");
      if (!ok) return Refuse(error, "query answer expected", reader);
      if (r.value < 1) return Refuse(error, "value out of range", reader);
      break;
    case TCommandLayout::Unknown:
      // A code without meaning queues nothing; only its unit list is read.
      if (!ReadUnitList(reader, r, error)) return false;
      // Returns before the check for the end of the text, so characters behind the unit list are
      // tolerated for these codes.
      record = r;
      return true;
    default: {
      TTokenList tokens;
      ParameterTokens(layout, tokens);
      // The unit list stands before the parameters in the text, so the order of the calls matters;
      // a failed list stops the token reading and keeps its own error message.
      ok = ReadUnitList(reader, r, error) && ReadTokens(reader, tokens, r.code, r, error);
      break;
    }
  }
  if (!ok) return false;
  // Reached by the known layouts, each of which must have consumed the whole text by now, closing
  // blank included. A dialogue skip must therefore end right after its code.
  if (!reader.AtEnd()) return Refuse(error, "unexpected characters", reader);
  record = r;
  return true;
}

bool WriteCommandString(const TCommandRecord& record, TCommandString& out) {
  if (!ValidFlag(record.flag)) return false;
  // A copy is needed because AppendTokens takes a writable record.
  TCommandRecord r = record;
  std::string text;
  if (!AppendHead(text, r.tick, r.flag, r.code)) return false;
  const TCommandLayout layout = CommandLayoutOf(r.code);
  switch (layout) {
    case TCommandLayout::CheckReport:
      // The reported tick is not wrapped as the head's tick is: 1000000 needs a seventh digit,
      // AppendNumber fails and the report is refused.
      if (r.checkTick < 0 || !AppendNumber(text, static_cast<uint64_t>(r.checkTick), 6) || !InRange(r.player, 0, 7))
        return false;
      text += ',';
      AppendNumber(text, static_cast<uint64_t>(r.player), 4);
      text += ',';
      // The largest 32-bit value, 4294967295, has exactly ten digits, so this cannot fail.
      AppendNumber(text, r.checkValue, 10);
      break;
    case TCommandLayout::SideRelation:
      if (!InRange(r.sideA, 0, kHighestSide) || !InRange(r.sideB, 0, kHighestSide) || !InRange(r.value, 0, 3))
        return false;
      for (int32_t v : {r.sideA, r.sideB, r.value}) {
        AppendNumber(text, static_cast<uint64_t>(v), 4);
        text += ' ';
      }
      break;
    case TCommandLayout::SideOption:
      if (!InRange(r.sideA, 0, kHighestSide) || !IsSideOption(r.option) || !InRange(r.value, 0, 1)) return false;
      text += static_cast<char>(r.option);
      AppendNumber(text, static_cast<uint64_t>(r.sideA), 4);
      text += ' ';
      AppendNumber(text, static_cast<uint64_t>(r.value), 4);
      text += ' ';
      break;
    case TCommandLayout::Formation:
      // A full formation still fits: 13 characters up to the colon, 15 entries of 15 characters
      // and 14 commas make 252. One more entry would pass 255.
      if (!InRange(r.count, 0, kFormationCapacity)) return false;
      AppendNumber(text, static_cast<uint64_t>(r.count), 4);
      text += ':';
      for (int32_t i = 0; i < r.count; ++i) {
        const TFormationEntry& e = r.formation[static_cast<size_t>(i)];
        if (!InRange(e.id, 0, kField4Max) || !InRange(e.x, 0, kField4Max) || !InRange(e.y, 0, kField4Max)) return false;
        if (i > 0) text += ',';
        AppendNumber(text, static_cast<uint64_t>(e.id), 4);
        text += '(';
        AppendNumber(text, static_cast<uint64_t>(e.x), 4);
        text += ',';
        AppendNumber(text, static_cast<uint64_t>(e.y), 4);
        text += ')';
      }
      break;
    case TCommandLayout::DialogueSkip:
      break;
    case TCommandLayout::QueryAnswer:
      if (!InRange(r.par, 0, kField4Max) || !InRange(r.value, 1, kField4Max)) return false;
      AppendNumber(text, static_cast<uint64_t>(r.par), 4);
      text += ' ';
      AppendNumber(text, static_cast<uint64_t>(r.value), 4);
      text += ' ';
      break;
    case TCommandLayout::Unknown:
      // The writer is stricter than the decoder, which accepts such codes and reads their unit
      // list.
      return false;
    default: {
      // Guards the array index below, but does not promise that the text fits. Head and 48 units
      // take 252 characters, so with a parameter part Finish sets the real limit: 45 units for
      // layout To, whose part is 14 long.
      if (!InRange(r.count, 0, kCommandUnitCapacity)) return false;
      AppendNumber(text, static_cast<uint64_t>(r.count), 4);
      for (int32_t i = 0; i < r.count; ++i) {
        const int32_t id = r.units[static_cast<size_t>(i)];
        if (!InRange(id, 0, kField4Max)) return false;
        text += i == 0 ? ':' : ',';
        AppendNumber(text, static_cast<uint64_t>(id), 4);
      }
      TTokenList tokens;
      ParameterTokens(layout, tokens);
      if (!AppendTokens(text, tokens, r.code, r)) return false;
      break;
    }
  }
  return Finish(text, out);
}

// Cuts the list into consecutive texts in the given order: 100 identifiers give 40, 40 and 20. If
// one text cannot be written the earlier ones are dropped too, so a caller does not get part of a
// selection.
std::vector<TCommandString> WriteSelectionCommands(const TCommandRecord& record, const std::vector<int32_t>& ids) {
  std::vector<TCommandString> texts;
  // Length of the head (tick, flag, code, count) and of one list entry.
  constexpr size_t kHead = 12, kEntry = 5;
  size_t next = 0;
  while (next < ids.size()) {
    TCommandRecord part = record;
    // Units already in record are discarded; the list is refilled from ids, and slots beyond count
    // are not written.
    part.count = 0;
    // With the present constants the unit limit ends a text first: 40 units make 212 characters,
    // below 220. The longest parameter part, 31 characters for a build order, brings that to 243,
    // within capacity.
    while (next < ids.size() && part.count < kSelectionUnitsPerText &&
           kHead + kEntry * static_cast<size_t>(part.count) < kSelectionTextClose)
      part.units[static_cast<size_t>(part.count++)] = ids[next++];
    TCommandString text;
    if (!WriteCommandString(part, text)) return {};
    texts.push_back(text);
  }
  return texts;
}

bool WriteScriptCommand(const TCommandRecord& record, const std::vector<int32_t>& ids, TCommandString& out) {
  TCommandRecord r = record;
  r.count = 0;
  for (int32_t id : ids) {
    if (!InRange(id, 0, kScriptHighestUnit)) continue;
    // Tested after the range filter, so skipped identifiers do not count towards the limit; the
    // 43rd accepted one makes the call fail. Even 42 units with a build order's part take 253
    // characters.
    if (r.count == kScriptUnitLimit) return false;
    r.units[static_cast<size_t>(r.count++)] = id;
  }
  // WriteCommandString would write an empty list as "0000", so a script order without units has to
  // be stopped here.
  if (r.count == 0) return false;
  return WriteCommandString(r, out);
}

std::vector<TCommandString> WriteFormationCommands(int32_t tick, char flag, const std::vector<TFormationEntry>& entries) {
  std::vector<TCommandString> texts;
  TCommandRecord r;
  r.tick = tick;
  r.flag = flag;
  r.code = kCodeFormation;
  // Thirty entries give texts of 14, 14 and 2; no entries give an empty result. The record is
  // reused, and entries left from a fuller text lie beyond count, where the writer does not look.
  for (size_t first = 0; first < entries.size(); first += kFormationEntriesPerText) {
    const size_t n = std::min<size_t>(kFormationEntriesPerText, entries.size() - first);
    r.count = static_cast<int32_t>(n);
    std::copy_n(entries.begin() + static_cast<std::ptrdiff_t>(first), n, r.formation.begin());
    TCommandString text;
    if (!WriteCommandString(r, text)) return {};
    texts.push_back(text);
  }
  return texts;
}

bool WriteCheckReport(int32_t tick, int32_t checkTick, int32_t player, uint32_t value, TCommandString& out) {
  // Fields not named keep their defaults, which is where the flag ">" comes from. Designated
  // initialisers must follow the declaration order of TCommandRecord, so moving fields there
  // affects these writers.
  const TCommandRecord r{
      .tick = tick, .code = kCodeCheckReport, .checkTick = checkTick, .player = player, .checkValue = value};
  return WriteCommandString(r, out);
}

bool WriteSideRelation(int32_t tick, int32_t sideA, int32_t sideB, int32_t value, TCommandString& out) {
  const TCommandRecord r{.tick = tick, .code = kCodeSideRelation, .sideA = sideA, .sideB = sideB, .value = value};
  return WriteCommandString(r, out);
}

bool WriteSideOption(int32_t tick, uint8_t option, int32_t side, int32_t value, TCommandString& out) {
  const TCommandRecord r{.tick = tick, .code = kCodeSideOption, .sideA = side, .value = value, .option = option};
  return WriteCommandString(r, out);
}

bool WriteQueryAnswer(int32_t tick, int32_t question, int32_t option, TCommandString& out) {
  // The layout has no fields of its own: the question travels in par and the chosen option in
  // value, where WriteCommandString demands at least 1.
  const TCommandRecord r{.tick = tick, .code = kCodeQueryAnswer, .par = question, .value = option};
  return WriteCommandString(r, out);
}

namespace {
// A selection's people as a unit list; false for none outside 1..2000 or more than fit.
bool PutSelectionPeople(TCommandRecord& r, const std::vector<int32_t>& ids) {
  // Checked before the loop because the units array is written through r.count, which the callers
  // leave at 0. Unlike script lists, an identifier out of range fails the whole call instead of
  // being skipped, and 0 is refused.
  if (ids.size() > static_cast<size_t>(kCommandUnitCapacity)) return false;
  for (int32_t id : ids) {
    if (id < 1 || id > kScriptHighestUnit) return false;
    r.units[static_cast<size_t>(r.count++)] = id;
  }
  return true;
}
}  // namespace

bool WriteSelectionAnswer(int32_t tick, int32_t question, const std::vector<int32_t>& ids, TCommandString& out) {
  TCommandRecord r{.tick = tick, .code = kCodeSelectionAnswer, .par = question};
  // An empty choice is allowed and is written as count "0000" followed by the question, for
  // example " par:0007 ".
  return PutSelectionPeople(r, ids) && WriteCommandString(r, out);
}

bool WriteSelectionClass(int32_t tick, int32_t question, int32_t cls, const std::vector<int32_t>& ids, TCommandString& out) {
  TCommandRecord r{.tick = tick, .code = kCodeSelectionClass, .par = question, .kind = cls};
  // A class change needs at least one person. The class itself is checked against 1..21 by the
  // token table while writing.
  return !ids.empty() && PutSelectionPeople(r, ids) && WriteCommandString(r, out);
}

bool WriteSelectionCancel(int32_t tick, int32_t question, TCommandString& out) {
  const TCommandRecord r{.tick = tick, .code = kCodeSelectionCancel, .par = question};
  return WriteCommandString(r, out);
}

bool WriteLeaderChange(int32_t tick, int32_t leader, TCommandString& out) {
  // Negative values must be refused here, since the test below would otherwise turn them into "no
  // leader". Leader 5 gives the list "0001:0005", leader 0 gives "0000".
  if (leader < 0 || leader > kScriptHighestUnit) return false;
  TCommandRecord r{.tick = tick, .code = kCodeLeaderChange};
  if (leader > 0) r.units[static_cast<size_t>(r.count++)] = leader;
  return WriteCommandString(r, out);
}

bool WriteDialogueSkip(int32_t tick, TCommandString& out) {
  // The text is the eight-character head alone, so a negative tick is the one input that makes
  // this fail.
  const TCommandRecord r{.tick = tick, .code = kCodeDialogueSkip};
  return WriteCommandString(r, out);
}

}  // namespace zk
