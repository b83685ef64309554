/*
 * Checks the numbered keyword tables and the save stream, which turns one sequence of calls into
 * either readable text or compact binary and reads both back. SetSaveBinaryMode picks the form for
 * writing and reading alike and stays in force after a stream is closed, so tests that switch to
 * binary end by setting text mode again. WriteSample and ReadSample mirror each other value by
 * value: a change to one needs the same change in the other. The pack buffer is shared too, and is
 * cleared before it is filled.
 */
#include "engine/foundation/SaveStream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <sstream>

namespace zk {
namespace {

TEST(KeywordTable, RangeBorders) {
  struct Case {
    int n;
    const char* text;
  } cases[] = {{1, "MAIN_DEFINITIONS"}, {2, "END_OF_MAIN_DEFINITIONS"}, {80, "WAVES"},
               {160, "LIMITS"},         {243, "END_OF_CRATERS_NEW"},     {244, "LOADED"},
               {245, "end_of_file"},    {289, ":="},                     {326, "mark"},
               {327, "IFFALSE"},        {401, "END"},                    {407, "NOP6"}};
  for (const auto& c : cases) EXPECT_EQ(KeywordText(c.n), c.text) << c.n;
  EXPECT_EQ(KeywordText(0), "");
  EXPECT_EQ(KeywordText(408), "");
  EXPECT_EQ(OpcodeName(1), "IFFALSE");
  EXPECT_EQ(OpcodeName(81), "NOP6");
  EXPECT_EQ(OpcodeName(82), "");
  // The layout string has one character for each opcode and is indexed from 0, while opcodes count
  // from 1: opcode n is keyword 326 + n, so NOP6 is 407 - 326 = 81 and index 76 belongs to opcode
  // 77.
  EXPECT_EQ(std::strlen(OpcodeOperandLayout), 81u);
  EXPECT_EQ(OpcodeOperandLayout[76], '1');  // NOP2 carries one empty operand word
  EXPECT_EQ(FirstOpcodeKeyword - FirstScriptToken, ScriptTokenCount);
  EXPECT_EQ(KeywordCount - FirstOpcodeKeyword + 1, OpcodeCount);
}

TEST(KeywordTable, Lookup) {
  BuildKeywordLookup();
  // Each map keyword must come back with its own number, so the texts in this range have to be
  // unique: of two equal texts, one would return the other's number.
  for (int n = 1; n <= LastMapKeyword; ++n) ASSERT_EQ(LoadKeywordCode(KeywordText(n)), n) << n;
  EXPECT_EQ(LoadKeywordCode("loaded"), 244);
  EXPECT_EQ(LoadKeywordCode("Main_Definitions"), 1);
  EXPECT_EQ(LoadKeywordCode("end_of_file"), 0);  // script tokens are no save keywords
  EXPECT_EQ(LoadKeywordCode("IFFALSE"), 0);
  EXPECT_EQ(LoadKeywordCode("NOSUCH"), 0);
  EXPECT_EQ(LoadKeywordCode(""), 0);
  // The end word has a code of its own, so a loader can tell the end of the data from an unknown
  // word, which gives 0.
  EXPECT_EQ(LoadKeywordCode(EndWord), EndOfStreamCode);
}

// The same calls in both forms; reading gives the same values back.
void WriteSample() {
  SaveWriteKeywordLine(1);
  SaveIndent();
  SaveWriteKeyword(3);
  SaveWriteInt(-123456);
  SaveWriteInt(INT32_MIN);
  SaveNewLine();
  SaveWriteKeyword(17);
  SaveWriteFloat(0.25);
  SaveWriteFloat(-1.5e-200);
  SaveWriteFloat(3);
  // The second argument is a minimum width: 0xFF00 is padded to 00FF00, while -1 with width 2
  // still takes all eight digits.
  SaveWriteHex(0xFF00, 6);
  SaveWriteHex(-1, 2);
  SaveWriteBool(true);
  SaveWriteBool(false);
  SaveWriteStr("two words");
  SaveWriteStr("");
  SaveWriteStr("tab\tand \"quote\" and&");
  PackBufClear();
  // 61 is the largest value packed as a single character, 'z'. From 62 on a value becomes '#' and
  // two hex digits, so 62 is #3E and 255 is #FF.
  PackBufAddPair('a', 61);
  PackBufAddPair('b', 62);
  PackBufAddPair('c', 255);
  PackBufFlush();
  SaveUnindent();
  SaveNewLine();
  SaveWriteKeywordLine(2);
}

// Indents and line ends have no matching reads here, because they only lay out the text form.
void ReadSample() {
  EXPECT_EQ(LoadReadKeyword(), 1);
  EXPECT_EQ(LoadReadKeyword(), 3);
  EXPECT_EQ(LoadReadInt(), -123456);
  EXPECT_EQ(LoadReadInt(), INT32_MIN);
  EXPECT_EQ(LoadReadKeyword(), 17);
  EXPECT_EQ(LoadReadFloat(), 0.25);
  EXPECT_EQ(LoadReadFloat(), -1.5e-200);
  EXPECT_EQ(LoadReadFloat(), 3.0);
  EXPECT_EQ(LoadReadHex(), 0xFF00);
  EXPECT_EQ(LoadReadHex(), -1);
  EXPECT_TRUE(LoadReadBool());
  EXPECT_FALSE(LoadReadBool());
  EXPECT_EQ(LoadReadStr(), "two words");
  EXPECT_EQ(LoadReadStr(), "");
  EXPECT_EQ(LoadReadStr(), "tab\tand \"quote\" and&");
  PackBufLoad();
  EXPECT_EQ(GetSaveStream().PackBuffer, "azb#3Ec#FF");
  EXPECT_EQ(PackBufNextChar(), 'a');
  EXPECT_EQ(PackBufReadDigit(), 61);
  EXPECT_EQ(PackBufNextChar(), 'b');
  EXPECT_EQ(PackBufReadDigit(), 62);
  EXPECT_EQ(PackBufNextChar(), 'c');
  EXPECT_EQ(PackBufReadDigit(), 255);
  EXPECT_TRUE(PackBufAtEnd());
  EXPECT_EQ(PackBufNextChar(), '\0');  // never past the data
  EXPECT_EQ(PackBufReadDigit(), 0);
  EXPECT_EQ(LoadReadKeyword(), 2);
  EXPECT_EQ(LoadReadKeyword(), EndOfStreamCode);
}

// Leaves the mode set as asked, so the caller can load the bytes in the same form. The stream is
// closed before its bytes are taken, since the binary form must finish with an end code that
// WriteSample does not write.
std::vector<uint8_t> WriteForm(bool binary) {
  SetSaveBinaryMode(binary);
  SaveStreamCreateInMemory();
  WriteSample();
  SaveStreamClose();
  return SaveStreamBytes();
}

TEST(SaveStream, TextAndBinaryReadBackTheSame) {
  for (const bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    const auto bytes = WriteForm(binary);
    LoadStreamOpenBuffer(bytes, "sample");
    ReadSample();
    LoadStreamClose();
  }
  const auto text = WriteForm(false);
  const std::string t(text.begin(), text.end());
  // 40 characters reach into the middle of INT32_MIN: 18 for the first line with its break, 7 for
  // the indented SIZE and its blank, 8 for the first number and 7 of the next.
  EXPECT_EQ(t.substr(0, 40), "MAIN_DEFINITIONS\r\n  SIZE -123456 -214748");
  EXPECT_NE(t.find(" T F "), std::string::npos);
  EXPECT_NE(t.find(" 00FF00 FFFFFFFF "), std::string::npos);
  const auto bin = WriteForm(true);
  // A keyword takes one byte and line breaks and indents take none, so keyword 3 follows keyword 1
  // directly and the integer starts at index 2.
  EXPECT_EQ(bin.front(), 1);
  EXPECT_EQ(bin.back(), EndOfStreamCode);
  EXPECT_EQ(bin[1], 3);
  EXPECT_EQ(bin[2], 0xC0);  // -123456 little-endian
  SetSaveBinaryMode(false);
}

// The buffer holds 200 characters and silently drops what comes after, whether it is added by
// PackBufAddChar or by PackDigit.
TEST(SaveStream, PackBufferCapacity) {
  PackBufClear();
  for (int i = 0; i < 250; ++i) PackBufAddChar('x');
  EXPECT_EQ(GetSaveStream().PackBuffer.size(), 200u);
  PackDigit(5);
  EXPECT_EQ(GetSaveStream().PackBuffer.size(), 200u);
  PackBufClear();
  PackDigit(9);
  PackDigit(10);
  PackDigit(35);
  PackDigit(36);
  EXPECT_EQ(GetSaveStream().PackBuffer, "9AZa");
}

// Read errors raise an exception the caller handles, with the line of the text form.
TEST(SaveStream, ReadErrorsRaise) {
  SetSaveBinaryMode(false);
  const std::string text = "UNIT\r\nSIDE abc \"\"";
  LoadStreamOpenBuffer(std::vector<uint8_t>(text.begin(), text.end()), "bad");
  EXPECT_EQ(LoadReadKeyword(), 17);
  EXPECT_EQ(LoadReadKeyword(), 19);
  try {
    // A failed read still uses up its word: 'abc' is gone afterwards, so LoadReadChar meets the
    // empty string and the next keyword read finds the end.
    LoadReadInt();
    FAIL();
  } catch (const EReadException& e) {
    EXPECT_STREQ(e.what(), "'abc' is not a valid integer value at line 2 of bad");
  }
  try {
    LoadReadChar();
    FAIL();
  } catch (const EReadException& e) {
    EXPECT_STREQ(e.what(), "Char expected  at line 2 of bad");
  }
  EXPECT_EQ(LoadReadKeyword(), EndOfStreamCode);
  EXPECT_THROW(RaiseUnknownKeyword(), EReadException);
  try {
    RaiseUnexpectedKeyword(17);
  } catch (const EReadException& e) {
    EXPECT_STREQ(e.what(), "Unexpected keyword 'UNIT' at line 2 of bad");
  }
  try {
    RaiseKeywordExpected("END_OF_UNITS");
  } catch (const EReadException& e) {
    EXPECT_STREQ(e.what(), "Keyword 'END_OF_UNITS' expected at line 2 of bad");
  }
  LoadStreamClose();

  // Binary: no read goes past the data, and the error names the file.
  SetSaveBinaryMode(true);
  const std::vector<uint8_t> cut = {17, 5, 0, 0};  // a keyword and an integer cut short
  LoadStreamOpenBuffer(cut, "cut");
  EXPECT_EQ(LoadReadKeyword(), 17);
  try {
    LoadReadInt();
    FAIL();
  } catch (const EReadException& e) {
    EXPECT_STREQ(e.what(), "Unexpected end of file at position 4 of cut");
  }
  // Running out of binary data is an error even where a keyword could start; only a stored end
  // code gives EndOfStreamCode.
  EXPECT_THROW(LoadReadKeyword(), EReadException);
  const std::vector<uint8_t> longStr = {200, 'a', 'b'};
  LoadStreamOpenBuffer(longStr, "str");
  EXPECT_THROW(LoadReadStr(), EReadException);
  LoadStreamClose();
  SetSaveBinaryMode(false);
}

TEST(SaveStream, BinaryFilesAndWideStrings) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("zk_savestream_" + std::to_string(getpid()));
  // The "saves" folder does not exist yet, so creating the stream has to create the folders on the
  // way.
  const std::string name = (dir / "saves" / "game.bin").string();
  SetSaveBinaryMode(true);
  SaveStreamCreate(name);
  BinSaveWriteWideStr(u"\u0159ekl");
  BinSaveWriteByte(7);
  BinSaveWriteStr(std::string(300, 'x'));  // one length byte: 255 characters are kept
  SaveStreamClose();
  LoadStreamOpen(name);
  EXPECT_EQ(BinLoadReadWideStr(), u"\u0159ekl");
  EXPECT_EQ(BinLoadReadByte(), 7);
  EXPECT_EQ(BinLoadReadStr(), std::string(255, 'x'));
  EXPECT_EQ(LoadReadKeyword(), EndOfStreamCode);
  LoadStreamClose();
  SetSaveBinaryMode(false);

  std::ostringstream out;
  WriteShortBlock(out, "ab");
  WriteWordBlock(out, 0x1234);
  // The length 6 is given because the text contains a zero byte. The literal is split before "ab",
  // as a and b are hex digits and would otherwise join the escape.
  EXPECT_EQ(out.str(), std::string("\x02\x00" "ab" "\x34\x12", 6));
  std::ostringstream broken;
  // A stream already marked bad makes the write fail without needing a full disk.
  broken.setstate(std::ios::badbit);
  try {
    WriteWordBlock(broken, 1);
    FAIL();
  } catch (const EInOutError& e) {
    EXPECT_STREQ(e.what(), "Cannot write to file. Disk full ?");
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zk
