// The rule tables: global records filled once per run from the game-data definition files
// ("data\gameinit\*.txt", the ".wri" name tables and "buildings_anim.bin") and read-only after
// the load. Rows are read by number; every array is indexed by the numbers the rules use (rows
// from 1, sides and nations from 0) and checks its bounds (TRowArray). Texts are 8-bit
// (Windows-1252) strings; the name tables hold wide (UTF-16) strings.
#pragma once
#include "engine/world/TRowArray.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zk {

// ---- shared value records -------------------------------------------------------------------

struct HexOffset {
  int16_t x = 0;
  int16_t y = 0;
  bool operator==(const HexOffset&) const = default;
};

// A list of hex offsets: shapes, entrances and borders. `count` always equals pairs.size().
struct HexList {
  int32_t count = 0;
  std::vector<HexOffset> pairs;
  const HexOffset& operator[](int32_t i) const { return pairs.at(static_cast<std::size_t>(i)); }
};

// One attack variant, shared by person classes, building types and weapons. damage, eff and
// anim are indexed 1 to 3; anim[2] serves as the attack's weapon kind.
struct tdefattack {
  int32_t minRange = 0;
  int32_t range = 0;
  TRowArray<int32_t, 1, 3> damage;
  TRowArray<int32_t, 1, 3> eff;
  int32_t frequency1 = 0;
  int32_t frequency2 = 0;
  TRowArray<uint8_t, 1, 3> anim;
};

// ---- objects, sides, grounds, grass, nations ------------------------------------------------

struct tdefobjects {
  std::string objectLabel, xCoordLabel, yCoordLabel, directionLabel, frameLabel, randomLabel;
};

struct tdefside {
  std::string name;
  int32_t color = 0;              // 0x00BBGGRR
  int32_t minimapColor = 0;
  int32_t minimapLightColor = 0;  // derived from minimapColor
  int32_t defaultNation = 0;      // -1 when not given
};

struct tdefsides {
  std::string sideLabel;
  TRowArray<tdefside, 0, 8> sides;
};

struct tdefground {
  std::string name;
  int32_t dummyColor = 0;
  int32_t reserved = 0;
};

struct tdefgrounds {
  std::string groundLabel;
  TRowArray<tdefground, 1, 20> grounds;
};

struct tdefgrasstype {
  std::string name;
  uint8_t untrampledCount = 0;
  uint8_t trampledCount = 0;
  TRowArray<std::string, 0, 15> untrampled;  // each at most 16 characters
  TRowArray<std::string, 0, 15> trampled;
};

struct tdefgrass {
  TRowArray<tdefgrasstype, 1, 10> types;
};

struct tdefnation {
  std::string name;  // multi-language text; first language from its third character to ")"
  std::string symbol;
};

struct tdefnations {
  std::string nationLabel;
  TRowArray<tdefnation, 0, 3> nations;  // 0 nature, 1 American, 2 Arabian, 3 Russian
};

// ---- people ---------------------------------------------------------------------------------

struct tdefhumancolor {
  std::string name;
};
struct tdefattribute {
  std::string name;
};
struct tdefskill {
  std::string name;
};
struct tdefgender {
  std::string name;
  std::string symbol;
};

struct tdefclass {
  std::string name;
  int32_t classType = 0;  // 1 soldier, 2 engineer, 3 mechanic, 4 scientist, 5 noble, 6 apeman, 7 critter, 8 tiger
  int32_t nation = 0;     // 0 to 3, or -1: symbols and fall directions for nations 1 to 3
  TRowArray<TRowArray<std::string, 1, 2>, 0, 3> symbols;  // [nation][variant]
  TRowArray<TRowArray<bool, 1, 2>, 0, 3> symbolExists;
  int32_t armorBonusValue = 0, speedBonusValue = 0, sightBonusValue = 0;
  uint8_t armorBonus = 0, speedBonus = 0, sightBonus = 0;
  int32_t animCount = 0;
  TRowArray<TRowArray<int32_t, 1, 2>, 0, 3> fallDirections;  // [nation][variant]
  int32_t attackCount = 0;
  TRowArray<tdefattack, 1, 3> attacks;
  int32_t selX = 0, selY = 0;
  std::string soundName;
  bool soundCycle = false;
};

struct tdefhuman {
  std::string humanLabel, nameLabel, descriptionLabel;
  int32_t sight = 0;
  std::string colorsLabel;
  TRowArray<tdefhumancolor, 1, 2> colors;
  std::string classLabel;
  TRowArray<tdefclass, 1, 21> classes;
  std::string genderLabel;
  TRowArray<tdefgender, 1, 2> genders;  // 1 male, 2 female
  std::string attributesLabel;
  TRowArray<tdefattribute, 1, 2> attributes;  // 1 stamina, 2 speed
  std::string skillsLabel;
  TRowArray<tdefskill, 1, 4> skills;  // 1 combat, 2 engineering, 3 mechanical, 4 scientistic
};

