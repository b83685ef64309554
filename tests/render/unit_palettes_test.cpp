// The palettes of the unit records, made from the generated sample sprite sets: they follow the
// unit's side after a capture, go with the record, and are renewed by a mission's colour profile.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "engine/behaviour/UBoarding.h"
#include "engine/behaviour/UOrderExecution.h"
#include "engine/foundation/tsoubor.h"
#include "engine/graphics/BuildingAnims.h"
#include "engine/graphics/Colors.h"
#include "engine/graphics/GrFiles.h"
#include "engine/graphics/UGr.h"
#include "engine/render/ColourProfiles.h"
#include "engine/render/UColors.h"
#include "engine/render/UnitPalettes.h"
#include "engine/session/SMapState.h"
#include "engine/session/UMissionLoader.h"
#include "engine/session/USessionState.h"
#include "engine/world/GameInit.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UCreation.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UMapBuilder.h"
#include "engine/world/UWorldHooks.h"
#include "engine/world/UWorldState.h"

namespace zk {
namespace {

const std::filesystem::path kUnitPaletteArt = std::filesystem::path(ZK_BINARY_DIR) / "generated" / "Data1";
constexpr int32_t kSampleLab = 7, kSampleBasicLab = 10;

struct UnitPaletteWorld : ::testing::Test {
  bool saved565 = IsDisplay565;
  void SetUp() override {
    IsDisplay565 = true;
    ResetSoftwareGamma();
    ResetRuleTables();
    ResetWorldModel();
    ResetWorldRuleHooks();
    SetGameDataFolder(std::filesystem::path(ZK_SOURCE_DIR) / "data/sample/Data1");
    LoadGameInit();
    GraphicsHooks.loadFile = [](const std::string& name) {
      return ReadDiskFile((kUnitPaletteArt / DiskPath(name)).string());
    };
    ProfilePaletteList.clear();
    InstallSpritePaletteHooks();
    LoadGameSpriteSets();
    InstallUnitPaletteHooks();
    // the face colours and code a portrait would give: face kind 2, colour 3 from the second colour
    CreationHooks.portraitColours = [](const tclovek*, int32_t colours[2], std::string& code) {
      colours[0] = 0x204080;
      colours[1] = 0x30C0F0;
      code = "2xB";
    };
    UnitRecordHooks.freeOwnedExtras = FreeUnitPalettes;
    OrderHooks.reapplyColours = RecolourUnitPalettes;
    BuildFlatMap(30, 30);
  }
  void TearDown() override {
    ClearWorldObjects();
    ResetWorldModel();
    ResetWorldRuleHooks();
    CreationHooks = TCreationHooks{};
    UnitRecordHooks = TUnitRecordHooks{};
    ResetOrderHooks();
    GraphicsHooks.loadFile = nullptr;
    ClearSpriteSlots();
    ProfilePaletteList.clear();
    FreeColourProfiles();
    PaletteCampaignOneMissionFifteen = false;
    SetGameDataFolder(".");
    ResetRuleTables();
    IsDisplay565 = saved565;
  }

