// The battle's visual effects on top of the composed world: explosions with the craters and
// scorch marks they leave, projectiles in flight with their smoke trails, laser beams and the
// beams between linked double lasers, birds and flying sprites, siberite sparkles, time-lapser
// particles and warp flashes, the wind and the smoke puffs of damaged vehicles.
//
// Everything here is drawing state. The simulation starts the effects through its hook tables
// (a shot scheduled, a unit destroyed, two double lasers linked); the effects advance once a game
// tick and are drawn every frame as one-frame items of the animation overlay, except the ground
// spots, which are registered pictures of the object layer. Nothing here is read by the
// simulation, and every random number comes from the visual streams below, never from the
// numbered streams: the check values of a game are the same whether anything is drawn or not,
// whatever the draw options say.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/URandom.h"
#include "engine/graphics/Geometry.h"
#include "engine/render/URegPic.h"
#include "engine/world/UUnitTable.h"

namespace zk {

// ---- the visual streams ----

enum EVisualStream : int {
  kVisExplosions = 0, kVisSpots, kVisProjectiles, kVisBirds, kVisFlyers, kVisSparkles, kVisLapser, kVisSmoke,
  kVisWind, kVisualStreamCount
};
struct TVisualStreams {
  TRuntimeRandom streams[kVisualStreamCount];
  uint64_t draws = 0;  // every draw of every stream, for the tests
};
TVisualStreams& VisualStreams();
// random(n) of a visual stream: 0 to n - 1, and 0 for a bound below 1 (an empty table).
int32_t VisualRandom(int stream, int32_t n);
// Seeds every visual stream from one value (a mission's start).
void SeedVisualStreams(uint32_t seed);

// What a saved record may hold: positions within this many pixels of the map's origin, flights and
// beams of at most this many ticks.
constexpr int32_t kEffectCoordinateLimit = 100000;
constexpr int32_t kEffectTickLimit = 100000;

// ---- what the effects need of the game ----

struct TEffectHooks {
  // The game tick the effects animate by.
  int32_t (*gameTick)() = nullptr;
  // The viewing side sees the unit (default: yes).
  bool (*viewerSees)(const tclovek* u) = nullptr;
  // The sound of an explosion: a file under "Effects\Explosions\" ("group\file"), at a world
  // pixel position or without one.
  void (*playExplosionSound)(const std::string& name, int32_t x, int32_t y, bool positional) = nullptr;
  // The "*.wav" files of a folder of the main archive, subfolders searched (names relative to it).
  std::vector<std::string> (*listSoundFiles)(const std::string& folder) = nullptr;
};
extern TEffectHooks EffectHooks;

int32_t EffectTick();
bool ViewerSeesUnit(const tclovek* u);
// 0 visible, 1 explored, 2 unexplored (off the map: 2).
uint8_t HexViewLevel(int32_t x, int32_t y);
// The world pixel of a hex corner (0..5, 6 the middle).
void HexCornerPoint(int32_t x, int32_t y, int32_t corner, int32_t& sx, int32_t& sy);

// ---- the overlay's item adders (view pixels); false when nothing was added ----

bool AddAnimBackItem(TRegBack& back, int32_t x, int32_t y, TPicSet* set, int32_t picture, const uint16_t* palette);
bool AddAnimFrameItem(TRegBack& back, int32_t x, int32_t y, int32_t depth, TPicSet* set, int32_t picture,
                      const uint16_t* palette);
bool AddAnimTransItem(TRegBack& back, int32_t x, int32_t y, TPicSet* set, int32_t picture);
// A loaded set of the catalogue by its base name, or nullptr.
TPicSet* EffectSet(const std::string& base);

// ---- explosions ----

constexpr int kExplosionSlots = 100;
constexpr int kExplosionKinds = 13;
struct TExplosionSlot {
  bool active = false;
  int32_t x = 0, y = 0, corner = 6;
  int32_t animation = 0;  // a 1-based row of the explosion table, -1 the siberite spark
  uint8_t frame = 0;
  uint8_t mode = 0;  // 0 no depth, 1 depth 40, 2 depth -40
};
std::array<TExplosionSlot, kExplosionSlots>& ExplosionSlots();
void StartExplosion(int32_t x, int32_t y, int32_t corner, bool forced, int32_t firstFrame, int32_t mode, int32_t kind);
void StartMaterializationEffect(int32_t x, int32_t y, bool forced);
void StartWarpFlashAtHex(int32_t x, int32_t y);
int32_t PickExplosionAnimation(int32_t kind);
void AdvanceExplosions();
void DrawExplosions(TRegBack& back);
void ClearExplosions();
// The saved record: column, row, corner, animation, frame, mode; false when every slot is used.
std::vector<std::array<int32_t, 6>> SavedExplosions();
bool RestoreExplosion(const std::array<int32_t, 6>& record);
void LoadExplosionSounds();
// The sound folder of an explosion kind (1..13) under "Effects\Explosions\"; empty outside.
std::string ExplosionSoundGroup(int32_t kind);
// The sound files of each kind (1..13), as LoadExplosionSounds found them.
std::vector<std::string>& ExplosionSounds(int32_t kind);

// ---- ground spots ----

constexpr int kGroundSpotSlots = 10;
constexpr int kSpotsPerHexLimit = 8;
struct TGroundSpot {
  bool active = false;
  int32_t sequence = 0;
  int32_t x = 0, y = 0;
  uint8_t corner = 6, kind = 1;
  int32_t picture = 1;
  uint8_t seen = 2;  // the best visibility of its hex since it was made
  std::vector<std::pair<int16_t, int16_t>> footprint;  // hexes on the map it covers
  TRect rect = EmptyMarkerRect;
  int32_t sx = 0, sy = 0;
  TRegPic* current = nullptr;
  TRegPic* previous = nullptr;
};
std::array<TGroundSpot, kGroundSpotSlots>& GroundSpots();
void InitGroundSpots();
void AddGroundSpot(int32_t x, int32_t y, int32_t corner, int32_t kind);
// The saved record: sequence, column, row, corner, kind, picture, remembered visibility.
void LoadGroundSpot(const std::array<int32_t, 7>& record);
std::vector<std::array<int32_t, 7>> SavedGroundSpots();
// Every active spot's pictures for this frame, listed in the object layer.
void UpdateSpotPictures();
void RefreshSpotsOnHex(int32_t x, int32_t y);
void ResetSpotVisibility();
void ClearGroundSpots();
// The number of spots covering a hex.
int32_t SpotCountAt(int32_t x, int32_t y);

// ---- projectiles ----

constexpr int kProjectileSlots = 300;
constexpr int kTrailPoints = 10;
constexpr int32_t kEmptyTrail = -9999;
struct TStrela {
  bool active = false;
  int32_t kind = 0;
  int32_t startTick = 0, endTick = 0, remaining = 0;
  int32_t x = 0, y = 0, z = 0;
  int32_t startX = 0, startY = 0, startZ = 0, targetX = 0, targetY = 0, targetZ = 0;
  int32_t arc = 0;
  int32_t paletteSide = 0;
  int32_t impactKind = -1, impactX = 0, impactY = 0;
  uint8_t impactCorner = 6;
  bool seen = false;
  int32_t heading = 0;
  int32_t shooter = 0;
  std::array<std::array<int32_t, 3>, kTrailPoints> trail{};
  int32_t spreadX = 0, spreadY = 0;
};
std::array<TStrela, kProjectileSlots>& Projectiles();
// flightTicks: the weapon's delay; weaponKind -1: the shooter's own weapon.
void LaunchShotEffect(const tclovek* shooter, int32_t flightTicks, int32_t x, int32_t y, int32_t corner,
                      int32_t weaponKind);
void AdvanceProjectile(TStrela& p, int32_t now);
void AdvanceProjectiles();
void DrawProjectiles(TRegBack& back);
void ResetProjectiles();
int32_t ActiveProjectileCount();
// The heading frame of a projectile (1..72) for a kind's frame offset.
int32_t ProjectileFrame(int32_t heading, int32_t offset);
// The saved record (the map state's fourteen values, nine drawing values and the trail).
struct TProjectileRecord {
  std::array<int32_t, 12> values{};
  uint8_t value13 = 0;
  bool flag = false;
  std::array<int32_t, 9> draw{};
  std::vector<std::array<int32_t, 3>> trail;
};
std::vector<TProjectileRecord> SavedProjectiles();
bool LoadProjectile(const TProjectileRecord& record);

// ---- laser beams ----

constexpr int kLaserBeams = 100;
// start x, y, z, end x, y, stored value, duration, shooter, age, type
using TLaserBeam = std::array<int32_t, 10>;
std::vector<TLaserBeam>& Lasers();
void AddLaser(const tclovek* shooter, int32_t endX, int32_t endY, int32_t type, int32_t duration, int32_t stored);
bool LoadLaser(const TLaserBeam& beam);
void AdvanceLasers();
void DrawLasers(TRegBack& back);
void ClearLasers();
void InitLaserSets();
// One picture of a beam's chain: its position and its number in the segment set.
struct TLaserSegment {
  int32_t x = 0, y = 0, picture = 0;
};
std::vector<TLaserSegment> LaserSegments(int32_t x, int32_t y, int32_t level, int32_t dy, int32_t dx);

// ---- double laser beams ----

constexpr int kDoubleLaserBeams = 250;
constexpr int kDoubleLaserVertices = 100;
struct TDoubleLaserBeam {
  const tclovek* first = nullptr;
  const tclovek* second = nullptr;
  int32_t firstId = 0, secondId = 0;  // a beam whose units left the table is dropped
  struct TVertex {
    int16_t x = 0, y = 0, distance = 0, length = 0;
  };
  std::vector<TVertex> vertices;
  int32_t stored = 1;
  int32_t steps = 0;
  int32_t pixelsPerStep = 15;
  int32_t position = 0;
  int32_t direction = 1;
};
std::vector<TDoubleLaserBeam>& DoubleLaserBeams();
void SetLaserBeam(const tclovek* a, const tclovek* b);
void StopLaserBeam(const tclovek* a, const tclovek* b);
void AddBeamVertex(TDoubleLaserBeam& beam, int32_t x, int32_t y);
// The point of a step; false for a beam shorter than one step.
bool BeamPoint(const TDoubleLaserBeam& beam, int32_t step, int32_t& x, int32_t& y);
void AdvanceLaserBeams();
void DrawLaserBeams(TRegBack& back);
void ClearLaserBeams();

// ---- birds and flying sprites ----

constexpr int kBirdSlots = 50;
struct TBird {
  int32_t x = 0, y = 0, height = 0, speed = 0;
  int32_t climb = 0, speedChange = 0, turnStep = 0;
  int32_t heading = 0;
  int32_t state = 0;
  int32_t countdown = 0, targetHeading = 0;
  uint8_t flapFrame = 0;
  uint8_t kind = 1, layout = 1;
  int32_t lastSeen = 0;
};
struct TBirdState {
  std::array<TBird, kBirdSlots + 1> birds{};  // 1-based
  int32_t count = 0, wanted = 0, percentage = 50;
  TRect view{0, 0, 2000, 2000};
};
TBirdState& Birds();
void InitBirds();
void ResetBirds();
void SetBirdView(const TRect& mapPixels);
void GetBirdSettings(int32_t& wanted, int32_t& percentage);
// A wanted count outside 0..50 is brought into it.
void SetBirdSettings(int32_t wanted, int32_t percentage);
void TickBirds();
void DrawBirds(TRegBack& back);
int32_t BirdStepX(int32_t heading);
int32_t BirdStepY(int32_t heading);

struct TFlyingSprite {
  int32_t x = 0, y = 0, speed = 0, heading = 0, period = 0, phase = 0;
};
struct TFlyingSprites {
  std::array<TFlyingSprite, 10> sprites{};
  TRect area{0, 0, 2000, 2000};
  uint16_t colour = 0;
};
TFlyingSprites& FlyingSprites();
void InitFlyingSprites(const TRect& area);
void TickFlyingSprites();

// ---- sparkles, time-lapser particles and warp flashes ----

constexpr int kParticleLimit = 300;
constexpr int kWarpFlashLimit = 100;
struct TParticle {
  int32_t sx = 0, sy = 0, x = 0, y = 0;
  uint8_t set = 0, countdown = 0;
};
struct TWarpFlash {
  int32_t x = 0, y = 0, set = 0, duration = 1, age = 0;
};
std::vector<TParticle>& SiberiteSparkles();
std::vector<TParticle>& LapserParticles();
std::vector<TWarpFlash>& WarpFlashes();
void TickSiberiteSparkles();
void DrawSiberiteSparkles(TRegBack& back);
void ClearSiberiteSparkles();
void TickLapserParticles();
void DrawLapserParticles(TRegBack& back);
void ClearLapserParticles();
// Saved particles: screen x, screen y, set number, countdown; false when 300 exist.
bool AddLapserParticle(int32_t sx, int32_t sy, int32_t set, int32_t countdown);
void AddWarpFlash(int32_t x, int32_t y, int32_t duration);
void TickWarpFlashes();
void DrawWarpFlashes(TRegBack& back);
void ClearWarpFlashes();

// ---- wind and smoke ----

struct TWindState {
  int32_t t = 0, t0 = 0, t1 = 0;
  double start = 36.7606167791381, end = 53.3803083895691, wind = 52.0, gust = 24.1066377870272;
  int32_t whole = 52;
  int32_t stepsPerTick = 1, drawsPerKey = 4;
};
TWindState& Wind();
void ResetWind();
void UpdateWind();
void WindStep();
void InitSmokePuffs(tclovek* vehicle, int32_t level, int32_t greatestAge);
void UpdateSmokeEmission(tclovek* vehicle, int32_t level);
void DriftSmokePuffs(tclovek* vehicle);
// The puffs of a vehicle's smoke ring, newest first (the effects pass calls it for the vehicles
// in the hex window over the view that the viewer sees).
void AddVehicleSmokeItems(TRegBack& back, const tclovek* vehicle);
// The greatest age of the puffs of a ring started by the emission (the smoke sets' length).
constexpr int32_t kSmokeGreatestAge = 8;

// ---- the animation overlay's effect steps ----

// Once a tick, in order: projectiles, explosions, lasers, time-lapser, sparkles, warp flashes,
// double lasers, then the flying sprites and the birds when their options are on.
void TickAnimEffects();
// The frame's effect items, in drawing order.
void DrawAnimEffects(TRegBack& back);
// Every effect removed (a new map, a load, the session's reset).
void ClearAllEffects();
// The view's area for the birds and the flying sprites (the map's pixel bounds).
void SetEffectArea();
// One line of the effects' state for traces: "effects T" then the count of each table and a hash
// of every value they hold (the smoke of the vehicles included).
std::string EffectTraceLine();

}  // namespace zk
