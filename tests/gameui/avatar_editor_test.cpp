// The avatar editor's rules on the sample face archive: the avatar string and its round trip
// through a player's stored part numbers, the base parts, a preset out of range, and random.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/foundation/tsoubor.h"
#include "engine/gameui/UAvatarEditor.h"
#include "engine/graphics/Colors.h"
#include "tests/common/ProgramPaths.h"

namespace zk {
namespace {

namespace sfs = std::filesystem;

class AvatarEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!*test::kSampleGamePath) GTEST_SKIP() << "the sample game is not built";
    IsDisplay565 = true;
    FreeFaceTypes();
    GetDataFileHooks().LoadFaceFile = [](const std::string& name, std::string& bytes) {
      return LoadPlainFile((sfs::path(test::kSampleGamePath).parent_path() / "generated" / "Data3" / PlainPath(name)).string(),
                           bytes);
    };
  }
  void TearDown() override {
    FreeFaceTypes();
    ResetDataFileHooks();
  }
};

TEST_F(AvatarEditorTest, AvatarStringRoundTripThroughTheStoredParts) {
  TAvatarType a;
  a.SetSex(0);
  ASSERT_TRUE(a.portrait);
  EXPECT_EQ(AvatarToString(TXichtPortret(a.type)), "0;0;0;0;0;0;0;0;0;0;0;0;0;0;") << "nothing chosen";
  EXPECT_EQ(AvatarToString(*a.portrait), "1;1;1;1;1;1;1;1;1;1;1;1;1;1;") << "a fresh portrait";
  TXichtPortret& p = *a.portrait;
  TAvatarPlayer player;
  ApplyAvatarBase(p, player);
  // The last component of every kind with a combo: a choice other than the base's.
  for (int k = 2; k <= 13; ++k)
    if (k != 12) { ASSERT_TRUE(ChooseAvatarPart(p, k, p.type->Kind(k).Count()) || p.type->Kind(k).Count() == 1) << k; }
  const std::string text = AvatarToString(p);
  const auto parts = AvatarStringParts(text);
  for (int k = 1; k <= kFaceKinds; ++k) EXPECT_EQ(parts[size_t(k)], AvatarPartNumber(p, k)) << k;
  // The player's stored numbers make the same avatar on a fresh portrait.
  player.parts = parts;
  TAvatarType b;
  b.SetSex(0);
  EXPECT_TRUE(ApplyAvatarPreset(*b.portrait, player));
  EXPECT_EQ(AvatarToString(*b.portrait), text);
  // Bad words and a short string read 0; numbers past the container are ignored by the preset.
  const auto bad = AvatarStringParts("3;x;;99999;7");
  EXPECT_EQ(bad[1], 3);
  EXPECT_EQ(bad[2], 0);
  EXPECT_EQ(bad[3], 0);
  EXPECT_EQ(bad[4], 0);
  EXPECT_EQ(bad[5], 7);
  EXPECT_EQ(bad[6], 0);
  TAvatarPlayer far;
  far.parts[3] = 250;
  TAvatarType c;
  c.SetSex(1);
  ApplyAvatarPreset(*c.portrait, far);
  EXPECT_EQ(AvatarPartNumber(*c.portrait, 3), 1) << "the fresh component stays";
}

TEST_F(AvatarEditorTest, BaseClothingByNationAndRandomKeepsTheBase) {
  TAvatarType a;
  a.SetSex(0);
  TXichtPortret& p = *a.portrait;
  TAvatarPlayer russian;
  russian.nation = 3;
  ApplyAvatarBase(p, russian);
  const int32_t clothes = AvatarPartNumber(p, 12), background = AvatarPartNumber(p, 1);
  const int32_t rusol = FindKompByName(p.type->Kind(12), "Rusol");
  if (rusol > 0) { EXPECT_EQ(clothes, rusol); }
  for (int c = 1; c <= kColourKinds; ++c) EXPECT_EQ(p.type->colours[size_t(c)].chosen, 1) << c;
  for (int i = 0; i < 20; ++i) RandomiseAvatar(p);
  EXPECT_EQ(AvatarPartNumber(p, 12), clothes);
  EXPECT_EQ(AvatarPartNumber(p, 1), background);
  for (int k = 2; k <= 14; ++k)
    if (k != 12) { EXPECT_GT(AvatarPartNumber(p, k), 0) << "random chose kind " << k; }
}

}  // namespace
}  // namespace zk
