/*
 * Reads and writes saved data in one of two forms, binary or text, chosen by BinaryMode in the one
 * shared SaveStreamState. That flag has to keep its value from create or open to close. Binary
 * output collects in BinOut and reaches the file in BinSaveClose; binary input is loaded whole
 * into BinIn and consumed through Take. The binary form carries no type tags, so reads have to
 * follow the order and types of the writes. The PackBuf functions pack small numbers into one
 * string that travels through the same stream.
 */
#include "engine/foundation/SaveStream.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace zk {

SaveStreamState& GetSaveStream() {
  static SaveStreamState stream;
  return stream;
}

namespace {

SaveStreamState& S() { return GetSaveStream(); }

void PutBytes(const void* data, size_t count) {
  const auto* p = static_cast<const uint8_t*>(data);
  S().BinOut.insert(S().BinOut.end(), p, p + count);
}

void PutLE(uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) S().BinOut.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The next count bytes of the binary input; past the end of the data is a load error.
const uint8_t* Take(size_t count) {
  auto& s = S();
  // BinPos stays at or below the size, so the subtraction cannot wrap, whereas BinPos + count
  // could. The position moves to the end first, because LoadError puts it into the message.
  if (count > s.BinIn.size() - s.BinPos) {
    s.BinPos = s.BinIn.size();
    LoadError("Unexpected end of file");
  }
  const uint8_t* p = s.BinIn.data() + s.BinPos;
  s.BinPos += count;
  return p;
}

uint64_t TakeLE(int bytes) {
  const uint8_t* p = Take(static_cast<size_t>(bytes));
  uint64_t v = 0;
  // Lowest byte first whatever the machine's byte order: bytes 34 12 give 0x1234.
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
  return v;
}

std::string PlacedPath(const std::string& name) {
  auto& place = GetDataFileHooks().PlaceDataFile;
  return PlainPath(place ? place(name) : name);
}

// Text-form reads raise conversion errors; the stream reports them as load errors with the line.
template <typename F>
auto TextRead(F read) -> decltype(read()) {
  try {
    return read();
  } catch (const EConvertError& e) {
    LoadError(e.what());
  }
}

}  // namespace

// ---- binary output ---------------------------------------------------------------------------

void BinSaveCreate(const std::string& name) {
  auto& s = S();
  s.BinOut.clear();
  s.BinOutPath = PlacedPath(name);
  const std::filesystem::path p(s.BinOutPath);
  std::error_code ec;
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
  // Opening for writing shows at once whether the path is usable, and also empties an existing
  // file; the data follows in BinSaveClose. Directory errors are ignored above because this open
  // then fails and reports the path.
  std::ofstream probe(s.BinOutPath, std::ios::binary | std::ios::trunc);
  if (!probe) throw EInOutError("Cannot create file " + s.BinOutPath);
  s.BinOutOpen = true;
}

void BinSaveClose() {
  auto& s = S();
  if (!s.BinOutOpen) return;
  // Cleared before the write, so a close after a failed write does not try again.
  s.BinOutOpen = false;
  // An in-memory stream has no path and keeps BinOut, so SaveStreamBytes still works after the
  // close. A file stream empties it below.
  if (s.BinOutPath.empty()) return;
  std::ofstream out(s.BinOutPath, std::ios::binary | std::ios::trunc);
  WriteBlockChecked(out, s.BinOut.data(), s.BinOut.size());
  out.close();
  // A buffered stream may accept the bytes and fail only when close flushes them, hence this
  // second check.
  if (!out) throw EInOutError("Cannot write to file. Disk full ?");
  s.BinOut.clear();
}

void BinSaveWriteInt(int32_t value) { PutLE(static_cast<uint32_t>(value), 4); }

void BinSaveWriteDouble(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  PutLE(bits, 8);
}

void BinSaveWriteStr(const std::string& text) {
  // One length byte allows 255 bytes; the rest is dropped.
  const size_t n = text.size() < 255 ? text.size() : 255;
  S().BinOut.push_back(static_cast<uint8_t>(n));
  PutBytes(text.data(), n);
}

void BinSaveWriteWideStr(const std::u16string& text) {
  // 32767 units make 65534 bytes, the largest even count the 16-bit length can hold.
  const size_t n = text.size() < 32767 ? text.size() : 32767;
  PutLE(n * 2, 2);
  for (size_t i = 0; i < n; ++i) PutLE(text[i], 2);
}

void BinSaveWriteByte(uint8_t value) { S().BinOut.push_back(value); }
void BinSaveWriteBool(bool value) { S().BinOut.push_back(value ? 1 : 0); }

// ---- binary input ----------------------------------------------------------------------------

void BinLoadOpen(const std::string& name) {
  auto& s = S();
  std::string bytes;
  auto& load = GetDataFileHooks().LoadGameFile;
  // A missing hook or a failed load gives an empty input, so the error appears as "Unexpected end
  // of file" at the first read.
  if (!load || !load(name, bytes)) bytes.clear();
  s.BinIn.assign(bytes.begin(), bytes.end());
  s.BinPos = 0;
  s.BinInName = name;
}

