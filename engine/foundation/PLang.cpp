/*
 * Holds the chosen language, the texts of the loaded text file and the routines that look up,
 * format and convert them, along with a string list that reads wide and single-byte text files.
 * SelectTextsLanguage resets the language values, so switches applied before it are lost.
 * LoadTextsFromBytes replaces the data and its offsets together. GetText reads them, trying
 * overrides first and applying regional wording last, and FormatText builds on GetText.
 */
#include "engine/foundation/PLang.h"

#include "engine/foundation/Global.h"
#include "engine/foundation/PPak.h"
#include "engine/foundation/PPakText.h"
#include "platform/text/CodePage.h"

#include <algorithm>
#include <cctype>

namespace zk {

// The archive set keeps the same language values: a language chosen here is the one its lookups
// of language variants use.
std::string& LanguageSwitch = PakLanguageValues().LanguageSwitch;
std::string& LanguageFolderSuffix = PakLanguageValues().LanguageFolderSuffix;
bool& JapaneseFlag = PakLanguageValues().JapaneseFlag;
std::string& TextsLanguageSuffix = PakLanguageValues().TextsLanguageSuffix;
std::string TextsLanguageFolder = "\\";
std::string ForcedLanguage;
const char* const IdentListVersion = "40E2100E8AD3FA87";
// The order matters: SelectTextsLanguage takes the first code whose file exists, while
// ApplyLanguageSwitches ends with the last code in this order that was given.
const char* const LanguageCodes[8] = {"FRA", "GER", "ITA", "SPA", "CZE", "JAP", "POL", "RUS"};
const char* const TextsOlderQuestion =
    "Ident list contained in TEXTS.BIN is OLDER than ident list contained in your EXE. \rPlease rebuild "
    "TEXTS.BIN. \r\rContinue running ?";
const char* const TextsNewerQuestion =
    "Ident list contained in TEXTS.BIN is newer than ident list contained in your EXE. Please recompile your "
    "EXE. Continue running ?";
TLang TextOverrides;
std::u16string RegionalWord1;
std::u16string RegionalWord2;
std::function<int()> CampaignQuery;

namespace {

std::vector<uint8_t> g_textsData;
// Byte offsets from the start of g_textsData: text n runs from entry n - 1 up to entry n.
std::vector<uint32_t> g_textOffsets;  // count + 1 entries

uint32_t Le32(const uint8_t* p) {
  // Widened before shifting, as a byte of 0x80 or more shifted by 24 would not fit in int.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutUtf16(std::vector<uint8_t>& out, const std::u16string& s) {
  for (char16_t c : s) {
    out.push_back(static_cast<uint8_t>(c & 0xFF));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
}

std::u16string Ascii16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Maps one unit to one unit, so upper-cased text keeps its length; ApplyRegionalWording uses
// positions found in such text on the original.
char16_t UpperChar(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
  // 0xF7 is the division sign and has no upper case.
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<char16_t>(c - 32);
  // Subtracting 32 would give 0xDF, another letter; the capital is 0x178.
  if (c == 0xFF) return 0x178;
  // In these ranges the even code is the capital, so clearing the low bit is enough: 0x101 becomes
  // 0x100.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return static_cast<char16_t>(c & ~1u);
  // Here the odd code is the capital: 0x13A becomes 0x139.
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
    return (c & 1u) ? c : static_cast<char16_t>(c - 1);
  if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 32);
  // This Cyrillic row lies 0x50 above its capitals: 0x451 becomes 0x401.
  if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 80);
  return c;
}

std::u16string Upper(const std::u16string& s) {
  std::u16string r = s;
  for (auto& c : r) c = UpperChar(c);
  return r;
}

void MapMarks(std::u16string& s) {
  for (auto& c : s) {
    if (c == u'*') c = u'|';
    else if (c == u'~') c = 13;
  }
}

std::u16string Trim(const std::u16string& s, bool left) {
  size_t b = 0, e = s.size();
  while (left && b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  return s.substr(b, e - b);
}

}  // namespace

// Drops the "#" in front: "#GER" gives "GER".
std::string LanguageFileCode() { return LanguageSwitch.empty() ? std::string("ENG") : LanguageSwitch.substr(1); }

void SelectTextsLanguage(const std::function<bool(const std::string&)>& gameFileExists) {
  // Reset first, so a language from an earlier call does not stay when no file is found.
  LanguageSwitch.clear();
  TextsLanguageSuffix.clear();
  LanguageFolderSuffix = "\\";
  TextsLanguageFolder = "\\";
  JapaneseFlag = false;
  auto apply = [](const std::string& code) {
    LanguageFolderSuffix = TextsLanguageFolder = "." + code + "\\";
    LanguageSwitch = TextsLanguageSuffix = "#" + code;
    JapaneseFlag = code == "JAP";
  };
  for (const char* code : LanguageCodes) {
    if (gameFileExists && gameFileExists(std::string("Texts\\#") + code + "\\Texts.bin")) {
      apply(code);
      break;
    }
  }
  // Applied last, so it replaces a language found above, without a check that its file exists.
  if (!ForcedLanguage.empty()) apply(ForcedLanguage);
}

void ApplyLanguageSwitches(const std::vector<std::string>& params) {
  auto has = [&](const std::string& word) {
    return std::any_of(params.begin(), params.end(), [&](const std::string& p) {
      // Upper-cased on a copy, and the whole parameter must agree: "#ger" counts, "#german" does
      // not.
      std::string u = p;
      for (auto& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      return u == word;
    });
  };
  // There is no break: with "#FRA" and "#RUS" both given, RUS wins whatever their order in params.
  for (const char* code : LanguageCodes) {
    if (has(std::string("#") + code)) {
      // TextsLanguageSuffix and TextsLanguageFolder are left alone, so a switch does not change
      // the language chosen for the texts.
      LanguageFolderSuffix = std::string(".") + code + "\\";
      LanguageSwitch = std::string("#") + code;
      JapaneseFlag = std::string(code) == "JAP";
    }
  }
  // Tested after the loop, so it beats any other code given.
  if (has("#ENG")) {
    LanguageFolderSuffix = "\\";
    LanguageSwitch.clear();
    JapaneseFlag = false;
  }
}

std::string TextsCannotOpenMessage(const std::string& name) { return "Cannot open \"" + name + "\""; }

std::string TextsCorruptedMessage(const std::string& name) { return "File \"" + name + "\" is corrupted."; }

TextsLoadResult LoadTextsFromBytes(std::vector<uint8_t> bytes) {
  // Sums in 64 bits keep a huge count from wrapping and passing the size checks.
  const uint64_t size = bytes.size();
  if (size < 2) return TextsLoadResult::Corrupted;
  const uint64_t versionLength = bytes[0] | (bytes[1] << 8);
  // A file with no version, or whose offsets leave the text area, is not one the tools write.
  if (versionLength == 0 || size < versionLength + 6) return TextsLoadResult::Corrupted;
  const uint64_t count = Le32(&bytes[2 + versionLength]);
  // The table has one offset more than there are texts. With a version of 16 characters and 3
  // texts it ends at 6 + 16 + 16 = 38.
  const uint64_t tableEnd = 6 + versionLength + 4 * (count + 1);
  if (size < tableEnd) return TextsLoadResult::Corrupted;
  std::vector<uint32_t> offsets(count + 1);
  for (uint64_t k = 0; k <= count; ++k) {
    offsets[k] = Le32(&bytes[6 + versionLength + 4 * k]);
    // Offsets may repeat, which makes an empty text, but may not fall; GetText relies on this when
    // it subtracts them.
    if (offsets[k] < tableEnd || offsets[k] > size || (k > 0 && offsets[k] < offsets[k - 1]))
      return TextsLoadResult::Corrupted;
  }
  // Copied before bytes is moved away. Up to here the globals are untouched, so a corrupted file
  // leaves the earlier texts in place.
  const std::string version(bytes.begin() + 2, bytes.begin() + 2 + versionLength);
  g_textsData = std::move(bytes);
  g_textOffsets = std::move(offsets);
  // The texts are already in place, so they can be used after an older or newer result too if the
  // caller goes on.
  const int cmp = version.compare(IdentListVersion);
  if (cmp < 0) return TextsLoadResult::VersionOlder;
  if (cmp > 0) return TextsLoadResult::VersionNewer;
  return TextsLoadResult::Ok;
}

int TextCount() { return g_textOffsets.empty() ? 0 : static_cast<int>(g_textOffsets.size() - 1); }

void ClearTexts() {
  g_textsData.clear();
  g_textOffsets.clear();
  TextOverrides.items.clear();
  RegionalWord1.clear();
  RegionalWord2.clear();
}

void SetTextOverridesFromWords(const std::vector<std::u16string>& words) {
  TextOverrides.items.clear();
  std::vector<std::u16string> entries;
  for (const auto& w : words) {
    // A word without "=" continues the entry before it: "12=Big", "red", "tank" become "12=Big red
    // tank".
    if (w.find(u'=') != std::u16string::npos || entries.empty()) {
      entries.push_back(w);
    } else {
      entries.back() += u' ';
      entries.back() += w;
    }
  }
  for (const auto& e : entries) {
    const size_t eq = e.find(u'=');
    if (eq == std::u16string::npos) continue;
    // Leading blanks are kept here, and they make the number invalid.
    const std::u16string num = Trim(e.substr(0, eq), false);
    if (num.empty()) continue;
    int64_t value = 0;
    bool ok = true;
    size_t i = 0;
    bool negative = false;
    if (num[0] == u'-' || num[0] == u'+') {
      negative = num[0] == u'-';
      i = 1;
    }
    if (i >= num.size()) ok = false;
    for (; ok && i < num.size(); ++i) {
      if (num[i] < u'0' || num[i] > u'9') ok = false;
      else value = value * 10 + (num[i] - u'0');
      // Tested after each digit, so value cannot overflow; -2147483648 is refused too, as its
      // digits exceed the limit.
      if (value > 0x7FFFFFFF) ok = false;
    }
    if (!ok) continue;
    TextOverrides.items.push_back({static_cast<int32_t>(negative ? -value : value), Trim(e.substr(eq + 1), true)});
  }
}

std::u16string GetText(int n, bool allowOverrides) {
  if (allowOverrides && n >= 0) {
    // The first entry for a number wins, and its text is returned without regional wording.
    for (const auto& item : TextOverrides.items) {
      if (item.number != n) continue;
      // An override with no text gives a space, so the result differs from the empty text of an
      // unknown number.
      std::u16string text = item.text.empty() ? std::u16string(u" ") : item.text;
      MapMarks(text);
      return text;
    }
  }
  if (n < 1 || n > TextCount()) return {};
  const uint32_t from = g_textOffsets[n - 1], to = g_textOffsets[n];
  std::u16string text;
  text.reserve((to - from) / 2);
  for (uint32_t p = from; p + 1 < to; p += 2)
    text += static_cast<char16_t>(g_textsData[p] | (g_textsData[p + 1] << 8));
  MapMarks(text);
  // Texts 996 and 997 are left out of the replacement here.
  if (!text.empty() && n != 996 && n != 997) text = ApplyRegionalWording(text);
  return text;
}

std::u16string ApplyRegionalWording(const std::u16string& text) {
  if (!CampaignQuery || CampaignQuery() != 3) return text;
  std::u16string result = text;
  // Each word is replaced from left to right, never searched again inside a replacement, so the
  // walk ends whatever the words are; an occurrence after "/" ends all replacing.
  for (const std::u16string* word : {&RegionalWord1, &RegionalWord2}) {
    const std::u16string needle = Upper(*word);
    if (needle.empty()) continue;
    size_t pos = 0;
    for (;;) {
      const size_t found = Upper(result).find(needle, pos);
      if (found == std::u16string::npos) break;
      // Returning here leaves the second word unreplaced as well, but keeps the replacements made
      // so far.
      if (found > 0 && result[found - 1] == u'/') return result;
      // The case follows the first letter found: a small s gives the small form, anything else the
      // capital one.
      const std::u16string replacement = result[found] == u's' ? u"alask" : u"Alask";
      const size_t length = std::min(needle.size(), result.size() - found);
      result.replace(found, length, replacement);
      pos = found + replacement.size();
    }
  }
  return result;
}

std::u16string FormatPattern(const std::u16string& pattern, const std::vector<FormatArg>& args) {
  std::u16string result;
  size_t next = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char16_t c = pattern[i];
    if (c != u'%') {
      result += c;
      continue;
    }
    if (i + 1 >= pattern.size()) break;
    const char16_t kind = pattern[++i];
    if (kind == u'%') {
      result += u'%';
      continue;
    }
    const bool wantsInt = kind == u'd' || kind == u'D';
    const bool wantsText = kind == u's' || kind == u'S';
    // An unknown letter is dropped together with its "%" and uses up no argument.
    if (!wantsInt && !wantsText) continue;
    if (next >= args.size())
      throw EFormatError("Unexpected %" + WideToUtf8(std::u16string(1, kind)) + " in \"" + WideToUtf8(pattern) +
                         "\"");
    // Arguments are taken in order: "%d: %s" needs a number first and a text second. Arguments
    // left over are ignored.
    const FormatArg& a = args[next++];
    if (wantsInt) {
      if (!std::holds_alternative<int64_t>(a)) throw EFormatError("Invalid format parameters");
      result += Ascii16(std::to_string(std::get<int64_t>(a)));
    } else if (std::holds_alternative<std::string>(a)) {
      result += AnsiToWide(std::get<std::string>(a));
    } else if (std::holds_alternative<std::u16string>(a)) {
      result += std::get<std::u16string>(a);
    } else {
      throw EFormatError("Invalid format parameters");
    }
  }
  return result;
}

std::u16string FormatText(int n, const std::vector<FormatArg>& args) {
  std::u16string result = FormatPattern(GetText(n, true), args);
  // Run again on the finished text, since the arguments may have brought in one of the words.
  if (!result.empty()) result = ApplyRegionalWording(result);
  return result;
}

std::string DumpTextsFileName() { return "LangBinTxt" + LanguageFileCode() + ".txt"; }

std::vector<uint8_t> DumpTextsBytes() {
  std::vector<uint8_t> out{0xFF, 0xFE};
  for (int n = 1; n <= 1016; ++n) {
    // Overrides are off, but GetText still applies regional wording. A number beyond TextCount
    // gives an empty text, so the dump has 1016 lines in any case.
    std::u16string text = GetText(n, false);
    // Undoes MapMarks. Carriage returns inside a text become "~", which keeps the text on one line
    // for ParseTextsDump.
    for (auto& c : text) {
      if (c == u'|') c = u'*';
      else if (c == 13) c = u'~';
    }
    std::u16string line = Ascii16(std::to_string(n)) + u"=" + text;
    if (n < 1016) line += char16_t(13);
    PutUtf16(out, line);
  }
  return out;
}

std::vector<uint8_t> BuildTextsBin(const std::vector<std::u16string>& texts, const std::string& version) {
  std::vector<uint8_t> out;
  out.reserve(6 + version.size() + 4 * (texts.size() + 1));
  out.push_back(static_cast<uint8_t>(version.size() & 0xFF));
  out.push_back(static_cast<uint8_t>(version.size() >> 8));
  for (char c : version) out.push_back(static_cast<uint8_t>(c));
  PutLe32(out, static_cast<uint32_t>(texts.size()));
  // The first text starts right after the table. A version of 16 characters and texts of 3 and 2
  // characters give 22 + 12 = 34, then 40, and 44 as the closing offset.
  uint32_t offset = static_cast<uint32_t>(out.size() + 4 * (texts.size() + 1));
  for (const auto& t : texts) {
    PutLe32(out, offset);
    offset += static_cast<uint32_t>(2 * t.size());
  }
  PutLe32(out, offset);
  for (const auto& t : texts) PutUtf16(out, t);
  return out;
}

std::vector<std::u16string> ParseTextsDump(const std::vector<uint8_t>& bytes) {
  std::u16string all;
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    for (size_t p = 2; p + 1 < bytes.size(); p += 2) all += static_cast<char16_t>(bytes[p] | (bytes[p + 1] << 8));
  } else {
    // Without the byte-order mark the text is UTF-8 (the form kept in the sources of our data).
    all = Utf8ToWide(std::string(bytes.begin(), bytes.end()));
  }
  std::vector<std::u16string> texts;
  size_t lineStart = 0;
  // Runs one past the end, so that a last line without a line end is taken too. The empty line
  // between CR and LF has no "=" and is skipped.
  for (size_t i = 0; i <= all.size(); ++i) {
    if (i < all.size() && all[i] != 13 && all[i] != 10) continue;
    const std::u16string line = all.substr(lineStart, i - lineStart);
    lineStart = i + 1;
    const size_t eq = line.find(u'=');
    // Allows at most nine digits, so n fits in int before its range is tested.
    if (eq == std::u16string::npos || eq == 0 || eq > 9) continue;
    int n = 0;
    bool ok = true;
    for (size_t k = 0; k < eq; ++k) {
      if (line[k] < u'0' || line[k] > u'9') ok = false;
      else n = n * 10 + (line[k] - u'0');
    }
    if (!ok || n < 1 || n > 100000) continue;
    // Missing numbers leave empty texts, and a repeated number overwrites the earlier text.
    if (static_cast<size_t>(n) > texts.size()) texts.resize(n);
    texts[n - 1] = line.substr(eq + 1);
  }
  return texts;
}

