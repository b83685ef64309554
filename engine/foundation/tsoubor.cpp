/*
 * Turns text files into words and values, and values back into text. Opening loads the whole input
 * into memory and primes one character of lookahead; a word read starts on that character and
 * leaves the one behind the word in its place, so the number readers are a word read plus a
 * conversion. Writing goes the other way: a value becomes text, the text a bare or quoted word,
 * and the words gather in a buffer that is flushed in blocks and on closing. The UTF-16 reader is
 * a separate state machine that shares the load hook and the integer conversion.
 */
#include "engine/foundation/tsoubor.h"

#include "platform/fs/FileSystem.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace zk {

// Built by count and character because the literal "\0" would make an empty string, and an empty
// string is what a quoted empty word reads as.
const std::string EndWord(1, '\0');
const std::u16string UniEndWord(1, u'\0');

std::string AtLineText(const std::string& message, int32_t line) {
  return message + " (at line " + std::to_string(line) + ")";
}

// ---- where files come from -------------------------------------------------------------------

std::string PlainPath(const std::string& name) {
  std::string path = name;
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

// Replaces bytes only on success; after a failure the caller's buffer is as it was.
bool LoadPlainFile(const std::string& path, std::string& bytes) {
  // Regular files only, opened without waiting: a FIFO or device among the files reads as missing.
  std::string data, why;
  if (!fs::ReadRegularFile(PlainPath(path), SIZE_MAX, data, why)) return false;
  bytes = std::move(data);
  return true;
}

static DataFileHooks DefaultHooks() {
  DataFileHooks h;
  h.LoadGameFile = LoadPlainFile;
  h.LoadFaceFile = LoadPlainFile;
  // The name goes back unchanged because CreateDataFile turns the backslashes itself, whatever the
  // hook returns.
  h.PlaceDataFile = [](const std::string& name) { return name; };
  return h;
}

DataFileHooks& GetDataFileHooks() {
  // Built at the first call, so static initialisers in other units can already use the table.
  static DataFileHooks hooks = DefaultHooks();
  return hooks;
}

// Assigns into the existing table, so references handed out earlier stay valid and see the
// defaults.
void ResetDataFileHooks() { GetDataFileHooks() = DefaultHooks(); }

// ---- the character step ----------------------------------------------------------------------

namespace {

// The next raw byte, or -1 at the end. Ctrl-Z and a zero byte end the file for good.
int RawNext(tsoubor& f, bool countLines) {
  if (f.Pos >= f.Data.size()) return -1;
  const auto c = static_cast<uint8_t>(f.Data[f.Pos++]);
  if (c == 26 || c == 0) {
    f.Pos = f.Data.size();
    return -1;
  }
  // A line ends at a carriage return, or at a line feed not preceded by one (files saved on Linux).
  if (countLines && (c == '\r' || (c == '\n' && !f.LastWasCR))) ++f.Line;
  // Remembered so that "\r\n" counts as one line while "\n\n" counts as two.
  f.LastWasCR = c == '\r';
  return c;
}

// Moves the lookahead on by one character. Tabs and line breaks become blanks and the end becomes
// 0, so callers test for just those two values. A skipped comment leaves no blank behind: "a{x}b"
// reads as the single word "ab".
void NextDataChar(tsoubor& f, bool skipComments) {
  int c = RawNext(f, true);
  if (skipComments && c == '{') {
    // Line breaks inside the comment still count. A comment that is never closed runs to the end
    // of the data.
    do c = RawNext(f, true);
    while (c >= 0 && c != '}');
    if (c >= 0) c = RawNext(f, true);
  }
  if (c < 0) {
    f.Ch = 0;
    return;
  }
  if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  f.Ch = static_cast<uint8_t>(c);
}

// At f.Pos: "#" + 1 to 3 decimal digits + ";" naming a byte value. Consumes it and gives the value.
bool TakeCharEscape(tsoubor& f, uint8_t& value) {
  // Works on a copy of the position, so text that proves to be no escape leaves the reader where
  // it was and the ampersand stays an ordinary character. "#34;" gives 34 and moves past the
  // semicolon; "#;" and "#300;" are refused.
  size_t p = f.Pos;
  if (p >= f.Data.size() || f.Data[p] != '#') return false;
  ++p;
  unsigned v = 0;
  size_t digits = 0;
  while (p < f.Data.size() && digits < 3 && f.Data[p] >= '0' && f.Data[p] <= '9') {
    v = v * 10 + static_cast<unsigned>(f.Data[p] - '0');
    ++p;
    ++digits;
  }
  if (digits == 0 || v > 255 || p >= f.Data.size() || f.Data[p] != ';') return false;
  f.Pos = p + 1;
  f.LastWasCR = false;
  value = static_cast<uint8_t>(v);
  return true;
}

// Resets the writing side too, so an object last used for output can be reopened; text not yet
// flushed is dropped. Data must be set before the call, since the first character is taken from it
// here.
void StartReading(tsoubor& f, const std::string& name) {
  f.FileName = name;
  f.Pos = 0;
  f.Line = 1;
  f.WordLine = 1;
  f.LastWasCR = false;
  f.Writing = false;
  f.OutFile.reset();
  f.Out.clear();
  // The first character is taken as it is: no comment, line or tab handling.
  const int c = RawNext(f, false);
  f.Ch = c < 0 ? 0 : static_cast<uint8_t>(c);
}

}  // namespace

// ---- reading ---------------------------------------------------------------------------------

void OpenDataBuffer(tsoubor& f, std::string bytes, const std::string& name) {
  f.Data = std::move(bytes);
  f.Missing = false;
  StartReading(f, name);
}

// With no data the first word read is already EndWord; the Missing flag is what tells this case
// from an empty file.
static void OpenMissing(tsoubor& f, const std::string& name) {
  f.Data.clear();
  f.Missing = true;
  StartReading(f, name);
}

void OpenDataFile(tsoubor& f, const std::string& name) {
  std::string bytes;
  auto& load = GetDataFileHooks().LoadGameFile;
  // An empty hook is treated like a name that was not found.
  if (load && load(name, bytes))
    OpenDataBuffer(f, std::move(bytes), name);
  else
    OpenMissing(f, name);
}

void OpenFaceDataFile(tsoubor& f, const std::string& name) {
  std::string bytes;
  auto& load = GetDataFileHooks().LoadFaceFile;
  // Thrown before f is touched, so the reader still holds whatever it had open.
  if (!load || !load(name, bytes)) throw EInOutError("File not found: " + name);
  OpenDataBuffer(f, std::move(bytes), name);
}

void OpenPlainDataFile(tsoubor& f, const std::string& path) {
  std::string bytes;
  if (LoadPlainFile(path, bytes))
    OpenDataBuffer(f, std::move(bytes), path);
  else
    OpenMissing(f, path);
}

// A bare word runs to the next blank or the end, so a quote in its middle is plain text. In a
// quoted word blanks and braces are text, and a line break becomes a blank.
std::string ReadDataWord(tsoubor& f) {
  while (f.Ch == ' ') NextDataChar(f, true);
  // Taken after the blanks and before the word, because reading the word can move Line on.
  f.WordLine = f.Line;
  if (f.Ch == 0) return EndWord;
  std::string word;
  if (f.Ch != '"') {
    do {
      word += static_cast<char>(f.Ch);
      NextDataChar(f, true);
    } while (f.Ch != ' ' && f.Ch != 0);
    return word;
  }
  bool afterAmpersand = false;  // the last collected character is an ampersand read as such
  for (;;) {
    NextDataChar(f, false);
    // A quote that is never closed yields what was collected so far, not an error.
    if (f.Ch == 0) return word;
    if (f.Ch == '"') {
      if (!afterAmpersand) break;
      // The ampersand was stored before its partner was seen, so it is overwritten: at the quote
      // in a&"b the word goes from a& to a" and reading continues.
      word.back() = '"';
      afterAmpersand = false;
      continue;
    }
    uint8_t escaped = 0;
    if (f.Ch == '&' && TakeCharEscape(f, escaped)) {
      word += static_cast<char>(escaped);
      // An ampersand that came from "&#38;" must not pair with a quote behind it; otherwise a word
      // ending in an ampersand would swallow its closing quote.
      afterAmpersand = false;
      continue;
    }
    word += static_cast<char>(f.Ch);
    afterAmpersand = f.Ch == '&';
  }
  NextDataChar(f, false);  // the closing quote
  return word;
}

// A word as messages show it: the end-of-file word as nothing.
static std::string Shown(const std::string& word) { return IsEndWord(word) ? std::string() : word; }

// The whole word has to be a number within 32 bits: an empty word, "12a" and "3000000000" all
// throw.
int32_t DataStrToInt(const std::string& word) {
  const char* first = word.data();
  const char* last = word.data() + word.size();
  // std::from_chars takes a minus but no plus, so one plus is stepped over. In "+-5" it stays, and
  // the conversion fails.
  if (first != last && *first == '+' && first + 1 != last && first[1] != '-') ++first;
  int32_t value = 0;
  const auto r = std::from_chars(first, last, value, 10);
  if (first == last || r.ec != std::errc() || r.ptr != last)
    throw EConvertError("'" + Shown(word) + "' is not a valid integer value");
  return value;
}

// Independent of the locale. "1,5" gives 1.5, while "1,234.5" turns into "1.234.5" and is refused
// because parsing stops at the second point.
double DataStrToFloat(const std::string& word) {
  std::string text = word;
  for (char& c : text)
    if (c == ',') c = '.';
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (first != last && *first == '+' && first + 1 != last && first[1] != '-') ++first;
  double value = 0;
  const auto r = std::from_chars(first, last, value, std::chars_format::general);
  if (first == last || r.ec != std::errc() || r.ptr != last)
    throw EConvertError("'" + Shown(word) + "' is not a valid floating point value");
  return value;
}

// "$1F" gives 1 * 16 + 15 = 31, and a word without hexadecimal digits gives 0. The sum is unsigned
// so that overflow is well defined: "FFFFFFFF" comes back as -1 and longer numbers keep their last
// eight digits.
int32_t DataHexToInt(std::string_view word) {
  uint32_t value = 0;
  for (const char c : word) {
    uint32_t digit;
    if (c >= '0' && c <= '9')
      digit = static_cast<uint32_t>(c - '0');
    else if (c >= 'A' && c <= 'F')
      digit = static_cast<uint32_t>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f')
      digit = static_cast<uint32_t>(c - 'a' + 10);
    else
      continue;
    value = value * 16 + digit;
  }
  return static_cast<int32_t>(value);
}

// At the end of the data the integer and real readers throw, as EndWord is no number; the
// hexadecimal reader returns 0 there.
int32_t ReadDataInt(tsoubor& f) { return DataStrToInt(ReadDataWord(f)); }
double ReadDataFloat(tsoubor& f) { return DataStrToFloat(ReadDataWord(f)); }
int32_t ReadDataHex(tsoubor& f) { return DataHexToInt(ReadDataWord(f)); }

// Reports where the reader stands now, which is already the next line when the last word ended its
// line; WordLine holds the word's own line.
void RaiseDataError(const tsoubor& f, const std::string& message) {
  throw EReadException(AtLineText(message, f.Line));
}

// ---- writing ---------------------------------------------------------------------------------

namespace {

// Characters a quoted word carries as "&#code;": those the reader turns into blanks or takes as the
// end of the file.
bool NeedsCharEscape(char c) { return c == '\t' || c == '\n' || c == '\r' || c == 26 || c == 0; }

// Does nothing for a memory buffer, whose text has to stay in f.Out for the caller.
void FlushOut(tsoubor& f) {
  if (!f.OutFile || f.Out.empty()) return;
  f.OutFile->write(f.Out.data(), static_cast<std::streamsize>(f.Out.size()));
  // Emptied before the stream is checked, so text that failed to write is not written again by a
  // later flush.
  f.Out.clear();
  if (!*f.OutFile) throw EInOutError("Cannot write to file " + f.OutPath);
}

void Emit(tsoubor& f, std::string_view text) {
  f.Out.append(text);
  // Output to a file goes out in pieces of at least 65,536 bytes; a memory buffer just grows.
  if (f.Out.size() >= 1 << 16) FlushOut(f);
}

}  // namespace

// The inverse of ReadDataWord. An empty word is quoted because it would otherwise vanish between
// two blanks, and a word with an opening brace because the reader would take it for a comment.
std::string DataWordText(std::string_view word) {
  bool quoted = word.empty();
  for (const char c : word)
    if (c == ' ' || c == '"' || c == '{' || NeedsCharEscape(c)) quoted = true;
  if (!quoted) return std::string(word);
  std::string text = "\"";
  for (size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    if (c == '"') {
      text += "&\"";
    } else if (NeedsCharEscape(c) ||
               (c == '&' && (i + 1 == word.size() || word[i + 1] == '#'))) {
      // An ampersand is escaped only where the reader would misread it: before "#", and at the
      // end, where it would pair with the closing quote. The word a b& becomes "a b&#38;".
      text += "&#" + std::to_string(static_cast<uint8_t>(c)) + ";";
    } else {
      text += c;
    }
  }
  text += '"';
  return text;
}

// Fifteen significant digits, so 0.1 + 0.2 is written as 0.3; digits beyond that are lost.
std::string DataFloatText(double value) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  std::string raw(buf, r.ptr);
  // Exponents as E, without "+" and leading zeros: 1.5E-7, 1.0E20.
  std::string mantissa = raw, exponent;
  const size_t e = raw.find('e');
  if (e != std::string::npos) {
    mantissa = raw.substr(0, e);
    std::string digits = raw.substr(e + 1);
    bool negative = false;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
      negative = digits[0] == '-';
      digits.erase(0, 1);
    }
    while (digits.size() > 1 && digits[0] == '0') digits.erase(0, 1);
    exponent = std::string("E") + (negative ? "-" : "") + digits;
  }
  // Adds ".0" to whole numbers, so 3 becomes 3.0. Infinities and NaN contain letters and stay as
  // they are.
  const bool numeric = mantissa.find_first_not_of("-0123456789") == std::string::npos;
  if (numeric && mantissa.find('.') == std::string::npos) mantissa += ".0";
  return mantissa + exponent;
}