void BinLoadClose() {
  auto& s = S();
  s.BinIn.clear();
  s.BinIn.shrink_to_fit();
  s.BinPos = 0;
}

int32_t BinLoadReadInt() { return static_cast<int32_t>(static_cast<uint32_t>(TakeLE(4))); }

double BinLoadReadDouble() {
  const uint64_t bits = TakeLE(8);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::string BinLoadReadStr() {
  const size_t n = *Take(1);
  const auto* p = Take(n);
  return std::string(reinterpret_cast<const char*>(p), n);
}

std::u16string BinLoadReadWideStr() {
  const size_t bytes = static_cast<size_t>(TakeLE(2));
  const uint8_t* p = Take(bytes);
  // The length counts bytes; an odd last byte is consumed but not used.
  std::u16string text(bytes / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
  return text;
}

uint8_t BinLoadReadByte() { return *Take(1); }
bool BinLoadReadBool() { return *Take(1) != 0; }

// ---- the stream ------------------------------------------------------------------------------

void SaveStreamCreate(const std::string& name) {
  if (S().BinaryMode)
    BinSaveCreate(name);
  else
    CreateDataFile(S().Text, name);
}

void SaveStreamCreateInMemory() {
  auto& s = S();
  if (s.BinaryMode) {
    s.BinOut.clear();
    s.BinOutPath.clear();
    s.BinOutOpen = true;
  } else {
    CreateDataBuffer(s.Text);
  }
}

void SaveStreamClose() {
  if (S().BinaryMode) {
    // Marks the end for the reader. Only an open stream gets it, so a second close adds nothing.
    if (S().BinOutOpen) BinSaveWriteByte(EndOfStreamCode);
    BinSaveClose();
  } else {
    CloseDataFile(S().Text);
  }
}

std::vector<uint8_t> SaveStreamBytes() {
  auto& s = S();
  if (s.BinaryMode) return s.BinOut;
  return std::vector<uint8_t>(s.Text.Out.begin(), s.Text.Out.end());
}

void SaveWriteKeyword(int code) {
  // The binary form stores one byte, so codes have to fit 0..255 to read back.
  if (S().BinaryMode)
    BinSaveWriteByte(static_cast<uint8_t>(code));
  else
    WriteDataWord(S().Text, KeywordText(code));
}

void SaveWriteKeywordLine(int code) {
  SaveWriteKeyword(code);
  SaveNewLine();
}

void SaveWriteStr(const std::string& text) {
  if (S().BinaryMode)
    BinSaveWriteStr(text);
  else
    WriteDataWord(S().Text, text);
}

void SaveWriteInt(int32_t value) {
  if (S().BinaryMode)
    BinSaveWriteInt(value);
  else
    WriteDataInt(S().Text, value);
}

void SaveWriteFloat(double value) {
  if (S().BinaryMode)
    BinSaveWriteDouble(value);
  else
    WriteDataFloat(S().Text, value);
}

void SaveWriteHex(int32_t value, int digits) {
  // The digits argument shapes only the text form; binary stores the full 32 bits.
  if (S().BinaryMode)
    BinSaveWriteInt(value);
  else
    WriteDataHex(S().Text, value, digits);
}

void SaveWriteBool(bool value) {
  if (S().BinaryMode)
    BinSaveWriteBool(value);
  else
    WriteDataWord(S().Text, value ? "T" : "F");
}

void SaveNewLine() {
  // Line breaks and indents exist only in the text form.
  if (!S().BinaryMode) WriteDataLn(S().Text);
}

void SaveIndent() {
  if (!S().BinaryMode) WriteDataIndent(S().Text, 2);
}

void SaveUnindent() {
  if (!S().BinaryMode) WriteDataUnindent(S().Text, 2);
}

void LoadStreamOpen(const std::string& name) {
  if (S().BinaryMode)
    BinLoadOpen(name);
  else
    OpenDataFile(S().Text, name);
}

void LoadStreamOpenBuffer(const std::vector<uint8_t>& bytes, const std::string& name) {
  auto& s = S();
  if (s.BinaryMode) {
    s.BinIn = bytes;
    s.BinPos = 0;
    s.BinInName = name;
  } else {
    OpenDataBuffer(s.Text, std::string(bytes.begin(), bytes.end()), name);
  }
}

void LoadStreamClose() {
  if (S().BinaryMode)
    BinLoadClose();
  else
    CloseDataFile(S().Text);
}

int LoadReadKeyword() {
  if (S().BinaryMode) return BinLoadReadByte();
  return LoadKeywordCode(ReadDataWord(S().Text));
}

std::string LoadReadStr() {
  if (S().BinaryMode) return BinLoadReadStr();
  return ReadDataWord(S().Text);
}

char LoadReadChar() {
  const std::string s = LoadReadStr();
  if (s.empty()) LoadError("Char expected ");
  return s[0];
}

int32_t LoadReadInt() {
  if (S().BinaryMode) return BinLoadReadInt();
  return TextRead([] { return ReadDataInt(S().Text); });
}

double LoadReadFloat() {
  if (S().BinaryMode) return BinLoadReadDouble();
  return TextRead([] { return ReadDataFloat(S().Text); });
}

int32_t LoadReadHex() {
  if (S().BinaryMode) return BinLoadReadInt();
  return ReadDataHex(S().Text);
}

bool LoadReadBool() {
  if (S().BinaryMode) return BinLoadReadBool();
  // In text a word starting with T or t is true, and any other non-empty word is false.
  const char c = LoadReadChar();
  return c == 'T' || c == 't';
}

// ---- load errors -----------------------------------------------------------------------------

std::string LoadPositionText() {
  auto& s = S();
  // BinPos has already moved past the item just read, so the binary offset points behind it.
  if (!s.BinaryMode)
    return "at line " + std::to_string(s.Text.WordLine) + (s.Text.FileName.empty() ? std::string() : " of " + s.Text.FileName);
  return "at position " + std::to_string(s.BinPos) + (s.BinInName.empty() ? std::string() : " of " + s.BinInName);
}

void LoadError(const std::string& message) { throw EReadException(message + " " + LoadPositionText()); }

void RaiseUnknownKeyword() { LoadError("Unknown keyword found"); }

void RaiseUnexpectedKeyword(int code) {
  // Each LoadError throws, so the first matching case decides. The range check keeps KeywordText
  // from being called with a code outside 1..LastMapKeyword.
  if (code == EndOfStreamCode) LoadError("Unexpected end of file");
  if (code < 1 || code > LastMapKeyword) LoadError("Unexpected keyword '" + std::to_string(code) + "'");
  LoadError("Unexpected keyword '" + KeywordText(code) + "'");
}

void RaiseKeywordExpected(const std::string& name) { LoadError("Keyword '" + name + "' expected"); }

// ---- packed digit strings --------------------------------------------------------------------

void PackBufClear() { S().PackBuffer.clear(); }

void PackBufAddChar(char c) {
  // Characters beyond the capacity are dropped without an error.
  if (S().PackBuffer.size() < PackBufferCapacity) S().PackBuffer += c;
}

void PackDigit(int n) {
  if (n < 0) n = 0;
  if (n < 10)
    PackBufAddChar(static_cast<char>('0' + n));
  else if (n < 36)
    PackBufAddChar(static_cast<char>('A' + n - 10));
  else if (n < 62)
    PackBufAddChar(static_cast<char>('a' + n - 36));
  else {
    // 62 and up take '#' and two digits of base 16: 62 gives "#3E", 255 gives "#FF". Above 255
    // PackBufReadDigit returns the value modulo 256, so only 0..255 survive a round trip.
    PackBufAddChar('#');
    PackDigit(n / 16);
    PackDigit(n % 16);
  }
}

void PackBufAddPair(char c, int n) {
  PackBufAddChar(c);
  PackDigit(n);
}

// The buffer is not emptied; call PackBufClear before packing the next string.
void PackBufFlush() { SaveWriteStr(S().PackBuffer); }

void PackBufLoad() {
  std::string s = LoadReadStr();
  if (s.size() > PackBufferCapacity) s.resize(PackBufferCapacity);
  S().PackBuffer = std::move(s);
  // PackPos counts from 1, so the end is reached once it exceeds the size.
  S().PackPos = 1;
}

char PackBufNextChar() {
  auto& s = S();
  if (s.PackPos > s.PackBuffer.size()) return '\0';
  return s.PackBuffer[s.PackPos++ - 1];
}

int PackBufReadDigit() {
  const char c = PackBufNextChar();
  if (c == '#') {
    // Read in two statements because C++ does not fix the order in which the operands of + are
    // evaluated, and the high digit comes first.
    const int a = PackBufReadDigit();
    const int b = PackBufReadDigit();
    return (16 * a + b) % 256;
  }
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 36;
  // Unknown characters and the end of the buffer both read as 0; PackBufAtEnd shows whether the
  // end was reached.
  return 0;
}

bool PackBufAtEnd() { return S().PackPos > S().PackBuffer.size(); }

// ---- checked block writers -------------------------------------------------------------------

void WriteBlockChecked(std::ostream& out, const void* buffer, size_t count) {
  if (count == 0) return;
  out.write(static_cast<const char*>(buffer), static_cast<std::streamsize>(count));
  if (!out) throw EInOutError("Cannot write to file. Disk full ?");
}

void WriteShortBlock(std::ostream& out, const std::string& text) {
  // The 16-bit length limits the block to 65535 bytes; longer text is cut.
  const size_t n = text.size() < 65535 ? text.size() : 65535;
  WriteWordBlock(out, static_cast<uint16_t>(n));
  WriteBlockChecked(out, text.data(), n);
}

void WriteWordBlock(std::ostream& out, uint16_t value) {
  const uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  WriteBlockChecked(out, b, 2);
}

}  // namespace zk