  static pjednotka Person(int side) {
    thumancreate r;
    r.side = uint8_t(side);
    r.nation = 1;
    r.lives = 1000;
    return CreateHuman(r, false);
  }
  static pjednotka Vehicle(int side, int control) {
    TVehicleCreate r;
    r.side = uint8_t(side);
    r.nation = 1;
    r.lives = 1000;
    r.chassis = 1;
    r.engine = 1;
    r.control = control;
    r.weapon = 2;
    return CreateVehicle(r);
  }
  static pjednotka Building(int side, int type) {
    TBuildingCreate r;
    r.side = uint8_t(side);
    r.nation = 1;
    r.lives = 1000;
    r.type = type;
    return CreateBuilding(r);
  }
  // The last entry of block 1 painted in a colour.
  static uint16_t BlockOneTop(uint32_t colour) {
    uint16_t p[kPaletteEntries] = {};
    BuildSideColourRamp(p, 1, kRampLength, 1.0, colour);
    return p[kRampLength];
  }
  static uint32_t SideColour(int side) { return uint32_t(defsides.sides[side].color); }
};

TEST_F(UnitPaletteWorld, PalettesFollowTheSideAfterACapture) {
  ASSERT_TRUE(std::filesystem::exists(kUnitPaletteArt / "people")) << "the sample game's sprite sets are not built";
  struct Case {
    const char* name;
    pjednotka unit;
    std::vector<int> slots;
    std::function<uint32_t(int side)> colour;
  };
  const Case cases[] = {
      {"person", Person(1), {kPersonBodyPalette}, SideColour},
      {"vehicle under computer control", Vehicle(1, 3), {kVehicleChassisPalette, kVehicleWeaponPalette}, SideColour},
      {"manual vehicle without driver", Vehicle(1, 1), {kVehicleChassisPalette, kVehicleEnginePalette},
       [](int side) { return DarkenColour(SideColour(side)); }},
      {"laboratory", Building(1, kSampleLab), {kBuildingBasePalette, kBuildingAnimPalette1, kBuildingAnimPalette1 + 1},
       SideColour},
  };
  const pjednotka captor = Person(2);
  for (const Case& c : cases) {
    ASSERT_NE(c.unit, nullptr) << c.name << ": " << CreationErrorText;
    for (int slot : c.slots) {
      ASSERT_NE(UnitPalette(c.unit, slot), nullptr) << c.name << " slot " << slot;
      EXPECT_EQ(UnitPalette(c.unit, slot)[kRampLength], BlockOneTop(c.colour(1))) << c.name << " slot " << slot;
    }
    ClearUnitPaletteChanged(c.unit);
    TransferUnitToSide(captor, c.unit);
    EXPECT_EQ(c.unit->side, 2);
    EXPECT_TRUE(UnitPaletteChanged(c.unit)) << c.name;
    for (int slot : c.slots)
      EXPECT_EQ(UnitPalette(c.unit, slot)[kRampLength], BlockOneTop(c.colour(2))) << c.name << " slot " << slot;
  }
  // the laboratory's parts take the new colour too, and its shaded halves are rebuilt
  const pjednotka lab = cases[3].unit;
  for (int part = 1; part <= 2; ++part) {
    ASSERT_NE(BuildingExtraPalette(lab, part), nullptr);
    EXPECT_EQ(BuildingExtraPalette(lab, part)[kRampLength], BlockOneTop(SideColour(2)));
  }
  TPalette16 shaded(UnitPalette(lab, kBuildingBasePalette), UnitPalette(lab, kBuildingBasePalette) + kPaletteEntries);
  BuildShadedPaletteHalf(shaded.data());
  EXPECT_EQ(shaded[256 + kRampLength], UnitPalette(lab, kBuildingBasePalette)[256 + kRampLength]);
}

// People of one look share their palettes; the one whose palettes are repainted takes its own
// copy first, and the other keeps its colours.
TEST_F(UnitPaletteWorld, PeopleOfOneLookShareTheirPalettesUntilOneIsRepainted) {
  const pjednotka first = Person(1), second = Person(1), captor = Person(2);
  ASSERT_NE(first, nullptr) << CreationErrorText;
  ASSERT_NE(second, nullptr) << CreationErrorText;
  const size_t held = HeldUnitPaletteCount();
  ASSERT_NE(UnitPalette(first, kPersonBodyPalette), nullptr);
  EXPECT_EQ(UnitPalette(first, kPersonBodyPalette), UnitPalette(second, kPersonBodyPalette));
  TransferUnitToSide(captor, first);
  EXPECT_NE(UnitPalette(first, kPersonBodyPalette), UnitPalette(second, kPersonBodyPalette));
  EXPECT_EQ(UnitPalette(first, kPersonBodyPalette)[kRampLength], BlockOneTop(SideColour(2)));
  EXPECT_EQ(UnitPalette(second, kPersonBodyPalette)[kRampLength], BlockOneTop(SideColour(1)));
  EXPECT_EQ(HeldUnitPaletteCount(), held);
  // the palettes made again for the one left are shared again; freeing it leaves the other's
  LoadUnitPictures(second);
  EXPECT_EQ(HeldUnitPaletteCount(), held);
  destroy_unit(second, false, true);
  EXPECT_EQ(UnitPalette(first, kPersonBodyPalette)[kRampLength], BlockOneTop(SideColour(2)));
  ClearWorldObjects();
  EXPECT_EQ(HeldUnitPaletteCount(), 0u);
}

// A look is painted once and filed from then on: what it is painted from (the side's colour, the
// display's colour format, the base palette of the sprite set) makes a new one.
TEST_F(UnitPaletteWorld, ALooksPalettesFollowWhatTheyArePaintedFrom) {
  const pjednotka first = Person(1);
  ASSERT_NE(first, nullptr) << CreationErrorText;
  const std::string base =
      "people\\" + PersonSpriteBase(first->nation, first->person.class_, first->person.sex);
  TSpriteSlot* slot = FindSpriteSlot(base);
  ASSERT_NE(slot, nullptr) << base;
  ASSERT_GT(slot->palette.size(), 200u);
  const uint32_t before = SideColour(1), after = 0x10E020;
  EXPECT_EQ(UnitPalette(first, kPersonBodyPalette)[kRampLength], BlockOneTop(before));
  EXPECT_EQ(UnitPalette(Person(1), kPersonBodyPalette), UnitPalette(first, kPersonBodyPalette));
  defsides.sides[1].color = int32_t(after);
  const pjednotka recoloured = Person(1);
  EXPECT_EQ(UnitPalette(recoloured, kPersonBodyPalette)[kRampLength], BlockOneTop(after));
  IsDisplay565 = false;
  const pjednotka onOtherDisplay = Person(1);
  EXPECT_EQ(UnitPalette(onOtherDisplay, kPersonBodyPalette)[kRampLength], BlockOneTop(after));
  EXPECT_NE(BlockOneTop(after), UnitPalette(recoloured, kPersonBodyPalette)[kRampLength]);
  const uint16_t kept = slot->palette[200];
  slot->palette[200] = uint16_t(kept ^ 0x5555);
  EXPECT_EQ(UnitPalette(Person(1), kPersonBodyPalette)[200], uint16_t(kept ^ 0x5555));
  EXPECT_EQ(UnitPalette(onOtherDisplay, kPersonBodyPalette)[200], kept);
  slot->palette[200] = kept;
  defsides.sides[1].color = int32_t(before);
}

// A person's palettes are painted on first need, as they were when they were asked for: a reader
// after the person changed (with no repaint asked for) or after the display's format changed gets
// what a reader at once got, the drawing's mark of a repaint stays as the drawing left it, and a
// repaint in place starts from them.
TEST_F(UnitPaletteWorld, PalettesPaintedOnFirstNeedAreThoseOfTheCreation) {
  const auto palettes = [](const tclovek* u) {
    std::vector<std::vector<uint16_t>> all;
    for (int slot = kPersonBodyPalette; slot <= kPersonExtraPalette; ++slot) {
      const uint16_t* p = UnitPalette(u, slot);
      all.push_back(p ? std::vector<uint16_t>(p, p + kPaletteEntries) : std::vector<uint16_t>{});
    }
    return all;
  };
  const pjednotka atOnce = Person(1);
  ASSERT_NE(atOnce, nullptr) << CreationErrorText;
  const auto made = palettes(atOnce);
  ASSERT_FALSE(made[kPersonBodyPalette].empty());
  ASSERT_FALSE(made[kPersonHeadPalette].empty());
  struct Case {
    const char* name;
    std::function<void(pjednotka)> meanwhile;
  };
  const Case cases[] = {
      {"nothing", [](pjednotka) {}},
      {"the side", [](pjednotka p) { p->side = 3; }},
      {"the colours and the head", [](pjednotka p) {
         p->person.colors[0] = 0x0000FF;
         p->person.colorDigit = 1;
         SetShortString(p->person.colorCode, "1A");
       }},
      {"the class and the importance", [](pjednotka p) {
         p->person.class_ = 2;
         p->person.importance = 100;
       }},
      {"the display's format", [](pjednotka) { IsDisplay565 = false; }},
  };
  for (const Case& c : cases) {
    const pjednotka p = Person(1);
    ASSERT_NE(p, nullptr) << CreationErrorText;
    EXPECT_TRUE(UnitPaletteChanged(p)) << c.name;
    ClearUnitPaletteChanged(p);
    c.meanwhile(p);
    EXPECT_EQ(palettes(p), made) << c.name;
    EXPECT_FALSE(UnitPaletteChanged(p)) << c.name;
    IsDisplay565 = true;
  }
  // a repaint of a person whose palettes wait, and of one whose palettes were read
  const pjednotka waiting = Person(1), read = Person(1);
  palettes(read);
  waiting->side = read->side = 2;
  RecolourHumanSide(waiting);
  RecolourHumanSide(read);
  EXPECT_EQ(palettes(waiting), palettes(read));
  EXPECT_NE(palettes(waiting), made);
  // palettes asked for anew follow the person as it is then
  LoadUnitPictures(read);
  EXPECT_EQ(palettes(read), palettes(Person(2)));
}

// The palettes are no part of a saved game: a save written while they wait is the save written
// after the drawing read them.
TEST_F(UnitPaletteWorld, ASaveWrittenBeforeAnyDrawingIsTheSaveAfterIt) {
  std::vector<pjednotka> people;
  for (int side = 1; side <= 3; ++side) people.push_back(Person(side));
  for (pjednotka p : people) ASSERT_NE(p, nullptr) << CreationErrorText;
  const TMapImage before = WriteMapImage(false);
  for (pjednotka p : people) ASSERT_NE(UnitPalette(p, kPersonBodyPalette), nullptr);
  const TMapImage after = WriteMapImage(false);
  EXPECT_EQ(std::string(before.map.begin(), before.map.end()), std::string(after.map.begin(), after.map.end()));
  EXPECT_NE(std::string(before.map.begin(), before.map.end()).find("COLOR"), std::string::npos);
}

TEST_F(UnitPaletteWorld, TigersAndDeadBodiesTakeTheirFixedColours) {
  // a tiger wears its master's colour, and tiger orange when the master falls
  thumancreate r;
  r.class_ = 14;
  r.lives = 1000;
  const pjednotka tiger = CreateHuman(r, false), master = Person(2);
  ASSERT_TRUE(tiger && master) << CreationErrorText;
  ASSERT_NE(UnitPalette(tiger, kPersonBodyPalette), nullptr);
  EXPECT_EQ(UnitPalette(tiger, kPersonBodyPalette)[kRampLength], BlockOneTop(kTigerOrange));
  tiger->person.tamer = master;
  RecolourUnitPalettes(tiger);
  EXPECT_EQ(UnitPalette(tiger, kPersonBodyPalette)[kRampLength], BlockOneTop(SideColour(2)));
  master->lives = 0;
  RedirectUnitReferences(master, nullptr, TTaskKeepSet{});
  EXPECT_EQ(tiger->person.tamer, nullptr);
  EXPECT_EQ(UnitPalette(tiger, kPersonBodyPalette)[kRampLength], BlockOneTop(kTigerOrange));
  // dead bodies at 70 %: a wreck in its side's colour over neutral brown, a person in its colours
  auto scaled = [](uint32_t colour, int block) {
    uint16_t p[kPaletteEntries] = {};
    BuildSideColourRamp(p, RampBlockStart(block), kRampLength, 1.0, colour);
    ScalePalette(p, p, 70);
    return p[RampBlockStart(block) + kRampLength - 1];
  };
  const TDeadBody* wreck = AddVehicleWreck(Vehicle(3, 3));
  ASSERT_NE(DeadBodyPalette(*wreck), nullptr);
  EXPECT_EQ(DeadBodyPalette(*wreck)[kRampLength], scaled(SideColour(3), 1));
  EXPECT_EQ(DeadBodyPalette(*wreck)[2 * kRampLength], scaled(kNeutralBrown, 2));
  const TDeadBody* corpse = AddHumanCorpse(Person(1));
  ASSERT_NE(DeadBodyPalette(*corpse), nullptr);
  EXPECT_EQ(DeadBodyPalette(*corpse)[kRampLength], scaled(0x30C0F0, 1));  // colour 1 is the second colour
  EXPECT_EQ(DeadBodyPalette(*corpse)[3 * kRampLength], scaled(0x30C0F0, 3));  // "B" of the face code
  EXPECT_EQ(DeadBodyPalette(*corpse)[4 * kRampLength], scaled(0x204080, 4));
  ForgetDeadBodyPalettes();
}

TEST_F(UnitPaletteWorld, ABuildingLoadsItsAnimatedPartsAndEffects) {
  const pjednotka lab = Building(1, kSampleLab);
  ASSERT_NE(lab, nullptr) << CreationErrorText;
  EXPECT_TRUE(MissingSpriteFiles.empty()) << MissingSpriteFiles.front();
  EXPECT_TRUE(DamagedSpriteSets.empty()) << DamagedSpriteSets.front();
  // the sample laboratory blinks (part 1), turns its dish (part 2) and glows while it works
  EXPECT_EQ(BuildingAnimatedParts(kSampleLab), (std::vector<int32_t>{1, 2}));
  for (int part = 1; part <= 2; ++part) {
    const TSpriteSlot* slot = FindSpriteSlot(BuildingAnimSpriteBase(kSampleLab, 0, part));
    ASSERT_NE(slot, nullptr) << part;
    EXPECT_TRUE(slot->Loaded());
  }
  EXPECT_EQ(UnitPalette(lab, kBuildingAnimPalette1 + 2), nullptr);  // no part 3
  for (int32_t e : BuildingEffectsOfType(kSampleLab)) {
    ASSERT_NE(FindSpriteSlot(BuildingEffectFile(e)), nullptr) << e;
    EXPECT_TRUE(FindSpriteSlot(BuildingEffectFile(e))->Loaded()) << BuildingEffectFile(e);
  }
  EXPECT_EQ(BuildingEffectFile(4), "buildings\\efects\\lab_glow.gma");
  EXPECT_EQ(BuildingEffectFile(0), "");  // "N": an effect without a set
  // the specialisation parts are the basic laboratory's sets
  EXPECT_TRUE(FindSpriteSlot(BuildingSpriteBase(kSampleBasicLab, 0))->Loaded());
}

TEST_F(UnitPaletteWorld, FreeingAUnitFreesItsPalettes) {
  const pjednotka units[] = {Person(1), Vehicle(1, 1), Building(1, kSampleLab), Building(3, 1)};
  for (pjednotka u : units) ASSERT_NE(u, nullptr) << CreationErrorText;
  const size_t held = HeldUnitPaletteCount();
  EXPECT_GE(held, 12u);
  // rebuilding replaces the palettes, it does not add to them
  for (pjednotka u : units) LoadUnitPictures(u);
  EXPECT_EQ(HeldUnitPaletteCount(), held);
  const size_t personPalettes = 4 - size_t(UnitPalette(units[0], kPersonHeadPalette) == nullptr);
  destroy_unit(units[0], false, true);
  EXPECT_EQ(HeldUnitPaletteCount(), held - personPalettes);
  ClearWorldObjects();
  EXPECT_EQ(HeldUnitPaletteCount(), 0u);
}

// The game files of a mission in memory, the rest from the sample folder.
struct MissionFilesForPalettes {
  std::map<std::string, std::string> files;
  std::function<bool(const std::string&, std::string&)> saved = GetDataFileHooks().LoadGameFile;
  MissionFilesForPalettes() {
    GetDataFileHooks().LoadGameFile = [this](const std::string& name, std::string& bytes) {
      auto it = files.find(name);
      if (it == files.end()) return saved ? saved(name, bytes) : false;
      bytes = it->second;
      return true;
    };
    ResetGameSessionState();
    // as the game's start-up joins them
    auto& h = SessionHooks();
    h = TSessionHooks{};
    h.loadColourProfiles = [](const std::string& path) {
      LoadMissionColourProfiles(path, GameSession().campaignNumber, GameSession().missionNumber);
    };
    h.prepareAllUnitPalettes = PrepareAllUnitPalettes;
    h.registerGroundPalettes = RegisterGroundPalettes;
    h.freeColourProfiles = FreeColourProfiles;
  }
  ~MissionFilesForPalettes() {
    GetDataFileHooks().LoadGameFile = saved;
    SessionHooks() = TSessionHooks{};
    ResetGameSessionState();
  }
};

TEST_F(UnitPaletteWorld, AMissionLoadPreparesEveryUnitsPalettes) {
  MissionFilesForPalettes m;
  const pjednotka person = Person(5), vehicle = Vehicle(1, 3), lab = Building(1, kSampleLab);
  ASSERT_TRUE(person && vehicle && lab) << CreationErrorText;
  constexpr int kMetalEntry = 177;  // outside the ramps of the side and the person's colours
  const uint16_t before = UnitPalette(vehicle, kVehicleChassisPalette)[kMetalEntry];
  m.files["Missions\\T\\colors.txt"] = "begin ? type vehicle ! all 50 end";
  struct Case {
    const char* description;
    int personSide;      // whose colour the people of side 5 wear
    bool vehicleHalved;  // the mission's profile applies
  };
  const Case cases[] = {
      {"MISSION CAMPAIGN 1 15 END_OF_MISSION", 7, true},
      {"MISSION CAMPAIGN 1 14 END_OF_MISSION", 5, true},
      {"MISSION END_OF_MISSION", 5, false},
  };
  for (const Case& c : cases) {
    m.files["Missions\\T\\description.txt"] = c.description;
    if (!c.vehicleHalved) m.files.erase("Missions\\T\\colors.txt");
    LoadMission("T", false);
    EXPECT_EQ(UnitPalette(person, kPersonBodyPalette)[kRampLength], BlockOneTop(SideColour(c.personSide)))
        << c.description;
    const uint16_t metal = UnitPalette(vehicle, kVehicleChassisPalette)[kMetalEntry];
    EXPECT_EQ(metal, FindSpriteSlot(VehicleChassisBase(1))->palette[kMetalEntry]) << c.description;
    EXPECT_EQ(metal != before, c.vehicleHalved) << c.description;
    EXPECT_NE(UnitPalette(lab, kBuildingBasePalette), nullptr);
  }
  FreeColourProfiles();
}

}  // namespace
}  // namespace zk
