// The info panel's data: which unit it describes, the info grid of every kind of unit, what marks
// a change, and the bound of the page's hot spots.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "engine/gameui/UInfoPanel.h"
#include "engine/graphics/PFonts.h"
#include "engine/graphics/Tga.h"
#include "engine/ui/UUIDefinitions.h"
#include "engine/world/RuleTables.h"
#include "tests/gameui/commanding_fixture.h"

namespace zk {
namespace {

class InfoPanelDataTest : public testcommand::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    ResetInfoPanelData();
  }
  void TearDown() override {
    ResetInfoPanelData();
    CommandTest::TearDown();
  }
};

TEST_F(InfoPanelDataTest, TheLeaderElseTheFirstNonPersonElseTheLastPerson) {
  pjednotka a = Soldier(5, 5), b = Soldier(6, 6), vehicle = Vehicle(1, 3, 2, 7, 7), c = Soldier(8, 8);
  EXPECT_EQ(ChooseInfoPanelUnit(), nullptr);
  for (pjednotka u : {a, b}) SetUnitSelected(u, true);
  Selection().leader = nullptr;
  EXPECT_EQ(ChooseInfoPanelUnit(), b) << "two persons: the higher number";
  SetUnitSelected(vehicle, true);
  SetUnitSelected(c, true);
  Selection().leader = nullptr;
  EXPECT_EQ(ChooseInfoPanelUnit(), vehicle) << "a person and a vehicle: the vehicle";
  SetSelectionLeader(a);
  EXPECT_EQ(ChooseInfoPanelUnit(), a);
}

TEST_F(InfoPanelDataTest, EveryKindOfUnitGetsItsInfoGrid) {
  struct Case {
    const char* what;
    pjednotka unit;
    int32_t kind;
    TInfoPair (*line)(const tclovek*, int32_t, int32_t);
  };
  pjednotka person = Soldier(5, 5), vehicle = Vehicle(1, 3, 2, 7, 7), building = Building(1, 2, 20, 20);
  for (const Case& c : {Case{"person", person, 1, BuildHumanInfoLine}, Case{"vehicle", vehicle, 2, BuildVehicleInfoLine},
                        Case{"building", building, 3, BuildWeaponInfoLine}}) {
    DeselectAllUnits();
    SelectLeaderFirst({c.unit});
    UpdateInfoPanelData();
    const TInfoPanelData& d = InfoPanelData();
    EXPECT_EQ(d.unitNumber, c.unit->id) << c.what;
    EXPECT_EQ(d.kind, c.kind) << c.what;
    EXPECT_TRUE(d.selectionChanged) << c.what;
    for (int32_t a = 1; a <= 5; ++a)
      for (int32_t b = 1; b <= 4; ++b) EXPECT_EQ(d.lines[a - 1][b - 1], c.line(c.unit, a, b)) << c.what << a << b;
  }
  EXPECT_EQ(InfoPanelData().buildingKind, GetBuildingKindName(building));
  DeselectAllUnits();
  UpdateInfoPanelData();
  EXPECT_EQ(InfoPanelData().kind, 0);
  EXPECT_EQ(InfoPanelData().unitNumber, 0);
}

TEST_F(InfoPanelDataTest, ChangesAreMarkedOnlyWhenSomethingChanged) {
  pjednotka vehicle = Vehicle(1, 3, 2, 7, 7), building = Building(1, 2, 20, 20);
  SelectLeaderFirst({vehicle});
  UpdateInfoPanelData();
  TInfoPanelData& d = InfoPanelData();
  d.selectionChanged = false;
  UpdateInfoPanelData();
  EXPECT_FALSE(d.selectionChanged) << "nothing changed";
  EXPECT_FALSE(d.infoChanged);
  vehicle->lives = 400;
  UpdateInfoPanelData();
  EXPECT_TRUE(d.infoChanged) << "a vehicle's lives redraw the panel";
  EXPECT_DOUBLE_EQ(d.lifeRatio, 0.4);
  UpdateInfoPanelData();
  EXPECT_FALSE(d.infoChanged) << "cleared at the start of every update";

  DeselectAllUnits();
  SelectLeaderFirst({building});
  SetUnitAction(building, 23, 0, 100);
  UpdateInfoPanelData();
  d.selectionChanged = false;
  building->actionDone = 10;
  UpdateInfoPanelData();
  EXPECT_TRUE(d.infoChanged) << "the progress of a working building";
  EXPECT_FALSE(d.selectionChanged);
}

TEST(InfoHotSpots, AtMostTwentyOneAndTheFirstThatHoldsThePointWins) {
  TInfoHotSpots spots;
  for (int32_t i = 0; i < 30; ++i) spots.Add({i, 0, 10, 10, kHotParameter, i, u""});
  EXPECT_EQ(spots.count, kMaxInfoHotSpots);
  EXPECT_FALSE(spots.Add({0, 0, 1, 1, kHotText, 0, u""}));
  EXPECT_EQ(spots.At(5, 5), 0);
  EXPECT_EQ(spots.At(25, 5), 16);
  EXPECT_EQ(spots.At(5, 10), -1);
}

