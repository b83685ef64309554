#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "engine/render/UStatusMarks.h"

namespace zk {
namespace {

// Every set has 8 pictures, the frames are 14 pixels wide.
TMarkContext Context(int32_t tick = 0, int32_t step = 0) {
  TMarkContext c;
  c.pictureCount = [](std::string_view) { return 8; };
  c.pictureWidth = [](std::string_view, int32_t) { return 14; };
  c.tick = tick;
  c.step = step;
  return c;
}

std::vector<const TMarkItem*> OfSet(const TMarkList& list, std::string_view set) {
  std::vector<const TMarkItem*> found;
  for (const auto& item : list)
    if (item.set == set) found.push_back(&item);
  return found;
}

TEST(StatusMarks, BarsRoundUpToWholeStepsAndClamp) {
  struct Case {
    int32_t value, maximum, steps, picture;
  } cases[] = {
      {1, 100, 20, 2},    {100, 100, 20, 21}, {0, 100, 20, 1},    {99, 100, 20, 21}, {50, 100, 40, 21},
      {1, 1000, 80, 2},   {250, 100, 20, 21},  // above the maximum: a full bar
      {-5, 100, 20, 1},   {7, 0, 20, 1},       // a maximum of 0: the empty bar, no division
      {2000000000, 2000000000, 80, 81},        // no overflow in the product
  };
  for (const auto& k : cases)
    EXPECT_EQ(BarPicture(k.value, k.maximum, k.steps), k.picture) << k.value << "/" << k.maximum;
  EXPECT_EQ(WorkBarPicture(5, 0, 40, 42), 42);
  EXPECT_EQ(WorkBarPicture(20, 40, 40, 42), 62);
  EXPECT_EQ(WorkBarPicture(90, 40, 80, 82), 162);
}

TEST(StatusMarks, PersonBarFrameAndTalk) {
  TMarkList out;
  TPersonMarks p{1, 100, false, false, true, false};
  AddPersonMarks(p, 100, 50, Context(), out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].set, "misc\\selekce\\hp_lidi");
  EXPECT_EQ(out[0].picture, 2);
  EXPECT_EQ(out[1].picture, 1);  // the leader's frame
  EXPECT_EQ(out[1].x, 99);
  EXPECT_EQ(out[1].y, 45);

  out.clear();
  p = {100, 100, true, true, false, true};
  AddPersonMarks(p, 100, 50, Context(0, 8 * 9), out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].picture, 21 + 21);  // the special state uses the second bar row
  EXPECT_EQ(out[1].picture, 22 + 2);   // hostile, not the leader
  EXPECT_EQ(out[2].set, "misc\\talk");
  EXPECT_EQ(out[2].picture, 9 % 8 + 1);
  EXPECT_EQ(out[2].x, 105);
  EXPECT_EQ(out[2].y, 22);

  // A set that is not loaded adds nothing.
  out.clear();
  TMarkContext none;
  AddPersonMarks(p, 0, 0, none, out);
  EXPECT_TRUE(OfSet(out, "misc\\talk").empty());
}

TEST(StatusMarks, VehicleNumbers) {
  struct Case {
    int32_t number;
    std::vector<std::pair<int32_t, int32_t>> digits;  // picture, x offset
  } cases[] = {
      {105, {{2, -8}, {1, 0}, {6, 8}}},
      {100, {{2, -8}, {1, 0}, {1, 8}}},
      {7, {{8, 0}}},
      {10, {{2, 0}, {1, 8}}},
      {0, {}},
      {-3, {}},
  };
  for (const auto& k : cases) {
    TMarkList out;
    AddVehicleNumber(k.number, 200, 100, out);
    ASSERT_EQ(out.size(), k.digits.size()) << k.number;
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i].set, "people\\sada");
      EXPECT_EQ(out[i].picture, k.digits[i].first) << k.number;
      EXPECT_EQ(out[i].x, 200 + k.digits[i].second) << k.number;
      EXPECT_EQ(out[i].y, 90);
      EXPECT_EQ(out[i].depth, -200);
      EXPECT_EQ(out[i].paletteCopy, 1);
    }
  }
}