// ---- buildings ------------------------------------------------------------------------------

// One 30-byte drawing item of a building phase; its meaning lies with the building renderer.
using TBuildingAnimItem = std::array<uint8_t, 30>;

struct tdefbuildingdirection {
  int32_t count = 0;                       // 0 to 21; equals items.size()
  std::vector<TBuildingAnimItem> items;
};

struct tdefbuildingphase {
  bool isB = false, isM = false, isW = false, isO = false;
  int32_t value1 = 0, value2 = 0;
  TRowArray<tdefbuildingdirection, 0, 5> directions;
};

struct tdefbuilding {
  std::string name;
  std::string ident;
  uint8_t nation = 0;
  int32_t kind = 0;
  bool isExtension = false;  // kind 16 to 25
  int32_t upgradedFrom = -1;
  int32_t upgradedTo = -1;   // a kind number
  int32_t cans = 0;
  int32_t oil = 0;
  int32_t siberium = 0;
  int32_t power = 0;
  int32_t defense = 1;
  bool hasAttack = false;
  tdefattack attack;
  int32_t time = 0;
  uint8_t technology = 0;
  uint8_t humans = 0;
  uint8_t reserved = 0;  // footprint kind copied by creation; 0: the type's own shape
  bool passable = false;
  int32_t flekType = 0;
  HexList shape;
  HexList entrances;
  int32_t bPhaseCount = 0;
  int32_t selX = 0, selY = -30;
  int32_t animValue = 0;
  int32_t phaseCount = 0;
  TRowArray<std::shared_ptr<const tdefbuildingphase>, 0, 20> phases;
};

struct tdefbuildingeffect {
  int32_t kind = 0;  // 0 "N", 1 "P", 2 "K"
  std::string name;
};

struct tdefbuildings {
  std::string buildingLabel;
  std::string buildingSymbolLabel;
  TRowArray<tdefbuilding, 1, 100> buildings;
  TRowArray<tdefbuildingeffect, 0, 300> effects;
};

// ---- vehicles -------------------------------------------------------------------------------

struct tdefwheel {
  std::string name;
  int32_t kind = 0;  // 1 wheel, 2 track, 3 special, 4 hover
  int32_t value = 0;
};

struct tdefchassisanim {
  TRowArray<int32_t, 1, 3> animEngine;
  TRowArray<int32_t, 1, 5> animControl;
};

struct tdefchassis {
  std::string name, symbol;
  uint8_t nation = 255;
  uint8_t movementType = 0;
  int32_t wheelCount = 0;
  TRowArray<uint8_t, 1, 8> wheelNumbers;
  uint8_t trampleType = 0;
  TRowArray<int32_t, 1, 2> trampleCover;      // by footprint point weight 1, 2
  TRowArray<int32_t, 1, 2> trampleStiffness;
  std::string riderSymbol;
  uint8_t vehicleType = 1;
  uint8_t unitSize = 0;
  uint8_t weight = 0;
  int32_t cans = 0, oil = 0, siberium = 0;
  int32_t time = 0;
  std::string soundName;
  bool soundType = false;
  int32_t speed = 0;
  int32_t defend = 0;
  int32_t protection = 0;
  int32_t producedIn = -1;
  uint8_t technology = 0;
  TRowArray<tdefchassisanim, 1, 2> anim;
  int32_t selX = 0, selY = 0;
};

struct tdefengine {
  std::string name, symbol;
  TRowArray<bool, 1, 100> chassisAllowed;
  int32_t cans = 0, oil = 0, siberium = 0;
  int32_t time = 0;
  int32_t weightMin = 0, weightMax = 0;
  std::string soundName;
  bool soundType = false;
  int32_t producedIn = -1;
  uint8_t technology = 0;
};

struct tdefcontrol {
  std::string name, symbol;
  int32_t cans = 0, oil = 0, siberium = 0;
  int32_t time = 0;
  int32_t weightMin = 0, weightMax = 0;
  TRowArray<bool, 1, 100> chassisAllowed;
  int32_t producedIn = -1;
  uint8_t technology = 0;
};

struct tdefweapon {
  std::string name, symbol;
  uint8_t nation = 0;
  bool hasAttack = false;
  bool modifyChassis = false;
  tdefattack attack;
  int32_t sight = 0;
  uint8_t rotateType = 0;
  uint8_t dischargeType = 0;
  int32_t cans = 0, oil = 0, siberium = 0;
  int32_t time = 0;
  int32_t weightMin = 0, weightMax = 0;
  std::string soundName;
  bool soundType = false;
  int32_t producedIn = -1;
  uint8_t technology = 0;
  int32_t selX = 0, selY = 0;
};