// The digit count is a minimum: 255 with 4 digits gives "00FF", and -1 gives "FFFFFFFF" even with
// 2. Zero with 0 digits gives an empty text, which the writer quotes.
std::string DataHexText(int32_t value, int digits) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (uint32_t v = static_cast<uint32_t>(value); v != 0; v >>= 4) text.insert(text.begin(), kDigits[v & 15]);
  if (static_cast<int>(text.size()) < digits) text.insert(0, static_cast<size_t>(digits) - text.size(), '0');
  return text;
}

void CreateDataBuffer(tsoubor& f) {
  f.Data.clear();
  f.Pos = 0;
  f.Ch = 0;
  f.Missing = false;
  f.Out.clear();
  f.OutFile.reset();
  f.OutPath.clear();
  f.Indent.clear();
  f.AtLineStart = true;
  f.Writing = true;
}

void CreateDataFile(tsoubor& f, const std::string& name) {
  CreateDataBuffer(f);
  auto& place = GetDataFileHooks().PlaceDataFile;
  const std::string path = PlainPath(place ? place(name) : name);
  f.FileName = name;
  f.OutPath = path;
  const std::filesystem::path p(path);
  std::error_code ec;
  // An error here is left alone, because opening the file below then fails and reports it.
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
  // Binary mode keeps the "\r\n" of WriteDataLn from being translated.
  f.OutFile = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
  if (!*f.OutFile) {
    f.OutFile.reset();
    f.Writing = false;
    throw EInOutError("Cannot create file " + path);
  }
}

