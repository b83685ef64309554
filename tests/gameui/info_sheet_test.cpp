// The unit info sheet's layout from the sample skin: for a person (with and without skill mode),
// a vehicle and a building the frame shown, the places of the number, experience and summary
// labels, the profession icon and the pictures read; the explanations under the mouse; a new
// screen width lays the sheet out again without a new unit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/gameui/UTeamForms.h"
#include "engine/ui/UUIDefinitions.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UUnitInfo.h"
#include "platform/display/Display.h"
#include "tests/ui/ToolkitScreenTest.h"

namespace zk {
namespace {

namespace stdfs = std::filesystem;

std::string ReadSample(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class InfoSheet : public test::ToolkitScreenTest {
 protected:
  void SetUp() override {
    ToolkitScreenTest::SetUp();
    const std::string src = std::string(ZK_SOURCE_DIR) + "/data/sample/Data1/Interface/";
    ReadUIColors(ReadSample(src + "UIColors.txt"), "UIColors.txt");
    ReadDialogTemplates(ReadSample(src + "UIDlgAmer.txt"));
    // The sheet's pictures as the sample build draws them, when it has drawn them.
    const std::string special = std::string(ZK_BINARY_DIR) + "/generated/Data1/Interface/Amer/edit/special";
    std::error_code ec;
    if (stdfs::is_directory(special, ec)) {
      stdfs::create_directories(dir + "/interface/Amer/edit", ec);
      stdfs::copy(special, dir + "/interface/Amer/edit/special", stdfs::copy_options::recursive, ec);
      picturesBuilt = !ec;
    }
    savedClasses[0] = defhuman.classes[1].classType;
    savedClasses[1] = defhuman.classes[5].classType;
    defhuman.classes[1].classType = 1;
    defhuman.classes[5].classType = 5;
    ResetUnitTable();
    TCreationBlock block;
    person = NewUnitRecord(block, kKindPerson, 0);
    vehicle = NewUnitRecord(block, kKindVehicle, 0);
    building = NewUnitRecord(block, kKindBuilding, 0);
    ASSERT_TRUE(person && vehicle && building);
    ASSERT_EQ(building->id, 3);  // the cases name the units 1, 2 and 3
    person->person.class_ = 1, person->speed = 12, person->armour = 7;
    vehicle->speed = 30, vehicle->armour = 40;
    building->armour = 55, building->building.level = 2;
    form = TDXControl::Create<TDXForm>(Desktop, 0, 0, 700, 300, u"sheet form");
    sheet = TDXControl::Create<TUnitInfoSheet>(form, 0, 0, 616, 144, u"InfoSheetTest");
  }
  void TearDown() override {
    form->Free();
    ResetUnitTable();
    defhuman.classes[1].classType = savedClasses[0];
    defhuman.classes[5].classType = savedClasses[1];
    ToolkitScreenTest::TearDown();
  }
  void Show(int32_t unit, bool skillMode) {
    sheet->SkillMode = skillMode;
    sheet->LayoutStamp = -1;  // the owner form sets the mode before the sheet's first paint
    sheet->Unit = unit;
    sheet->Refresh();
    sheet->Paint();
  }
  static OElement Element(const std::string& section, const std::string& name) {
    OElement e;
    FindUIElement(section, name, e);
    return e;
  }
  static void ExpectAt(const TDXControl* c, const OElement& e, int dy, const std::string& what) {
    EXPECT_EQ(c->Left, e.X) << what;
    EXPECT_EQ(c->Top, e.Y + dy) << what;
  }
  TDXEvent Move(int x, int y) {
    TDXEvent e;
    e.Kind = evMouseMove;
    e.IsMouse = 1;
    e.X = x;
    e.Y = y;
    return e;
  }

  pjednotka person = nullptr, vehicle = nullptr, building = nullptr;
  TDXForm* form = nullptr;
  TUnitInfoSheet* sheet = nullptr;
  bool picturesBuilt = false;
  uint8_t savedClasses[2] = {};
};

TEST_F(InfoSheet, EachKindTakesItsSectionsFrameLabelsAndElements) {
  struct Case {
    int32_t unit;
    bool skillMode;
    const char* section;
    int frame;        // the one frame shown: person, vehicle, building, person in skill mode
    bool numbers;     // Num1..5 shown
    bool experience;  // LivePlus and LiveNum shown
    int icon;         // the profession icon shown, 0 none
  } cases[] = {
      {1, false, "800_InfoHuman", 0, true, false, 1},
      {1, true, "800_InfoHumanSkill", 3, true, true, 0},
      {2, false, "800_InfoVehicle", 1, true, false, 0},
      {3, false, "800_InfoBuilding", 2, false, false, 0},
  };
  for (const Case& c : cases) {
    Show(c.unit, c.skillMode);
    const std::string s = c.section;
    EXPECT_EQ(sheet->LayoutSection(), s);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(sheet->Frames[k]->Visible, k == c.frame) << s << " frame " << k;
    for (int n = 0; n < 5; ++n) {
      const std::string number = std::to_string(n + 1);
      ExpectAt(sheet->Hints[n], Element(s, "hint" + number), 0, s + " hint" + number);
      ExpectAt(sheet->HintNums[n], Element(s, "hintnum" + number), 0, s + " hintnum" + number);
      EXPECT_EQ(sheet->Nums[n]->Visible, c.numbers) << s << " number" << number;
      if (c.numbers) {
        ExpectAt(sheet->Nums[n], Element(s, "number" + number), 0, s + " number" + number);
        EXPECT_EQ(sheet->Nums[n]->Alignment, 144) << s;
      }
    }
    const OElement skill = Element(s, "skill");
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(sheet->LivePlus[k]->Visible, c.experience) << s << " row " << k;
      EXPECT_EQ(sheet->LiveNums[k]->Visible, c.experience) << s << " row " << k;
      if (c.experience) {
        ExpectAt(sheet->LivePlus[k], Element(s, "exp+"), k * skill.Height, s + " exp+");
        ExpectAt(sheet->LiveNums[k], Element(s, "expvalue"), k * skill.Height, s + " expvalue");
      }
      EXPECT_EQ(sheet->ProfIcons[k]->Visible, k + 1 == c.icon) << s << " icon " << k;
      EXPECT_EQ(sheet->SkillButtons[k]->Visible, c.skillMode) << s << " button " << k;
    }
    const OElement picture = Element(s, "picture1"), lives = Element(s, "lives1");
    EXPECT_EQ(sheet->Picture1.X, picture.X) << s;
    EXPECT_EQ(sheet->Picture1.Width, picture.Width) << s;
    EXPECT_EQ(sheet->Lives1.Y, lives.Y) << s;
    EXPECT_EQ(sheet->Skill.Height, skill.Height) << s;
  }
  // The numbers: a person's first two info values, then its skills; the building's level and
  // armour stand among its summary values.
  Show(1, false);
  EXPECT_EQ(sheet->Nums[0]->Caption(), u"12");
  EXPECT_EQ(sheet->Nums[1]->Caption(), u"7");
  Show(3, false);
  EXPECT_EQ(sheet->HintNums[0]->Caption(), u"2");
  EXPECT_EQ(sheet->HintNums[1]->Caption(), u"55");
  EXPECT_EQ(sheet->HintNums[3]->Caption(), u"");  // no capacity without a type
}

TEST_F(InfoSheet, ThePicturesAndTheSkillButtonsComeFromTheSkin) {
  if (!picturesBuilt) GTEST_SKIP() << "the sample pictures are not built";
  Show(1, false);
  for (const TLayer* l : sheet->SkillBars) ASSERT_NE(l, nullptr);
  for (const TLayer* l : sheet->LifeBars) ASSERT_NE(l, nullptr);
  ASSERT_NE(sheet->LevelBar, nullptr);
  ASSERT_NE(sheet->LevelBarEmpty, nullptr);
  // The combat icon at its element, as large as its picture.
  const OElement prof = Element("800_InfoHuman", "prof1");
  ExpectAt(sheet->ProfIcons[0], prof, 0, "prof1");
  EXPECT_EQ(sheet->ProfIcons[0]->Width, sheet->ProfIcons[0]->PictureWidth());
  EXPECT_GT(sheet->ProfIcons[0]->Width, 0);
  // A person of class type 5 shows no icon.
  person->person.class_ = 5;
  Show(1, false);
  for (const TDXImage* icon : sheet->ProfIcons) EXPECT_FALSE(icon->Visible);
  // In skill mode the skill buttons stand where the skill sheet's "prof" elements are.
  Show(1, true);
  for (int k = 0; k < 4; ++k)
    ExpectAt(sheet->SkillButtons[k], Element("800_InfoHumanSkill", "prof" + std::to_string(k + 1)), 0, "button");
}

TEST_F(InfoSheet, TheMouseExplainsWhatItIsOverAndTheGapsLeaveTheSummary) {
  Show(1, true);
  const std::u16string name = sheet->Hints[0]->Caption();
  // Over the second number: the info lines of item 2 below an empty first line.
  const TDXLabel* num = sheet->Nums[1];
  sheet->HandleEvent(Move(num->Left + 1, num->Top + 1));
  EXPECT_EQ(sheet->Hints[0]->Caption(), u"");
  for (int line = 1; line <= 4; ++line) {
    const TInfoPair p = BuildHumanInfoLine(person, 2, line);
    EXPECT_EQ(sheet->Hints[line]->Caption(), p.caption) << line;
    EXPECT_EQ(sheet->HintNums[line]->Caption(), p.value) << line;
  }
  // Over the third skill row: the skill lines of skill 3.
  sheet->HandleEvent(Move(sheet->Skill.X + 1, sheet->Skill.Y + 2 * sheet->Skill.Height + 1));
  EXPECT_EQ(sheet->Hints[1]->Caption(), BuildSkillInfoText(person, 3, 1).caption);
  // Over nothing: the default lines again.
  sheet->HandleEvent(Move(sheet->Width - 2, sheet->Height - 2));
  EXPECT_EQ(sheet->Hints[0]->Caption(), name);
  // A building has no info lines: its numbers are hidden and its summary stays.
  Show(3, false);
  const std::u16string level = sheet->HintNums[0]->Caption();
  sheet->HandleEvent(Move(1, 1));
  EXPECT_EQ(sheet->HintNums[0]->Caption(), level);
}

TEST_F(InfoSheet, ANewScreenWidthLaysTheSheetOutAgainWithoutANewUnit) {
  Show(1, false);
  ExpectAt(sheet->Hints[2], Element("800_InfoHuman", "hint3"), 0, "800");
  DisplaySettings.screenWidth = 1024;
  sheet->Paint();
  EXPECT_EQ(sheet->Prefix, "1024");
  ExpectAt(sheet->Hints[2], Element("1024_InfoHuman", "hint3"), 0, "1024");
  EXPECT_TRUE(sheet->Frames[0]->Visible);
  DisplaySettings.screenWidth = 640;
  sheet->Paint();
  ExpectAt(sheet->Nums[4], Element("640_InfoHuman", "number5"), 0, "640");
  DisplaySettings.screenWidth = 800;
}

}  // namespace
}  // namespace zk
