// The save stream: one global stream through which saved games and maps are written and read, in a
// text form (a data file of words) or a compact binary form, chosen by the caller with BinaryMode.
// The binary form writes keywords as their one-byte codes, integers as 4 bytes, floats as 8 bytes
// (little-endian), booleans as 1 byte, strings as a length byte and the characters, and ends with
// the byte 255.
//
// Every read error raises EReadException with a message that ends in " at line " and the line of
// the text form (or " at position " and the byte offset of the binary form); the caller turns it
// into an error message.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/foundation/EReadException.h"
#include "engine/foundation/KeywordTable.h"
#include "engine/foundation/tsoubor.h"

namespace zk {

constexpr int PackBufferCapacity = 200;

struct SaveStreamState {
  bool BinaryMode = false;
  tsoubor Text;  // the text form, for writing or reading

  // Binary output: the bytes written so far; the file is written when the stream is closed.
  std::vector<uint8_t> BinOut;
  std::string BinOutPath;  // empty: the stream is kept in memory
  bool BinOutOpen = false;

  // Binary input: the whole file and the read position.
  std::vector<uint8_t> BinIn;
  size_t BinPos = 0;
  std::string BinInName;

  // Packed digit strings.
  std::string PackBuffer;
  size_t PackPos = 1;  // counted from 1
};

SaveStreamState& GetSaveStream();
inline void SetSaveBinaryMode(bool binary) { GetSaveStream().BinaryMode = binary; }

// Writing.
void SaveStreamCreate(const std::string& name);  // EInOutError when the file cannot be created
void SaveStreamCreateInMemory();                 // the same, kept in memory
void SaveStreamClose();                          // binary: writes 255; then flushes
// The bytes a stream created in memory holds after SaveStreamClose (text or binary form).
std::vector<uint8_t> SaveStreamBytes();
void SaveWriteKeyword(int code);
void SaveWriteKeywordLine(int code);
void SaveWriteStr(const std::string& text);  // binary: at most 255 characters are kept
void SaveWriteInt(int32_t value);
void SaveWriteFloat(double value);
void SaveWriteHex(int32_t value, int digits);
void SaveWriteBool(bool value);
void SaveNewLine();
void SaveIndent();
void SaveUnindent();

// Reading.
void LoadStreamOpen(const std::string& name);  // through the game archive set; missing: empty
void LoadStreamOpenBuffer(const std::vector<uint8_t>& bytes, const std::string& name);
void LoadStreamClose();
int LoadReadKeyword();  // 1 to 244, 0 unknown (text form), 255 at the end
std::string LoadReadStr();
char LoadReadChar();  // "Char expected " when the string or word is empty
int32_t LoadReadInt();
double LoadReadFloat();
int32_t LoadReadHex();
bool LoadReadBool();

// Where the reader is: "at line N" (text form) or "at position P" (binary form).
std::string LoadPositionText();
// Load errors of the grammar.
[[noreturn]] void LoadError(const std::string& message);
[[noreturn]] void RaiseUnknownKeyword();
[[noreturn]] void RaiseUnexpectedKeyword(int code);
[[noreturn]] void RaiseKeywordExpected(const std::string& name);

// The plain binary operations behind the binary form.
void BinSaveCreate(const std::string& name);
void BinSaveClose();
void BinSaveWriteInt(int32_t value);
void BinSaveWriteDouble(double value);
void BinSaveWriteStr(const std::string& text);
void BinSaveWriteWideStr(const std::u16string& text);  // at most 32,767 code units are kept
void BinSaveWriteByte(uint8_t value);
void BinSaveWriteBool(bool value);
void BinLoadOpen(const std::string& name);
void BinLoadClose();
int32_t BinLoadReadInt();
double BinLoadReadDouble();
std::string BinLoadReadStr();
std::u16string BinLoadReadWideStr();
uint8_t BinLoadReadByte();
bool BinLoadReadBool();

// Packing of small numbers into one string.
void PackBufClear();
void PackBufAddChar(char c);
void PackDigit(int n);
void PackBufAddPair(char c, int n);
void PackBufFlush();
void PackBufLoad();
char PackBufNextChar();  // 0 beyond the end
int PackBufReadDigit();
bool PackBufAtEnd();

// Checked block writers for binary files written through streams.
void WriteBlockChecked(std::ostream& out, const void* buffer, size_t count);  // EInOutError when short
void WriteShortBlock(std::ostream& out, const std::string& text);
void WriteWordBlock(std::ostream& out, uint16_t value);

}  // namespace zk