TEST(StatusMarks, VehicleFramesBarsAndCargo) {
  TVehicleMarks v;
  v.hp = 500;
  v.maxHp = 1000;
  v.hasDriver = true;
  v.driverHp = 50;
  v.driverMaxHp = 100;
  v.second = 30;
  v.secondMax = 60;
  v.engineKind = 1;
  v.weaponKind = 32;
  v.cargo[0] = 15;  // 2 pips of picture 4
  v.cargo[1] = 4;   // none
  v.cargo[2] = 95;  // 10, cut to 8
  v.cargo[3] = 50;  // none left
  TMarkList out;
  AddVehicleMarks(v, 300, 200, Context(), out);
  const auto frames = OfSet(out, "misc\\selekce\\ramecky");
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0]->picture, 7 + 2 + 8 + 1);
  EXPECT_EQ(frames[0]->x, 301);
  EXPECT_EQ(frames[0]->y, 191);
  const auto bars = OfSet(out, "misc\\selekce\\hp_auta");
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[0]->picture, 21);
  EXPECT_EQ(bars[1]->picture, 20 + 42);
  EXPECT_EQ(bars[1]->y, 203);
  const auto driver = OfSet(out, "misc\\selekce\\hp_lidi");
  ASSERT_EQ(driver.size(), 1u);
  EXPECT_EQ(driver[0]->picture, 11);
  EXPECT_EQ(driver[0]->y, 196);
  const auto pips = OfSet(out, "misc\\selekce\\naklad");
  ASSERT_EQ(pips.size(), 10u);
  EXPECT_EQ(pips[0]->picture, 4);
  EXPECT_EQ(pips[1]->picture, 4);
  EXPECT_EQ(pips[2]->picture, 2);
  EXPECT_EQ(pips[9]->picture, 2);
  EXPECT_EQ(pips[0]->x, 286);
  EXPECT_EQ(pips[9]->x, 286 + 27);
  EXPECT_EQ(pips[0]->y, 185);

  // No second bar and no driver: base frame 3, pips 3 pixels higher, other engines start at 83.
  v.secondMax = 0;
  v.hasDriver = false;
  v.leader = true;
  v.hostile = true;
  out.clear();
  AddVehicleMarks(v, 300, 200, Context(), out);
  EXPECT_EQ(OfSet(out, "misc\\selekce\\ramecky")[0]->picture, 3 + 2 + 22);
  EXPECT_EQ(OfSet(out, "misc\\selekce\\hp_auta").size(), 1u);
  EXPECT_TRUE(OfSet(out, "misc\\selekce\\hp_lidi").empty());
  EXPECT_EQ(OfSet(out, "misc\\selekce\\naklad")[0]->y, 182);
  v.secondMax = 60;
  v.engineKind = 2;
  out.clear();
  AddVehicleMarks(v, 0, 0, Context(), out);
  EXPECT_EQ(OfSet(out, "misc\\selekce\\hp_auta")[1]->picture, 20 + 83);
}

TEST(StatusMarks, BuildingWorkBarsFramesAndCrewRows) {
  struct Case {
    bool large;
    int32_t action;
    bool workFlag;
    bool work;
  } cases[] = {
      {true, 18, false, true},  {true, 37, false, true},  {false, 37, false, false}, {true, 23, false, true},
      {true, 23, true, false},  {false, 26, true, false}, {false, 52, true, true},   {false, 5, false, false},
  };
  for (const auto& k : cases)
    EXPECT_EQ(BuildingShowsWork(k.large, k.action, k.workFlag), k.work) << k.large << " " << k.action;

  TBuildingMarks b;
  b.large = true;
  b.action = 18;
  b.work = 10;
  b.workTotal = 0;  // no total: an empty work bar
  b.hp = 3000;
  b.maxHp = 1500;  // above the maximum: a full bar
  TMarkList out;
  AddBuildingMarks(b, 400, 300, Context(), out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].picture, 8);
  EXPECT_EQ(out[1].picture, 42);
  EXPECT_EQ(out[1].y, 310);
  EXPECT_EQ(out[2].picture, 41);
  EXPECT_EQ(out[2].x, 399);

  // Five selected units inside: three in the first row, two in the second, each row centred.
  b = {};
  b.maxHp = 100;
  b.hp = 100;
  b.leader = true;
  b.inside = {{10, 100}, {20, 100}, {30, 100}, {40, 100}, {50, 100}};
  b.leaderInside = true;
  out.clear();
  AddBuildingMarks(b, 400, 300, Context(), out);
  EXPECT_EQ(OfSet(out, "misc\\selekce\\hp_budovy")[0]->picture, 81);
  const auto bars = OfSet(out, "misc\\selekce\\hp_lidi");
  ASSERT_EQ(bars.size(), 5u);
  const int32_t expect[5][2] = {{384, 291}, {400, 291}, {416, 291}, {392, 283}, {408, 283}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(bars[size_t(i)]->x, expect[i][0]) << i;
    EXPECT_EQ(bars[size_t(i)]->y, expect[i][1]) << i;
  }
  const auto frames = OfSet(out, "misc\\selekce\\ramecky");
  ASSERT_EQ(frames.size(), 6u);
  EXPECT_EQ(frames[0]->picture, 19);  // the building's own, small, leader
  EXPECT_EQ(frames[1]->picture, 1);   // the crew's leader
  EXPECT_EQ(frames[2]->picture, 2);
  EXPECT_TRUE(std::none_of(out.begin(), out.end(), [](const TMarkItem& i) { return i.kind == TMarkItem::Text; }));

  b.inside.clear();
  b.name = u"Depot";
  out.clear();
  AddBuildingMarks(b, 400, 300, Context(), out);
  ASSERT_EQ(out.back().kind, TMarkItem::Text);
  EXPECT_EQ(out.back().text, u"Depot");
  EXPECT_EQ(out.back().x, 400);
}

