/*
 * Checks the text table of the game, from loading and dumping its binary form to overrides,
 * formatting, regional wording and the choice of language. The fixture builds a table in memory
 * and loads it as a file's bytes would be, so the tests read through GetText what the parser
 * stored. Texts, overrides, regional words and the campaign query are shared by the whole program,
 * and a test that changes them affects whatever is read afterwards. The string list at the end is
 * tested separately.
 */
#include "engine/foundation/PLang.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

// Loads a small table for each test and removes the texts and the campaign query afterwards, so
// that no regional replacement carries over.
class LangTest : public ::testing::Test {
 protected:
  void SetUp() override { Load({u"A*B~C", u"Hello %d and %s", u"Slask"}); }
  void TearDown() override {
    ClearTexts();
    CampaignQuery = nullptr;
  }
  void Load(std::vector<std::u16string> texts) {
    // Texts are numbered from 1, so the table needs 997 entries for the two regional words, which
    // are read as texts 996 and 997.
    texts.resize(997);
    texts[995] = u"Slask";   // text 996
    texts[996] = u"Morav";   // text 997
    texts_ = texts;
    ASSERT_EQ(LoadTextsFromBytes(BuildTextsBin(texts, IdentListVersion)), TextsLoadResult::Ok);
    RegionalWord1 = GetText(996);
    RegionalWord2 = GetText(997);
  }
  std::vector<std::u16string> texts_;
};

TEST_F(LangTest, MarksAndRange) {
  // Reading turns the marks into characters: * becomes | and ~ becomes a carriage return.
  EXPECT_EQ(GetText(1), u"A|B\rC");
  // Numbers outside 1 to TextCount() give an empty text, not an error.
  EXPECT_EQ(GetText(0), u"");
  EXPECT_EQ(GetText(TextCount() + 1), u"");
  EXPECT_EQ(GetText(-3), u"");
}

TEST_F(LangTest, DumpRoundTrip) {
  const auto dump = DumpTextsBytes();
  ASSERT_GE(dump.size(), 2u);
  // FF FE is the byte order mark of little-endian UTF-16.
  EXPECT_EQ(dump[0], 0xFF);
  EXPECT_EQ(dump[1], 0xFE);
  auto back = ParseTextsDump(dump);
  ASSERT_EQ(back.size(), 1016u);
  // The dump keeps the raw marks, unlike GetText.
  EXPECT_EQ(back[0], u"A*B~C");
  // The dump holds 1016 entries for 997 loaded texts, so the surplus is cut off before comparing.
  back.resize(texts_.size());
  EXPECT_EQ(back, texts_);
}

TEST_F(LangTest, Overrides) {
  // Number, equals sign and text must start within one word; spread over three words they make no
  // override.
  SetTextOverridesFromWords({u"12", u"=", u"Hello"});
  EXPECT_TRUE(TextOverrides.items.empty());
  // A word without "=" continues the override before it, so 12 becomes "Hello world". "x=1" has no
  // number and is dropped, which leaves three items.
  SetTextOverridesFromWords({u"12=Hello", u"world", u"x=1", u"2=", u"1=*~"});
  EXPECT_EQ(GetText(12), u"Hello world");
  EXPECT_EQ(GetText(2), u" ");      // an empty override is one blank
  EXPECT_EQ(GetText(1), u"|\r");
  // Passing false reads the loaded text past the override.
  EXPECT_EQ(GetText(1, false), u"A|B\rC");
  EXPECT_EQ(TextOverrides.items.size(), 3u);
}

TEST_F(LangTest, FormatText) {
  EXPECT_EQ(FormatText(2, {int64_t{5}, std::u16string(u"text")}), u"Hello 5 and text");
  try {
    FormatText(2, {int64_t{5}});
    FAIL();
  } catch (const EFormatError& e) {
    // The message contains a literal %s, the placeholder that found no argument, followed by the
    // whole pattern.
    EXPECT_STREQ(e.what(), "Unexpected %s in \"Hello %d and %s\"");
  }
  // A string offered to %d is refused rather than converted.
  EXPECT_THROW(FormatText(2, {std::string("x"), std::string("y")}), EFormatError);
  // "%%" gives one percent sign, while the unknown "%x" vanishes without needing an argument; a
  // lone "%" at the end vanishes too.
  EXPECT_EQ(FormatPattern(u"100%% %x!", {}), u"100% !");
  EXPECT_EQ(FormatPattern(u"end %", {}), u"end ");
}

