// Show-once hints and the name look-ups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/PLang.h"
#include "engine/foundation/URegTree.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UHints.h"
#include "engine/world/UNameLookup.h"
#include "engine/world/UWorkEvents.h"
#include "platform/settings/settings.h"

namespace zk {
namespace {

// The hooks installed by SetUp append here, so a test can compare what was shown with what was
// logged.
std::vector<std::u16string> ShownHints;
std::vector<std::u16string> LoggedHints;

// Runs the hints against a settings store in memory and a profile of its own, because the marks of
// hints already shown are kept under ProfileKey. Hooks take the place of the display and the
// dialog log.
class HintsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The store must be in place before the registry keys are opened on it, and the keys before a
    // profile is chosen. TearDown goes the other way and resets the keys before removing the
    // store.
    settings::SetStore(std::make_unique<settings::MemoryStore>());
    ResetRegistryKeys();
    InitRegistryKeys();
    ASSERT_TRUE(SetCurrentProfile(u"Tester"));
    ClearHintMemory();
    ResetHintHooks();
    ResetWorkEventHooks();
    ShownHints.clear();
    LoggedHints.clear();
    HintHooks.showHint = [](const std::u16string& text, int32_t a, int32_t b, int32_t c, int32_t d) {
      EXPECT_EQ(a, 0);
      EXPECT_EQ(b, 0);
      EXPECT_EQ(c, -1);
      EXPECT_EQ(d, -1);
      ShownHints.push_back(text);
    };
    WorkEventHooks.addDialogLogEntry = [](pjednotka, const std::u16string& text, int32_t kind,
                                          int32_t flag) {
      // Entries of another kind or flag are left out, so a wrong one shows up as a difference
      // between the two lists.
      if (kind == 1 && flag == 4) LoggedHints.push_back(text);
    };
  }
  void TearDown() override {
    ClearHintMemory();
    ResetHintHooks();
    ResetWorkEventHooks();
    ResetRuleTables();
    ResetRegistryKeys();
    settings::SetStore(nullptr);
  }

  static void LoadHints(std::initializer_list<const char16_t*> lines) {
    // Lines count only once the file is marked as loaded.
    HintFile.loaded = true;
    for (const char16_t* l : lines) HintFile.lines.Add(l);
  }
};

TEST_F(HintsTest, ACommonHintIsShownOncePerProfile) {
  LoadHints({u"Other", u"  common hint x lowpower ", u"Low power", u"[picture]", u"Build plants",
             u"", u"$sound", u"More!", u"---", u"After"});
  ShowCommonHint(3);  // "+Power" stands for "LowPower"
  ASSERT_EQ(ShownHints.size(), 1u);
  // Headings match regardless of case and outer spaces. The first text line is followed by two \r,
  // later ones by one. [picture] and $sound leave no trace, the empty line becomes a space, and
  // --- ends the text before "After".
  EXPECT_EQ(ShownHints[0], u"Low power\r\rBuild plants\r \rMore!");
  EXPECT_EQ(LoggedHints, ShownHints);
  // Hint 3 is shown and marked as hint 5, whose bit is 1 << 4 = 16. The later call for 5 therefore
  // finds its mark set.
  EXPECT_EQ(ProfileKey->ReadInt("GO_CommonHints", 0), 16);
  ShowCommonHint(5);
  ShowCommonHint(3);
  EXPECT_EQ(ShownHints.size(), 1u);
}

TEST_F(HintsTest, HintsThatAreNeverShownOrNotFound) {
  ShowCommonHint(6);  // no hint file yet: not even remembered
  EXPECT_EQ(ProfileKey->ReadInt("GO_CommonHints", 0), 0);
  LoadHints({u"COMMON HINT X NOPOWER", u"No power", u"---"});
  ShowCommonHint(1);  // "-OilDeposit"
  ShowCommonHint(0);
  ShowCommonHint(16);
  EXPECT_EQ(ProfileKey->ReadInt("GO_CommonHints", 0), 0);
  // The mark is set even though no text was found, so this profile would not see the hint if the
  // text were added later.
  ShowCommonHint(12);  // "NoSpace" has no text: nothing shown, yet remembered
  EXPECT_TRUE(ShownHints.empty());
  EXPECT_EQ(ProfileKey->ReadInt("GO_CommonHints", 0), 2048);
  ShowCommonHint(6);
  EXPECT_EQ(ShownHints, std::vector<std::u16string>{u"No power"});
  EXPECT_EQ(ProfileKey->ReadInt("GO_CommonHints", 0), 2048 | 32);
  EXPECT_EQ(CommonHintBit(4), 16);
  // The bit is one below the hint's number: 15 gives 1 << 14 = 16384, as 12 gave 2048 and 6 gave
  // 32.
  EXPECT_EQ(CommonHintBit(15), 16384);
}

