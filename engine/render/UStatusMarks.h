// The marks the player reads on the map: health bars, selection frames, crew and cargo marks,
// vehicle numbers, map logos and the order path. Each mark is worked out as a one-frame item
// (a picture of a named set, a line or a text at view pixels); the overlay pass hands the items
// to its adders, which skip sets that are not loaded.
//
// Everything here reads plain values and never throws: a value above its maximum, a maximum of
// 0 or a negative amount is clamped.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

struct TMarkItem {
  enum Kind : uint8_t { Picture, Line, Text };
  Kind kind = Picture;
  std::string set;     // the picture set ("misc\selekce\hp_lidi"); empty for lines and texts
  int32_t picture = 0; // 1-based
  int32_t x = 0, y = 0, x2 = 0, y2 = 0;
  int32_t depth = 0;
  uint8_t paletteCopy = 0;  // 1: the set's second palette copy
  uint8_t placement = 0;    // through the placement palette made of the set's own: 1 red, 2 green
  uint32_t colour = 0;      // lines and texts: 0xRRGGBB
  std::u16string text;
  bool operator==(const TMarkItem&) const = default;
};
using TMarkList = std::vector<TMarkItem>;

// What the marks need of the frame: the picture count of a set (0 when it is not loaded: no item
// of that set is made), the game tick and the 30-ms step.
struct TMarkContext {
  std::function<int32_t(std::string_view set)> pictureCount;
  std::function<int32_t(std::string_view set, int32_t picture)> pictureWidth;  // 0 when unknown
  int32_t tick = 0;
  int32_t step = 0;
};

// The picture of a bar of `steps` steps for `value` of `maximum`: the value rounded up to whole
// steps, plus 1 (picture 1 is the empty bar).
int32_t BarPicture(int32_t value, int32_t maximum, int32_t steps);
// The same for a work bar that starts at picture `base` + 1 and rounds down.
int32_t WorkBarPicture(int32_t value, int32_t maximum, int32_t steps, int32_t base);

// Person marks at its mark point (draw point plus its class's offset).
struct TPersonMarks {
  int32_t hp = 0, maxHp = 0;
  bool special = false;  // the special-state counter is above 0
  bool hostile = false;  // the player's side is hostile to the person's side
  bool leader = false;   // the selection leader
  bool talking = false;
};
void AddPersonMarks(const TPersonMarks& p, int32_t x, int32_t y, const TMarkContext& c, TMarkList& out);

// Vehicle marks at its mark point (chassis and weapon offsets, 15 higher for a driven vehicle in
// control mode 3, already applied).
struct TVehicleMarks {
  int32_t hp = 0, maxHp = 0;
  bool hostile = false, leader = false;
  bool hasDriver = false;
  int32_t driverHp = 0, driverMaxHp = 0;
  int32_t second = 0, secondMax = 0;  // the second bar (fuel or power); none when its maximum is 0
  int32_t engineKind = 0;
  int32_t weaponKind = 0;
  int32_t cargo[4] = {0, 0, 0, 0};
  int32_t number = 0;
  // The logos: out of fuel (engine kind 1) or power (engine kind 2), shown to whom may see it;
  // an own remote-controlled vehicle nobody controls.
  bool outOfPower = false;
  bool remoteUncontrolled = false;
};
bool IsCargoWeapon(int32_t weaponKind);
void AddVehicleMarks(const TVehicleMarks& v, int32_t x, int32_t y, const TMarkContext& c, TMarkList& out);
// The vehicle number: its digits of "people\sada" 10 pixels above the point.
void AddVehicleNumber(int32_t number, int32_t x, int32_t y, TMarkList& out);
// Up to 10 cargo pips from the four cargo amounts, in a row from (x, y).
void AddCargoPips(const int32_t cargo[4], int32_t x, int32_t y, TMarkList& out);

// Building marks at its mark point.
struct TBuildingMarks {
  bool large = false;  // the type's frame size value is 1
  int32_t action = 0;
  bool workFlag = false;
  int32_t work = 0, workTotal = 0;
  int32_t hp = 0, maxHp = 0;
  bool hostile = false, leader = false;
  // The selected units inside, sorted by identifier by the caller: their hit points.
  std::vector<std::pair<int32_t, int32_t>> inside;
  bool leaderInside = false;  // the first of them is the selection leader
  std::u16string name;        // translated; empty when none or not seen
  uint32_t nameColour = 0xFFFFFF;
  bool weaponLogo = false;    // an own bunker or turret whose weapon is on
};
bool BuildingShowsWork(bool large, int32_t action, bool workFlag);
void AddBuildingMarks(const TBuildingMarks& b, int32_t x, int32_t y, const TMarkContext& c, TMarkList& out);
// The points of n crew marks inside a building: up to three in a row 9 pixels above the point,
// the rest in a second row 17 above, `spacing` apart, each row centred on x.
std::vector<std::pair<int32_t, int32_t>> InsideMarkPoints(int32_t n, int32_t x, int32_t y, int32_t spacing);

// The partner mark of a unit in a group.
void AddPartnerMark(uint8_t selection, uint8_t group, int32_t x, int32_t y, TMarkList& out);

// Special hexes: the logo of a kind (and state, for mines), or nothing.
int32_t MineCountdownPicture(int32_t state);
// Adds the logo of a special hex of `kind` drawn at the hex's screen point (x, y).
void AddSpecialHexMark(int32_t kind, int32_t x, int32_t y, const TMarkContext& c, TMarkList& out);

