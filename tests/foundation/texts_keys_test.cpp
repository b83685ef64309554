/*
 * Checks number texts, wide strings, the clipboard, key translation and the file search by mask.
 * Most tests run a table of inputs and wanted results through one call, so a new case is usually a
 * new row. The locale, the caps lock flag and the clipboard backend are global and outlive a test,
 * so the tests that change them put them back, CommaLocale through its destructor.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <locale>

#include "engine/foundation/GlobalDec.h"
#include "engine/foundation/S_DecimalSeperator.h"
#include "engine/foundation/UKeys.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/input/KeyCodes.h"
#include "platform/text/CodePage.h"

namespace zk {
namespace {

// A regional setting with a comma as the decimal separator, for the C and the C++ library.
class CommaLocale {
 public:
  // The two libraries are set apart from each other: a locale built with a facet of its own has no
  // name, and installing a nameless one does not change the numeric setting of the C library.
  CommaLocale() : previous_(std::locale()) {
    struct Comma : std::numpunct<char> {
      char do_decimal_point() const override { return ','; }
      char do_thousands_sep() const override { return '.'; }
    };
    // The locale owns the facet and deletes it with its last user, so the new needs no delete
    // here.
    std::locale::global(std::locale(std::locale::classic(), new Comma));
    // Installed locales differ between systems, and setlocale changes nothing when it fails. If
    // none of these exists, only the C++ side uses a comma.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "cs_CZ.UTF-8"})
      if (std::setlocale(LC_NUMERIC, name)) break;
  }
  ~CommaLocale() {
    std::locale::global(previous_);
    std::setlocale(LC_NUMERIC, "C");
  }

 private:
  std::locale previous_;
};

TEST(NumberTexts, FloatToStrDotUsesAPointEverywhere) {
  // The rows mark the rules of the text: at least one digit after the point, at most 15
  // significant digits, and an exponent for very large or small values. 123456789012345 is still
  // written out, 1e15 is not; 0.0001 is written out, 1.5e-7 is not.
  const struct {
    double Value;
    const char* Text;
  } cases[] = {{2, "2.0"},          {2.5, "2.5"},        {-0.75, "-0.75"},       {0, "0.0"},
               {0.1, "0.1"},        {1e-4, "0.0001"},    {1.5e-7, "1.5E-7"},     {1e20, "1.0E20"},
               {123456789012345.0, "123456789012345.0"}, {1e15, "1.0E15"},     {1.0 / 3, "0.333333333333333"},
               {100, "100.0"},      {2.675, "2.675"}};
  for (int pass = 0; pass < 2; ++pass) {
    // Holding the locale in an optional lets the second pass alone run with a comma, and it ends
    // with that pass even if an expectation fails.
    std::optional<CommaLocale> comma;
    if (pass == 1) comma.emplace();
    for (const auto& c : cases) {
      EXPECT_EQ(FloatToStrDot(c.Value), c.Text) << c.Value;
      // The tolerance grows with the value, because a text of 15 digits such as the one for 1/3
      // does not give the exact double back.
      EXPECT_NEAR(StrToFloatDot(c.Text), c.Value, 1e-14 * std::max(1.0, std::abs(c.Value))) << c.Text;
    }
    EXPECT_EQ(DecimalSeparator, '.');
  }
}

TEST(NumberTexts, StrToFloatDotRejectsWhatIsNoNumber) {
  EXPECT_DOUBLE_EQ(StrToFloatDot("  +3.25 "), 3.25);
  EXPECT_DOUBLE_EQ(StrToFloatDot("-1e3"), -1000);
  EXPECT_DOUBLE_EQ(StrToFloatDot(".5"), 0.5);
  // strtod would accept "inf", "nan" and "0x10" and would stop quietly after the 1 of "1,5", so
  // the whole text has to be checked.
  for (const char* bad : {"", " ", "1,5", "abc", "1.2.3", "inf", "nan", "1e", "0x10", "--1", "1 2"})
    EXPECT_THROW(StrToFloatDot(bad), EConvertError) << bad;
  try {
    StrToFloatDot("1,5");
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'1,5' is not a valid floating point value");
  }
}

// Digits before the point stay as they are, and other characters there become their character
// codes, as do digits after it. "1.09" becomes 1.4857 from the codes 48 and 57, and "v1.0" becomes
// 1181.48 from 118, the digit 1 and 48. So 1.9 gives 1.57, which is above the 1.4948 of 1.10.
TEST(NumberTexts, VersionToFloat) {
  EXPECT_DOUBLE_EQ(VersionToFloat(""), 0);
  EXPECT_DOUBLE_EQ(VersionToFloat("1.09"), 1.4857);
  EXPECT_DOUBLE_EQ(VersionToFloat("1.10"), 1.4948);
  EXPECT_DOUBLE_EQ(VersionToFloat("1.9"), 1.57);
  EXPECT_GT(VersionToFloat("1.9"), VersionToFloat("1.10"));  // only equal fraction lengths compare
  EXPECT_DOUBLE_EQ(VersionToFloat("12"), 12);
  EXPECT_DOUBLE_EQ(VersionToFloat("v1.0"), 1181.48);
  EXPECT_THROW(VersionToFloat("."), EConvertError);
}

TEST(WideText, TrimCopyAndLastChar) {
  EXPECT_EQ(WideTrim(u"\t \x01 word \r\n"), u"word");
  EXPECT_EQ(WideTrimLeft(u"  a "), u"a ");
  EXPECT_EQ(WideTrimRight(u"  a "), u"  a");
  EXPECT_EQ(WideTrim(u" \x20 "), u"");
  // The limit of 4 passed below does not count the closing zero, so the buffer needs five places.
  char16_t buffer[5];
  EXPECT_EQ(std::u16string(StrLCopyW(buffer, u"abcdef", 4)), u"abcd");
  EXPECT_EQ(std::u16string(StrPLCopyW(buffer, u"xy", 4)), u"xy");
  // Bytes go through a code page: 0x80 becomes the euro sign U+20AC, which plain widening of the
  // byte would not give.
  EXPECT_EQ(std::u16string(StrPCopyW(buffer, "\x80\xe9z", 4)), u"\u20ac\u00e9z");
  EXPECT_EQ(WideLastChar(u""), 0);
  EXPECT_EQ(WideLastChar(u"ab"), u'b');
}

TEST(WideText, CharacterTypes) {
  EXPECT_TRUE(IsWideSpace(u' '));
  EXPECT_TRUE(IsWideSpace(u'\t'));
  EXPECT_TRUE(IsWidePunct(u','));
  EXPECT_TRUE(IsWidePunct(u'$'));
  EXPECT_FALSE(IsWidePunct(u'a'));
  // 0 is also what WideLastChar returns for an empty text, so having no neighbour counts as a word
  // boundary.
  EXPECT_TRUE(IsWordBoundary(0));
  EXPECT_FALSE(IsWordBoundary(u'\u00e9'));
  // The mask leaves out other type bits that the character may carry.
  EXPECT_EQ(WideCharType(u'A') & (C1_UPPER | C1_ALPHA | C1_XDIGIT), C1_UPPER | C1_ALPHA | C1_XDIGIT);
  EXPECT_EQ(WideCharType(u'7') & C1_DIGIT, C1_DIGIT);
  EXPECT_EQ(WideUpperCase(u"abc \u00e9\u010d\u044f z"), u"ABC \u00c9\u010c\u042f Z");
}

// With Whole set, a match needs a word boundary on both sides, and one without them does not use
// up the single replacement: "concat cat cat" becomes "concat dog cat". Replaced text is not
// searched again, or "aaa" with a to aa would never end, and an empty Old leaves the text alone.
TEST(WideText, StringReplace) {
  const struct {
    const char16_t *Text, *Old, *New;
    bool Whole;
    int Flags;
    const char16_t* Result;
  } cases[] = {
      {u"cat concat cat", u"cat", u"dog", true, ReplaceAll, u"dog concat dog"},
      {u"cat concat cat", u"cat", u"dog", false, ReplaceAll, u"dog condog dog"},
      {u"cat concat cat", u"cat", u"dog", false, 0, u"dog concat cat"},
      {u"concat cat cat", u"cat", u"dog", true, 0, u"concat dog cat"},
      {u"Cat CAT cat", u"cat", u"x", false, ReplaceAll | IgnoreCase, u"x x x"},
      {u"Cat CAT cat", u"cat", u"x", false, ReplaceAll, u"Cat CAT x"},
      {u"aaa", u"a", u"aa", false, ReplaceAll, u"aaaaaa"},
      {u"abc", u"", u"x", false, ReplaceAll, u"abc"},
      {u"(cat),cat.", u"cat", u"dog", true, ReplaceAll, u"(dog),dog."},
      {u"catcat cat", u"cat", u"dog", true, ReplaceAll, u"catcat dog"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WideStringReplace(c.Text, c.Old, c.New, c.Whole, c.Flags), c.Result);
}

TEST(WideText, Clipboard) {
  UniClipboard.SetWideText(u"");
  EXPECT_EQ(UniClipboard.GetWideText(), u"");
  UniClipboard.SetWideText(u"P\u0159\u00edkaz 7");
  EXPECT_EQ(UniClipboard.GetWideText(), u"P\u0159\u00edkaz 7");
  // The text is cut at its first zero character, so only "ab" is kept of the five.
  UniClipboard.SetWideText(std::u16string(u"ab\0cd", 5));
  EXPECT_EQ(UniClipboard.GetWideText(), u"ab");
  std::u16string other;
  // The setter adds a mark, so the result "x!" proves that both writing and reading go through the
  // backend.
  SetClipboardBackend({[&] { return other; }, [&](const std::u16string& t) { other = t + u"!"; }});
  UniClipboard.SetWideText(u"x");
  EXPECT_EQ(UniClipboard.GetWideText(), u"x!");
  // An empty backend switches back to the built-in store, which still holds "ab" because the write
  // of "x" never reached it.
  SetClipboardBackend({});
  EXPECT_EQ(UniClipboard.GetWideText(), u"ab");
}

// Code is the key plus 1024 for shift, 512 for control and 256 for alt: 65 with shift is 1089.
// Caps lock reverses shift for letters, in Code as well as in Char, but leaves digits alone.
// Control or alt clears Char.
TEST(Keys, TranslateGameKey) {
  const struct {
    int Vk;
    bool Shift, Control, Alt, Caps;
    int Code;
    char Char;
  } cases[] = {
      {65, false, false, false, false, 65, 'a'},    {65, true, false, false, false, 1089, 'A'},
      {65, true, false, false, true, 65, 'a'},      {65, false, false, false, true, 1089, 'A'},
      {65, false, true, false, false, 577, 0},      {65, false, false, true, false, 321, 0},
      {49, true, false, false, false, 1073, '!'},   {48, true, false, false, false, 1072, ')'},
      {57, false, false, false, true, 57, '9'},     {32, true, false, false, false, 1056, ' '},
      {96, false, false, false, false, 96, '0'},    {105, false, false, false, false, 105, '9'},
      {110, false, false, false, false, 110, '.'},  {110, true, false, false, false, 1134, 0},
      {106, true, false, false, false, 1130, '*'},  {192, false, false, false, false, 192, '`'},
      {192, true, false, false, false, 1216, '~'},  {186, true, false, false, false, 1210, ':'},
      {222, false, false, false, false, 222, '\''}, {222, true, false, false, false, 1246, '"'},
      {220, true, false, false, false, 1244, '|'},  {13, false, false, false, false, 13, 0},
      {112, true, true, true, false, 112 + 1024 + 512 + 256, 0},
  };
  for (const auto& c : cases) {
    // TShiftState takes alt before control, the reverse of the columns in the table.
    const TGameKey key = TranslateGameKey(c.Vk, TShiftState{c.Shift, c.Alt, c.Control}, c.Caps);
    EXPECT_EQ(key.Code, c.Code) << c.Vk;
    EXPECT_EQ(key.Char, c.Char) << c.Vk;
  }
  // Without a third argument the caps state comes from the shared keyboard state, which is set
  // back below for the tests that follow.
  KeyboardState().CapsLockOn = true;
  EXPECT_EQ(TranslateGameKey(66, {}).Char, 'B');
  KeyboardState().CapsLockOn = false;
  EXPECT_EQ(TranslateGameKey(66, {}).Char, 'b');
}

TEST(Keys, ScancodeTable) {
  // Codes run from 4 for A to 29 for Z, then from 30 for 1 to 38 for 9, with 0 last at 39. Codes
  // without a key give 0, even beyond the table.
  const struct {
    int Scancode, Vk;
  } cases[] = {{4, 'A'},           {29, 'Z'},      {30, '1'},          {38, '9'},       {39, '0'},
               {40, VK_RETURN},    {41, VK_ESCAPE}, {44, VK_SPACE},     {45, VK_OEM_MINUS},
               {53, VK_OEM_3},     {58, VK_F1},     {69, VK_F1 + 11},   {79, VK_RIGHT},  {82, VK_UP},
               {89, VK_NUMPAD0 + 1}, {97, VK_NUMPAD0 + 9}, {98, VK_NUMPAD0}, {99, VK_DECIMAL},
               {85, VK_MULTIPLY},  {88, VK_RETURN}, {224, VK_CONTROL},  {229, VK_SHIFT}, {230, VK_MENU},
               {0, 0},             {3, 0},          {300, 0}};
  for (const auto& c : cases) EXPECT_EQ(VirtualKeyFromScancode(c.Scancode), c.Vk) << c.Scancode;
  // Every letter and digit key types its character.
  for (int s = 4; s <= 39; ++s) EXPECT_NE(TranslateGameKey(VirtualKeyFromScancode(s), {}, false).Char, 0);
}

}  // namespace
}  // namespace zk

namespace zk {
namespace {

TEST(WideSearch, MasksAndAttributes) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("zk_search_MasksAndAttributes_" + std::to_string(getpid()));
  fs::create_directories(dir / "Sub");
  for (const char* name : {"a.txt", "B.TXT", "c.dat", "a.txt.txt", ".hidden.txt"})
    std::ofstream(dir / name) << "12345";
  // Collects the names in the order the search gives them, and checks the size and attributes of
  // two known entries on the way.
  auto find = [&](const std::u16string& mask, int32_t attributes) {
    std::vector<std::string> names;
    WideSearchRec rec;
    const std::u16string path = Utf8ToWide(dir.string()) + u"\\" + mask;
    for (int32_t r = WideFindFirst(path, attributes, rec); r == 0; r = WideFindNext(rec)) {
      names.push_back(WideToUtf8(rec.Name));
      if (rec.Name == u"a.txt") {
        EXPECT_EQ(rec.Size, 5);
        EXPECT_EQ(rec.Attr, faArchive);
        EXPECT_GT(rec.Time, 0);
      }
      if (rec.Name == u"Sub") {
        EXPECT_EQ(rec.Attr & faDirectory, faDirectory);
      }
    }
    WideFindClose(rec);
    // Closing a second time must be harmless, also after a search that found nothing.
    WideFindClose(rec);
    return names;
  };
  using V = std::vector<std::string>;
  // Letter case is ignored in matching but not in sorting, where capitals come first. Hidden files
  // appear only if asked for, while plain files come back even with attributes 0.
  EXPECT_EQ(find(u"*.txt", faArchive), (V{"B.TXT", "a.txt", "a.txt.txt"}));
  EXPECT_EQ(find(u"*.TXT", faAnyFile), (V{".hidden.txt", "B.TXT", "a.txt", "a.txt.txt"}));
  EXPECT_EQ(find(u"?.dat", 0), (V{"c.dat"}));
  // The mask *.* also matches names without a dot, hence "Sub".
  EXPECT_EQ(find(u"*.*", faDirectory), (V{".", "..", "B.TXT", "Sub", "a.txt", "a.txt.txt", "c.dat"}));
  EXPECT_EQ(find(u"none*", faAnyFile), V{});
  WideSearchRec rec;
  EXPECT_EQ(WideFindFirst(Utf8ToWide(dir.string()) + u"/none*", 0, rec), ErrorFileNotFound);
  // A missing folder is told apart from a folder without a match; both leave no handle, so asking
  // for the next entry just reports the end.
  EXPECT_EQ(WideFindFirst(Utf8ToWide((dir / "missing").string()) + u"\\*", 0, rec), ErrorPathNotFound);
  EXPECT_FALSE(rec.FindHandle);
  EXPECT_EQ(WideFindNext(rec), ErrorNoMoreFiles);
  fs::remove_all(dir);

  // The star has to reach past the first ".TXT", as the mask must cover the name to its end.
  EXPECT_TRUE(WideMatchesMask(u"A.TXT.TXT", u"*.txt"));
  EXPECT_TRUE(WideMatchesMask(u"abc", u"a*c"));
  EXPECT_FALSE(WideMatchesMask(u"abcd", u"a*c"));
  EXPECT_TRUE(WideMatchesMask(u"noext", u"*.*"));
}

}  // namespace
}  // namespace zk
