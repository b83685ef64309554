// The object drawing dispatcher and the composers of people, vehicles and buildings. Every unit
// keeps two registered pictures, last frame's and this frame's; each frame they are swapped, the
// current one is composed afresh and compared with the previous one, so that only units whose
// look changed dirty the screen.
//
// What drawing works out for a unit (its movement end points, draw point, heading, tilt, aim and
// shot origin) lives in a drawing record of its own, never in the unit record: the simulation
// cannot read it, and the drawing's own random generator (the walk gestures, the vehicles' step
// seeds) is not one of the simulation's streams.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/URegPic.h"
#include "engine/world/UUnitTable.h"

namespace zk {

struct TUnitDraw {
  const tclovek* unit = nullptr;  // the record these values belong to
  TRegPic* previous = nullptr;
  TRegPic* current = nullptr;
  // The movement end points: hexes, directions and world pixels.
  int32_t fromX = 0, fromY = 0, toX = 0, toY = 0;
  uint8_t fromDir = 0, toDir = 0;
  int32_t fromSX = 0, fromSY = 0, toSX = 0, toSY = 0;
  int32_t drawX = 0, drawY = 0;
  int32_t shotX = 0, shotY = 0, shotZ = 0, shotTick = -1000;
  bool stepFoot = false;
  uint8_t stepSeed = 0;
  int32_t animState = 0;
  int8_t tiltStart = 0, tiltEnd = 0, tilt = 0;
  int32_t heading = 0;
  int32_t aim = 0;
  int32_t lastAction = -1;
  // What the current movement was prepared for: a change means a new action started.
  bool prepared = false;
  int32_t seenAction = 0, seenTotal = 0, seenDone = 0, seenX = 0, seenY = 0, seenDir = 0;
  bool forceRedraw = false;
};

// The drawing record of a unit (created on first use; a new record in the same slot starts afresh).
TUnitDraw& UnitDraw(const tclovek* u);
// The drawing record of the record itself, or nil when none was made for it.
TUnitDraw* FindUnitDraw(const tclovek* u);
// Frees every drawing record and its pictures.
void ClearUnitDrawing();
// The drawing's random generator (its seed), set when a mission starts.
void SeedUnitDrawing(uint32_t seed);
// Marks the last area of a unit's pictures for redrawing and frees them.
void ReleaseUnitDrawPictures(TUnitDraw& d);
// The same, and the drawing record of a record outside the unit table is forgotten (a
// remembered image under fog that goes).
void ForgetUnitDraw(const tclovek* u);
// The same for every unit that left the unit table or the map since the last frame.
void ReleaseGoneUnitPictures();

// Whether the movement of the unit's current action still has to be prepared.
bool UnitMoveChanged(const tclovek* u);
void PreparePersonMove(const tclovek* u);
void PrepareVehicleMove(const tclovek* u);
// Once per tick: every placed person and vehicle in index order.
void PrepareUnitDrawMoves();
int8_t VehicleTiltAt(const tclovek* u, int32_t x, int32_t y, int32_t dir);
int32_t HexDrawHeight(int32_t x, int32_t y);
void UpdateShotOrigin(const tclovek* u, int32_t tick);

// The per-frame draw operations (palette mode 0 normal, 1 shaded, 2 hidden).
void DrawPersonObject(const tclovek* u, uint8_t mode);
void DrawVehicleObject(const tclovek* u, uint8_t mode);
void DrawBuildingObject(const tclovek* u, uint8_t mode);

void DrawObjectPicture(TLayer* layer, TRegPic* picture, bool accumulate = false);
void DrawObjectPictureTranslucent(TLayer* layer, TRegPic* picture);

// The person animation table: frame of an entry at a phase, and the phase its frame began at.
int32_t PersonAnimFrame(int32_t phase, int32_t count, int32_t entry, int32_t& dir);
int32_t QuantizePhase(int32_t phase, int32_t count, int32_t entry);
// The walk frame of a picture group (base b, count c).
int32_t WalkFrame(int32_t base, int32_t count, int32_t phase, int32_t phaseCount, bool stepFoot);

// Muzzle flashes: the picture (0 none) a flash style shows at a fire counter and aim (36ths), the
// flash of flash set n added at (x, y), and the flare of style-4 shots (flash set 4); flashes
// take the depth blitter's other variant (their depth negated).
constexpr int32_t kShotFlareFlashSet = 4;
int32_t MuzzleFlashPicture(int32_t style, int32_t fireCounter, int32_t aim, int32_t frameCounter);
void ComposeMuzzleFlash(TRegPic& picture, int32_t x, int32_t y, int32_t flashSet, int32_t fireCounter, int32_t aim,
                        int32_t style, int32_t depth);
void ComposeShotFlare(TRegPic& picture, int32_t x, int32_t y, int32_t aim, int32_t fireCounter, int32_t depth);

// The composers; they add the pictures of the unit to `picture` (drawing record `d`).
void ComposePerson(const tclovek* u, TUnitDraw& d, TRegPic& picture, int32_t tick);
// The animals of classes 13, 14 and 18 to 21, and people whose class has no sprite set for their
// nation and sex (a figure with their class, action and phase written beside it).
void ComposeAnimal(const tclovek* u, TUnitDraw& d, TRegPic& picture);
void ComposePersonPlaceholder(const tclovek* u, TUnitDraw& d, TRegPic& picture);
// The frame an animal shows (before the limit of its pictures per direction) and its direction.
int32_t AnimalFrame(const tclovek* u, const TUnitDraw& d, int32_t& direction);
// The set of the box a person carries (kind 1 to 3), by nation, sex and class type.
std::string CarriedBoxBase(int32_t nation, int32_t sex, int32_t classType, int32_t kind);
void ComposeVehicle(const tclovek* u, TUnitDraw& d, TRegPic& picture, int32_t tick);
// A behemoth (chassis class 2): its platform raised over its shadow with the turrets of its own
// weapon and of its parts at the platform's anchors, each part turned by its mounting offset.
void ComposeVehicleGroup(const tclovek* u, TUnitDraw& d, TRegPic& picture, int32_t tick);
// A ridden animal (chassis class 3): 89 pictures a direction of its chassis set, its saddle and
// rider from the rider control's set, the rider's head and the flash of the rider's shots.
constexpr int32_t kMastodonPictures = 89;
void ComposeMastodon(const tclovek* u, TUnitDraw& d, TRegPic& picture, int32_t tick);
// The frame (1-based) and direction a ridden animal shows in its action.
int32_t MastodonFrame(const tclovek* u, const TUnitDraw& d, int32_t& direction);
void ComposeBuilding(const tclovek* u, TUnitDraw& d, TRegPic& picture, int32_t tick);
// Wheels: the bounce byte of a step seed (bit k - 1 drops wheel k a pixel, bit 6 lifts the nose),
// the wheel phase 0 to 2 of an action at phase p of n, and a wheel's picture by its style (the
// heading, the smoothed chassis picture G, the phase L); 0 for none.
uint8_t VehicleBounce(int32_t seed);
int32_t WheelPhase(int32_t action, int32_t p, int32_t n, int32_t lengthCode);
int32_t WheelPicture(int32_t style, int32_t heading, int32_t G, int32_t L, bool moving, int32_t frameCounter,
                     int32_t statePicture = 0);
// The lift in pixels of a hovering chassis (movement kind 7) by its action, phase p of n and lift
// counter: rising in action 12, sinking in 13, bobbing round 16 while it hovers in place.
int32_t HoverLift(int32_t action, int32_t p, int32_t n, int32_t counter);
// The set of the flag a vehicle with its flag byte set shows at its weapon anchor, by heading.
inline constexpr const char* kVehicleFlagSet = "misc\\vlajka-auto";
// Walking (movement kind 5) and landing (6) chassis: their state 1 to 6 in an action at phase p
// of n (0 for other kinds), and the state picture U of their first wheel kind's set.
int32_t WalkingChassisState(int32_t kind, int32_t action, int32_t p, int32_t n);
int32_t WalkingChassisPicture(int32_t state, int32_t action, int32_t p, int32_t n, int32_t heading, int32_t G, int32_t L);
// Turrets: whether somebody mans the unit's weapon, the recoil offset of a direction (36ths) and
// magnitude, the turret picture I and direction D (36ths) a rotate type shows (false: none), and
// the turret itself composed at (x, y) with depth `depth`.
bool IsTurretManned(const tclovek* u);
void TurretRecoil(int32_t direction, int32_t magnitude, int32_t& dx, int32_t& dy);
bool TurretPicture(int32_t rotateType, int32_t discharge, bool building, int32_t aim, int32_t heading, int32_t sway,
                   int32_t base, bool firing, bool manned, int32_t frameCounter, int32_t tick, int32_t& I, int32_t& D);
void ComposeTurret(TRegPic& picture, int32_t x, int32_t y, int32_t sway, const uint16_t* palette, int32_t base,
                   int32_t chassisType, int32_t weaponKind, const tclovek* u, TUnitDraw& d, int32_t depth, int32_t tick);
// The head of a building's crew member over its turret: picture aim + 1 of the person's head set.
void ComposeBuildingCrewHead(TRegPic& picture, int32_t x, int32_t y, int32_t aim, const tclovek* person, int32_t depth);
// The variant a building shows (0-based; the variant count when none matches).
int32_t BuildingStageVariant(const tclovek* u);
// What chooses a building's animation variant: its damage group (1 above 500 hit points, 2 above
// 250, else 3), an explicit stage (0 none), and whether it works, idles or is manned.
struct TBuildingDrawState {
  int32_t group = 1, stage = 0;
  bool working = false, idle = false, manned = false;
};
TBuildingDrawState BuildingDrawState(const tclovek* u);
// The same for a part of type `type` (the building's or an extension part's); without
// `stageInBuilding` a building under construction counts as idle for it.
TBuildingDrawState BuildingDrawState(const tclovek* u, int32_t type, bool stageInBuilding);
// The crew's firing positions of an armoury (kind 4) or barracks (kind 5) of a nation in a
// direction, relative to the building's screen point: the centre first, then the loopholes, each
// with the direction (36ths) from the centre through it; empty for other buildings.
struct TCrewSlot {
  int16_t x, y;
  int32_t aim;  // -1 for the centre
};
const std::vector<TCrewSlot>& CrewFiringSlots(int32_t kind, int32_t nation, int32_t dir);
// The direction in 36ths of an offset (dx, dy) in screen pixels (y down); -1 for (0, 0).
int32_t CrewSlotDirection(int32_t dx, int32_t dy);
// For each aim in turn, the free position whose direction is nearest (plain difference below
// 100, the first of equals), which becomes used; -1 when none is left.
std::vector<int32_t> AssignCrewSlots(const std::vector<TCrewSlot>& slots, const std::vector<int32_t>& aims);
// The first of the type's animation variants that matches the state (its phase number); the
// variant count when none does.
int32_t BuildingAnimVariant(int32_t type, const TBuildingDrawState& state);
// The picture of a building's main set for a variant: the set holds six pictures (one per
// direction) for each variant in turn; a set without the variant's block shows its first.
int32_t BuildingVariantPicture(int32_t variant, int32_t dir, int32_t pictures);
// The frame (1-based; 0 none) an animation entry shows at a tick, for a set of `frames` frames.
struct TBuildingAnimEntry;
int32_t BuildingAnimFrame(const TBuildingAnimEntry& entry, int32_t frames, int32_t tick);

// What drawing needs of the rules (filled by the game's start-up; empty answers by default).
struct TObjDrawHooks {
  int32_t (*gameTick)() = nullptr;
  int32_t (*frameCounter)() = nullptr;
  // The side of the player whose view is drawn, and whether that side sees the unit.
  bool (*viewerSees)(const tclovek* u) = nullptr;
  bool (*sharesPlayerTeam)(int32_t side) = nullptr;
  // Whether a mechanic controls remote vehicles from a control tower.
  bool (*controlsFromTower)(const tclovek* mechanic) = nullptr;
  // The interface's selection leader (nil when none).
  const tclovek* (*selectionLeader)() = nullptr;
  // The person whose dialogue line plays now (nil when nobody talks).
  const tclovek* (*talkingUnit)() = nullptr;
};
extern TObjDrawHooks ObjDrawHooks;

}  // namespace zk