void CloseDataFile(tsoubor& f) {
  if (f.Writing) {
    // Cleared first, so a second close after a failed flush does not write again.
    f.Writing = false;
    if (f.OutFile) {
      FlushOut(f);
      f.OutFile->close();
      // Checked after closing, since closing writes out the stream's own buffer and can fail too.
      const bool failed = f.OutFile->fail();
      f.OutFile.reset();
      if (failed) throw EInOutError("Cannot write to file " + f.OutPath);
    }
    return;
  }
  if (f.Missing) return;
  f.Data.clear();
  f.Data.shrink_to_fit();
  f.Pos = 0;
  f.Ch = 0;
}

// The separator goes before a word, not after it, so lines carry no trailing blank and the indent
// appears only on lines that hold words.
void WriteDataWord(tsoubor& f, std::string_view word) {
  if (f.AtLineStart) {
    Emit(f, f.Indent);
    f.AtLineStart = false;
  } else {
    Emit(f, " ");
  }
  Emit(f, DataWordText(word));
}

void WriteDataInt(tsoubor& f, int32_t value) { WriteDataWord(f, std::to_string(value)); }
void WriteDataFloat(tsoubor& f, double value) { WriteDataWord(f, DataFloatText(value)); }
void WriteDataHex(tsoubor& f, int32_t value, int digits) { WriteDataWord(f, DataHexText(value, digits)); }

