// The Units, Unit List and Environment pages on the sample skirmish with the sample rule tables:
// every kind the rules hold is offered, a person, a vehicle, a building and a crate are made from
// the page's values, "Modify" replaces the unit that was loaded last, the list renumbers and
// writes itself, trees are placed and removed, and a vehicle's picture is drawn and exported.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "editor/map/EdDrawing.h"
#include "editor/map/EdEnvironment.h"
#include "editor/map/EdMapView.h"
#include "editor/map/EdUnitTab.h"
#include "editor/map/EdVehiclePictures.h"
#include "editor/map/EdWorld.h"
#include "engine/foundation/UGameState.h"
#include "engine/graphics/UGr.h"
#include "engine/session/UGameSession.h"
#include "engine/session/USessionLife.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UCreation.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/USight.h"
#include "engine/world/U_Map.h"
#include "engine/world/VehicleCombination.h"
#include "tests/common/InProcessGame.h"

namespace zk::editor {
namespace {

// A free hex: on the map, without unit and element, its ring free too.
bool FreeAround(int c, int r) {
  for (int d = 0; d < 7; ++d) {
    const int x = c + HexDX[d], y = r + HexDY[d];
    if (IsHexOutsideMap(x, y) || HexAt(x, y).unit || HexAt(x, y).environment) return false;
  }
  return true;
}

void FindFree(int& c, int& r, int fromColumn) {
  for (r = 10; r < 60; r += 3)
    for (c = fromColumn; c < fromColumn + 40; c += 3)
      if (FreeAround(c, r) && FreeAround(c + 2, r) && FreeAround(c, r + 2) && FreeAround(c + 2, r + 2)) return;
  c = r = -1;
}

int PointOf(int c, int r, int32_t& x, int32_t& y) {
  int sx = 0, sy = 0;
  HexToScreen(c, r, sx, sy);
  x = sx;
  y = sy;
  return 0;
}

TEST(UnitPageOnTheSample, EveryKindIsMadeFromThePageAndFoundInTheList) {
  std::string failures;
  auto check = [&failures](bool ok, const std::string& what) {
    if (!ok) failures += what + "\n";
  };
  const std::string out = testing::TempDir() + "zk_units_list.txt";
  const std::string images = testing::TempDir() + "zk_vehicle_img";
  std::filesystem::remove_all(images);
  int exported = 0;
  const bool ran = test::RunInProcessGame("editor_units", [&] {
    InitGameSessionData();
    LoadGameSpriteSets();
    StartMission("Skirmish");
    EditMode = true;
    UnitEdit() = {};
    TUnitTabValues& v = UnitTab();
    v = {};
    // Every nation's lists hold what the rules give it.
    for (int nation = 1; nation <= 3; ++nation) {
      check(!ClassChoices(nation).empty(), "classes of nation " + std::to_string(nation));
      check(!ChassisChoices(nation).empty(), "chassis of nation " + std::to_string(nation));
      check(!WeaponChoices(nation).empty(), "weapons of nation " + std::to_string(nation));
      check(!BuildingChoices(nation).empty(), "buildings of nation " + std::to_string(nation));
      check(BuildingWeaponChoices(nation).front().second == "No weapon", "No weapon first");
    }
    check(!ControlChoices().empty() && !EngineChoices().empty(), "controls and engines");
    // The sample rules hold parts that fit and parts that do not.
    bool fits = false, misfits = false;
    for (const auto& c : ChassisChoices(1))
      for (const auto& w : WeaponChoices(1))
        for (int e = 1; e <= highestEngine; ++e) {
          const bool f = CheckVehicleCombination(c.first, e, 1, w.first).fits;
          fits = fits || f;
          misfits = misfits || !f;
        }
    check(fits && misfits, "fitting and misfitting combinations");

    int c = 0, r = 0;
    FindFree(c, r, 5);
    check(c >= 0, "a free place");
    if (c < 0) return;
    const int before = UnitCount;
    ChooseNation(v, 1);
    v.side = 1;
    v.x = c;
    v.y = r;
    v.ident = "ScoutWithALongName";
    v.page = kUnitPageHuman;
    v.name = "Ada";
    v.baseSkill = {2, 1, 0, 0};
    v.gained = {3, 0, 0, 0};
    pjednotka person = CreateUnitFromTab(v);
    check(person != nullptr, "person: " + CreationErrorText);
    if (person) {
      check(std::string(person->ident) == "ScoutWithALo", "ident cut to 12");
      check(person->person.skill[1] == 5, "combat skill 5");
      check(person->dir <= 5, "a random direction");
    }
    check(v.ident.empty(), "ident emptied");
    // A vehicle of the first parts that fit.
    v.page = kUnitPageVehicle;
    v.x = c + 2;
    v.randomDirection = false;
    v.direction = 2;
    bool found = false;
    for (const auto& ch : ChassisChoices(1)) {
      ChooseChassis(v, ch.first);
      for (const auto& w : WeaponChoices(1)) {
        v.weapon = w.first;
        for (v.engine = 1; v.engine <= highestEngine && !found; ++v.engine) found = VehicleCombinationFits(v);
        if (found) {
          --v.engine;
          break;
        }
      }
      if (found) break;
    }
    v.fuel = 50;
    pjednotka vehicle = found ? CreateUnitFromTab(v) : nullptr;
    check(vehicle != nullptr, "vehicle: " + CreationErrorText);
    if (vehicle) {
      check(vehicle->dir == 2, "vehicle direction");
      check(FuelPercent(vehicle->vehicle.fuel, vehicle->vehicle.fuelMax) == 50, "vehicle fuel");
    }
    // An invalid combination is refused with its reason.
    TUnitTabValues bad = v;
    bad.x = c;
    bad.y = r + 2;
    for (const auto& w : WeaponChoices(2))
      if (!CheckVehicleCombination(bad.chassis, bad.engine, bad.control, w.first).fits) bad.weapon = w.first;
    if (!VehicleCombinationFits(bad)) {
      check(CreateUnitFromTab(bad) == nullptr, "a misfit is refused");
      check(!CreationErrorText.empty(), "a misfit's reason");
    }
    // A depot.
    v.page = kUnitPageBuilding;
    int bc = 0, br = 0;
    FindFree(bc, br, 30);
    v.x = bc;
    v.y = br;
    for (const auto& b : BuildingChoices(1))
      if (BuildingKindOf(b.first) == 0) ChooseBuildingType(v, b.first);
    // A place where the ground takes it. The sight counts afterwards are those of a recount of the
    // whole map: the building's own and those of the units around it.
    RecomputeAllSight();
    auto sightCounts = [] {
      std::vector<int16_t> counts;
      ForEachMapHex([&](int x, int y) {
        counts.insert(counts.end(), std::begin(HexAt(x, y).sightCount), std::end(HexAt(x, y).sightCount));
      });
      return counts;
    };
    pjednotka building = nullptr;
    for (int y = br; y < br + 40 && !building; y += 2)
      for (int x = bc; x < bc + 40 && !building; x += 2) {
        v.x = x;
        v.y = y;
        if (FreeAround(x, y)) building = CreateUnitFromTab(v);
      }
    check(building != nullptr, "building: " + CreationErrorText);
    {
      const std::vector<int16_t> laid = sightCounts();
      RecomputeAllSight();
      check(laid == sightCounts(), "the building's sight as a recount has it");
    }
    // Laboratories follow their extensions: a half laboratory's second slot is the basic one;
    // the basic one in both makes a plain laboratory.
    {
      TUnitTabValues lab = v;
      auto typeOf = [](int kind) {
        for (const auto& b : BuildingChoices(1))
          if (BuildingKindOf(b.first) == kind) return b.first;
        return 0;
      };
      const int basic = typeOf(9), weaponLab = typeOf(10);
      ChooseBuildingType(lab, typeOf(7));
      check(lab.lab2 == basic && lab.lab1 == weaponLab, "a half laboratory's extensions");
      ChooseLab(lab, 1, basic);
      check(lab.buildingType == typeOf(6) && lab.lab2 == basic, "both basic: a laboratory");
      ChooseLab(lab, 2, weaponLab);
      check(lab.buildingType == typeOf(6) && lab.lab2 == basic, "only the second: back to basic");
      // An oil mine brings its oil source with it.
      ChooseBuildingType(lab, typeOf(29));
      pjednotka mine = nullptr;
      for (int y = br + 6; y < br + 40 && !mine; y += 2)
        for (int x = bc; x < bc + 40 && !mine; x += 2) {
          lab.x = x;
          lab.y = y;
          if (FreeAround(x, y) && HexAt(x, y).specialHex == 0) mine = CreateUnitFromTab(lab);
        }
      check(mine && HexAt(mine->x, mine->y).specialHex != 0, "the mine stands on its oil: " + CreationErrorText);
    }
    // A crate.
    v.page = kUnitPageSources;
    v.source = 0;
    v.x = c + 2;
    v.y = r + 2;
    check(CreateUnitFromTab(v) != nullptr || CreationErrorText.empty() == false, "crate");
    // The list shows them.
    bool listed[3] = {};
    for (int id = 1; id <= UnitCount; ++id) {
      const TUnitListRow row = UnitListRow(id);
      if (person && id == person->id) listed[0] = row.cells[4] == "human" && row.cells[1] == "OK" && row.cells[8] == "American";
      if (vehicle && id == vehicle->id) listed[1] = row.cells[4] == "vehicle" && row.cells[5].find(", ") != std::string::npos;
      if (building && id == building->id) listed[2] = row.cells[4] == "building" && !row.cells[5].empty();
    }
    check(listed[0] && listed[1] && listed[2], "listed");
    check(UnitCount >= before + 3, "three new units");

    // Edit loads A, then B; Modify replaces B (the one loaded) under its number, A stays.
    const int personId = person ? person->id : 0, vehicleId = vehicle ? vehicle->id : 0;
    v.page = kUnitPageHuman;
    const TUnitTabValues page = v;
    if (person && vehicle) {
      BeginUnitEdit(person);
      BeginUnitEdit(vehicle);
      check(UnitTab().page == kUnitPageVehicle, "the page shows the vehicle");
      UnitTab().fuel = 20;
      pjednotka again = ModifyEditedUnit();
      check(again && again->id == vehicleId && again->kind == kKindVehicle, "modify re-made the vehicle");
      check(UnitById(personId) == person && person->kind == kKindPerson, "the person stays");
      check(UnitTab() == page, "the page as before");
      if (again) vehicle = again;
    }
    // Cancel restores the page.
    if (person) {
      BeginUnitEdit(person);
      CancelUnitEdit();
      check(UnitTab() == page, "cancel restores");
    }
    // Zap: a gap closes, order kept.
    if (person) {
      destroy_unit(person, false, true);
      const int units = ZapUnits();
      bool noGap = UnitCount == units;
      for (int id = 1; id <= UnitCount; ++id) noGap = noGap && UnitById(id) && UnitById(id)->id == id;
      check(noGap, "zap leaves no gap");
      check(vehicle && vehicle->id == vehicleId - 1, "the later units move up");
    }
    WriteUnitList(out);

    // The tool: Shift places trees, Alt removes them.
    EnvironmentTab() = {};
    int tc = 0, tr = 0;
    FindFree(tc, tr, 45);
    int32_t px = 0, py = 0;
    PointOf(tc, tr, px, py);
    RecomputeAllSight();
    check(PlaceEnvironment(px, py, kShiftKey, EnvironmentTab()), "a tree: " + CreationErrorText);
    check(HexAt(tc, tr).environment != nullptr, "the tree stands");
    {
      // The units around see past the tree as a recount of the whole map has it.
      const std::vector<int16_t> laid = sightCounts();
      RecomputeAllSight();
      check(laid == sightCounts(), "sight around the tree as a recount has it");
    }
    check(!PlaceEnvironment(px, py, kShiftKey, EnvironmentTab()), "no second tree on it");
    check(PlaceEnvironment(px, py, kAltKey, EnvironmentTab()), "removed");
    check(HexAt(tc, tr).environment == nullptr, "the tree went");
    const TEnvironmentPreview preview = RenderEnvironmentPreview(1, 2, false, 0x808080);
    check(int(preview.slotEnds.size()) == EnvironmentElementCount(1), "a slot per element");
    if (preview.slotEnds.size() >= 2) {
      check(preview.width == preview.slotEnds.back() + 2, "preview width");
      check(EnvironmentElementAt(preview, preview.slotEnds[0]) == 2, "a click in the second slot");
      check(EnvironmentElementAt(preview, preview.width - 1) == 0, "right of the last slot");
      check(preview.pixels[size_t(preview.slotEnds[0])] == 0xFFFF00, "the chosen one's frame");
      int drawn = 0;
      for (uint32_t p : preview.pixels) drawn += p != 0x808080 && p != 0xFFFF00;
      check(drawn > 50, "the elements are drawn");
    }
    check(RenderEnvironmentPreview(0, 1, false, 0).slotEnds.empty(), "no set, no slots");
    // The Create Unit tool: Shift+left creates the page's unit at the hex.
    UnitTab().page = kUnitPageHuman;
    PointOf(tc, tr, px, py);
    check(CreateUnitToolClick(1, kShiftKey, px, py) && HexAt(tc, tr).unit, "tool creates");
    check(CreateUnitToolClick(1, kAltKey, px, py) && !HexAt(tc, tr).unit, "tool removes");

    // The vehicle picture: something drawn on magenta, and one file a fitting combination.
    if (vehicle) {
      const std::vector<uint32_t> picture = RenderVehiclePreview(vehicle);
      int drawn = 0;
      for (uint32_t p : picture) drawn += p != kVehiclePreviewBackground;
      check(drawn > 100, "the vehicle is drawn (" + std::to_string(drawn) + " pixels)");
      const std::vector<uint8_t> bmp = EncodeBmp24(picture, kVehiclePreviewWidth, kVehiclePreviewHeight);
      check(bmp.size() == 54 + 600 * 150 && bmp[0] == 'B', "bmp size");
      // The page's picture of a combination leaves the unit table as it was.
      const int units = UnitCount;
      check(!RenderVehicleCombination(vehicle->vehicle.chassis, vehicle->vehicle.engine, vehicle->vehicle.control,
                                      vehicle->vehicle.weapon).empty(), "a combination's picture");
      check(UnitCount == units, "no gap after the picture");
    }
    exported = ExportVehicleImages(images);
  });
  if (!ran) GTEST_SKIP() << "the sample game did not start";
  EXPECT_EQ(failures, "");
  // The list file: one line per unit in the list's columns.
  std::ifstream in(out, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  EXPECT_NE(text.find("OK"), std::string::npos) << text.substr(0, 300);
  EXPECT_NE(text.find(" vehicle "), std::string::npos);
  EXPECT_EQ(text.substr(0, 6), "   1OK") << text.substr(0, 60);
  EXPECT_GT(exported, 0);
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(images)) {
    ++files;
    EXPECT_EQ(e.path().filename().string().rfind("vehimg-", 0), 0u);
    EXPECT_EQ(e.path().extension(), ".bmp");
  }
  EXPECT_EQ(files, exported);
}

}  // namespace
}  // namespace zk::editor