void TUnicodeStringList::Check(int index) const {
  if (index < 0 || index >= Count()) throw EListIndexError("List index out of bounds (" + std::to_string(index) + ")");
}

int TUnicodeStringList::AddObject(const std::u16string& text, intptr_t value) {
  items_.push_back({text, value});
  return Count() - 1;
}

void TUnicodeStringList::Insert(int index, const std::u16string& text, intptr_t value) {
  // An index equal to Count is allowed here and appends, which is why Check is not used.
  if (index < 0 || index > Count()) throw EListIndexError("List index out of bounds (" + std::to_string(index) + ")");
  items_.insert(items_.begin() + index, TUniItem{text, value});
}

void TUnicodeStringList::Delete(int index) {
  Check(index);
  items_.erase(items_.begin() + index);
}

const std::u16string& TUnicodeStringList::GetString(int index) const {
  Check(index);
  return items_[index].text;
}

void TUnicodeStringList::SetString(int index, const std::u16string& text) {
  Check(index);
  items_[index].text = text;
}

intptr_t TUnicodeStringList::GetObject(int index) const {
  Check(index);
  return items_[index].value;
}

void TUnicodeStringList::SetObject(int index, intptr_t value) {
  Check(index);
  items_[index].value = value;
}

int TUnicodeStringList::IndexOf(const std::u16string& text) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[i].text == text) return i;
  return -1;
}