TEST(HealthColour, HalfIsYellowAboveHalfGreen) {
  EXPECT_EQ(HealthColour(0.51), 0x46D646u);
  EXPECT_EQ(HealthColour(0.5), 0xFFFF00u);
  EXPECT_EQ(HealthColour(0.26), 0xFFFF00u);
  EXPECT_EQ(HealthColour(0.25), 0xFF0000u);
}

}  // namespace
}  // namespace zk

namespace zk {
namespace {

TEST(InfoPanelQueue, QueueKindsAndVehiclePicturesAreNamed) {
  struct Case {
    int32_t kind, code;
  };
  for (const Case& c : {Case{9, 60}, Case{10, 160}, Case{15, 165}, Case{8, 0}, Case{16, 0}, Case{0, 0}})
    EXPECT_EQ(QueueIconCode(c.kind), c.code) << c.kind;
  const int32_t parts[4] = {1, 2, 3, 12};
  EXPECT_EQ(VehiclePictureName(1, parts), "vehimg-u-01-02-03-12.tga");
  EXPECT_EQ(VehiclePictureName(0, parts), "vehimg-n-01-02-03-12.tga");
  EXPECT_EQ(VehiclePictureName(3, parts), "vehimg-r-01-02-03-12.tga");
  const int32_t wide[4] = {100, -1, 0, 7};
  EXPECT_EQ(VehiclePictureName(9, wide), "vehimg-r-99-00-00-07.tga") << "bounded to two digits";
}

// A queued vehicle shows the names the language texts give its parts; a part they leave out
// keeps the rule table's name.
TEST(InfoPanelQueue, QueuedVehiclesShowTheLanguageNamesOfTheirParts) {
  ResetRuleTables();
  defvehicles.chassis[3].name = "Medium_tracked";
  defvehicles.engines[1].name = "Combustion";
  defvehicles.controls[1].name = "Manual";
  defvehicles.weapons[2].name = "Machine_gun";
  vehicleNames[0][3] = u"Medium tracked";
  vehicleNames[1][1] = u"Combustion engine";
  vehicleNames[2][1] = u"Manual control";
  const int32_t parts[4] = {3, 1, 1, 2};
  const TQueuedVehicleNames names = QueuedVehicleNames(parts);
  EXPECT_EQ(names.chassis, u"Medium tracked, Combustion engine");
  EXPECT_EQ(names.control, u"Manual control");
  EXPECT_EQ(names.weapon, u"Machine_gun") << "no language text: the rule table's name";
  ResetRuleTables();
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The colours of a picture's pixels (the file's own bytes per pixel).
std::set<std::string> ColoursOf(const std::string& bytes, const std::string& what) {
  TTgaImage image;
  std::string error;
  std::set<std::string> colours;
  EXPECT_TRUE(ParseTga(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image, &error)) << what << ": " << error;
  const size_t step = size_t(image.bitsPerPixel / 8), count = size_t(image.width) * size_t(image.height);
  for (size_t i = 0; step > 0 && i < count && image.pixelOffset + (i + 1) * step <= bytes.size(); ++i)
    colours.insert(bytes.substr(image.pixelOffset + i * step, step));
  return colours;
}

// Every chassis the sample rules give a nation, with each of its weapons, has its own drawn
// picture in the factory and vehicle panel of that nation's look at every screen width: a hull,
// wheels or tracks and a barrel, not the grey box of a vehicle without a picture.
TEST(InfoPanelQueue, EverySampleVehicleOfALookHasItsPicture) {
  const std::string built = std::string(ZK_BINARY_DIR) + "/generated/Data1/Interface/";
  if (!std::filesystem::is_directory(built + "Amer/1024/GameScreen/InfoPanelFaces"))
    GTEST_SKIP() << "the sample pictures are not built";
  std::istringstream rules(ReadWhole(std::string(ZK_SOURCE_DIR) + "/data/sample/Data1/data/gameinit/vehicles.txt"));
  std::vector<std::pair<int32_t, int32_t>> chassis, weapons;  // number, nation
  std::string kind;
  for (std::string word; rules >> word;) {
    if (word == "CHASSIS_TYPE" || word == "WEAPON_TYPE" || word == "ENGINE_TYPE" || word == "CONTROL_TYPE") {
      kind = word;
      int32_t n = 0;
      rules >> n;
      if (word == "CHASSIS_TYPE") chassis.push_back({n, 0});
      if (word == "WEAPON_TYPE") weapons.push_back({n, 0});
    } else if (word == "NATION" && rules >> word) {
      const int32_t nation = word == "American" ? 1 : word == "Arabian" ? 2 : word == "Russian" ? 3 : 0;
      if (kind == "CHASSIS_TYPE") chassis.back().second = nation;
      if (kind == "WEAPON_TYPE") weapons.back().second = nation;
    }
  }
  ASSERT_FALSE(chassis.empty());
  const std::pair<const char*, int32_t> looks[] = {{"Amer", 1}, {"Arab", 2}, {"Rus", 3}};
  int checked = 0;
  for (const auto& [look, nation] : looks)
    for (const char* width : {"1024", "800", "640"}) {
      const std::string folder = built + look + "/" + width + "/GameScreen/InfoPanelFaces/";
      const std::string none = ReadWhole(folder + "None.tga");
      for (const auto& c : chassis)
        for (const auto& w : weapons) {
          if (c.second != nation || w.second != nation) continue;
          for (const int32_t engine : {1, 3})
            for (const int32_t control : {1, 2}) {
              const int32_t parts[4] = {c.first, engine, control, w.first};
              const std::string name = folder + VehiclePictureName(nation, parts);
              const std::string picture = ReadWhole(name);
              ASSERT_FALSE(picture.empty()) << name << " is missing";
              EXPECT_NE(picture, none) << name;
              // colour key, hull, its top edge, turret, barrel and the running gear
              EXPECT_GE(ColoursOf(picture, name).size(), 5u) << name << " is a flat box";
              ++checked;
            }
        }
    }
  EXPECT_GT(checked, 0);
}

// The first line of a queued vehicle on the factory's page at 1024 x 768: its chassis and engine
// ("Light wheeled, Combustion engine") go on in the field's second line, each line within the
// field, and the control's and weapon's lines follow below it, the bars under them; as the sample
// layout and the page's font give them.
TEST(InfoPanelQueue, AQueuedVehiclesWholeFirstLineFitsItsFieldAt1024) {
  const std::string fontFile = std::string(ZK_BINARY_DIR) + "/generated/Data1/Fonts/tahoma_bold_11";
  if (!std::filesystem::exists(fontFile)) GTEST_SKIP() << "the sample fonts are not built";
  const std::string interface = std::string(ZK_SOURCE_DIR) + "/data/sample/Data1/Interface/";
  ReadUIColors(ReadWhole(interface + "UIColors.txt"), "UIColors.txt");
  ReadUIParameters(ReadWhole(interface + "ui.txt"), "ui.txt");
  ASSERT_TRUE(FindUIColor("InfoPanel 1024 Text"));
  ASSERT_EQ(FindUIColor("InfoPanel 1024 Text")->Fonts[0], "tahoma_bold_11");
  const std::string bytes = ReadWhole(fontFile);
  TDXFont font;
  ASSERT_TRUE(font.LoadFromBytes(TFileBytes(bytes.begin(), bytes.end())));
  LetterSpacing = 1;
  const auto field = [](const char* name) { return GetUIParameter(std::string("IP ") + name).Groups[1]; };
  const std::vector<int32_t> first = field("Building FactoryVehicleText1");
  const std::u16string names = u"Light wheeled, Combustion engine";
  ASSERT_GT(FontTextWidth(&font, names), first[2]) << "the names need two lines";
  const std::vector<std::u16string> lines = FieldLines(&font, names, first[2], first[3]);
  EXPECT_EQ(lines, (std::vector<std::u16string>{u"Light wheeled,", u"Combustion engine"}));
  for (const std::u16string& line : lines) EXPECT_LE(FontTextWidth(&font, line), first[2]);
  const int32_t below = first[1] + int32_t(lines.size()) * font.lineHeight();
  EXPECT_LE(below, first[1] + first[3]);
  EXPECT_GE(field("Building FactoryVehicleText2")[1], below) << "the control's line under both";
  EXPECT_GE(field("Building FactoryVehicleText3")[1], field("Building FactoryVehicleText2")[1] + font.lineHeight());
  EXPECT_GE(field("ProgressBar Construct")[1], field("Building FactoryVehicleText3")[1] + font.lineHeight());
  DoneUIDefinitions();
}

// A field one line high keeps the longest beginning that fits (the whole text is then read from
// the status line); a word wider than the field is cut in its lines; an empty text is one empty line.
TEST(InfoPanelQueue, FieldLinesKeepToTheirField) {
  TDXFont font;  // every character 5 pixels wide
  std::vector<TFontGlyphData> glyphs;
  for (char16_t c = 32; c < 127; ++c) glyphs.push_back({uint16_t(c), 5, 10, uint16_t(c), std::vector<uint8_t>(50, 255)});
  ASSERT_TRUE(font.LoadFromBytes(EncodeFontFile("five", 0, 10, glyphs)));
  LetterSpacing = 1;  // and 1 between characters
  const struct {
    std::u16string text;
    int32_t width, height;
    std::vector<std::u16string> lines;
  } cases[] = {
      {u"Light wheeled, Combustion", 90, 20, {u"Light wheeled,", u"Combustion"}},
      {u"Light wheeled, Combustion", 90, 10, {u"Light wheeled, "}},
      {u"Combustion", 36, 30, {u"Combus", u"tion"}},
      {u"aa bb cc dd", 30, 20, {u"aa bb", u"cc dd"}},
      {u"", 30, 20, {u""}},
  };
  for (const auto& c : cases) {
    const std::vector<std::u16string> lines = FieldLines(&font, c.text, c.width, c.height);
    EXPECT_EQ(lines, c.lines) << std::string(c.text.begin(), c.text.end());
    for (const std::u16string& line : lines) EXPECT_LE(FontTextWidth(&font, line), c.width);
  }
}

}  // namespace
}  // namespace zk
