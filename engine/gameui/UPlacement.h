// The cursor that shows what a click would do, and the placement of a new building: its
// direction, its site check with the base-distance rules, and the extra slots of laboratories and
// workshops.
#pragma once
#include "engine/world/UUnitTable.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zk {

// The hexes (x, y) and units (-1, unit number) the acting unit's queued tasks aim at, filled while
// Shift is held by the command-icon update; the first entry is the acting unit itself. Then every
// other unit of the side with queued tasks: (-2 selected or -3 not, its number) and its marks.
struct TTaskTargetMarks {
  std::array<std::pair<int32_t, int32_t>, 100> marks{};
  int32_t count = 0;
  int32_t ownCount = 0;  // the acting unit's marks; other units' follow, each after a separator
};
TTaskTargetMarks& TaskTargetMarks();

// Language texts of the base-distance rules.
constexpr int32_t kTextDepotTooClose = 458;
constexpr int32_t kTextNoBase = 459;
// The value of a building to be recycled, shown beside the cursor.
constexpr int32_t kTextBuildingValue = 371;
// A depot (kinds 0, 1 and 35) must stand at least this many hexes from the nearest depot.
constexpr int32_t kDepotSpacing = 26;
// Language texts that say why a site does not take the building.
constexpr int32_t kTextSiteOffMap = 1300;
constexpr int32_t kTextSiteOccupied = 1301;
constexpr int32_t kTextSiteUnexplored = 1302;
constexpr int32_t kTextSiteEnvironment = 1303;
constexpr int32_t kTextSiteWater = 1304;
constexpr int32_t kTextSiteTerrain = 1305;
constexpr int32_t kTextSiteEntrance = 1306;
constexpr int32_t kTextSiteNoFactory = 1307;
constexpr int32_t kTextSiteExtensionExists = 1308;
constexpr int32_t kTextSiteNoDeposit = 1309;
constexpr int32_t kTextSiteTooManyBases = 1310;
constexpr int32_t kTextSiteUnfit = 1311;
constexpr int32_t kTextSitePeople = 1312;

// The language text for the reason the world's building check gave (its creation error text;
// empty when only people of the side stand on the site).
int32_t SiteRefusalText(const std::string& creationError);
// Whether a new placement of the type starts in a random direction (its row's anim value below
// 1) rather than in direction 2.
bool PlacementStartsRandom(int32_t type);

// Starts placing a building of a kind for the acting unit (mouse mode 2, pending type 5). The first
// direction is 2, or random (the interface's own generator) for a type whose row asks for it.
void BeginBuildingPlacement(int32_t kind);
// The placement record checked at its hex and direction: placement state 1 fits, 2 does not.
void CheckPlacementSite();
// The two extra slots of a laboratory follow the direction.
void UpdatePlacementCursor();
// The base-distance rules for a site that fits otherwise; shows their text and gives false when
// the building may not stand there.
bool PlacementBaseRulesAllow(int32_t kind, int32_t side, int32_t col, int32_t row, int32_t type, int32_t dir);
// The placement record checked again at its hex and direction with the base-distance rules, as
// a click on the site does: true when the building may stand there; otherwise the placement
// state is 2 and the record's refusal text says why.
bool PlacementSiteAccepted();

// The colour of the cursor over a target: 1 none, 4 a crate or a unit of no side, else the
// attitude of the acting unit's side (friend 2, enemy 3, neutral 4).
int32_t TargetCursorColour(const tclovek* actor, const tclovek* target);
// The cursor picture of a default action on a visible hex (mode 1).
int32_t DefaultActionCursor(int32_t action);
// The cursor frame: 1 still; animated frames 2..6, a new one every 160 ms.
int32_t CursorAnimationFrame(bool animate, uint32_t nowMs);

// The formation preview's points: the leader at the mouse, every other member at the mouse plus
// (28 dx - 14 dy, 18 dy + h0 - h), h0 and h three times the height byte of the leader's hex and of
// the member's target hex (0 off the map); an empty formation ends the formation mode.
void UpdateFormationPreview();

// What the world drawing shows of the building being placed (false while no building is being
// placed): the parts of the placement slots and a workshop's extension hexes.
struct TPlacementPreview;
bool CurrentPlacementPreview(TPlacementPreview& out);
// The formation preview as marks at view pixels of the view whose origin is (viewX, viewY): the
// current cursor's picture at every member's point but the leader's, which the mouse shows.
struct TMarkItem;
void AddFormationPreviewMarks(int32_t viewX, int32_t viewY, std::vector<TMarkItem>& out);
// Both previews into the overlay of the frame.
class TRegBack;
void AddPlacementOverlayItems(TRegBack& overlay);

// The per-tick and 50 ms work: the target under the cursor, the remembered order type, the cursor
// and the placement state.
void UpdateMouseInput();

}  // namespace zk