void WriteDataLn(tsoubor& f) {
  Emit(f, "\r\n");
  f.AtLineStart = true;
}

void WriteDataLine(tsoubor& f, std::string_view word) {
  WriteDataWord(f, word);
  WriteDataLn(f);
}

void WriteDataIndent(tsoubor& f, int n) {
  if (n > 0) f.Indent.append(static_cast<size_t>(n), ' ');
}

// Taking away more than there is leaves no indent. The change shows from the next line start on.
void WriteDataUnindent(tsoubor& f, int n) {
  if (n < 0) return;
  if (f.Indent.size() <= static_cast<size_t>(n))
    f.Indent.clear();
  else
    f.Indent.resize(f.Indent.size() - static_cast<size_t>(n));
}

// ---- UTF-16 files ----------------------------------------------------------------------------

void InitUniDataFile(TUniSoubor& f) {
  f.Items.clear();
  f.Size = 0;
  f.Pos = 0;
}

// The first two bytes are skipped whatever they hold, the rest are little-endian units, and an odd
// last byte is dropped: 7 bytes give (7 - 2) / 2 = 2 units.
void OpenUniDataBuffer(TUniSoubor& f, const std::string& bytes) {
  InitUniDataFile(f);
  if (bytes.size() < 2) return;
  const size_t count = (bytes.size() - 2) / 2;
  f.Items.resize(count);
  for (size_t i = 0; i < count; ++i)
    f.Items[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 + 2 * i]) |
                                       (static_cast<uint8_t>(bytes[3 + 2 * i]) << 8));
  f.Size = static_cast<int32_t>(count);
}