// The order path: entries of (a, b); a hex, (-1, unit) that unit's hex, (-2 | -3, unit) a marker
// that moves the pen to the unit's draw point and sets its colour. Entry 0 holds the path's
// unit in its second value.
struct TPathUnits {
  std::function<bool(int32_t id, int32_t& x, int32_t& y)> drawPoint;  // false: the unit is gone
  std::function<bool(int32_t id, int32_t& hx, int32_t& hy)> hex;
  std::function<void(int32_t hx, int32_t hy, int32_t& x, int32_t& y)> hexToScreen;
};
void AddPathMarks(const std::vector<std::pair<int32_t, int32_t>>& entries, int32_t firstCount,
                  int32_t secondCount, const TPathUnits& units, const TMarkContext& c, TMarkList& out);
// The route of the acting unit's queued tasks, at view pixels of the view whose world origin is
// (viewX, viewY): `marks` as the command icons collect them (entry 0 the acting unit, its own
// marks up to `ownCount`, then the other units' behind their separators), joined through the units
// of the world: a unit's draw point, or its container's for a person inside one; a gone unit
// skips its marks.
void AddTaskRouteMarks(const std::vector<std::pair<int32_t, int32_t>>& marks, int32_t ownCount, int32_t viewX,
                       int32_t viewY, const TMarkContext& c, TMarkList& out);

// The special-hex logos of every entry the viewing side knows (every entry with fog off), at view
// pixels of the view whose world origin is (viewX, viewY).
void AddSpecialHexMarks(int32_t viewX, int32_t viewY, const TMarkContext& c, TMarkList& out);

// The marks of the selected units in the window of hexes over the view (people, vehicles,
// buildings) at their mark points (draw point plus the offsets of their class, chassis and weapon,
// or building type), at view pixels, and their partner marks. The selection leader comes from the
// drawing hooks; hostility from the player's side's attitudes.
void AddUnitStatusMarks(int32_t viewX, int32_t viewY, const TMarkContext& c, TMarkList& out);

// The preview of a building being placed: its parts (the building and a laboratory's two
// attached parts) at their hexes and directions, with the hexes their shapes take, and a
// workshop's extension hexes. The parts' pictures come from the building's placement set
// (`PlacementSpriteBase`) when it is loaded, else from its main set; a site that fits shows them through the green half of the
// placement palette, one that does not in their own colours. Every hex of a shape is marked with
// "misc\b-enter", green when it takes a building, red when it does not (`HexTakesABuilding`); an
// extension hex is green or red by its own flag. Nothing is drawn when a part lies outside
// the map.
struct TPlacementPreviewPart {
  int32_t x = 0, y = 0, type = 0, dir = 0;
};
struct TPlacementPreview {
  bool fits = false;
  std::vector<TPlacementPreviewPart> parts;
  std::vector<std::pair<std::pair<int32_t, int32_t>, bool>> extensionHexes;  // ((x, y), fits)
};
// Whether a building may stand on the hex as far as the hex itself goes: on the map, no
// environment element and no building on it, none of the grounds 3 to 6 (water and the grounds
// nothing is built on), not blocked, not steep.
bool HexTakesABuilding(int32_t x, int32_t y);
// The first entrance of a building type when it lies two hexes or more from the centre and
// outside the type's shape; the preview then marks the nine hexes round it (offsets -1 to 1 in
// both coordinates) in the site's colour. None otherwise.
struct tdefbuilding;
struct HexOffset;
const HexOffset* EntranceAwayFromShape(const tdefbuilding& type);
constexpr const char* kPlacementHexSet = "misc\\b-enter";
void AddPlacementPreview(const TPlacementPreview& preview, int32_t viewX, int32_t viewY, const TMarkContext& c,
                         TMarkList& out);

// The marker of an area's display mode (the mode that also tints the minimap): modes 1 to 5
// only tint, 6 to 8 put logos 1 to 3 on every hex of the area, 9 and 10 logos 4 and 5 on its
// edge; other modes no marker.
struct TAreaMarker {
  int32_t logo = 0;  // "misc\loga\logo_area_" + (logo - 1); 0 none
  bool edgeOnly = false;
};
TAreaMarker AreaMarkerOf(int32_t mode);
// The area markers of every area whose bounds meet the view (world origin (viewX, viewY), the
// given size), at view pixels: a marked hex of an edge-only area has a neighbour on the map
// outside the area.
void AddAreaMarkers(int32_t viewX, int32_t viewY, int32_t viewWidth, int32_t viewHeight, const TMarkContext& c,
                    TMarkList& out);

// The letters of a key hint ("L", "D", "R", "s", "c", "a" pictures 1 to 6 of "misc\textiky"),
// the last at (x, y) and each one before it 10 pixels higher; other letters are skipped.
constexpr const char* kKeyHintSet = "misc\\textiky";
void AddKeyHintMarks(std::string_view text, int32_t x, int32_t y, TMarkList& out);

// Hands the items to the overlay: pictures (those of sets that are not loaded left out), lines
// and texts (centred on their point in the screen-text font; empty ones left out).
class TRegBack;
void AddMarkItemsToOverlay(TRegBack& back, const TMarkList& marks);
// A context reading the loaded sprite sets.
TMarkContext LoadedSpriteMarkContext(int32_t tick, int32_t step);

}  // namespace zk
