// Scheduled hits, explosions and charges. A shot either wounds its target at once or becomes an
// entry of one list of scheduled explosions; TickExplosions runs the entries whose tick has come
// and the lasting ones (contamination, the siberite explosion, time-shifting fields) every tick.
// The same list carries the detonation of charges laid on special hexes, crate explosions and
// self-destruction. The wound model, sounds, script events and drawing are reached through
// `ExplosionHooks`, which default to nothing.
#pragma once
#include "engine/foundation/UHookSlots.h"
#include <cstdint>

#include "engine/world/UUnitTable.h"

namespace zk {

struct ObstacleRecord;

// Explosion kinds with a name of their own (the others are weapon kinds of the same number).
enum : uint8_t {
  kExplScatter = 10, kExplCharge = 13, kExplShock = 15, kExplTimeShift = 16,
  kExplSelfDestruct = 19, kExplContamination = 20, kExplTimeShiftField = 21,
  kExplVehicleSelfDestruct = 22, kExplSiberiteRocket = 23, kExplSiberite = 24,
  kExplBlastContamination = 25, kExplCrate = 27,
};
// `dir` of a siberite explosion once it destroyed an obstacle.
constexpr uint8_t kExplObstacleDestroyed = 100;

// One scheduled entry; the list is singly linked, newest first.
struct TExplosion {
  int32_t tick = 0;          // the tick it fires at; lasting kinds 20, 21, 24, 25: a countdown
  uint8_t kind = 0;
  int32_t x = 0, y = 0;
  uint8_t dir = 6;           // 0..5, 6 none, or a kind's parameter
  int32_t damage[3] = {};    // against persons, vehicles, buildings (kinds 16/21: [0] a radius)
  pjednotka attacker = nullptr;
  int32_t attackerId = -1;
  int32_t attackerSide = -1;
  TExplosion* next = nullptr;
  bool done = false;
};
extern TExplosion* ExplosionList;

struct TExplosionHooks {
  // The wound model: vyhodnot_zraneni and DamageUnitLives.
  void (*woundUnit)(const int32_t damage[3], pjednotka victim, int32_t attackerSide,
                    double strength, pjednotka attacker, double share) = nullptr;
  void (*damageUnitLives)(pjednotka u, int32_t amount, int32_t attackerSide,
                          bool stunning) = nullptr;
  // Held on around the contamination wounds (the exclamation player reads it).
  void (*setReactionFlag)(bool on) = nullptr;
  // Unit behaviour: a move away in a direction.
  void (*sendUnitAway)(pjednotka u, int32_t distance, int32_t dir) = nullptr;
  // Session values: stop_action, game_speed, ingame_video.
  bool (*stopAction)() = nullptr;
  int32_t (*gameSpeed)() = nullptr;
  void (*setGameSpeed)(int32_t speed) = nullptr;
  void (*setInGameVideo)(bool on) = nullptr;
  // Script events 2 UnitDestroyed (id), 3 UnitKamikazed (id), 12 SiberiteRocketExploded
  // (id, x, y) and 20 SiberiteDepositDestroyed (x, y); argc arguments of a, b, c are used.
  void (*raiseScriptEvent)(int32_t event, int32_t argc, int32_t a, int32_t b, int32_t c) = nullptr;
  // The statistics event of a unit destroyed outright by the siberite explosion.
  void (*unitDestroyedStat)(pjednotka u) = nullptr;
  // Drawing: a visible explosion, a projectile or laser shot, new pictures of a burnt element.
  // An explosion at a hex corner (6 the middle) of a kind 1..13: forced (shown even where the
  // viewer sees nothing), starting at its second frame, drawn with depth. A shot's flight to a
  // hex corner: the attacker's own weapon, or with `laser` the double laser's beam.
  void (*startExplosion)(int32_t x, int32_t y, int32_t corner, bool forced, bool secondFrame, bool depth,
                         int32_t kind) = nullptr;
  void (*launchShot)(pjednotka attacker, int32_t flightTicks, int32_t x, int32_t y, int32_t corner,
                     bool laser) = nullptr;
  void (*reloadEnvironmentPictures)(ObstacleRecord* o) = nullptr;
  // The hex drawn under a screen point of the map (false outside), answered from the map alone;
  // default: the flat hex layout.
  bool (*hexUnderScreenPoint)(double sx, double sy, int32_t& x, int32_t& y) = nullptr;
  // Sound: exclamations, special weapon sounds and whether the unit's weapon sound still plays.
  void (*playExclamation)(pjednotka u, int32_t kind, int32_t situation) = nullptr;
  void (*playWeaponSpecialSound)(pjednotka u, int32_t sound) = nullptr;
  bool (*weaponSoundPlaying)(pjednotka u) = nullptr;
};
extern TExplosionHooks ExplosionHooks;
void ResetExplosionHooks();

// Scheduling. Every new entry goes to the head of the list.
TExplosion* ScheduleExplosion(int32_t tick, uint8_t kind, pjednotka attacker,
                              const int32_t damage[3], int32_t x, int32_t y, uint8_t dir,
                              int32_t attackerId, int32_t attackerSide);
// At the current tick + delay; starts the visible shot of the kind.
TExplosion* ScheduleWeaponHit(int32_t delay, uint8_t kind, pjednotka attacker,
                              const int32_t damage[3], int32_t x, int32_t y, uint8_t dir);
TExplosion* ScheduleHitFrom(int32_t tick, uint8_t kind, pjednotka attacker,
                            const int32_t damage[3], int32_t x, int32_t y, uint8_t dir);
TExplosion* ScheduleHitAt(int32_t tick, uint8_t kind, pjednotka attacker, int32_t x, int32_t y,
                          uint8_t dir);

void TickExplosions();
void ProcessExplosion(TExplosion* e);
// One shot of the attacker (weapon kind 0: its own weaponKind).
void ResolveHit(pjednotka attacker, pjednotka target, int32_t x, int32_t y, bool real,
                int32_t weaponKind);
void ApplyImpactAt(pjednotka u, int32_t x, int32_t y);
void BlastRing(TExplosion* e, int32_t r);
void BurnEnvironmentAt(int32_t x, int32_t y);
// Advances the charges of the special-hex table; a charge that reaches 0 detonates.
void TickSpecialHexes();
void AddEffectDisc(int32_t x, int32_t y, int32_t radius);
void RemoveEffectDisc(int32_t x, int32_t y, int32_t radius);

// The ring of a pixel distance: ring r holds the distances in (86r - 43, 86r + 43].
int32_t PixelRingOf(int32_t distance);

// The saved form: "ATTACKS" ... "END_OF_ATTACKS" with one "ATTACK" line of eleven values per
// entry from the head of the list; nothing is written for an empty list. The reader is called
// after "ATTACKS" was read, empties the list and keeps the saved order.
void WriteExplosionList();
void ReadExplosionList();

// Frees the list and forgets the game speed kept during a siberite explosion.
void ResetExplosions();

}  // namespace zk

namespace zk {
// The slots of the table for the hook listing.
THookSlots ExplosionHookSlots();
}  // namespace zk
