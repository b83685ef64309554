// Colour profiles (grammar, rules, registrations) and the unit and side palettes.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/foundation/EReadException.h"
#include "engine/graphics/Colors.h"
#include "engine/graphics/UGr.h"
#include "engine/render/ColourProfiles.h"
#include "engine/render/UColors.h"
#include "engine/world/RuleTables.h"

namespace zk {
namespace {

struct ProfileFixture : ::testing::Test {
  bool saved565 = IsDisplay565;
  void SetUp() override {
    IsDisplay565 = true;
    ProfilePaletteList.clear();
    FreeColourProfiles();
  }
  void TearDown() override {
    ProfilePaletteList.clear();
    FreeColourProfiles();
    IsDisplay565 = saved565;
  }
  static TPalette16 Grey(uint8_t level) { return TPalette16(512, RGBToColor16(level, level, level)); }
  static uint8_t Red(const TPalette16& p, int i = 5) {
    uint8_t r, g, b;
    Color16ToRGB(p[size_t(i)], r, g, b);
    return r;
  }
};

const char* const kExample =
    "begin\n"
    "? type vehicle\n"
    "? not subtype 3\n"
    " ! rgb 100 90 90\n"
    " ! sat 80\n"
    "new\n"
    "? inident \"Desert\"\n"
    " ! add 25 205080\n"
    "end\n";

TEST_F(ProfileFixture, GrammarAndTheEditorsForm) {
  auto p = ParseColourProfile(std::string("anything before ") + kExample, "colors.txt");
  ASSERT_EQ(p->blocks.size(), 2u);
  const auto& b0 = p->blocks[0];
  ASSERT_EQ(b0.conditions.size(), 2u);
  EXPECT_EQ(b0.conditions[0].code, kCondType);
  EXPECT_EQ(b0.conditions[0].n1, kProfileVehicle);
  EXPECT_TRUE(b0.conditions[1].notFlag);
  EXPECT_EQ(b0.conditions[1].n1, 3);
  ASSERT_EQ(b0.actions.size(), 2u);
  EXPECT_EQ(b0.actions[0].n2, 90);
  EXPECT_EQ(p->blocks[1].conditions[0].text, "Desert");
  EXPECT_EQ(p->blocks[1].actions[0].n2, 0x205080);
  // texts are quoted only when they hold blanks or quotes
  std::string written = kExample;
  written.replace(written.find("\"Desert\""), 8, "Desert");
  EXPECT_EQ(WriteColourProfile(*p), written);
  // a block with conditions but no actions keeps them; unknown keywords read no value and are
  // written as an empty word, so the file reads back the same
  auto q = ParseColourProfile("begin ? index 4 new ? frob ! blur ! all 50 end", "colors.txt");
  ASSERT_EQ(q->blocks.size(), 2u);
  EXPECT_EQ(q->blocks[1].conditions[0].code, 0);
  EXPECT_EQ(q->blocks[1].actions[0].code, 0);
  const std::string qText = WriteColourProfile(*q);
  EXPECT_EQ(qText, "begin\n? index 4\nnew\n? \"\"\n ! \"\"\n ! all 50\nend\n");
  auto q2 = ParseColourProfile(qText, "colors.txt");
  ASSERT_EQ(q2->blocks.size(), 2u);
  EXPECT_EQ(q2->blocks[0].conditions.size(), 1u);
  EXPECT_EQ(q2->blocks[1].actions.size(), 2u);
  EXPECT_EQ(q2->blocks[1].actions[1].n1, 50);
  // without "begin": one empty block; a bad number is a reading error
  EXPECT_EQ(ParseColourProfile("? type human ! all 50", "x")->blocks.size(), 1u);
  EXPECT_THROW(ParseColourProfile("begin ! all fifty end", "colors.txt"), std::exception);
  EXPECT_EQ(LoadColourProfile("Missions\\none\\colors.txt"), nullptr);
}

TEST_F(ProfileFixture, RulesSelectPalettesByKindLabelAndNot) {
  GlobalColourProfile = ParseColourProfile("begin ? type human ! all 50 end", "g");
  TPalette16 person = Grey(200), vehicle = Grey(200);
  RegisterProfilePalette(person.data(), kProfileHuman, 1, "am_soldier_m", 3);
  RegisterProfilePalette(vehicle.data(), kProfileVehicle, 1, "chassis", 1);
  EXPECT_EQ(Red(person), 96);  // 100 as 565 keeps five bits of red
  EXPECT_EQ(Red(vehicle), 200);
  // the shaded half follows the new colours
  TPalette16 shaded = person;
  BuildShadedPaletteHalf(shaded.data());
  EXPECT_EQ(person[300], shaded[300]);
  // registering again applies the rules to the current colours
  RegisterProfilePalette(person.data(), kProfileHuman, 1, "am_soldier_m", 3);
  EXPECT_EQ(Red(person), 48);
  EXPECT_EQ(ProfilePaletteList.size(), 2u);
  // the mission's rules come after the global ones
  MissionColourProfile = ParseColourProfile("begin ? not not type vehicle ! all 50 end", "m");
  TPalette16 v2 = Grey(200);
  RegisterProfilePalette(v2.data(), kProfileVehicle, 1, "v", 1);
  EXPECT_EQ(Red(v2), 200);  // two "not" words invert once: a vehicle does not match
  TPalette16 h2 = Grey(200);
  MissionColourProfile = ParseColourProfile("begin ? type human ! all 50 end", "m");
  RegisterProfilePalette(h2.data(), kProfileHuman, 1, "h", 1);
  EXPECT_EQ(Red(h2), 48);  // 200 x 1/2 x 1/2, rounded by the 565 format
  // inident matches a part of the label, letter case counting
  MissionColourProfile.reset();
  GlobalColourProfile = ParseColourProfile("begin ? inident Tree ! all 0 end", "g");
  for (const char* label : {"Tree", "Big Tree 2", "tree"}) {
    TPalette16 t = Grey(200);
    RegisterProfilePalette(t.data(), kProfileSingleTree, 1, label, 1);
    EXPECT_EQ(Red(t), std::string(label) == "tree" ? 200 : 0) << label;
  }
}

TEST_F(ProfileFixture, WorkingValuesAreNotClamped) {
  GlobalColourProfile = ParseColourProfile("begin ! all 200 ! all 50 end", "g");
  TPalette16 a = Grey(200);
  RegisterProfilePalette(a.data(), 0, 0, "eagle", 0);
  TPalette16 expected = Grey(200);
  BuildShadedPaletteHalf(expected.data());
  EXPECT_EQ(a, expected);
  GlobalColourProfile = ParseColourProfile("begin ! all 200 end", "g");
  TPalette16 b = Grey(200);
  RegisterProfilePalette(b.data(), 0, 0, "eagle", 0);
  EXPECT_EQ(Red(b), 248);  // 255 in 565
  // restoring gives the kept colours back; freeing drops the registration
  RestoreProfilePalette(b.data());
  EXPECT_EQ(Red(b), 200);
  FreeRegisteredPalette(b);
  EXPECT_TRUE(b.empty());
  EXPECT_EQ(ProfilePaletteList.size(), 1u);
}

TEST_F(ProfileFixture, ClearedSpriteSlotsTakeTheirRegistrationsAlong) {
  InstallSpritePaletteHooks();
  ClearSpriteSlots();
  TPalette16 kept = Grey(100);
  RegisterProfilePalette(kept.data(), 0, 0, "kept", 0);
  SpriteSlots["grass\\a"].palette = Grey(200);
  SpriteSlots["grass\\b"];
  RegisterProfilePalette(SpriteSlots["grass\\a"].palette.data(), 2, 4, "a", 0);
  ASSERT_EQ(ProfilePaletteList.size(), 2u);
  ClearSpriteSlots();
  ASSERT_EQ(ProfilePaletteList.size(), 1u);
  EXPECT_EQ(ProfilePaletteList[0]->palette, kept.data());
  ForgetProfilePalette(nullptr);
  EXPECT_EQ(ProfilePaletteList.size(), 1u);
}

TEST(SideColourRamps, Examples) {
  for (const auto& e : SideColourRampChannels(24, 1.0, 0)) EXPECT_EQ(e, (std::array<int, 3>{0, 0, 0}));
  const auto red = SideColourRampChannels(24, 1.0, 0x0000FF);
  EXPECT_EQ(red[0], (std::array<int, 3>{11, 0, 0}));
  const double t = 24 * std::pow(23.0 / 24, 1.2);
  EXPECT_EQ(red[23][0], int(std::nearbyint(255 * (t + 1) / 24)));
  for (const auto& e : red) EXPECT_EQ(e[1] + e[2], 0);
  const auto r = SideColourRampChannels(24, 1.0, 200 | 40 << 8 | 40 << 16);
  EXPECT_EQ(r[0], (std::array<int, 3>{8, 0, 0}));
  EXPECT_EQ(r[1], (std::array<int, 3>{13, 0, 0}));
  EXPECT_EQ(r[2], (std::array<int, 3>{18, 0, 0}));
  EXPECT_EQ(r[21], (std::array<int, 3>{179, 25, 25}));
  EXPECT_EQ(r[22], (std::array<int, 3>{189, 31, 31}));
  EXPECT_EQ(r[23], (std::array<int, 3>{198, 39, 39}));
  EXPECT_EQ(DarkenColour(200 | 100 << 8 | 50 << 16), uint32_t(60 | 30 << 8 | 15 << 16));
  defsides.sides[5].color = 5;
  defsides.sides[7].color = 7;
  EXPECT_EQ(UnitSideColour(5, true, true), 7u);
  EXPECT_EQ(UnitSideColour(5, false, true), 5u);
  EXPECT_EQ(UnitSideColour(5, true, false), 5u);
  defsides.sides[5].color = defsides.sides[7].color = 0;
}

TEST(UnitPalettes, VehiclesPeopleAndGrass) {
  const bool saved = IsDisplay565;
  IsDisplay565 = true;
  const TPalette16 base(512, RGBToColor16(100, 100, 100));
  // a vehicle driven by an important character: 1.7 times brighter, limited to 255
  TVehicleLook look;
  look.sideColour = 0x0000FF;
  look.importantDriver = true;
  auto v = PrepareVehiclePalettes(look, base, {}, base, base);
  uint8_t r, g, b;
  Color16ToRGB(v.chassis[200], r, g, b);
  EXPECT_EQ(r, 160);  // 100 is stored as 96, x 1.7 = 163, stored as 160
  Color16ToRGB(v.chassis[RampBlockStart(1) + 23], r, g, b);
  EXPECT_EQ(r, 248);  // 255 x 1.7 limited to 255
  EXPECT_TRUE(v.weapon.empty());
  EXPECT_EQ(v.chassis[400], base[400]);  // shaded half untouched
  // an apeman soldier: black blocks 3 and 4 in the fall palette
  TPersonLook ape;
  ape.classType = 6;
  ape.humanClass = 15;
  ape.sideColour = 0x00FF00;
  ape.colour1 = 0x808080;
  auto p = PreparePersonPalettes(ape, base, base, base, base);
  for (int i = RampBlockStart(3); i < RampBlockStart(5); ++i) EXPECT_EQ(p.fall[size_t(i)], 0) << i;
  // a tiger without a master is painted in tiger orange
  TPersonLook tiger;
  tiger.classType = 8;
  auto t = PreparePersonPalettes(tiger, base, base, base, base);
  TPalette16 orange(512, 0);
  PaintRampBlock(orange, 1, kTigerOrange);
  EXPECT_EQ(t.body[24], orange[24]);
  // a wreck of side 0 is neutral brown throughout its two blocks, scaled to 70 %
  TDeadBodyLook wreck;
  wreck.wreck = true;
  auto body = PrepareDeadBodyPalette(wreck, base);
  TPalette16 brown(512, 0);
  PaintRampBlock(brown, 1, kNeutralBrown);
  ScalePalette(brown.data(), brown.data(), 70);
  EXPECT_EQ(body[20], brown[20]);
  Color16ToRGB(body[200], r, g, b);
  EXPECT_EQ(r, 64);  // 96 x 70 % = 67, stored as 64
  // head colours from the face code
  const auto heads = HeadColours(1, 2, "xBo");
  EXPECT_EQ(heads, (std::array<uint32_t, 7>{kFaceShadow, 1, 2, 1, 1, 1, 2}));
  // the grass grid: row 1 grey and dark, the centre as given, columns scaled
  TGrassGrid grid;
  grid[3][3] = TPalette16(512, RGBToColor16(40, 200, 40));
  BuildGrassVariants(grid);
  Color16ToRGB(grid[3][3][7], r, g, b);
  EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{40, 200, 40}));
  Color16ToRGB(grid[0][3][7], r, g, b);
  EXPECT_EQ(r, 40);  // 0.1 x 40 + 0.3 x 116 = 38.8 -> 39, stored as 32..40
  Color16ToRGB(grid[3][0][7], r, g, b);
  EXPECT_EQ(g, 152);  // 200 x 76 %
  IsDisplay565 = saved;
}

}  // namespace
}  // namespace zk
