// Creating units: one creation check and one creator per kind. A check tests a creation record
// against the map and the units already there and leaves the reason of a refusal in
// CreationErrorText; the creator assumes a passed check. Also the later type and weapon changes
// that rebuild a unit in place, remote-control links, and the hex lists of building shapes.
#pragma once
#include "engine/foundation/UHookSlots.h"
#include <cstdint>
#include <string>

#include "engine/world/UUnitTable.h"

namespace zk {

struct HexList;

extern std::string CreationErrorText;
// The damage values a new oil crate takes.
extern int32_t CrateDamageValues[3];

struct thumancreate : TCreationBlock {
  std::string name;
  uint8_t sex = 1;
  uint8_t class_ = 1;
  uint8_t importance = 0;
  uint8_t portraitMode = 0;
  std::string gallery;
  int32_t face = 0;
  TXichtPortret* portraitObject = nullptr;
  int32_t randomSeed = 0;
  int32_t attr[2] = {};
  int32_t basicSkill[4] = {};
  int32_t skillOrExperience[4] = {};
  bool isExperience = false;
  int32_t lastMission = 0;
  int32_t aggressivity = 0;
  pjednotka boardVehicle = nullptr;
  bool crawl = false;
  char speaker = 0;
  bool noSkillCap = false;
};

struct TVehicleCreate : TCreationBlock {
  int32_t chassis = 0, engine = 0, control = 0, weapon = 0;
  int32_t fuel = 100;  // percent of the capacity, negative = minus the amount
  pjednotka driver = nullptr;
  int32_t extra = 0;
};

struct TBuildingCreate : TCreationBlock {
  int32_t type = 0;
  uint8_t level = 0;
  int16_t base = 0;  // negative: found a new base for this building
  pjednotka mason = nullptr;
  uint8_t labKind1 = 0, labKind2 = 0;
  HexList* shape = nullptr;  // owned by the record until CreateBuilding takes it over
  bool siteUsable = false;
  ~TBuildingCreate();
};

struct TCrateCreate : TCreationBlock {
  int32_t amount = 0;
  bool fall = false;
  uint8_t crateType = 1;
  bool delayed = false;
  TCrateCreate() { id = -1; }
};

// Hex lists; every list returned is new and belongs to the caller.
HexList* NewHexList(int32_t n);
HexList* NewHexListLike(const HexList* list);
void FreeHexList(HexList*& list);
HexList* RotateHexList(const HexList* list, int32_t dir);
HexList* OffsetHexList(const HexList* list, int32_t dx, int32_t dy);
HexList* UnionHexLists(const HexList* a, const HexList* b);
HexList* HexListBorder(const HexList* list);
// packed = (x & 0xFFFF) | (y << 16). Raises std::runtime_error("Shape error (in_shape)") for a
// list count outside 1..1000.
int32_t PackHex(int32_t x, int32_t y);
bool HexInList(int32_t packed, const HexList* list);

bool CheckCreateIdent(const TCreationBlock& block);
bool CanCreateHuman(thumancreate& rec);
bool CanCreateVehicle(TVehicleCreate& rec);
bool CanCreateBuilding(TBuildingCreate& rec, bool returnShape, int32_t& code, bool checkExplored);
bool CanCreateCrate(TCrateCreate& rec);

pjednotka CreateHuman(thumancreate& rec, bool dead);
// A new generated face for a person whose face does not come from the gallery: the seed, no
// gallery name, face 0, and when the person has a portrait, a new one made from the seed with its
// colours and colour code (the portrait seed counter keeps its value).
void RemakePersonFace(pjednotka p, int32_t seed);
pjednotka CreateVehicle(TVehicleCreate& rec);
pjednotka CreateBuilding(TBuildingCreate& rec);
pjednotka CreateBuildingForLoad(TBuildingCreate& rec);
pjednotka CreateCrate(TCrateCreate& rec);
pjednotka CreateBehemothPart(pjednotka owner, int32_t weapon, int32_t a, int32_t part, int32_t b);
pjednotka CreateDefaultVehicle(int32_t x, int32_t y, int32_t dir, int32_t side);

// A half or full laboratory that results takes labType (a building type) into its next
// specialisation slot.
void UpgradeBuildingType(pjednotka building, int32_t labType);
void RebuildBuildingAs(pjednotka building, int32_t type);
void ChangeUnitWeapon(pjednotka unit, int32_t weapon, bool keepOnMap);
bool LinkRemoteVehicle(pjednotka vehicle, pjednotka controller);
bool UnlinkRemoteVehicle(pjednotka vehicle);
void UnlinkRemoteVehiclesOf(pjednotka person);
void AssignUnitVoice(pjednotka person);
bool IsLocalOrSinglePlayer(const tclovek* u);

// Hooks of the parts other subsystems own (experience, portraits, pictures); empty by default.
struct TCreationHooks {
  void (*skillsFromExperience)(pjednotka p) = nullptr;
  void (*experienceFromSkills)(pjednotka p) = nullptr;
  void (*buildPortrait)(pjednotka p, TXichtPortret* object) = nullptr;
  void (*loadPictures)(pjednotka u) = nullptr;
  void (*addEventExperience)(pjednotka p, int32_t mission) = nullptr;
  // The faces' global portrait seed counter; without it creation keeps a counter of its own.
  int32_t* (*portraitSeedCounter)() = nullptr;
  // The two colours and the colour code read from the person's portrait.
  void (*portraitColours)(const tclovek* p, int32_t colours[2], std::string& colourCode) = nullptr;
  // The side colours of a vehicle's palettes, after it changed sides.
  void (*recolourVehiclePalettes)(pjednotka v) = nullptr;
};
extern TCreationHooks CreationHooks;

}  // namespace zk

namespace zk {
// The slots of the table for the hook listing.
THookSlots CreationHookSlots();
}  // namespace zk
