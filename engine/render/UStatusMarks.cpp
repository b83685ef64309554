/*
 * Turns the state of units, buildings, special hexes, areas, order routes and a building being
 * placed into a flat list of pictures, lines and texts at view pixels, then hands that list to the
 * overlay. The functions that walk the world fill small plain structs and pass them to the Add
 * functions, which choose picture numbers and offsets and append to the caller's list. Items keep
 * their order on the way to the overlay, so appending order matters. A TMarkContext supplies
 * picture counts and the two clocks for looping logos. Positions start in world pixels, and the
 * view's origin is subtracted before an item is made.
 */
#include "engine/render/UStatusMarks.h"
#include "engine/render/UFogView.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "engine/graphics/UGr.h"
#include "engine/graphics/U_textout.h"
#include "engine/foundation/UGameState.h"
#include "engine/render/ColourProfiles.h"
#include "engine/render/UColors.h"
#include "engine/render/UObjDraw.h"
#include "engine/render/UObjLayer.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UAreas.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/U_Map.h"
#include "engine/render/URegPic.h"
#include "engine/world/UDamage.h"
#include "engine/world/USight.h"
#include "engine/world/USpecialHexes.h"
#include "engine/world/UNameLookup.h"
#include "platform/text/CodePage.h"

namespace zk {

namespace {

// Frame pictures as the functions below pick them: 1 and 2 for people, 3 to 18 for vehicles, and
// 3, 4, 7, 8 and 19 to 22 for buildings. The lower number of each pair is the leader's. Hostile
// units use the same order 22 pictures later, 23 to 44.
constexpr const char* kFrames = "misc\\selekce\\ramecky";
constexpr const char* kBarPeople = "misc\\selekce\\hp_lidi";
constexpr const char* kBarVehicles = "misc\\selekce\\hp_auta";
constexpr const char* kBarBuildings = "misc\\selekce\\hp_budovy";

// Appends exactly one item and never looks at whether the set is loaded; callers rely on this when
// they change out.back() right afterwards.
void AddMarkPicture(TMarkList& out, std::string_view set, int32_t picture, int32_t x, int32_t y,
                    int32_t depth = 0, uint8_t paletteCopy = 0) {
  TMarkItem item;
  item.set = std::string(set);
  item.picture = picture;
  item.x = x;
  item.y = y;
  item.depth = depth;
  item.paletteCopy = paletteCopy;
  out.push_back(std::move(item));
}

// A looping picture of a set: (frame mod n) + 1; false when the set has no pictures.
bool LoopPicture(const TMarkContext& c, std::string_view set, int32_t frame, int32_t& picture) {
  const int32_t n = c.pictureCount ? c.pictureCount(set) : 0;
  if (n <= 0) return false;
  // The second modulo keeps a negative frame in range: frame -1 of 4 pictures gives -1, then 3, so
  // picture 4.
  picture = ((frame % n) + n) % n + 1;
  return true;
}

int32_t HostileOffset(bool hostile) { return hostile ? 22 : 0; }

}  // namespace

// Rounding up keeps a bar from looking empty while any value is left: 1 of 100 in 20 steps gives
// (20 + 99) / 100 = 1, so picture 2, while 0 gives picture 1 and 100 gives picture 21. A bar
// therefore takes steps + 1 pictures, which is why other bars in the same set start at 22, 42 or
// 82. The product is made in 64 bits so large values do not overflow.
int32_t BarPicture(int32_t value, int32_t maximum, int32_t steps) {
  if (maximum <= 0 || steps <= 0) return 1;
  const int64_t v = std::clamp<int64_t>(value, 0, maximum);
  return int32_t((v * steps + maximum - 1) / maximum) + 1;
}

// Rounds down, so the full picture appears only when the value reaches its maximum. Value 0 gives
// `base` itself: with 40 steps and base 42 the bar runs from picture 42 to 82, and 50 of 100 gives
// 20 + 42 = 62.
int32_t WorkBarPicture(int32_t value, int32_t maximum, int32_t steps, int32_t base) {
  if (maximum <= 0) return base;
  const int64_t v = std::clamp<int64_t>(value, 0, maximum);
  return int32_t(v * steps / maximum) + base;
}

void AddPersonMarks(const TPersonMarks& p, int32_t x, int32_t y, const TMarkContext& c, TMarkList& out) {
  // The ordinary bar takes pictures 1 to 21, so adding 21 moves to a second run, 22 to 42, with
  // the same steps.
  const int32_t bar = BarPicture(p.hp, p.maxHp, 20) + (p.special ? 21 : 0);
  AddMarkPicture(out, kBarPeople, bar, x - 1, y - 5);
  AddMarkPicture(out, kFrames, HostileOffset(p.hostile) + (p.leader ? 1 : 2), x - 1, y - 5);
  int32_t picture = 0;
  if (p.talking && LoopPicture(c, "misc\\talk", c.step / 8, picture))
    AddMarkPicture(out, "misc\\talk", picture, x + 5, y - 28);
}

bool IsCargoWeapon(int32_t weaponKind) { return weaponKind == 12 || weaponKind == 32 || weaponKind == 51; }

// Adds the frame, the hit point bar, then the optional driver bar, second bar, cargo, logos and
// number. The point must already hold the chassis and weapon offsets; the small shifts below only
// place the parts inside the frame.
void AddVehicleMarks(const TVehicleMarks& v, int32_t x, int32_t y, const TMarkContext& c, TMarkList& out) {
  const bool secondBar = v.secondMax > 0;
  const bool cargo = IsCargoWeapon(v.weaponKind);
  // Each feature adds a fixed step to the frame number. A hostile vehicle with a second bar and a
  // driver, no cargo, and not the leader gets 7 + 8 + 22 + 1 = 38.
  const int32_t frame = (secondBar ? 7 : 3) + (cargo ? 2 : 0) + (v.hasDriver ? 8 : 0) +
                        HostileOffset(v.hostile) + (v.leader ? 0 : 1);
  AddMarkPicture(out, kFrames, frame, x + 1, y - 9);
  AddMarkPicture(out, kBarVehicles, BarPicture(v.hp, v.maxHp, 40), x, y);
  if (v.hasDriver) AddMarkPicture(out, kBarPeople, BarPicture(v.driverHp, v.driverMaxHp, 20), x, y - 4);
  if (secondBar)
    AddMarkPicture(out, kBarVehicles, WorkBarPicture(v.second, v.secondMax, 40, v.engineKind == 1 ? 42 : 83), x,
                   y + 3);
  // The frame without a second bar has its cargo row 3 pixels higher, so the pips move up with it.
  if (cargo) AddCargoPips(v.cargo, x - 14, y - 15 - (secondBar ? 0 : 3), out);
  int32_t picture = 0;
  if (v.outOfPower && v.engineKind == 2 && LoopPicture(c, "misc\\loga\\logo_power_3", c.tick / 8, picture))
    AddMarkPicture(out, "misc\\loga\\logo_power_3", picture, x, y);
  if (v.outOfPower && v.engineKind == 1 && LoopPicture(c, "misc\\loga\\logo_benzin", (c.tick + 20) / 4, picture))
    AddMarkPicture(out, "misc\\loga\\logo_benzin", picture, x, y);
  if (v.remoteUncontrolled && LoopPicture(c, "misc\\loga\\logo_remote", (c.tick + 20) / 4, picture))
    AddMarkPicture(out, "misc\\loga\\logo_remote", picture, x, y);
  AddVehicleNumber(v.number, x, y, out);
}

// Pictures count from 1, so digit d is picture d + 1. One digit stands at x, two at x and x + 8,
// three at x - 8, x and x + 8: 47 puts the 4 at x and the 7 at x + 8. Numbers of 0 or less add
// nothing, and those above 999 show as 999.
void AddVehicleNumber(int32_t number, int32_t x, int32_t y, TMarkList& out) {
  if (number <= 0) return;
  constexpr const char* kDigits = "people\\sada";
  // A depth other than 0 makes the overlay treat the digit as a depth item instead of a plain
  // picture, and palette copy 1 selects the second palette kept for this set.
  auto digit = [&](int32_t d, int32_t dx) { AddMarkPicture(out, kDigits, d + 1, x + dx, y - 10, -200, 1); };
  number = std::min(number, 999);
  if (number > 99) {
    digit(number / 100, -8);
    digit(number / 10 % 10, 0);
    digit(number % 10, 8);
  } else if (number >= 10) {
    digit(number / 10, 0);
    digit(number % 10, 8);
  } else {
    digit(number, 0);
  }
}

// One pip stands for ten units, rounded to the nearest: 4 gives none, 5 gives one, 15 gives two.
// The four amounts share the limit of 10 in order, so {37, 80, 20, 0} gives four pips for the
// first, six for the second and none for the third.
void AddCargoPips(const int32_t cargo[4], int32_t x, int32_t y, TMarkList& out) {
  // The first amount is drawn with picture 4, the others with pictures 1 to 3.
  static constexpr int32_t kPicture[4] = {4, 1, 2, 3};
  int32_t pips = 0;
  for (int k = 0; k < 4; ++k) {
    const int64_t count = (int64_t(std::max(cargo[k], 0)) + 5) / 10;
    for (int64_t i = 0; i < count && pips < 10; ++i, ++pips)
      AddMarkPicture(out, "misc\\selekce\\naklad", kPicture[k], x + 3 * pips, y);
  }
}

// Decides whether a building gets the frame with a work bar. Actions 18 and 52 show it in all
// cases, 23 and 26 only while the flag is off, and 37 only for a large building.
bool BuildingShowsWork(bool large, int32_t action, bool workFlag) {
  switch (action) {
    case 18:
    case 52: return true;
    case 23:
    case 26: return !workFlag;
    case 37: return large;
    default: return false;
  }
}

std::vector<std::pair<int32_t, int32_t>> InsideMarkPoints(int32_t n, int32_t x, int32_t y, int32_t spacing) {
  std::vector<std::pair<int32_t, int32_t>> points;
  auto row = [&](int32_t count, int32_t ry) {
    // Half the row's length is taken off x: two marks 20 apart round x = 100 start at 90 and end
    // at 110. With five marks, three go in the lower row and two in the upper.
    const int32_t start = x - (count - 1) * spacing / 2;
    for (int32_t i = 0; i < count; ++i) points.emplace_back(start + i * spacing, ry);
  };
  n = std::max(n, 0);
  row(std::min(n, 3), y - 9);
  if (n > 3) row(n - 3, y - 17);
  return points;
}

// Large and small buildings use different frames and different bar sets, with 40 and 80 steps. The
// frame comes first, then the bars, the marks of the selected people inside, the weapon logo and
// finally the name.
void AddBuildingMarks(const TBuildingMarks& b, int32_t x, int32_t y, const TMarkContext& c, TMarkList& out) {
  const int32_t e = HostileOffset(b.hostile);
  const int32_t second = b.leader ? 0 : 1;
  if (BuildingShowsWork(b.large, b.action, b.workFlag)) {
    if (b.large) {
      AddMarkPicture(out, kFrames, e + 7 + second, x, y - 2);
      AddMarkPicture(out, kBarVehicles, WorkBarPicture(b.work, b.workTotal, 40, 42), x - 1, y + 10);
    } else {
      AddMarkPicture(out, kFrames, e + 21 + second, x, y - 2);
      // An 80-step hit point bar fills pictures 1 to 81 of this set, so the work bar starts at 82.
      AddMarkPicture(out, kBarBuildings, WorkBarPicture(b.work, b.workTotal, 80, 82), x, y + 4);
    }
  } else {
    AddMarkPicture(out, kFrames, e + (b.large ? 3 : 19) + second, x, y - 2);
  }
  if (b.large)
    AddMarkPicture(out, kBarVehicles, BarPicture(b.hp, b.maxHp, 40), x - 1, y + 7);
  else
    AddMarkPicture(out, kBarBuildings, BarPicture(b.hp, b.maxHp, 80), x, y);
  if (!b.inside.empty()) {
    // The crew marks are spaced by the width of the first frame picture plus 2.
    const int32_t width = c.pictureWidth ? std::max(c.pictureWidth(kFrames, 1), 0) : 0;
    // InsideMarkPoints returns one point for each entry of `inside`, in the same order, so one
    // index serves both lists. Entry 0 is the only one that can get the leader's frame.
    const auto points = InsideMarkPoints(int32_t(b.inside.size()), x, y, width + 2);
    for (size_t i = 0; i < points.size(); ++i) {
      const auto [px, py] = points[i];
      AddMarkPicture(out, kBarPeople, BarPicture(b.inside[i].first, b.inside[i].second, 20), px, py);
      AddMarkPicture(out, kFrames, e + (b.leaderInside && i == 0 ? 1 : 2), px, py);
    }
  }
  int32_t picture = 0;
  if (b.weaponLogo && LoopPicture(c, "misc\\loga\\logo_weapon", (c.tick + 20) / 4, picture))
    AddMarkPicture(out, "misc\\loga\\logo_weapon", picture, x, y);
  if (!b.name.empty()) {
    TMarkItem text;
    text.kind = TMarkItem::Text;
    text.x = x;
    text.y = y;
    text.colour = b.nameColour;
    text.text = b.name;
    out.push_back(std::move(text));
  }
}

// A selected unit is marked only from group 2 up, an unselected one in any group but 0. A selected
// unit in group 1 gets nothing.
void AddPartnerMark(uint8_t selection, uint8_t group, int32_t x, int32_t y, TMarkList& out) {
  if ((selection == 1 && group > 1) || (selection == 0 && group != 0))
    AddMarkPicture(out, "misc\\selekce\\partner", 1, x, y - 10);
}

// Spreads the 100 states from 156 to 255 over pictures 1 to 16. Dividing by 101 keeps the last one
// in range: 255 gives 99 * 16 / 101 = 15, so picture 16, and 206 gives 7, so picture 8.
int32_t MineCountdownPicture(int32_t state) {
  state = std::clamp(state, 156, 255);
  return (state - 156) * 16 / 101 + 1;
}

// `kind` carries both the kind and, from 156 to 255, a mine's countdown state. Kind 0 and the
// countdown return with a fixed picture; the other known kinds choose a set and share the looping
// code at the end. Unknown kinds add nothing.
void AddSpecialHexMark(int32_t kind, int32_t x, int32_t y, const TMarkContext& c, TMarkList& out) {
  const char* set = nullptr;
  int32_t frame = (c.tick + 20) / 4;
  bool raised = false;
  switch (kind) {
    case 0: AddMarkPicture(out, "misc\\loga\\logo_mina", 16, x, y); return;
    case 1: set = "misc\\loga\\logo_ropa"; break;
    case 2: set = "misc\\loga\\logo_sib"; break;
    case 3: set = "misc\\loga\\logo_power_0"; break;
    case 4: set = "misc\\loga\\logo_power_1"; break;
    case 5: set = "misc\\loga\\logo_power_2"; break;
    case 6: set = "misc\\loga\\logo_power_3"; break;
    case 7: set = "misc\\loga\\logo_lab"; break;
    case 8: set = "misc\\loga\\logo_mech"; break;
    case 9: set = "misc\\loga\\logo_exten"; break;
    case 10: set = "misc\\loga\\logo_teleportexit"; break;
    case 11: set = "misc\\loga\\logo_teleport"; break;
    case 12: set = "misc\\loga\\logo_auto"; break;
    case 13: set = "misc\\loga\\logo_ape"; break;
    case 155: set = "misc\\loga\\logo_mina_remote"; break;
    default:
      if (kind >= 156 && kind <= 255)
        AddMarkPicture(out, "misc\\loga\\logo_mina", MineCountdownPicture(kind), x, y);
      return;
  }
  // The four power logos loop at half the speed of the others, the same pace as the power logo
  // over a vehicle.
  if (kind >= 3 && kind <= 6) frame = c.tick / 8;
  raised = (kind >= 3 && kind <= 9) || kind == 12 || kind == 13;
  int32_t picture = 0;
  if (LoopPicture(c, set, frame, picture)) AddMarkPicture(out, set, picture, x, raised ? y - 30 : y);
}

// Both counts are used as the index of a part's last entry, not as a length. With entries (0, 7),
// (10, 4), (-1, 9), (-2, 8), (12, 6) and counts 2 and 4, the first part runs in white from unit 7
// to hex (10, 4) and on to unit 9's hex. The second starts at unit 8 and runs in green to (12, 6).
void AddPathMarks(const std::vector<std::pair<int32_t, int32_t>>& entries, int32_t firstCount,
                  int32_t secondCount, const TPathUnits& units, const TMarkContext& c, TMarkList& out) {
  const int32_t size = int32_t(entries.size());
  // The upper bound never drops below 0, so an empty list gives both counts 0 and neither part is
  // walked. The second count cannot fall below the first.
  firstCount = std::clamp(firstCount, 0, std::max(size - 1, 0));
  secondCount = std::clamp(secondCount, firstCount, std::max(size - 1, 0));
  int32_t flagPicture = 0;
  const bool flags = LoopPicture(c, "misc\\vlajka", c.step / 4, flagPicture);

  auto walk = [&](int32_t from, int32_t to, int32_t x, int32_t y, uint32_t colour, bool skipping) {
    for (int32_t i = from; i <= to; ++i) {
      const auto [a, b] = entries[size_t(i)];
      if (a == -2 || a == -3) {
        // If the marker's unit is gone, everything up to the next marker is skipped, because there
        // is no point to draw from.
        skipping = !(units.drawPoint && units.drawPoint(b, x, y));
        colour = a == -2 ? 0x00FF00 : 0x7F7F7F;
        continue;
      }
      if (skipping) continue;
      int32_t hx = a, hy = b;
      // A gone target drops only its own entry; the pen stays, so the next line joins the points
      // on either side of it.
      if (a == -1 && !(units.hex && units.hex(b, hx, hy))) continue;
      int32_t px = 0, py = 0;
      if (units.hexToScreen) units.hexToScreen(hx, hy, px, py);
      // A target at the pen's own point gets no line but still gets its flag.
      if (px != x || py != y) {
        TMarkItem line;
        line.kind = TMarkItem::Line;
        line.x = x;
        line.y = y;
        line.x2 = px;
        line.y2 = py;
        line.colour = colour;
        out.push_back(std::move(line));
      }
      if (flags) AddMarkPicture(out, "misc\\vlajka", flagPicture, px, py);
      x = px;
      y = py;
    }
  };
  // The second part first; it starts with a marker, so until one comes there is no pen.
  if (secondCount > firstCount) walk(firstCount + 1, secondCount, 0, 0, 0xFFFFFF, true);
  int32_t x = 0, y = 0;
  if (firstCount > 0 && units.drawPoint && units.drawPoint(entries[0].second, x, y))
    walk(1, firstCount, x, y, 0xFFFFFF, false);
}

namespace {
// Where a unit stands on the map: a person inside a vehicle or building stands where that does.
const tclovek* RouteUnit(int32_t id) {
  const tclovek* u = UnitById(id);
  if (IsPersonUnit(u) && !u->placed && u->person.container) u = u->person.container;
  return u && u->placed ? u : nullptr;
}
// A unit's point in world pixels: where it is drawn, or its hex's point before it was drawn.
void UnitWorldPoint(const tclovek* u, int32_t& x, int32_t& y) {
  const TUnitDraw& d = UnitDraw(u);
  if (d.prepared || u->kind == kKindBuilding) {
    x = d.drawX, y = d.drawY;
    return;
  }
  int hx = 0, hy = 0;
  HexToScreen(u->x, u->y, hx, hy);
  x = hx, y = hy;
}
}  // namespace

void AddTaskRouteMarks(const std::vector<std::pair<int32_t, int32_t>>& marks, int32_t ownCount, int32_t viewX,
                       int32_t viewY, const TMarkContext& c, TMarkList& out) {
  // An empty list would make `last` -1 and give the clamp below an upper bound under its lower
  // one.
  if (marks.empty()) return;
  TPathUnits units;
  units.drawPoint = [&](int32_t id, int32_t& x, int32_t& y) {
    const tclovek* u = RouteUnit(id);
    if (!u) return false;
    UnitWorldPoint(u, x, y);
    x -= viewX, y -= viewY;
    return true;
  };
  units.hex = [](int32_t id, int32_t& hx, int32_t& hy) {
    const tclovek* u = RouteUnit(id);
    if (!u) return false;
    hx = u->x, hy = u->y;
    return true;
  };
  units.hexToScreen = [&](int32_t hx, int32_t hy, int32_t& x, int32_t& y) {
    int sx = 0, sy = 0;
    HexToScreen(hx, hy, sx, sy);
    x = sx - viewX, y = sy - viewY;
  };
  const int32_t last = int32_t(marks.size()) - 1;
  // `ownCount` is a number of entries while AddPathMarks wants the last index, so three own
  // entries become 2.
  AddPathMarks(marks, std::clamp(ownCount - 1, 0, last), last, units, c, out);
}

void AddSpecialHexMarks(int32_t viewX, int32_t viewY, const TMarkContext& c, TMarkList& out) {
  for (int32_t i = 1; i <= std::min(SpecialHexCount, kMaxSpecialHexes); ++i) {
    const SpecialHexEntry& e = SpecialHexes[i];
    // With fog drawn, an entry shows only if the viewing group knows it. The table is filled from
    // index 1.
    if (FogIsDrawn() && !e.known[viewGroup % 9]) continue;
    int sx = 0, sy = 0;
    HexToScreen(e.x, e.y, sx, sy);
    AddSpecialHexMark(e.kind, sx - viewX, sy - viewY, c, out);
  }
}

TAreaMarker AreaMarkerOf(int32_t mode) {
  if (mode >= 6 && mode <= 8) return {mode - 5, false};
  if (mode == 9 || mode == 10) return {mode - 5, true};
  return {};
}

void AddAreaMarkers(int32_t viewX, int32_t viewY, int32_t viewWidth, int32_t viewHeight, const TMarkContext& c,
                    TMarkList& out) {
  for (int32_t n = 1; n <= std::min(AreaCount, int32_t(kMaxAreas)); ++n) {
    const tarea* a = Areas[n];
    if (!a || !a->cells) continue;
    const TAreaMarker marker = AreaMarkerOf(a->mapColour);
    if (marker.logo == 0) continue;
    const TMapRect& b = a->bounds;
    // Tests the area as a whole. Once its bounds touch the view, its marked hexes are all added,
    // including those outside the view.
    if (b.Right < viewX || b.Left > viewX + viewWidth || b.Bottom < viewY || b.Top > viewY + viewHeight) continue;
    const std::string set = "misc\\loga\\logo_area_" + std::to_string(marker.logo - 1);
    int32_t picture = 0;
    if (!LoopPicture(c, set, c.tick / 4, picture)) continue;
    const TAreaBitmap& cells = *a->cells;
    for (int32_t j = 0; j < cells.height; ++j)
      for (int32_t i = 0; i < cells.width; ++i) {
        const int32_t x = cells.x0 + i, y = cells.y0 + j;
        // The bitmap is a rectangle round the area, so a cell inside it need not belong to the
        // area.
        if (!cells.Contains(x, y) || !IsHexOnMap(x, y)) continue;
        // A full area starts with `edge` true and skips the neighbour search. For an edge-only
        // area a neighbour off the map does not count, so a hex at the map's border is not an edge
        // for that reason alone.
        bool edge = !marker.edgeOnly;
        for (int d = 0; d < 6 && !edge; ++d) {
          const int32_t nx = x + HexDX[d], ny = y + HexDY[d];
          edge = IsHexOnMap(nx, ny) && !cells.Contains(nx, ny);
        }
        if (!edge) continue;
        int32_t sx = 0, sy = 0;
        HexToScreen(x, y, sx, sy);
        // An odd world y is rounded up to even, 37 to 38, before the view is subtracted, so
        // scrolling by an odd amount does not shift logos against each other.
        AddMarkPicture(out, set, picture, sx - viewX, (sy + (sy & 1)) - viewY);
      }
  }
}

// Walks the text backwards, so the last letter is the lowest; an unknown letter takes no row. With
// the default sizes, "sL" puts picture 1 at y - 10 and picture 4 at y - 28.
void AddKeyHintMarks(std::string_view text, int32_t x, int32_t y, TMarkList& out) {
  static constexpr std::string_view kLetters = "LDRsca";
  // The first letter ends a little above the pointer (whose cursor hangs below and to the right
  // of that point), each next one a letter's height and a gap above the last.
  int32_t height = 16, below = 8;  // the letter's height, and how far it reaches below its point
  if (TSpriteSlot* slot = FindSpriteSlot(kKeyHintSet); slot && slot->Loaded() && slot->set->Count() > 0)
    if (const TPic* first = slot->set->GetPic(1); first && first->IsLoaded()) {
      // The rectangle for a picture drawn at (0, 0) gives its extent round its own point, so
      // Bottom is how far it hangs below. If the set is not loaded the defaults stay.
      const TRect r = first->GetRect(0, 0);
      height = std::max<int32_t>(r.Bottom - r.Top, 1);
      below = r.Bottom;
    }
  const int32_t step = height + 2;
  int32_t row = 0;
  for (size_t i = text.size(); i-- > 0;) {
    const size_t k = kLetters.find(text[i]);
    if (k == std::string_view::npos) continue;
    AddMarkPicture(out, kKeyHintSet, int32_t(k) + 1, x, y - 2 - below - step * row++);
  }
}

// Visits the units near the view, keeps those selected or lately hit by a friend, and copies each
// one's state into the struct for its kind. Class, chassis and building type are clamped into
// their tables before they are used as indexes.
void AddUnitStatusMarks(int32_t viewX, int32_t viewY, const TMarkContext& c, TMarkList& out) {
  const TRect view{viewX, viewY, viewX + ViewSize.width, viewY + ViewSize.height};
  const tclovek* leader = ObjDrawHooks.selectionLeader ? ObjDrawHooks.selectionLeader() : nullptr;
  const tclovek* talker = ObjDrawHooks.talkingUnit ? ObjDrawHooks.talkingUnit() : nullptr;
  const int32_t player = std::clamp(LocalPlayerSide, 0, MaxSides - 1);
  auto hostile = [&](const tclovek* u) { return SideAttitudes[player][std::min<int>(u->side, MaxSides - 1)] == 2; };
  // With fog drawn and no hook to ask, nothing counts as seen.
  auto sees = [](const tclovek* u) { return !FogIsDrawn() || (ObjDrawHooks.viewerSees && ObjDrawHooks.viewerSees(u)); };
  // an enemy's marks show for a while after the player's side or a friend of it hit it
  auto hitByFriend = [&](const tclovek* u) {
    return u->uiTimes[kHitMarksStamp] != 0 && u->side != player && u->hitBySide >= 0 && u->hitBySide < MaxSides &&
           SideAttitudes[player][u->hitBySide] == 1 && sees(u);
  };
  ForEachUnitInHexWindow(view, 2, 5, 9, 13, [&](const tclovek* u) {
    if (!u->placed || !(u->selected || hitByFriend(u))) return;
    int32_t x = 0, y = 0;
    UnitWorldPoint(u, x, y);
    x -= viewX, y -= viewY;
    if (IsPersonUnit(u)) {
      const tdefclass& cls = defhuman.classes[std::clamp<int>(u->person.class_, 1, 21)];
      TPersonMarks p{u->lives, u->maxLives};
      p.hostile = hostile(u);
      p.leader = u == leader;
      p.talking = u == talker;
      AddPersonMarks(p, x + cls.selX, y + cls.selY, c, out);
    } else if (IsVehicleUnit(u)) {
      const tdefchassis& chassis = defvehicles.chassis[std::clamp<int>(u->vehicle.chassis, 1, 100)];
      const int32_t weapon = u->vehicle.weapon;
      x += chassis.selX, y += chassis.selY;
      // A weapon number outside 1 to 200 adds no offset; it is not clamped, since that would
      // borrow another weapon's offset.
      if (weapon >= 1 && weapon <= 200) x += defvehicles.weapons[weapon].selX, y += defvehicles.weapons[weapon].selY;
      const tclovek* driver = u->vehicle.driver;
      if (u->vehicle.chassisClass == 3 && driver) y -= 15;
      TVehicleMarks v;
      v.hp = u->lives, v.maxHp = u->maxLives;
      v.hostile = hostile(u);
      v.leader = u == leader;
      v.hasDriver = driver != nullptr;
      if (driver) v.driverHp = driver->lives, v.driverMaxHp = driver->maxLives;
      v.engineKind = u->vehicle.engine;
      v.weaponKind = weapon;
      if (u->vehicle.engine == 1) v.second = u->vehicle.fuel, v.secondMax = u->vehicle.fuelMax;
      // The unit's cargo is read from index 1, the marks' from 0.
      for (int k = 0; k < 4; ++k) v.cargo[k] = u->vehicle.cargo[k + 1];
      // Player side 0 gets the out-of-power logo for vehicles of every side.
      const bool ownOrAll = player == 0 || player == u->side;
      v.outOfPower = u->vehicle.outOfFuel && sees(u) && ownOrAll;
      v.remoteUncontrolled = u->vehicle.control == 2 && u->side == player && !u->vehicle.remoteDriver && u->action != 25;
      v.number = u->displayNumber;
      AddVehicleMarks(v, x, y, c, out);
    } else if (IsBuildingUnit(u)) {
      const int32_t type = std::clamp<int>(u->building.btype, 1, 100);
      x += defbuildings.buildings[type].selX, y += defbuildings.buildings[type].selY;
      TBuildingMarks b;
      b.hp = u->lives, b.maxHp = u->maxLives;
      b.hostile = hostile(u);
      b.leader = u == leader;
      b.action = u->action;
      b.work = u->actionDone, b.workTotal = u->actionTotal;
      const int32_t kind = defbuildings.buildings[type].kind;
      b.weaponLogo = (kind == 32 || kind == 33) && u->side == player && u->building.turretActive != 0 &&
                     u->action != 18 && u->action != 37;
      // the selected people inside, by identifier
      std::vector<const tclovek*> inside;
      for (int k = 0; k < std::min<int>(u->building.insideCount, 16); ++k)
        if (const tclovek* m = u->building.inside[k]; m && m->selected) inside.push_back(m);
      // A fixed order keeps each crew mark in its place from frame to frame, and `leaderInside`
      // looks only at the first of them.
      std::sort(inside.begin(), inside.end(), [](const tclovek* a, const tclovek* b) { return a->id < b->id; });
      for (const tclovek* m : inside) b.inside.emplace_back(m->lives, m->maxLives);
      b.leaderInside = !inside.empty() && inside.front() == leader;
      // its name, once the viewer has seen it, in its side's colour
      if (u->building.advantage[0] && (!FogIsDrawn() || u->seenBy[viewGroup % 9])) {
        // At most 10 characters are read, so a name that fills all 10 needs no terminator.
        b.name = TranslateBName(AnsiToWide(std::string(u->building.advantage, strnlen(u->building.advantage, 10))));
        const uint32_t ref = UnitSideColour(u->side, false, false);
        // Swaps the outer bytes, because this colour has red in its lowest byte while items hold
        // 0xRRGGBB: 0x0000FF becomes 0xFF0000.
        b.nameColour = (ref & 0xFF) << 16 | (ref & 0xFF00) | (ref >> 16 & 0xFF);
      }
      AddBuildingMarks(b, x, y, c, out);
    } else {
      return;
    }
    // A unit shown only for a recent hit passes 0 here, so group 1 marks it too. The group is
    // clamped before it is narrowed; otherwise 256 would wrap to 0 and count as no group.
    AddPartnerMark(u->selected ? 1 : 0, uint8_t(std::clamp(u->selGroup, 0, 255)), x, y, out);
  });
}

bool HexTakesABuilding(int32_t x, int32_t y) {
  if (!IsHexOnMap(x, y)) return false;
  const HexRecord& h = HexAt(x, y);
  // A person or vehicle on the hex does not refuse it; only a building does.
  if (h.environment || (h.unit && h.unit->kind == kKindBuilding)) return false;
  // the grounds and slopes no building stands on
  if (h.ground >= 3 && h.ground <= 6) return false;
  return !h.blocked && SlopeSteepness(h.slope) < 3;
}

// Compares offsets as the type stores them, before any turn, so the caller must rotate the result
// by the part's direction. The pointer leads into the type's own entrance list.
const HexOffset* EntranceAwayFromShape(const tdefbuilding& type) {
  if (type.entrances.pairs.empty()) return nullptr;
  const HexOffset& door = type.entrances.pairs.front();
  for (const HexOffset& o : type.shape.pairs)
    if (o.x == door.x && o.y == door.y) return nullptr;
  return HexDistance(0, 0, door.x, door.y) >= 2 ? &door : nullptr;
}

void AddPlacementPreview(const TPlacementPreview& preview, int32_t viewX, int32_t viewY, const TMarkContext& c,
                         TMarkList& out) {
  // All parts are checked before anything is added, so a bad part cannot leave half a preview in
  // the list.
  for (const TPlacementPreviewPart& part : preview.parts)
    if (!IsHexOnMap(part.x, part.y) || !defbuildings.buildings.Contains(part.type)) return;
  const auto screen = [&](int32_t x, int32_t y, int32_t& sx, int32_t& sy) {
    HexToScreen(x, y, sx, sy);
    sx -= viewX;
    sy -= viewY;
  };
  const auto hexMark = [&](int32_t x, int32_t y, bool green) {
    if (!IsHexOnMap(x, y)) return;
    int32_t sx = 0, sy = 0;
    screen(x, y, sx, sy);
    AddMarkPicture(out, kPlacementHexSet, 1, sx, sy);
    out.back().placement = green ? 2 : 1;
  };
  for (const TPlacementPreviewPart& part : preview.parts) {
    int32_t sx = 0, sy = 0;
    screen(part.x, part.y, sx, sy);
    // the placement set shows one picture a direction; the main set its healthy variant
    std::string set = PlacementSpriteBase(part.type);
    // Brings any direction into 0 to 5 first: -1 becomes 5 and so picture 6.
    int32_t picture = ((part.dir % 6) + 6) % 6 + 1;
    const auto count = [&](const std::string& name) { return c.pictureCount ? c.pictureCount(name) : 0; };
    // Too few pictures for this direction, which includes a set that is not loaded, switches to
    // the main set.
    if (count(set) < picture) {
      set = BuildingSpriteBase(part.type, 0);
      TBuildingDrawState healthy;
      healthy.idle = true;
      picture = BuildingVariantPicture(BuildingAnimVariant(part.type, healthy), part.dir, count(set));
    }
    if (count(set) >= picture) {
      AddMarkPicture(out, set, picture, sx, sy, 32);  // a depth set, at the depth of a building
      out.back().placement = preview.fits ? 2 : 0;
    }
    const tdefbuilding& type = defbuildings.buildings[part.type];
    // Collects this part's turned hexes so the marks round the door can leave them out; without it
    // a hex would get two marks, perhaps in different colours.
    std::set<std::pair<int32_t, int32_t>> shape;
    for (const HexOffset& o : type.shape.pairs) {
      int dc = 0, dr = 0;
      RotateHexOffset(o.x, o.y, part.dir, dc, dr);
      const int32_t x = part.x + dc, y = part.y + dr;
      shape.insert({x, y});
      if (!IsHexOnMap(x, y)) continue;
      hexMark(x, y, HexTakesABuilding(x, y));
    }
    // A door that lies away from the building needs room in front of it: the nine hexes round
    // it, in the colour of the whole site (the building's own hexes keep their marks).
    if (const HexOffset* door = EntranceAwayFromShape(type)) {
      int dc = 0, dr = 0;
      RotateHexOffset(door->x, door->y, part.dir, dc, dr);
      for (int32_t j = -1; j <= 1; ++j)
        for (int32_t i = -1; i <= 1; ++i) {
          const int32_t x = part.x + dc + i, y = part.y + dr + j;
          if (!shape.count({x, y})) hexMark(x, y, preview.fits);
        }
    }
  }
  for (const auto& [hex, fits] : preview.extensionHexes) hexMark(hex.first, hex.second, fits);
}

namespace {
// Both context callbacks and the overlay step find sets through here, so they agree on what counts
// as loaded.
TSpriteSlot* LoadedMarkSlot(std::string_view set) {
  TSpriteSlot* slot = FindSpriteSlot(std::string(set));
  return slot && slot->Loaded() ? slot : nullptr;
}
// The red and green halves of a set's placement palette: the hex marks' set has them from its
// loading; any other set gets a copy of its palette made over once and kept while it is the same.
const uint16_t* PlacementPaletteOf(const std::string& set, const TPalette16& own) {
  if (set == kPlacementHexSet) return own.size() >= 512 ? own.data() : nullptr;
  // Overlay items keep pointers into these palettes. A map does not move its entries when others
  // are added, so a new set leaves earlier pointers valid; a changed source palette remakes only
  // its own entry.
  static std::map<std::string, std::pair<TPalette16, TPalette16>> made;
  auto& [source, halves] = made[set];
  if (source != own || halves.size() < 512) {
    source = own;
    halves = own;
    halves.resize(512);
    MakePlacementPalette(halves.data());
  }
  return halves.data();
}
// Keeps the top 5, 6 and 5 bits of red, green and blue: 0xFF0000 becomes 0xF800 and 0x7F7F7F
// becomes 0x7BEF.
uint16_t MarkColour565(uint32_t rgb) {
  return uint16_t(((rgb >> 19) & 0x1F) << 11 | ((rgb >> 10) & 0x3F) << 5 | ((rgb >> 3) & 0x1F));
}
}  // namespace

// The callbacks look the set up on each call, so a context follows sets that are loaded or dropped
// after it was made.
TMarkContext LoadedSpriteMarkContext(int32_t tick, int32_t step) {
  TMarkContext c;
  c.pictureCount = [](std::string_view set) {
    TSpriteSlot* slot = LoadedMarkSlot(set);
    return slot ? slot->set->Count() : 0;
  };
  c.pictureWidth = [](std::string_view set, int32_t picture) {
    TSpriteSlot* slot = LoadedMarkSlot(set);
    const TPic* pic = slot && picture >= 1 ? slot->set->GetPic(uint32_t(picture)) : nullptr;
    if (!pic || !pic->IsLoaded()) return 0;
    const TRect r = pic->GetRect(0, 0);
    return r.Right - r.Left;
  };
  c.tick = tick;
  c.step = step;
  return c;
}

// Each branch runs all its checks before TakeItem, so every item taken is filled and given back
// through AddItem.
void AddMarkItemsToOverlay(TRegBack& back, const TMarkList& marks) {
  for (const TMarkItem& m : marks) {
    if (m.kind == TMarkItem::Line) {
      if (m.x == m.x2 && m.y == m.y2) continue;
      TRegBackItem* item = back.TakeItem();
      item->kind = kBackLine;
      item->x = m.x, item->y = m.y, item->x2 = m.x2, item->y2 = m.y2;
      item->colour = MarkColour565(m.colour);
      // The right and bottom edges lie one past the line, so a level line from (10, 5) to (20, 5)
      // still has a height: 10, 5, 21, 6.
      item->bounds = {std::min(m.x, m.x2), std::min(m.y, m.y2), std::max(m.x, m.x2) + 1, std::max(m.y, m.y2) + 1};
      back.AddItem(item);
      continue;
    }
    if (m.kind == TMarkItem::Text) {
      // centred on its point, over a darkened background
      if (m.text.empty()) continue;
      const TRect size = MeasureScreenText(0, 0, m.text);
      const int32_t x = m.x - (size.Right - size.Left) / 2, y = m.y - (size.Bottom - size.Top) / 2;
      TRegBackItem* item = back.TakeItem();
      item->kind = kBackText;
      item->x = x, item->y = y;
      item->text = m.text;
      item->colour = MarkColour565(m.colour);
      item->bounds = {x, y, x + size.Right - size.Left, y + size.Bottom - size.Top};
      back.AddItem(item);
      continue;
    }
    if (m.kind != TMarkItem::Picture) continue;
    TSpriteSlot* slot = LoadedMarkSlot(m.set);
    if (!slot || m.picture < 1) continue;
    const TPic* pic = slot->set->GetPic(uint32_t(m.picture));
    if (!pic || !pic->IsLoaded()) continue;
    TRegBackItem* item = back.TakeItem();
    item->kind = m.depth != 0 ? kBackDepth : kBackPicture;
    item->x = m.x, item->y = m.y, item->depth = m.depth;
    // The item borrows the set and its palette by plain pointer, so both must outlive the
    // overlay's use of the item.
    item->set = slot->set.get();
    item->picture = uint16_t(m.picture);
    item->palette = m.paletteCopy == 1 && m.set == "people\\sada" ? SadaPalettes[1].data() : slot->palette.data();
    if (m.placement != 0 && !slot->palette.empty()) {
      const uint16_t* halves = PlacementPaletteOf(m.set, slot->palette);
      // The first 256 colours are the red half and the next 256 the green. If there are no halves,
      // the item keeps the palette chosen above.
      if (halves) item->palette = halves + (m.placement == 2 ? 256 : 0);
    }
    item->bounds = pic->GetRect(m.x, m.y);
    back.AddItem(item);
  }
}

}  // namespace zk