TEST(StatusMarks, PartnerMark) {
  struct Case {
    uint8_t selection, group;
    bool mark;
  } cases[] = {{1, 2, true}, {1, 1, false}, {0, 1, true}, {0, 0, false}, {2, 5, false}};
  for (const auto& k : cases) {
    TMarkList out;
    AddPartnerMark(k.selection, k.group, 5, 20, out);
    EXPECT_EQ(out.size(), k.mark ? 1u : 0u) << int(k.selection) << " " << int(k.group);
  }
}

TEST(StatusMarks, SpecialHexLogos) {
  EXPECT_EQ(MineCountdownPicture(156), 1);
  EXPECT_EQ(MineCountdownPicture(255), 16);
  EXPECT_EQ(MineCountdownPicture(206), 50 * 16 / 101 + 1);
  struct Case {
    int32_t kind;
    const char* set;
    int32_t picture, dy;
  } cases[] = {
      {1, "misc\\loga\\logo_ropa", (100 + 20) / 4 % 8 + 1, 0},
      {3, "misc\\loga\\logo_power_0", 100 / 8 % 8 + 1, -30},
      {6, "misc\\loga\\logo_power_3", 100 / 8 % 8 + 1, -30},
      {12, "misc\\loga\\logo_auto", (100 + 20) / 4 % 8 + 1, -30},
      {11, "misc\\loga\\logo_teleport", (100 + 20) / 4 % 8 + 1, 0},
      {0, "misc\\loga\\logo_mina", 16, 0},
      {156, "misc\\loga\\logo_mina", 1, 0},
      {255, "misc\\loga\\logo_mina", 16, 0},
      {155, "misc\\loga\\logo_mina_remote", (100 + 20) / 4 % 8 + 1, 0},
      {14, nullptr, 0, 0},
      {154, nullptr, 0, 0},
  };
  for (const auto& k : cases) {
    TMarkList out;
    AddSpecialHexMark(k.kind, 50, 60, Context(100), out);
    if (!k.set) {
      EXPECT_TRUE(out.empty()) << k.kind;
      continue;
    }
    ASSERT_EQ(out.size(), 1u) << k.kind;
    EXPECT_EQ(out[0].set, k.set);
    EXPECT_EQ(out[0].picture, k.picture) << k.kind;
    EXPECT_EQ(out[0].y, 60 + k.dy) << k.kind;
  }
}

TEST(StatusMarks, PathLinesMarkersAndGoneUnits) {
  // Units 1 and 2 exist; 3 is gone. A hex (x, y) is at screen (10x, 10y).
  TPathUnits units;
  std::map<int32_t, std::pair<int32_t, int32_t>> points = {{1, {5, 5}}, {2, {70, 70}}};
  units.drawPoint = [&](int32_t id, int32_t& x, int32_t& y) {
    auto it = points.find(id);
    if (it == points.end()) return false;
    x = it->second.first;
    y = it->second.second;
    return true;
  };
  units.hex = [&](int32_t id, int32_t& hx, int32_t& hy) {
    if (id != 2) return false;
    hx = 7;
    hy = 7;
    return true;
  };
  units.hexToScreen = [](int32_t hx, int32_t hy, int32_t& x, int32_t& y) {
    x = hx * 10;
    y = hy * 10;
  };
  const std::vector<std::pair<int32_t, int32_t>> path = {
      {0, 1},            // the path's unit
      {2, 2}, {2, 2},    // the same point twice: one line
      {-1, 2},           // unit 2's hex
      {-3, 3}, {9, 9},   // second part: a gone unit skips its points
      {-2, 2}, {8, 8},   // up to the next marker
  };
  TMarkList out;
  AddPathMarks(path, 3, 7, units, Context(0, 4 * 3), out);
  std::vector<TMarkItem> lines;
  for (const auto& item : out)
    if (item.kind == TMarkItem::Line) lines.push_back(item);
  ASSERT_EQ(lines.size(), 3u);
  // Second part first: from unit 2's draw point, green.
  EXPECT_EQ(lines[0].x, 70);
  EXPECT_EQ(lines[0].x2, 80);
  EXPECT_EQ(lines[0].colour, 0x00FF00u);
  // Then the first part from unit 1 in white; the repeated point adds no line; the last entry is
  // unit 2's hex: (20, 20) to (70, 70).
  EXPECT_EQ(lines[1].x, 5);
  EXPECT_EQ(lines[1].x2, 20);
  EXPECT_EQ(lines[1].colour, 0xFFFFFFu);
  EXPECT_EQ(lines[2].x, 20);
  EXPECT_EQ(lines[2].x2, 70);
  const auto flags = OfSet(out, "misc\\vlajka");
  EXPECT_EQ(flags.size(), 4u);  // one per point drawn, also the repeated one
  EXPECT_EQ(flags[0]->picture, 4);

  // Counts beyond the list are clamped; a gone path unit draws no first part.
  points.erase(1);
  out.clear();
  AddPathMarks(path, 50, 99, units, Context(), out);
  for (const auto& item : out) EXPECT_NE(item.colour, 0xFFFFFFu);
}

}  // namespace
}  // namespace zk