struct tdefvehicles {
  std::string vehiclesLabel;
  std::string speedLabel;
  TRowArray<tdefwheel, 1, 50> wheels;
  std::string chassisLabel;
  TRowArray<tdefchassis, 1, 100> chassis;
  std::string enginesLabel;
  TRowArray<tdefengine, 1, 5> engines;    // 1 combustion, 2 solar, 3 siberite
  std::string controlsLabel;
  TRowArray<tdefcontrol, 1, 5> controls;  // 1 manual, 2 remote, 3 computer, 4 rider, 5 apeman
  std::string weaponLabel;
  TRowArray<tdefweapon, 1, 200> weapons;
  TRowArray<std::string, 1, 10> fireSymbols;
};

// ---- environment elements and shapes --------------------------------------------------------

struct tpictureoffset {
  int32_t x = 0;
  int32_t y = 0;
};

struct tdefenviroment {
  std::string name, symbol, ident;
  uint8_t set = 0;
  uint8_t type = 0;  // 2 single tree, 3 boulder
  int32_t count = 0;
  int32_t animCount = 0;
  bool defined = false;
  bool ground = false, obstacle = false, destroy = false, camera = false;
  int32_t branchFirmnessMin = 0, branchFirmnessMax = 0;
  int32_t firmnessMin = 0, firmnessMax = 0;
  TRowArray<HexList, 1, 400> pictureShapes;
  TRowArray<tpictureoffset, 1, 400> pictureOffsets;
};

struct tdefenviroments {
  std::string enviromentLabel, enviromentSymbolLabel;
  std::string reservedText1, reservedText2, reservedText3;  // left empty by the loader
  TRowArray<tdefenviroment, 1, 100> sets;  // element types
  TRowArray<std::string, 1, 100> setNames;
};

// ---- micro-logic, technologies, upgrades ----------------------------------------------------

struct tdefmicrologic {
  // NERVOUSNESS
  int32_t nervousnessBase = 0, nervousnessIncr = 0, koefMoving = 0, koefFree = 0, koefWaiting = 0;
  // HOMESICKNESS
  int32_t homesicknessDistance = 0, homesicknessDelay = 0;
  // SEARCHING
  int32_t substTargetCount = 0, substTargetIncr = 0, maxJob = 0, minPlan = 0;
  // WAITING
  int32_t waitCannot = 0, waitAttack = 0, waitSomeone = 0, waitFollow = 0;
  // JOBS_REGISTRING
  int32_t jobAttacker = 0, jobVictim = 0, attIncr = 0, attMax = 0;
  int32_t lightlyWounded = 0, seriouslyWounded = 0, dying = 0, woundDecrInterval = 0;
  int32_t lightlyDamaged = 0, seriouslyDamaged = 0, burning = 0, damageDecrInterval = 0;
  int32_t lightlyDestroyed = 0, seriouslyDestroyed = 0, falling = 0, destroyingDecrInterval = 0;
};

struct tdeftech {
  std::string name;
  std::string text;  // left empty by the loader
  TRowArray<bool, 1, 3> nations;
  uint8_t lab = 0;
  TRowArray<uint8_t, 1, 2> requiresTech;  // REQUIRES: prerequisite technologies, 0 for none
  int16_t time = 0;
  uint8_t order = 0;  // position of its TECHNOLOGY line in the section, from 1
};

struct tdefupgrade {
  TRowArray<int32_t, 0, 3> levels;
  TRowArray<int32_t, 0, 3> tech;  // slot 0 is always 0
  bool uhp = false, uvp = false, ubp = false, los = false;
};

// ---- biographies, explosions, exclamations, voices, music -----------------------------------

struct tdefnationality {
  std::string code;  // at most 2 characters
  TRowArray<uint16_t, 1, 4> cumulative;
};

struct tdefexplosion {
  std::string name;
  int32_t speed = 0;
  std::string sound;
  TRowArray<bool, 1, 13> types;
};

struct texclamationitem {
  uint8_t target = 0;
  int8_t next = 0;
};

struct tdefexclamation {
  std::string name;  // at most 2 characters
  bool log = false, display = false, enemy = false, fade = false, hint = false;
  TRowArray<TRowArray<texclamationitem, 1, 35>, 1, 3> groups;
  uint8_t groupCount = 0;
};

struct tdefvoice {
  uint8_t value = 0;
  std::string name;  // at most 255 characters
};

struct tdefmusic {
  int8_t musicNation = 0;  // 0 to 5
  int8_t mood = 0;         // 0 auto, 1 combat, 2 prep, 3 recon, 4 victory, 5 menu
  std::string wav;
};

