/*
 * Checks how settings are kept as text and read back as booleans, numbers and strings, with a
 * default where a value is missing or unusable, and how profile keys follow the mod and the
 * profile name. The fixture puts an empty in-memory store under the global keys before each test.
 * Some tests write raw text into that store under the product key's path and read it through the
 * key, while others go through the key both ways. Mod name and keys are globals, so a test that
 * changes the mod sets it back itself.
 */
#include "engine/foundation/URegTree.h"

#include "platform/settings/settings.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

class RegTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto store = std::make_unique<settings::MemoryStore>();
    // The plain pointer is taken before the next line moves the store away, after which the local
    // owner is empty.
    store_ = store.get();
    settings::SetStore(std::move(store));
    // Drops the old keys before new ones are made, so that the keys in use were set up on the new
    // store.
    ResetRegistryKeys();
    InitRegistryKeys();
  }
  void TearDown() override {
    // The keys go first, while the store they were made on still exists.
    ResetRegistryKeys();
    settings::SetStore(nullptr);
  }
  // Does not own the store; it is valid from SetUp until TearDown replaces the store.
  settings::MemoryStore* store_ = nullptr;
};

TEST_F(RegTreeTest, BooleansAreExactlyOne) {
  // Each text is read with the default true, so a false result shows that the stored value was
  // judged. This holds for the empty text too: it is a value, not a missing one.
  struct Case {
    const char* stored;
    bool expected;
  } cases[] = {{"1", true}, {"0", false}, {"true", false}, {" 1", false}, {"1 ", false}, {"", false}};
  for (const auto& c : cases) {
    store_->Write(ProductKey->KeyPath(), "DisableSounds", c.stored);
    EXPECT_EQ(ProductKey->ReadBool("DisableSounds", true), c.expected) << c.stored;
  }
  EXPECT_TRUE(ProductKey->ReadBool("DisableFpsCounter", true));
  EXPECT_FALSE(ProductKey->ReadBool("DisableFpsCounter", false));
}

TEST_F(RegTreeTest, NumbersFallBackToTheirDefault) {
  // The whole text must be a number: 12a is not read as 12, and a leading space is refused.
  // 99999999999 does not fit in 32 bits and gives the default 7 rather than a clipped value.
  struct Case {
    const char* stored;
    int expected;
  } cases[] = {{"12", 12}, {"-400", -400}, {"12a", 7}, {"", 7}, {" 3", 7}, {"99999999999", 7}};
  for (const auto& c : cases) {
    store_->Write(ProductKey->KeyPath(), "Gamma", c.stored);
    EXPECT_EQ(ProductKey->ReadInt("Gamma", 7), c.expected) << c.stored;
  }
  EXPECT_EQ(ProductKey->ReadInt("Missing", 1024), 1024);
  ProductKey->WriteInt("Gamma", -5);
  EXPECT_EQ(ProductKey->ReadInt("Gamma", 0), -5);
}

TEST_F(RegTreeTest, TextLimitsAndZeroCharacters) {
  ProductKey->WriteString("Name", std::string(250, 'a'));
  EXPECT_EQ(ProductKey->ReadString("Name", "def"), std::string(250, 'a'));
  // One byte past the limit gives the default, not a shortened text.
  ProductKey->WriteString("Name", std::string(251, 'a'));
  EXPECT_EQ(ProductKey->ReadString("Name", "def"), "def");
  ProductKey->WriteWideString("Wide", std::u16string(125, u'\u00e9'));
  EXPECT_EQ(ProductKey->ReadWideString("Wide", u"d"), std::u16string(125, u'\u00e9'));
  // The limit is the same 250 bytes: 125 units of two bytes fit, while 126 take 252 and give the
  // default.
  ProductKey->WriteWideString("Wide", std::u16string(126, u'x'));
  EXPECT_EQ(ProductKey->ReadWideString("Wide", u"d"), u"d");
  // The length 5 is passed on purpose, or the string would already end at the zero when it is
  // built. Reading stops at that zero and returns "ab".
  store_->Write(ProductKey->KeyPath(), "Cut", std::string("ab\0cd", 5));
  EXPECT_EQ(ProductKey->ReadString("Cut", ""), "ab");
  // 8-bit texts are Windows-1252 and survive a wide read.
  ProductKey->WriteString("Euro", "\x80 5");
  EXPECT_EQ(ProductKey->ReadWideString("Euro", u""), u"\u20ac 5");
  EXPECT_EQ(ProductKey->ReadString("Euro", ""), "\x80 5");
}

TEST_F(RegTreeTest, ProfileKeysFollowTheMod) {
  ASSERT_TRUE(SetCurrentProfile(u"Player1"));
  // With no mod set, the path uses the folder name "normal".
  EXPECT_EQ(ProfileKey->KeyPath(), "Software\\Vostek\\Brenmark\\normal\\Player1");
  EXPECT_EQ(ProductKey->ReadWideString("normal\\profile", u""), u"Player1");
  ModDir = "MyMod";
  ASSERT_TRUE(SetCurrentProfile(u"Player1"));
  EXPECT_EQ(ProfileKey->KeyPath(), "Software\\Vostek\\Brenmark\\MyMod\\Player1");
  EXPECT_EQ(ProductKey->ReadWideString("MyMod\\profile", u""), u"Player1");
  EXPECT_EQ(GetProfilePath(), u"MyMod\\Player1");
  ProfileKey->WriteBool("KorSkill", true);
  ModDir.clear();
  ASSERT_TRUE(SetCurrentProfile(u"Player1"));
  // The value was written under MyMod, so the profile of the same name under "normal" does not see
  // it and the default comes back.
  EXPECT_FALSE(ProfileKey->ReadBool("KorSkill", false));
}

// Names outside the 8-bit code page keep their own keys.
TEST_F(RegTreeTest, ProfileKeysAreWrittenInUtf8) {
  ASSERT_TRUE(SetCurrentProfile(u"\u0418\u0432\u0430\u043d"));  // Ivan in Cyrillic
  // Four letters become eight bytes, two for each; the first, U+0418, is D0 98.
  EXPECT_EQ(ProfileKey->KeyPath(), "Software\\Vostek\\Brenmark\\normal\\\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD");
  ProfileKey->WriteInt("SoundQuality", 2);
  ASSERT_TRUE(SetCurrentProfile(u"\u041f\u0451\u0442\u0440"));  // Pyotr
  // The other profile has its own key and sees the default 1, not the 2 stored above. If both
  // names had been reduced to the same replacement characters, they would share one key.
  EXPECT_EQ(ProfileKey->ReadInt("SoundQuality", 1), 1);
  ProfileKey->WriteInt("SoundQuality", 3);
  ASSERT_TRUE(SetCurrentProfile(u"\u0418\u0432\u0430\u043d"));
  EXPECT_EQ(ProfileKey->ReadInt("SoundQuality", 1), 2);
  EXPECT_EQ(ProductKey->ReadWideString("normal\\profile", u""), u"\u0418\u0432\u0430\u043d");
}

TEST_F(RegTreeTest, ProfileNamesMustBePlain) {
  ASSERT_TRUE(SetCurrentProfile(u"Good"));
  // The name becomes one part of a path, so empty names, dot names, separators and colons are
  // refused. A refused name leaves the current profile as it was.
  for (const char16_t* bad : {u"", u"..", u".", u"a\\b", u"../x", u"c:x"}) {
    EXPECT_FALSE(SetCurrentProfile(bad));
    EXPECT_EQ(GetProfileName(), u"Good");
  }
}

}  // namespace
}  // namespace zk