int TUnicodeStringList::IndexOfText(const std::u16string& text) const {
  // Compares through Upper, so case is ignored for the letters UpperChar maps; the first match
  // wins.
  const std::u16string u = Upper(text);
  for (int i = 0; i < Count(); ++i)
    if (Upper(items_[i].text) == u) return i;
  return -1;
}

int TUnicodeStringList::IndexOfObject(intptr_t value) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[i].value == value) return i;
  return -1;
}

void TUnicodeStringList::LoadFromWriBytes(const std::vector<uint8_t>& bytes) {
  Clear();
  if (bytes.size() < 2) return;
  // The first two bytes are skipped without being looked at, and an odd last byte is ignored.
  const size_t chars = (bytes.size() - 2) / 2;
  std::u16string text;
  for (size_t k = 0; k < chars; ++k) text += static_cast<char16_t>(bytes[2 + 2 * k] | (bytes[3 + 2 * k] << 8));
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // A line feed just moves the start of the line on, so CR LF gives no empty line.
    if (text[i] == 10) {
      start = i + 1;
    } else if (text[i] == 13) {
      Add(text.substr(start, i - start));
      start = i + 1;
    }
  }
}

void TUnicodeStringList::LoadFromFile(const std::string& name) {
  // Cleared first, so a file that cannot be opened leaves an empty list.
  Clear();
  std::string lower = name;
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The ending picks the format: ".wri" in any case is read as 16-bit text, anything else line by
  // line as single-byte text.
  if (lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".wri") == 0) {
    std::vector<uint8_t> bytes;
    int32_t size = 0;
    if (!GameReadFileSize(name, bytes, size)) throw EListFileError("Cannot open " + name);
    // Cuts the buffer to the reported size; a negative size counts as 0, and the minimum keeps the
    // buffer from growing.
    bytes.resize(std::min<size_t>(bytes.size(), static_cast<size_t>(std::max<int32_t>(size, 0))));
    LoadFromWriBytes(bytes);
    return;
  }
  TPakTextFile text;
  GameAssignText(text, name);
  if (text.Reset() != 0) throw EListFileError("Cannot open " + name);
  std::string line;
  while (text.ReadLine(line)) Add(AnsiToWide(line));
  text.Close();
}

}  // namespace zk
