/*
 * Holds the storage of the global rule tables and the code that puts them back to their starting
 * state. The section parsers write into these objects directly, together with the row counters
 * next to them, so tables and counters have to be reset as one. ResetRuleTables does this by hand,
 * object by object: a table, counter or label added here needs its own line there, or values of an
 * earlier load stay behind in the next one.
 */
#include "engine/world/RuleTables.h"

#include "engine/world/GameInitReader.h"

namespace zk {

// The triples are filled here by index, while the single constants have their defaults in the
// class. Assigning an empty value runs this constructor too, which is how ResetRuleTables brings
// the defaults back.
tdefgameconstants::tdefgameconstants() {
  contamination_damage[1] = 10;
  contamination_damage[2] = 10;
  contamination_damage[3] = 0;
  contamination_explosiondamage[1] = 1500;
  contamination_explosiondamage[2] = 1200;
  contamination_explosiondamage[3] = 900;
  siberiteexplosion_damage[1] = 2000;
  siberiteexplosion_damage[2] = 20000;
  siberiteexplosion_damage[3] = 17000;
  siberiteexplosion_contamination_damage[1] = 2000;
  siberiteexplosion_contamination_damage[2] = 2000;
  siberiteexplosion_contamination_damage[3] = 0;
}

tdefobjects defobjects;
tdefsides defsides;
tdefgrounds defgrounds;
tdefgrass defgrass;
tdefnations defnations;
tdefhuman defhuman;
tdefbuildings defbuildings;
tdefvehicles defvehicles;
tdefenviroments defenviroments;
TRowArray<HexList, 1, 10> shapeTable;
tdefmicrologic defmicrologic;
TRowArray<tdeftech, 1, 72> deftech;
TRowArray<tdefupgrade, 1, 50> defupgrades;

// Row 0 belongs to no nationality; it stays zero as the base for the totals of row 1.
TRowArray<tdefnationality, 0, 28> nationalities;
TRowArray<std::string, 1, 4000> bioNames;
// Larger than bioNames because a name has one entry for each of its groups. InsertBioName also
// writes one place past the last entry when it shifts, so 6500 entries fit.
TRowArray<uint16_t, 1, 6501> nameIndex;
TRowArray<TRowArray<TRowArray<int32_t, 1, 5>, 1, 3>, 1, 28> nameBucketEnds;
TRowArray<uint8_t, 1, 4> bandProbability;

TRowArray<tdefexplosion, 1, 50> defexplosions;
int32_t explosionCount = 0;
TRowArray<tdefexclamation, 1, 60> defexclamations;
int32_t exclamationCount = 0;
TRowArray<tdefvoice, 1, 35> defvoices;
int32_t voiceCount = 0;
TRowArray<tdefmusic, 1, 60> defmusic;
int16_t musicCount = 0;
TRowArray<TRowArray<uint16_t, 0, 5>, 0, 5> musicCounts;

tdefgameconstants defgameconstants;

TRowArray<std::u16string, 0, 72> techNames;
TRowArray<std::u16string, 0, 50> buildNames;
TRowArray<std::u16string, 0, 30> peopleNames;
TRowArray<std::u16string, 0, 10> bonusNames;
TRowArray<TRowArray<std::u16string, 0, 100>, 0, 4> vehicleNames;
std::vector<std::pair<std::string, tExclamationsText>> exclamationTexts;

int32_t highestSide = 0, highestGround = 0, highestGrass = 0, highestNation = 0;
int32_t highestHumanColor = 0, highestClass = 0, highestGender = 0, highestAttribute = 0, highestSkill = 0;
int32_t highestBuilding = 0;
int32_t highestWheel = 0, highestChassis = 0, highestEngine = 0, highestControl = 0, highestWeapon = 0;
int32_t highestEnviroment = 0;
uint8_t highestTech = 0;
int32_t highestUpgrade = 0;

int32_t gameInitHeapUsed = 0;

namespace {
// Overwrites a table row by row, so the temporary is the size of one row and not of the whole
// table.
template <typename Table>
void ResetRows(Table& table) {
  for (auto& row : table) row = {};
}
}  // namespace

void ResetRuleTables() {
  defobjects = {};
  defsides = {};
  defgrounds = {};
  defgrass = {};
  defnations = {};
  defhuman = {};
  // The buildings, vehicles and environment records are cleared member by member instead of in one
  // assignment, so a new member of theirs must be added to this list.
  defbuildings.buildingLabel.clear();
  defbuildings.buildingSymbolLabel.clear();
  ResetRows(defbuildings.buildings);
  ResetRows(defbuildings.effects);
  defvehicles.vehiclesLabel.clear();
  defvehicles.speedLabel.clear();
  defvehicles.chassisLabel.clear();
  defvehicles.enginesLabel.clear();
  defvehicles.controlsLabel.clear();
  defvehicles.weaponLabel.clear();
  ResetRows(defvehicles.wheels);
  ResetRows(defvehicles.chassis);
  ResetRows(defvehicles.engines);
  ResetRows(defvehicles.controls);
  ResetRows(defvehicles.weapons);
  ResetRows(defvehicles.fireSymbols);
  defenviroments.enviromentLabel.clear();
  defenviroments.enviromentSymbolLabel.clear();
  defenviroments.reservedText1.clear();
  defenviroments.reservedText2.clear();
  defenviroments.reservedText3.clear();
  ResetRows(defenviroments.sets);  // one row at a time: the record is large
  ResetRows(defenviroments.setNames);
  ResetRows(shapeTable);
  defmicrologic = {};
  ResetRows(deftech);
  ResetRows(defupgrades);
  ResetRows(nationalities);
  ResetRows(bioNames);
  ResetRows(nameIndex);
  ResetRows(nameBucketEnds);
  ResetRows(bandProbability);
  ResetRows(defexplosions);
  explosionCount = 0;
  ResetRows(defexclamations);
  exclamationCount = 0;
  ResetRows(defvoices);
  voiceCount = 0;
  ResetRows(defmusic);
  musicCount = 0;
  ResetRows(musicCounts);
  defgameconstants = {};
  ResetRows(techNames);
  ResetRows(buildNames);
  ResetRows(peopleNames);
  ResetRows(bonusNames);
  // A row here is the whole name list of one part kind.
  ResetRows(vehicleNames);
  exclamationTexts.clear();
  highestSide = highestGround = highestGrass = highestNation = 0;
  highestHumanColor = highestClass = highestGender = highestAttribute = highestSkill = 0;
  highestBuilding = 0;
  highestWheel = highestChassis = highestEngine = highestControl = highestWeapon = 0;
  highestEnviroment = 0;
  highestTech = 0;
  highestUpgrade = 0;
  gameInitHeapUsed = 0;
  // Must go with the clearing of nameIndex and nameBucketEnds above: without it the next load
  // would be refused as having a second NAMES block.
  ResetBioLoadState();
}

}  // namespace zk
