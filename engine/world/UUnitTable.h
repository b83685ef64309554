// The unit record shared by every person, vehicle, building and crate, and the global unit table.
//
// A record is a common header followed by one kind-dependent tail (a variant part). Persons,
// vehicles and buildings are reached through `UnitTable` by identifier 1..2000; crates carry a
// negative identifier and live in `CrateList`. Only the tail of the record's own kind may be
// touched: `person` for kind 1, `vehicle` for kind 2, `building` for kind 3, none for a crate.
#pragma once
#include "engine/foundation/UHookSlots.h"
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zk {

struct HexList;         // shapes and footprints (rule tables)
struct TTaskNode;       // task queue entries (unit behaviour)
struct TXichtPortret;   // face portrait (in-game interface)
struct TRegPic;         // registered picture (renderer)

struct tclovek;
using pjednotka = tclovek*;

constexpr int kMaxUnits = 2000;

// Unit kinds; the scripting language uses the same numbers.
enum : uint8_t { kKindPerson = 1, kKindVehicle = 2, kKindBuilding = 3, kKindCrate = 4 };

// Life thresholds used with `lives`.
constexpr int32_t kLivesFull = 1000;
constexpr int32_t kLivesWounded = 500;
constexpr int32_t kLivesDying = 250;

// Copies a text into a fixed short string of capacity N - 1 characters, cutting it.
template <size_t N>
void SetShortString(char (&dst)[N], const char* src) {
  size_t i = 0;
  if (src)
    for (; i + 1 < N && src[i]; ++i) dst[i] = src[i];
  for (; i < N; ++i) dst[i] = 0;
}

// A double laser's beam link: the partner's identifier (0 = free slot) and the beam's hexes.
struct TLaserLink {
  int32_t partner;
  HexList* hexes;
};

// The common header of every record, in the order of the record.
struct TUnitHeader {
  int16_t id;               // 1..2000, negative for crates, 0 detached or being freed
  char ident[13];           // script identifier, at most 12 characters
  uint8_t kind;
  uint8_t side;
  uint8_t nation;
  bool placed;
  uint8_t dir;
  int32_t x, y;
  int32_t lives;
  int32_t pool;
  uint8_t footprintKind;
  HexList* footprint;       // owned when footprintKind is 0
  int16_t maxLives;
  int32_t speed, armour, sight;
  uint8_t hidden;
  int32_t damageVs[4];      // 1..3 used
  uint8_t weaponKind, minRange, range;
  TTaskNode* tasks;
  pjednotka attackTarget;
  int32_t attackTargetId;
  int32_t attackX, attackY;
  uint8_t attackMode;
  pjednotka actionTarget;
  bool planActive;
  int32_t noStop;
  int32_t plan;
  int32_t expireStop;
  bool unitMode;
  int32_t modeX, modeY;
  int32_t rememberedX, rememberedY;
  int32_t rememberedContainer;  // the vehicle or building a person was in when remembered, 0 none
  // Task interpreter bookkeeping.
  int16_t taskCounter;
  int32_t taskA1, taskA2;
  int32_t taskB1, taskB2;
  uint8_t taskFlags;
  int32_t mcId;
  int32_t action;
  int32_t actionX, actionY, actionDir;
  bool actionFlag;
  int32_t actionTotal, actionDone;
  void* request;
  void* serveFor;
  int32_t animState1;
  int32_t dying;
  int32_t animState2, animState3, animState4;
  uint8_t mark;
  int32_t moveX, moveY;
  uint8_t stepDir;
  uint8_t moveDir;
  bool moveFlag;
  uint8_t state;
  int32_t nervousness;
  uint8_t weaponLoad, weaponLoad2;
  int8_t firePhase;
  int8_t turretDir;
  bool attackFlag;
  int32_t fireCooldown;
  int32_t hitBy;
  int32_t hitTime;
  int8_t hitBySide;
  int16_t unsuitable[9];
  uint8_t seenBy[9];
  pjednotka lastHealer;
  pjednotka transport;
  TLaserLink laserLinks[5];  // 1..4 used
  int32_t lapserX, lapserY;
  float lapserState;
  bool heldThisTick;
  uint8_t minimapMark;
  uint8_t crateType;
  int8_t dropDX, dropDY;
  int32_t idleTicks;
  uint32_t uiTimes[8];       // 1..7 used
  int32_t selGroup;
  bool selected;
  int16_t selA, selB;
  bool buildingChanged;
  int32_t drawX, drawY;
  uint8_t drawZ;
  int16_t fromX, fromY;
  uint8_t fromDir;
  int16_t toX, toY;
  uint8_t toDir;
  int32_t fromToXY[4];
  uint8_t lastAction;
  int32_t drawMark;
  TRegPic* pictures[2];
  // The number a script shows beside the unit on the map (drawn for vehicles while above 0).
  int16_t displayNumber;
  int32_t soundSlots[4];
  bool deadUnit;
  int32_t sortNum;
  int32_t onMapCount;       // how many times the body is written on the hex map
  int32_t selectionCount;   // how often the unit stands in the local player's selections
  uint8_t switches[14];     // behaviour switches 0..11 and 13; 12 is the side-switch byte
  int32_t lastCombination[4];  // the last vehicle combination a factory was ordered to build
};

// Person tail (kind 1).
struct TPersonTail {
  char name[31];
  uint8_t sex;
  uint8_t class_;
  int16_t attr[3];          // 1 stamina, 2 speed
  uint8_t skill[5];         // 1 combat, 2 engineering, 3 mechanical, 4 science
  uint8_t basicSkill[5];
  int32_t experience[5];
  int32_t limit[5];
  uint8_t lastMission;
  int32_t colors[2];
  char colorCode[9];
  uint8_t colorDigit;
  int16_t importance;
  uint8_t portraitMode;
  std::string gallery;
  int32_t face;
  TXichtPortret* portrait;
  int32_t randomSeed;
  int32_t workValue;
  pjednotka container;
  bool crawl;
  int32_t cargoKind, cargoAmount;
  int32_t otherA;
  int32_t charge;
  int32_t aggressivity;
  uint8_t wildState;
  int32_t tameMeter;
  int32_t fearLevel;
  int32_t comfortLevel;
  bool notYetMoved;
  bool animLegs;
  bool otherFlag;
  void* palettes[4];
  uint8_t shelterKind;
  int32_t taskDelay;
  uint8_t remoteCount;
  int16_t reservedBuildingId;  // the identifier the next building this person erects gets, 0 none
  // The identifiers held for the buildings queued behind that one, in their order, 0 none.
  int16_t reservedNextIds[3];
  pjednotka tamer;
  int32_t otherD;
  char speaker;
  uint8_t voice;
  int32_t activeAttack;
  int32_t stunTicks;
  int32_t otherC;
};

// The smoke a damaged vehicle gives off: drawing state that the drawing keeps in the record so
// that a save carries it; nothing of the simulation reads it.
struct TSmokePuff {
  int32_t x, y;           // hundredths of a map pixel
  int16_t stepX, stepY;
  uint8_t size;           // 2 or 3
  int8_t age;             // negative while waiting to be born
};

struct TSmokeRing {
  TSmokePuff puffs[15];
  uint8_t head, tail;     // the oldest live puff, the next slot
  uint8_t shortestGap, longestGap, greatestAge;
};

// Vehicle tail (kind 2).
struct TVehicleTail {
  uint8_t chassis;
  uint8_t engine;           // 1 combustion, 2 solar, 3 siberite
  uint8_t control;          // 1 manual, 2 remote, 3 computer, 4 rider, 5 apeman
  uint8_t weapon;
  uint8_t chassisClass;     // 1 ordinary, 2 behemoth, 3 ridden animal
  uint8_t movementType;     // also the movement class of the step costs
  uint8_t headings;
  uint8_t turretKind;
  int32_t vehB;
  pjednotka driver;
  int32_t driverTick;
  pjednotka remoteDriver;
  int16_t weaponDestDir;
  int32_t cargo[5];         // 1..4 used
  int32_t fuel, fuelMax;
  bool outOfFuel;
  pjednotka parts[10];      // 1..9 used
  uint8_t partIndex, partOffsetA, partOffsetB;
  bool taskFlag;
  TSmokeRing smoke;
  bool animOn;
  uint8_t animFrame;
  void* palettes[4];
  int8_t lean[3];
};

// Building tail (kind 3).
struct TBuildingTail {
  uint8_t btype;
  uint8_t level;
  int16_t base;
  pjednotka mason;
  uint8_t insideCount;
  pjednotka inside[16];
  HexList* entrance;        // owned
  HexList* border;          // owned
  void* palettes[5];
  bool isLab;
  uint8_t labKind1, labKind2;
  uint8_t labDir1;
  int32_t labX1, labY1, labRef1;
  uint8_t labDir2;
  int32_t labX2, labY2;
  pjednotka linkedExtensions[5];
  int32_t ui[4];
  int32_t construct[4];
  uint8_t research;
  uint8_t suspend;
  uint8_t turretWeapon;
  uint8_t turretActive;
  uint8_t transportKind;
  int32_t teleportX, teleportY;
  uint8_t dismantle;
  int32_t livesAtStart;
  bool powerWarning;
  char advantage[11];
};

// One record: the header and the tail of its own kind. Made only by `NewUnitRecord` or
// `NewDetachedBuildingRecord` and freed only by `FreeUnitRecord`.
struct tclovek : TUnitHeader {
  union {
    TPersonTail person;
    TVehicleTail vehicle;
    TBuildingTail building;
  };
  tclovek() : TUnitHeader{} {}
  ~tclovek() {}
};

// Kind tests that accept a null unit.
inline bool IsPersonUnit(const tclovek* u) { return u && u->kind == kKindPerson; }
inline bool IsVehicleUnit(const tclovek* u) { return u && u->kind == kKindVehicle; }
inline bool IsBuildingUnit(const tclovek* u) { return u && u->kind == kKindBuilding; }

// After the action of a unit of the table changed where it may have become the construction of
// a building (the units' region index keeps the set of those units).
void NoteUnitAction(const tclovek* u);

// Starts an action: its code, progress and total, and the flag that restarts its animation.
inline void SetUnitAction(pjednotka u, int32_t action, int32_t done, int32_t total) {
  u->action = action;
  NoteUnitAction(u);
  u->actionDone = done;
  u->actionTotal = total;
  u->actionFlag = true;
}

// The first part of every creation record.
struct TCreationBlock {
  int16_t id = 0;           // 0 = next free, negative = crate
  bool place = false;
  char ident[13] = {};
  int32_t x = 0, y = 0;
  uint8_t dir = 0;
  uint8_t side = 0;
  uint8_t nation = 0;
  int32_t lives = 0;
};

// Node of the crate list, newest first.
struct TCrateNode {
  pjednotka unit;
  TCrateNode* next;
};

extern pjednotka UnitTable[kMaxUnits + 1];  // entry 0 never used
extern int32_t UnitCount;                  // highest identifier handed out since the world was cleared
extern TCrateNode* CrateList;
extern bool UnitsChanged;

// Cleanup of the parts of a record that other subsystems own (task queue, portrait, palettes,
// pictures, request records). Filled in at start-up by those subsystems; empty by default.
struct TUnitRecordHooks {
  void (*freeTasks)(pjednotka u) = nullptr;
  void (*freeOwnedExtras)(pjednotka u) = nullptr;
};
extern TUnitRecordHooks UnitRecordHooks;

// The BASE value of the micro-logic nervousness block, given to every new record.
int32_t InitialNervousness();

// Allocates and initialises a record of the given kind with identifier `id` (0 = the next free
// one, negative = a crate). Returns nullptr when the table is full, the slot is taken or the
// kind is unknown; the record is entered in `UnitTable` or pushed on `CrateList`.
pjednotka NewUnitRecord(const TCreationBlock& block, uint8_t kind, int32_t id);
// Reserves an identifier for a unit still to come (the building a script's builder will erect):
// one given back before, else the next new one; 0 when the table is full. The slot stays empty.
int32_t ReserveUnitId();
// Gives a reserved identifier whose slot stayed empty back, for the next unit created with id 0.
void ReturnUnitId(int32_t id);
// Forgets the identifiers given back (the world is cleared: they belong to its numbering).
void ClearReturnedUnitIds();
// The identifiers given back and not yet handed out again, lowest first (a saved game keeps them).
std::vector<int32_t> ReturnedUnitIdList();
// A building record with id 0 that is not entered in `UnitTable` (remembered fog images).
pjednotka NewDetachedBuildingRecord(const TCreationBlock& block);

// Frees a record and what it owns. Does not touch `UnitTable` or `CrateList`.
void FreeUnitRecord(pjednotka u);
// Takes a crate out of `CrateList` (without freeing it); false when it is not listed.
bool UnlinkCrate(pjednotka crate);

// The unit with identifier id, or nullptr when id is outside 1..UnitCount or the slot is empty.
inline pjednotka UnitById(int32_t id) {
  return (id >= 1 && id <= UnitCount) ? UnitTable[id] : nullptr;
}

// Frees every record of the table and the crate list and clears the counters and the changed
// flag. The reset routine of the unit table.
void ResetUnitTable();

}  // namespace zk

namespace zk {
// The slots of the table for the hook listing.
THookSlots UnitRecordHookSlots();
}  // namespace zk
