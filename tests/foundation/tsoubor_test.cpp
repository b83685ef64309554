/*
 * Checks the reader and writer of data files, which are sequences of words separated by blanks or
 * line breaks, with quotes, escapes and comments in braces. A tsoubor carries the state of one
 * open file, for reading the current line and for writing the text and its indent, so words must
 * be read in the order they were written. Numbers are words converted after reading. TUniSoubor
 * reads the same kind of words from UTF-16.
 */
#include "engine/foundation/tsoubor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <vector>

namespace zk {
namespace {

// The loop stops at the end word and not at an empty one, because "" in quotes is a valid word in
// the middle of a file.
std::vector<std::string> Words(const std::string& text, int32_t* lastLine = nullptr) {
  tsoubor f;
  OpenDataBuffer(f, text, "test.txt");
  std::vector<std::string> words;
  for (std::string w = ReadDataWord(f); !IsEndWord(w); w = ReadDataWord(f)) words.push_back(w);
  if (lastLine) *lastLine = f.Line;
  return words;
}

using W = std::vector<std::string>;

TEST(DataFile, Tokenizer) {
  // A comment vanishes without splitting the word around it, so ab{x}cd is one word, but a brace
  // directly after a comment is ordinary text. Inside quotes a carriage return, a line feed and a
  // tab each turn into one blank, which is why a Windows line break gives two. The escapes &" and
  // &#n; work only inside quotes.
  struct Case {
    const char* text;
    W words;
  } cases[] = {
      {"ab  cd", {"ab", "cd"}},
      {"ab\tcd", {"ab", "cd"}},
      {"ab\r\ncd", {"ab", "cd"}},
      {"\"a b\" c", {"a b", "c"}},
      {"\"say &\"hi&\"\"", {"say \"hi\""}},
      {"\"\" x", {"", "x"}},
      {"x {comment} y", {"x", "y"}},
      {"ab{x}cd", {"abcd"}},
      {"x {one}{two} y", {"x", "{two}", "y"}},
      {"{c} x", {"{c}", "x"}},        // the first character is taken as it is
      {"\r\nx", {"\r", "x"}},         // so is a leading line break
      {"a \"unterminated", {"a", "unterminated"}},
      {"a {unterminated", {"a"}},
      {"\"q\"{x}", {"q", "{x}"}},     // a brace right after a closing quote is no comment
      {"\"a{b}\"", {"a{b}"}},
      {"\"line\r\nbreak\ttab\"", {"line  break tab"}},
      {"a\x1a b", {"a"}},             // Ctrl-Z ends the file
      {"\"&#9;&#13;&#10;&#38;\"", {"\t\r\n&"}},
      {"\"&#x;&#1234;&#\"", {"&#x;&#1234;&#"}},  // not escapes: kept as they are
      {"a&#9; b", {"a&#9;", "b"}},  // no escapes outside quotes
      {"", {}},
      {"   ", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Words(c.text), c.words) << c.text;
}

TEST(DataFile, LineCounts) {
  int32_t line = 0;
  Words("a\r\nb\r\nc", &line);
  EXPECT_EQ(line, 3);
  Words("a\nb\nc\n", &line);
  EXPECT_EQ(line, 4);
  Words("a {x\r\ny\r\n} b", &line);  // line breaks inside comments count too
  EXPECT_EQ(line, 3);
  Words("\"a\r\nb\" c", &line);
  EXPECT_EQ(line, 2);

  tsoubor f;
  OpenDataBuffer(f, "one\r\ntwo\r\nbad", "x.txt");
  ReadDataWord(f);
  EXPECT_EQ(f.Line, 2);  // passed the first carriage return
  ReadDataWord(f);
  ReadDataWord(f);
  // The message carries the line the reader has reached, which can be one beyond the word: after
  // "one" it was already 2. Here "bad" has no break after it, so the line stays 3.
  try {
    RaiseDataError(f, "Bad value");
    FAIL();
  } catch (const EReadException& e) {
    EXPECT_STREQ(e.what(), "Bad value (at line 3)");
  }
}

TEST(DataFile, Numbers) {
  tsoubor f;
  OpenDataBuffer(f, "FF #00ff00 xyz 12 -7 +3 1,5 2.25 1E20 1.5E-7", "n.txt");
  EXPECT_EQ(ReadDataHex(f), 255);
  EXPECT_EQ(ReadDataHex(f), 65280);
  // Bad hex digits give 0 without an error, unlike the decimal readers, which throw.
  EXPECT_EQ(ReadDataHex(f), 0);
  EXPECT_EQ(ReadDataInt(f), 12);
  EXPECT_EQ(ReadDataInt(f), -7);
  EXPECT_EQ(ReadDataInt(f), 3);
  // Data files may use a comma as the decimal separator, which StrToFloatDot rejects.
  EXPECT_EQ(ReadDataFloat(f), 1.5);
  EXPECT_EQ(ReadDataFloat(f), 2.25);
  EXPECT_EQ(ReadDataFloat(f), 1e20);
  EXPECT_EQ(ReadDataFloat(f), 1.5e-7);
  EXPECT_EQ(DataHexToInt("FFFFFFFFF"), -1);  // wraps at 32 bits

  for (const char* bad : {"abc", "12x", "", "2147483648", "+-1", "0x10", "1.5"})
    EXPECT_THROW(DataStrToInt(bad), EConvertError) << bad;
  for (const char* bad : {"abc", "1.5.5", "", "+-1", "1E"})
    EXPECT_THROW(DataStrToFloat(bad), EConvertError) << bad;
  try {
    DataStrToInt("zz");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'zz' is not a valid integer value");
  }
  try {
    // At the end of the file the conversion fails on an empty text, so a missing number is
    // reported and not read as 0.
    ReadDataInt(f);  // at the end of the file
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'' is not a valid integer value");
  }
}

TEST(DataFile, WriterTexts) {
  // Quotes are added only where the reader needs them: for an empty word, or one with a blank, a
  // tab or a quote. Inside them & must be escaped, as "a b&" would otherwise end in &", which
  // reads as a quote character. R&D stays bare, since escapes mean nothing outside quotes.
  EXPECT_EQ(DataWordText("a b"), "\"a b\"");
  EXPECT_EQ(DataWordText(""), "\"\"");
  EXPECT_EQ(DataWordText("say\"x"), "\"say&\"x\"");
  EXPECT_EQ(DataWordText("plain"), "plain");
  EXPECT_EQ(DataWordText("R&D"), "R&D");
  EXPECT_EQ(DataWordText("a b&"), "\"a b&#38;\"");
  EXPECT_EQ(DataWordText("t\tx"), "\"t&#9;x\"");
  EXPECT_EQ(DataFloatText(2), "2.0");
  EXPECT_EQ(DataFloatText(0.25), "0.25");
  EXPECT_EQ(DataFloatText(-3), "-3.0");
  EXPECT_EQ(DataFloatText(1e20), "1.0E20");
  EXPECT_EQ(DataFloatText(1.5e-7), "1.5E-7");
  // The second argument is the least number of digits. With 0 the value 0 has no digits at all,
  // and the file gets "" in its place.
  EXPECT_EQ(DataHexText(255, 4), "00FF");
  EXPECT_EQ(DataHexText(0, 0), "");
  EXPECT_EQ(DataHexText(-1, 0), "FFFFFFFF");

  tsoubor f;
  CreateDataBuffer(f);
  WriteDataWord(f, "A");
  // A new indent takes effect on the next line, so 5 still follows A after a single blank.
  WriteDataIndent(f, 2);
  WriteDataInt(f, 5);
  WriteDataLn(f);
  WriteDataLine(f, "B");
  // Taking away more than the current 2 leaves the indent at zero.
  WriteDataUnindent(f, 5);
  WriteDataHex(f, 0, 0);
  WriteDataFloat(f, 3);
  EXPECT_EQ(f.Out, "A 5\r\n  B\r\n\"\" 3.0");
}

// Whatever the writer writes, the reader gives back: random words from an alphabet rich in the
// characters that matter (blanks, quotes, ampersands, braces, tabs, line breaks, Ctrl-Z, zero).
TEST(DataFile, WriterReaderRoundTrip) {
  const std::string alphabet = std::string("ab &\"{}#;9\t\r\n\x1a", 15) + std::string(1, '\0') + "\xe9";
  // A fixed seed, with the remainder operator in place of a library distribution, gives the same
  // words on every run and platform.
  std::mt19937 rng(1234);
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> words;
    tsoubor f;
    CreateDataBuffer(f);
    const int count = static_cast<int>(rng() % 8);
    for (int i = 0; i < count; ++i) {
      std::string w;
      // Length 0 is possible, so empty words are tried too and must not be taken for the end.
      const int len = static_cast<int>(rng() % 7);
      for (int k = 0; k < len; ++k) w += alphabet[rng() % alphabet.size()];
      words.push_back(w);
      if (rng() % 3 == 0) WriteDataIndent(f, 2);
      WriteDataWord(f, w);
      if (rng() % 4 == 0) WriteDataLn(f);
    }
    // Reals in any form, exponents included.
    const double reals[] = {0.0, -0.5, 1e300, 1.25e-300, 123456789012345.0, 1e15, 0.1};
    for (double r : reals) WriteDataFloat(f, r);
    tsoubor in;
    OpenDataBuffer(in, f.Out, "rt.txt");
    for (const auto& w : words) ASSERT_EQ(ReadDataWord(in), w) << "round " << round;
    for (double r : reals) ASSERT_EQ(ReadDataFloat(in), r);
    ASSERT_TRUE(IsEndWord(ReadDataWord(in)));
  }
}

TEST(DataFile, FilesAndHooks) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("zk_datafile_" + std::to_string(getpid()));
  const std::string name = (dir / "sub" / "out.txt").string();
  tsoubor w;
  // The folder "sub" does not exist yet; creating the file creates it.
  CreateDataFile(w, name);
  WriteDataLine(w, "hello world");
  CloseDataFile(w);