TEST_F(HintsTest, WeaponHintsUseOneMaskPerFourteenWeapons) {
  // Weapon w uses mask w / 14 + 1 and bit w % 14: 13 is the last bit of the first mask, 1 << 13 =
  // 8192, and 14 the first bit of the second.
  EXPECT_EQ(WeaponHintValueName(14), "GO_WeaponHints2");
  EXPECT_EQ(WeaponHintBit(14), 1);
  EXPECT_EQ(WeaponHintValueName(13), "GO_WeaponHints1");
  EXPECT_EQ(WeaponHintBit(13), 8192);
  // The heading is formed from the weapon's name in the rule table, so the name must be set before
  // the hint is looked up.
  defvehicles.weapons[14].name = "Rocket";
  LoadHints({u"COMMON HINT X ROCKET", u"Rockets fly far", u"---"});
  ShowWeaponHint(14);
  ShowWeaponHint(14);
  EXPECT_EQ(ShownHints, std::vector<std::u16string>{u"Rockets fly far"});
  EXPECT_EQ(ProfileKey->ReadInt("GO_WeaponHints2", 0), 1);
  EXPECT_EQ(ProfileKey->ReadInt("GO_WeaponHints1", 0), 0);
}

TEST_F(HintsTest, RedirectsAreFollowedAndALoopEnds) {
  LoadHints({u"COMMON HINT X TURRET", u"//see: turret text ", u"---", u"TURRET TEXT", u"Turrets",
             u"turn", u"---", u"A", u"//see:B", u"B", u"//see:A"});
  EXPECT_EQ(LookupHintText(u"Common Hint X Turret"), u"Turrets\r\rturn");
  // A and B refer to each other; the look-up has to give up with an empty text instead of running
  // forever.
  EXPECT_EQ(LookupHintText(u"A"), u"");
  EXPECT_EQ(LookupHintText(u"missing"), u"");
  ShowCommonHint(15);
  EXPECT_EQ(ShownHints, std::vector<std::u16string>{u"Turrets\r\rturn"});
}

TEST_F(HintsTest, ALongRedirectChainIsCut) {
  auto key = [](int i) { return u"K" + std::u16string(1, u'0' + i / 10) + std::u16string(1, u'0' + i % 10); };
  HintFile.loaded = true;
  for (int i = 0; i < 40; ++i) {
    HintFile.lines.Add(key(i));
    HintFile.lines.Add(u"//see:" + key(i + 1));
  }
  HintFile.lines.Add(key(40));
  HintFile.lines.Add(u"Found");
  // From K30 the text is ten redirects away and still found. From K00 it is forty away, beyond the
  // limit, and the result is empty, not the last line reached.
  EXPECT_EQ(LookupHintText(key(30)), u"Found");
  EXPECT_EQ(LookupHintText(key(0)), u"");
}

class NamesTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearNameLists(); }
  void TearDown() override {
    ClearNameLists();
    JapaneseFlag = false;
  }
  // Lists hold pairs of lines: the original name, then its translation.
  static void Fill(TUnicodeStringList& list, std::initializer_list<const char16_t*> lines) {
    for (const char16_t* l : lines) list.Add(l);
  }
};

TEST_F(NamesTest, PersonNames) {
  Fill(NameLists.charNames, {u"John Smith", u"\t Jean Forgeron \r", u"Smith", u"John Smith"});
  EXPECT_EQ(TranslateObjectName(u"John Smith"), u"Jean Forgeron");
  EXPECT_EQ(TranslateObjectName("John Smith"), u"Jean Forgeron");
  // A translation line is no key.
  EXPECT_EQ(TranslateObjectName(u"Jean Forgeron"), u"Jean Forgeron");
  // An unknown name comes back unchanged.
  EXPECT_EQ(TranslateObjectName(u"Ann Lee"), u"Ann Lee");

  JapaneseFlag = true;
  Fill(NameLists.femaleNames, {u"Ann", u"\u30A2\u30F3"});
  Fill(NameLists.surnames, {u"Lee", u"\u30EA\u30FC"});
  // With the flag set, first name and surname are looked up in separate lists and joined by the
  // half-width middle dot U+FF65. A single word can be found among the surnames alone.
  EXPECT_EQ(TranslateObjectName(u"Ann Lee"), u"\u30A2\u30F3\uFF65\u30EA\u30FC");
  EXPECT_EQ(TranslateObjectName(u"Lee"), u"\u30EA\u30FC");
  EXPECT_EQ(TranslateObjectName(u"Ann Moss"), u"\u30A2\u30F3\uFF65Ann Moss");
}

TEST_F(NamesTest, BuildingAndDescriptionNames) {
  Fill(NameLists.bNames, {u"Depot1", u"  Big depot"});
  EXPECT_EQ(TranslateBName(u""), u"");
  EXPECT_EQ(TranslateBName(u"Depot1"), u"  Big depot");
  // Unlike a person's name, an unknown name here gives an empty string, so the caller has to
  // supply its own fallback.
  EXPECT_EQ(TranslateBName(u"Depot2"), u"");
  EXPECT_EQ(TranslateBName(u"@x"), u"");
  EXPECT_EQ(TranslateBName(u"@"), u"");
  // A number after @ selects a text without any entry in bNames; @ alone or before a letter gives
  // nothing.
  EXPECT_FALSE(TranslateBName(u"@3").empty());
  JapaneseFlag = true;
  // Leading spaces are removed only with the flag set; above they were kept.
  EXPECT_EQ(TranslateBName(u"Depot1"), u"Big depot");
  Fill(NameLists.multiDesc, {u"MAP1", u"Desert"});
  EXPECT_EQ(LookupTranslatedName(u"MAP1"), u"Desert");
  // This look-up returns the key itself when there is no translation.
  EXPECT_EQ(LookupTranslatedName(u"MAP2"), u"MAP2");
}

}  // namespace
}  // namespace zk