TEST_F(LangTest, RegionalWording) {
  // The search ignores case, and a text that is just "slask" keeps its small first letter. A word
  // right after a slash is left alone and ends the search: in "a/Slask Slask" the second word
  // stays as well, while in "Slask/Slask x" the first was already replaced.
  struct Case {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"go to Slask now", u"go to Alask now"},
      {u"slask", u"alask"},
      {u"SLASK and slask", u"Alask and alask"},
      {u"a/Slask Slask", u"a/Slask Slask"},
      {u"Slask/Slask x", u"Alask/Slask x"},
      {u"Morav, Slask", u"Alask, Alask"},
      {u"none here", u"none here"},
  };
  for (const auto& c : cases) {
    // The same text is tried three ways: without a query, with campaign 3, and with campaign 2.
    // Just campaign 3 changes the wording.
    EXPECT_EQ(ApplyRegionalWording(c.in), c.in);  // no campaign query installed
    CampaignQuery = [] { return 3; };
    EXPECT_EQ(ApplyRegionalWording(c.in), c.out) << std::string(c.in, c.in + std::char_traits<char16_t>::length(c.in)).size();
    CampaignQuery = [] { return 2; };
    EXPECT_EQ(ApplyRegionalWording(c.in), c.in);
    CampaignQuery = nullptr;
  }
  CampaignQuery = [] { return 3; };
  EXPECT_EQ(GetText(3), u"Alask");
  // Text 996 supplies the word to search for and must itself stay unreplaced.
  EXPECT_EQ(GetText(996), u"Slask");
  // Words that recur in their replacement, or are empty, still end.
  RegionalWord1 = u"ALASK";
  RegionalWord2 = u"";
  EXPECT_EQ(ApplyRegionalWording(u"Alask alask"), u"Alask Alask");
}

TEST(LangFile, DamagedFilesAreRejectedWhole) {
  const auto good = BuildTextsBin({u"one", u"two"}, IdentListVersion);
  ASSERT_EQ(LoadTextsFromBytes(good), TextsLoadResult::Ok);
  // An empty file, files that stop after one and three bytes, and a good file without its last
  // byte.
  std::vector<std::vector<uint8_t>> bad = {{}, {5}, {5, 0, 'a'}, std::vector<uint8_t>(good.begin(), good.end() - 1)};
  auto backwards = good;
  // Swaps two bytes in the table behind the count, so that its entries no longer ascend.
  std::swap(backwards[2 + 16 + 4], backwards[2 + 16 + 8]);
  bad.push_back(backwards);
  auto huge = good;
  huge[2 + 16 + 3] = 0x7F;  // count far beyond the file
  bad.push_back(huge);
  for (const auto& b : bad) EXPECT_EQ(LoadTextsFromBytes(b), TextsLoadResult::Corrupted);
  EXPECT_EQ(GetText(2), u"two");  // the texts loaded before stay
  // Both version checks hold as long as IdentListVersion lies between these two values.
  EXPECT_EQ(LoadTextsFromBytes(BuildTextsBin({u"x"}, "30000000000000000")), TextsLoadResult::VersionOlder);
  EXPECT_EQ(LoadTextsFromBytes(BuildTextsBin({u"x"}, "50000000000000000")), TextsLoadResult::VersionNewer);
  EXPECT_EQ(TextsCorruptedMessage("Texts\\texts.bin"), "File \"Texts\\texts.bin\" is corrupted.");
  ClearTexts();
}

TEST(LangSwitches, CommandLine) {
  // The switch is stored in capitals, and the folder suffix puts a dot in place of the #.
  ApplyLanguageSwitches({"#ger"});
  EXPECT_EQ(LanguageSwitch, "#GER");
  EXPECT_EQ(LanguageFolderSuffix, ".GER\\");
  // The last language switch wins, and #ENG stands for no suffix beyond the backslash.
  ApplyLanguageSwitches({"#GER", "x", "#ENG"});
  EXPECT_EQ(LanguageSwitch, "");
  EXPECT_EQ(LanguageFolderSuffix, "\\");
  ApplyLanguageSwitches({"#JAP"});
  EXPECT_TRUE(JapaneseFlag);
  // The callback pretends that just the #POL texts exist, so the choice moves there and the
  // Japanese flag is dropped.
  SelectTextsLanguage([](const std::string& n) { return n == "Texts\\#POL\\Texts.bin"; });
  EXPECT_EQ(TextsLanguageSuffix, "#POL");
  EXPECT_FALSE(JapaneseFlag);
  SelectTextsLanguage(nullptr);
  EXPECT_EQ(LanguageSwitch, "");
}

TEST(UnicodeStringList, WriLinesAndLookups) {
  std::vector<uint8_t> bytes{0xFF, 0xFE};
  // Writes each character low byte first, to match the byte order mark in front.
  for (char16_t c : std::u16string(u"one\r\ntwo\r\nlost")) {
    bytes.push_back(static_cast<uint8_t>(c));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  TUnicodeStringList list;
  list.LoadFromWriBytes(bytes);
  // A line counts only once its line end is read, so "lost" is not in the list.
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetString(1), u"two");
  // IndexOfText ignores case; IndexOf wants an exact match and returns -1 here.
  EXPECT_EQ(list.IndexOfText(u"TWO"), 1);
  EXPECT_EQ(list.IndexOf(u"TWO"), -1);
  list.SetObject(0, 42);
  EXPECT_EQ(list.IndexOfObject(42), 0);
  // With two lines the valid indexes are 0 and 1.
  EXPECT_THROW(list.GetString(2), EListIndexError);
  list.Insert(0, u"zero", 0);
  EXPECT_EQ(list.GetString(0), u"zero");
  list.Delete(0);
  EXPECT_EQ(list.GetString(0), u"one");
}

}  // namespace
}  // namespace zk