  tsoubor r;
  OpenDataFile(r, name);
  EXPECT_FALSE(r.Missing);
  EXPECT_EQ(ReadDataWord(r), "hello world");
  CloseDataFile(r);

  // A missing file is no error here: it sets Missing and reads as an empty file. OpenFaceDataFile
  // throws instead.
  OpenDataFile(r, (dir / "none.txt").string());
  EXPECT_TRUE(r.Missing);
  EXPECT_TRUE(IsEndWord(ReadDataWord(r)));
  CloseDataFile(r);
  EXPECT_THROW(OpenFaceDataFile(r, (dir / "none.txt").string()), EInOutError);

  // The hook fills in the bytes and returns true for names it serves. It is global, so it is reset
  // before the test goes on.
  GetDataFileHooks().LoadGameFile = [](const std::string& n, std::string& bytes) {
    if (n != "virtual.txt") return false;
    bytes = "from hook";
    return true;
  };
  OpenDataFile(r, "virtual.txt");
  EXPECT_EQ(ReadDataWord(r), "from");
  ResetDataFileHooks();

  // out.txt is a file, so no folder can be made in its place and creating the file must fail.
  EXPECT_THROW(CreateDataFile(w, (dir / "sub" / "out.txt" / "x").string()), EInOutError);
  std::filesystem::remove_all(dir);
}

TEST(UniDataFile, Words) {
  // Puts the byte order mark FF FE first and then each character with its low byte first.
  auto bytes = [](const std::u16string& text) {
    std::string b = "\xff\xfe";
    for (char16_t c : text) {
      b += static_cast<char>(c & 0xff);
      b += static_cast<char>(c >> 8);
    }
    return b;
  };
  TUniSoubor f;
  OpenUniDataBuffer(f, bytes(u"\"\" ab{c}d \"x y\" 42 TRUE FALSE maybe \u0159"));
  EXPECT_EQ(ReadUniDataWord(f), u"");
  EXPECT_EQ(ReadUniDataWord(f), u"abd");
  EXPECT_EQ(ReadUniDataWord(f), u"x y");
  EXPECT_EQ(ReadUniDataInt(f), 42);
  EXPECT_TRUE(ReadUniDataBool(f));
  EXPECT_FALSE(ReadUniDataBool(f));
  try {
    ReadUniDataBool(f);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Expected 'TRUE' or 'FALSE', but 'maybe' found.");
  }
  EXPECT_EQ(ReadUniDataWord(f), u"\u0159");
  EXPECT_TRUE(IsEndWord(ReadUniDataWord(f)));
  EXPECT_TRUE(IsEndWord(ReadUniDataWord(f)));

  // Size counts characters after the mark, so a cut mark, a mark alone and no data all give 0.
  for (const std::string& tiny : {std::string("\xff"), std::string("\xff\xfe"), std::string()}) {
    OpenUniDataBuffer(f, tiny);
    EXPECT_EQ(f.Size, 0);
    EXPECT_TRUE(IsEndWord(ReadUniDataWord(f)));
  }
  OpenUniDataBuffer(f, bytes(u"ab") + "x");  // odd size: the last byte is dropped
  EXPECT_EQ(f.Size, 2);
}

}  // namespace
}  // namespace zk