void OpenUniDataFile(TUniSoubor& f, const std::string& name) {
  std::string bytes;
  auto& load = GetDataFileHooks().LoadGameFile;
  if (load && load(name, bytes))
    OpenUniDataBuffer(f, bytes);
  else
    InitUniDataFile(f);
}

// Unlike the single-byte reader this one knows no ampersand escapes. A comment inside a bare word
// is dropped without ending it, and the blank that ends a word is consumed with it.
std::u16string ReadUniDataWord(TUniSoubor& f) {
  enum { Normal, Quoted, Comment } state = Normal;
  std::u16string word;
  bool collected = false;  // an empty quoted string is a word too
  while (f.Pos < f.Size) {
    const char16_t c = f.Items[static_cast<size_t>(f.Pos++)];
    switch (state) {
      case Normal:
        if (c == u'\r' || c == u'\n' || c == u' ' || c == u'\t') {
          if (collected) return word;
        } else if (c == u'"') {
          state = Quoted;
        } else if (c == u'{') {
          state = Comment;
        } else {
          word += c;
          collected = true;
        }
        break;
      case Quoted:
        if (c == u'"') return word;
        word += c;
        collected = true;
        break;
      case Comment:
        if (c == u'}') state = Normal;
        break;
    }
  }
  // Reached when the data ends inside a word, which is then still delivered.
  if (collected) return word;
  return UniEndWord;
}

std::string UniToSingleByte(const std::u16string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char16_t c : text) out += c < 256 ? static_cast<char>(c) : '?';
  return out;
}

// Digits outside the single-byte range become "?" and so raise EConvertError.
int32_t ReadUniDataInt(TUniSoubor& f) { return DataStrToInt(UniToSingleByte(ReadUniDataWord(f))); }

// The case has to match, so "true" throws, as does the end of the data.
bool ReadUniDataBool(TUniSoubor& f) {
  const std::u16string word = ReadUniDataWord(f);
  if (word == u"TRUE") return true;
  if (word == u"FALSE") return false;
  throw EConvertError("Expected 'TRUE' or 'FALSE', but '" + Shown(UniToSingleByte(word)) + "' found.");
}

}  // namespace zk

namespace zk {

// Every slot of the table and whether it is filled.
THookSlots DataFileHookSlots() {
  const auto& h = GetDataFileHooks();
  return {
      {"LoadGameFile", HookSet(h.LoadGameFile)},
      {"LoadFaceFile", HookSet(h.LoadFaceFile)},
      {"PlaceDataFile", HookSet(h.PlaceDataFile)},
  };
}

}  // namespace zk