// ---- game constants of the special abilities ------------------------------------------------

// A damage triple, indexed 1 to 3 like an attack's damage.
using TDamageTriple = TRowArray<int32_t, 1, 3>;

struct tdefgameconstants {
  int32_t invisibledelay = 50;
  int32_t teleportdelay = 60;
  int32_t hackdelay = 175;
  int32_t contaminatedelay = 300;
  int32_t timelapser_intensity = 700;
  int32_t timelapser_maxlimit = 1000;
  int32_t timelapser_minlimit = 150;
  int32_t timeshifting_strength = 900;
  int32_t timeshifting_duration = 200;
  int32_t timeshifting_range = 5;
  int32_t timeshifting_minlimit = 50;
  int32_t contamination_duration = 6000;
  int32_t contamination_range = 10;
  int32_t contamination_period = 10;
  TDamageTriple contamination_damage;
  TDamageTriple contamination_explosiondamage;
  int32_t siberiterocket_range = 25;
  int32_t siberiterocket_ruinrange = 20;
  int32_t siberiteexplosion_totaldestroyrange = 4;
  int32_t siberiteexplosion_duration = 125;
  TDamageTriple siberiteexplosion_damage;
  int32_t siberiteexplosion_contamination_duration = 6000;
  int32_t siberiteexplosion_contamination_range = 20;
  int32_t siberiteexplosion_contamination_period = 10;
  TDamageTriple siberiteexplosion_contamination_damage;

  tdefgameconstants();  // sets the triples to their built-in defaults
};

// ---- name tables ----------------------------------------------------------------------------

struct tExclamationsText {
  std::u16string text;
};

// ---- the global tables ----------------------------------------------------------------------

extern tdefobjects defobjects;
extern tdefsides defsides;
extern tdefgrounds defgrounds;
extern tdefgrass defgrass;
extern tdefnations defnations;
extern tdefhuman defhuman;
extern tdefbuildings defbuildings;
extern tdefvehicles defvehicles;
extern tdefenviroments defenviroments;
extern TRowArray<HexList, 1, 10> shapeTable;
extern tdefmicrologic defmicrologic;
extern TRowArray<tdeftech, 1, 72> deftech;
extern TRowArray<tdefupgrade, 1, 50> defupgrades;

extern TRowArray<tdefnationality, 0, 28> nationalities;
extern TRowArray<std::string, 1, 4000> bioNames;
extern TRowArray<uint16_t, 1, 6501> nameIndex;
// [nationality 1..28][category 1..3][band + 1, 1..5]: position of the bucket's last entry.
extern TRowArray<TRowArray<TRowArray<int32_t, 1, 5>, 1, 3>, 1, 28> nameBucketEnds;
extern TRowArray<uint8_t, 1, 4> bandProbability;  // cumulative after the load

extern TRowArray<tdefexplosion, 1, 50> defexplosions;
extern int32_t explosionCount;
extern TRowArray<tdefexclamation, 1, 60> defexclamations;
extern int32_t exclamationCount;
extern TRowArray<tdefvoice, 1, 35> defvoices;
extern int32_t voiceCount;
extern TRowArray<tdefmusic, 1, 60> defmusic;
extern int16_t musicCount;
extern TRowArray<TRowArray<uint16_t, 0, 5>, 0, 5> musicCounts;  // [music nation][mood]

extern tdefgameconstants defgameconstants;

// Name tables (index 0 exists and is usable).
extern TRowArray<std::u16string, 0, 72> techNames;
extern TRowArray<std::u16string, 0, 50> buildNames;
extern TRowArray<std::u16string, 0, 30> peopleNames;
extern TRowArray<std::u16string, 0, 10> bonusNames;
// [part kind: 0 chassis, 1 engine, 2 control, 3 weapon, 4 spare][number]
extern TRowArray<TRowArray<std::u16string, 0, 100>, 0, 4> vehicleNames;
// Sorted by key without regard to letter case.
extern std::vector<std::pair<std::string, tExclamationsText>> exclamationTexts;

// Highest rows named so far in the current section (the counters of the loader).
extern int32_t highestSide, highestGround, highestGrass, highestNation;
extern int32_t highestHumanColor, highestClass, highestGender, highestAttribute, highestSkill;
extern int32_t highestBuilding;
extern int32_t highestWheel, highestChassis, highestEngine, highestControl, highestWeapon;
extern int32_t highestEnviroment;
extern uint8_t highestTech;
extern int32_t highestUpgrade;

// Bytes of memory the whole load allocated.
extern int32_t gameInitHeapUsed;

// Returns every table, counter and name table to its state at program start (all zero, the game
// constants at their built-in defaults). For tests and for a fresh load.
void ResetRuleTables();

}  // namespace zk
