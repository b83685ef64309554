// Text data files: the word readers for single-byte (`tsoubor`) and UTF-16 (`TUniSoubor`) files and
// the writer whose output the `tsoubor` reader reads back word for word.
//
// A file is a stream of words separated by blanks, tabs and line breaks; words holding blanks are
// quoted with double quotes; text in braces is a comment. Inside a quoted word an ampersand followed by
// a double quote stands for one double quote, and "&#" followed by a decimal character code and ";"
// stands for that character (the writer uses it for tabs, line breaks and a trailing ampersand).
#pragma once
#include "engine/foundation/UHookSlots.h"
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/EReadException.h"

namespace zk {

// The end-of-file word: one character of code 0. Both word readers return it when the data is
// exhausted before a word starts.
extern const std::string EndWord;
extern const std::u16string UniEndWord;
inline bool IsEndWord(const std::string& word) { return word.size() == 1 && word[0] == '\0'; }
inline bool IsEndWord(const std::u16string& word) { return word.size() == 1 && word[0] == 0; }

// Where data files come from and go to. The defaults read and write plain files (backslashes in
// names become slashes); the archive layer replaces them at start-up so that names are looked up in
// the game archive set.
struct DataFileHooks {
  // The whole file or entry of that name from the game archive set (its members in their search
  // order, the name lower-cased); false when it is not found.
  std::function<bool(const std::string& name, std::string& bytes)> LoadGameFile;
  // The same from the mod archive, then the face archive.
  std::function<bool(const std::string& name, std::string& bytes)> LoadFaceFile;
  // The path a new data file of that name is written to.
  std::function<std::string(const std::string& name)> PlaceDataFile;
};
DataFileHooks& GetDataFileHooks();
// Restores the plain-file defaults.
void ResetDataFileHooks();
// The name with every backslash turned into a slash.
std::string PlainPath(const std::string& name);
// Reads a whole plain file; false when it cannot be opened or read.
bool LoadPlainFile(const std::string& path, std::string& bytes);

// One open data file, for reading or for writing.
struct tsoubor {
  // Reading.
  std::string FileName;  // the name as opened, for messages
  std::string Data;      // the whole file
  size_t Pos = 0;        // bytes of Data consumed
  uint8_t Ch = 0;        // the first character not yet consumed by a word; 0 at the end
  int32_t Line = 1;      // raised at every line break read
  int32_t WordLine = 1;  // the line the last word read starts on
  bool Missing = false;  // the file was not found when opened
  bool LastWasCR = false;

  // Writing.
  std::string Indent;        // written before the first word of each line
  bool AtLineStart = true;   // the next word is the first of its line
  std::string Out;           // written text not yet flushed to the file
  std::unique_ptr<std::ofstream> OutFile;  // null when writing into memory only
  std::string OutPath;
  bool Writing = false;
};

// Reading.
void OpenDataFile(tsoubor& f, const std::string& name);      // game archive set; missing reads as empty
void OpenFaceDataFile(tsoubor& f, const std::string& name);  // mod, then face archive; missing: EInOutError
void OpenPlainDataFile(tsoubor& f, const std::string& path); // a plain file; missing reads as empty
void OpenDataBuffer(tsoubor& f, std::string bytes, const std::string& name);
std::string ReadDataWord(tsoubor& f);
int32_t ReadDataInt(tsoubor& f);    // EConvertError when the word is no decimal 32-bit integer
double ReadDataFloat(tsoubor& f);   // "," counts as "."; EConvertError on a bad word
int32_t ReadDataHex(tsoubor& f);    // hexadecimal digits of the word, others skipped; wraps at 32 bits
// Raises EReadException with the message and the reader's current line.
[[noreturn]] void RaiseDataError(const tsoubor& f, const std::string& message);

// Conversions of single words, as the readers do them.
int32_t DataStrToInt(const std::string& word);
double DataStrToFloat(const std::string& word);
int32_t DataHexToInt(std::string_view word);

// Writing.
void CreateDataFile(tsoubor& f, const std::string& name);  // EInOutError when it cannot be created
void CreateDataBuffer(tsoubor& f);  // writes into f.Out only
void CloseDataFile(tsoubor& f);     // reading: releases; writing: flushes (EInOutError on failure)
void WriteDataWord(tsoubor& f, std::string_view word);
void WriteDataInt(tsoubor& f, int32_t value);
void WriteDataFloat(tsoubor& f, double value);
void WriteDataHex(tsoubor& f, int32_t value, int digits);
void WriteDataLn(tsoubor& f);
void WriteDataLine(tsoubor& f, std::string_view word);
void WriteDataIndent(tsoubor& f, int n);
void WriteDataUnindent(tsoubor& f, int n);

// The texts the writer produces for one word and for one real.
std::string DataWordText(std::string_view word);
std::string DataFloatText(double value);
std::string DataHexText(int32_t value, int digits);

// A UTF-16 data file held whole in memory.
struct TUniSoubor {
  std::u16string Items;
  int32_t Size = 0;
  int32_t Pos = 0;
};

void OpenUniDataFile(TUniSoubor& f, const std::string& name);  // game archive set; missing: empty
void OpenUniDataBuffer(TUniSoubor& f, const std::string& bytes);
void InitUniDataFile(TUniSoubor& f);
std::u16string ReadUniDataWord(TUniSoubor& f);
int32_t ReadUniDataInt(TUniSoubor& f);
bool ReadUniDataBool(TUniSoubor& f);  // "TRUE" or "FALSE"; otherwise EConvertError
// A UTF-16 text as single-byte text: code units above 255 become "?".
std::string UniToSingleByte(const std::u16string& text);

}  // namespace zk

namespace zk {
// The slots of the table for the hook listing.
THookSlots DataFileHookSlots();
}  // namespace zk
