// VEHICLES: wheels and tracks, chassis, engines, controls and weapons.
#include "engine/world/GameInitReader.h"

#include <utility>

namespace zk {

namespace {

// A keyword of the data and the number stored for it. Two words may share a number, as Halftracked
// and Behemoth do among the movement types.
struct TEnumWord {
  const char* word;
  uint8_t value;
};

// Compares the next word with the table entries in order, letter case included, and returns the
// number of the first match. There is no fallback value: an unknown word raises an error made of
// message and the word, and the end of the data is spelled out in its place.
template <size_t N>
uint8_t ReadEnum(const TEnumWord (&words)[N], const char* message) {
  const std::string word = ReadWord();
  for (const auto& w : words)
    if (word == w.word) return w.value;
  RaiseDefinitionError(message + (IsEndWord(word) ? std::string("(end of file)") : word));
}

const TEnumWord kMovementTypes[] = {{"Wheeled", 1}, {"Tracked", 2},       {"Halftracked", 3},    {"Behemoth", 3},
                                    {"Foot", 4},    {"Special_Wheel", 5}, {"Special_tracks", 6}, {"Hover", 7}};
const TEnumWord kVehicleTypes[] = {{"Combined", 1}, {"Behemoth", 2}, {"Mastodont", 3}};
// The stored number is a code and not the size itself: the word 7 is stored as 3 and 19 as 5.
// CUSTOM gives 0, the same value ResetChassis sets for a chassis without a UNIT_SIZE.
const TEnumWord kUnitSizes[] = {{"1", 1}, {"2", 2}, {"7", 3}, {"10", 4}, {"19", 5}, {"CUSTOM", 0}};
const TEnumWord kTrampleTypes[] = {{"Trike", 1}, {"Small", 2},    {"Big", 3},
                                   {"Behemoth", 4}, {"Hover", 5}, {"Mastodont", 6}};
const TEnumWord kRotateTypes[] = {{"Firm", 1},      {"Limited", 2}, {"Free", 3}, {"Free_gyro", 4},
                                  {"Bulldozer", 5}, {"Head", 6},    {"Rotate", 7}};
const TEnumWord kDischargeTypes[] = {{"R2", 1}, {"R3", 2}, {"K6", 3}};

// One word; a "+" at position k allows chassis k.
void ReadChassisMask(TRowArray<bool, 1, 100>& allowed) {
  const std::string word = ReadWord();
  // The word describes the whole set, so earlier permissions go first and chassis beyond its
  // length stay forbidden. With -+-+ only chassis 2 and 4 are allowed, since position 0 stands for
  // chassis 1.
  allowed.Fill(false);
  for (size_t k = 0; k < word.size(); ++k)
    if (word[k] == '+') allowed[static_cast<long long>(k) + 1] = true;
}

void ParseWheelsAndTracks() {
  highestWheel = 0;
  for (;;) {
    const std::string word = ReadWord();
    if (word == "END_OF_WHEELS_AND_TRACKS") return;
    // Left without a value because each branch either sets it or raises an error that does not
    // return.
    int32_t kind;
    if (word == "WHEEL") kind = 1;
    else if (word == "TRACK") kind = 2;
    else if (word == "SPEC") kind = 3;
    else if (word == "HOVER") kind = 4;
    else RaiseUnexpected(word, " in VEHICLES WHEELS AND TRACKS");
    const int32_t n = ReadInt();
    // Indexing comes before RaiseHighest, so a number outside 1 to 50 is stopped before it can
    // become the highest row.
    tdefwheel& w = defvehicles.wheels[n];
    RaiseHighest(highestWheel, n);
    w.value = ReadInt();
    w.name = ReadWord();
    w.kind = kind;
  }
}

// Sets the starting values for a CHASSIS_TYPE line. Time, speed, defend, protection, wheel
// numbers, trample values, animation and selection offsets are not touched, so a chassis named
// twice keeps those from its first description unless the second gives them again.
void ResetChassis(tdefchassis& c) {
  c.name.clear();
  c.symbol.clear();
  c.nation = 255;
  c.movementType = 0;
  c.wheelCount = 0;
  c.trampleType = 0;
  c.riderSymbol.clear();
  c.vehicleType = 1;
  c.unitSize = 0;
  c.weight = 0;
  c.cans = c.oil = c.siberium = 0;
  c.soundName = "none";
  c.soundType = false;
  c.producedIn = -1;
  c.technology = 0;
}

// Repairs divide by a chassis's DEFEND: every chassis the section names must have one above 0.
void CheckChassisDefend(const TRowArray<bool, 1, 100>& named) {
  for (int32_t n = 1; n <= 100; ++n)
    if (named[n] && defvehicles.chassis[n].defend <= 0)
      RaiseDefinitionError("CHASSIS_TYPE " + std::to_string(n) + " needs a DEFEND above 0 in VEHICLES CHASSIS");
}

// CHASSIS_TYPE selects the current row, and the keywords after it write to that row until the next
// CHASSIS_TYPE. Keywords ahead of the first one go to row 1, which is not marked as named by that.
void ParseChassis() {
  for (auto& c : defvehicles.chassis) c.name.clear();
  highestChassis = 0;
  int32_t current = 1;
  TRowArray<bool, 1, 100> named;
  for (;;) {
    const std::string word = ReadWord();
    if (word == "END_OF_CHASSIS") {
      // The check waits for the end word because DEFEND may stand anywhere after its CHASSIS_TYPE.
      CheckChassisDefend(named);
      return;
    }
    if (word == "CHASSIS_LABEL") {
      defvehicles.chassisLabel = ReadWord();
      continue;
    }
    if (word == "CHASSIS_TYPE") {
      const int32_t n = ReadInt();
      // Numbers above 100 get this message; those below 1 are left to the bounds check of the
      // chassis table on the next line.
      if (n > 100) RaiseDefinitionError("cislo>maxchassis!");
      ResetChassis(defvehicles.chassis[n]);
      named[n] = true;
      RaiseHighest(highestChassis, n);
      current = n;
      continue;
    }
    tdefchassis& c = defvehicles.chassis[current];
    // ReadTextKey does the reading itself when the word is one of these keys, so the branch body
    // is empty and the chain ends there.
    if (ReadTextKey(word, {{"NAME", &c.name},
                           {"SYMBOL", &c.symbol},
                           {"RIDER_SYMBOL", &c.riderSymbol},
                           {"SOUND_NAME", &c.soundName}})) {
    } else if (word == "NATION") c.nation = ReadNation();
    else if (word == "MOVEMENT_TYPE") c.movementType = ReadEnum(kMovementTypes, "unknow movement type! ");
    else if (word == "VEHICLE_TYPE") c.vehicleType = ReadEnum(kVehicleTypes, "unknow vehicle type! ");
    else if (word == "UNIT_SIZE") c.unitSize = ReadEnum(kUnitSizes, "unknow unit size! ");
    else if (word == "WHEELS") {
      const int32_t n = ReadInt();
      // wheelNumbers has eight places, so the count is checked before it is stored and before the
      // loop uses it.
      CheckRange(n, 0, 8);
      c.wheelCount = n;
      for (int32_t i = 1; i <= n; ++i) c.wheelNumbers[i] = ReadByte();
    } else if (word == "TRAMPLE") {
      c.trampleType = ReadEnum(kTrampleTypes, "unknow trample type! ");
      // Cover and stiffness alternate in the data: after the type word, 10 20 30 40 gives cover 10
      // and 30, stiffness 20 and 40.
      c.trampleCover[1] = ReadInt();
      c.trampleStiffness[1] = ReadInt();
      c.trampleCover[2] = ReadInt();
      c.trampleStiffness[2] = ReadInt();
    } else if (word == "WEIGHT") c.weight = ReadByte();
    else if (word == "SPEED") c.speed = ReadInt();
    else if (word == "DEFEND") c.defend = ReadInt();
    else if (word == "OIL") c.oil = ReadInt();
    else if (word == "SIBERIUM") c.siberium = ReadInt();
    else if (word == "CANS") c.cans = ReadInt();
    else if (word == "TIME") c.time = ReadInt();
    else if (word == "PROTECTION") c.protection = ReadInt();
    else if (word == "PRODUCED_IN") c.producedIn = ReadInt();
    else if (word == "SOUND_TYPE") c.soundType = ReadIsOne();
    else if (word == "TECHNOLOGY") c.technology = ReadByte();
    else if (word == "SEL_XY") {
      c.selX = ReadInt();
      c.selY = ReadInt();
    } else if (word == "ANIM_ENGINE") {
      // Six numbers, the three of the first variant and then the three of the second: 1 2 3 4 5 6
      // puts 4 5 6 into anim[2]. ANIM_CONTROL has the same order with five numbers for each
      // variant.
      for (int a = 1; a <= 2; ++a)
        for (int i = 1; i <= 3; ++i) c.anim[a].animEngine[i] = ReadInt();
    } else if (word == "ANIM_CONTROL") {
      for (int a = 1; a <= 2; ++a)
        for (int i = 1; i <= 5; ++i) c.anim[a].animControl[i] = ReadInt();
    } else {
      RaiseUnexpected(word, " in VEHICLES CHASSIS");
    }
  }
}

// The fields engines and controls share, and their keywords.
template <typename Part>
bool ReadPartField(Part& p, const std::string& word) {
  // A text key is read inside the condition and falls through to the final return true. When no
  // keyword fits, false comes back with nothing read from the data, so the caller can still try
  // the word elsewhere.
  if (ReadTextKey(word, {{"NAME", &p.name}, {"SYMBOL", &p.symbol}})) {
  } else if (word == "OIL") p.oil = ReadInt();
  else if (word == "SIBERIUM") p.siberium = ReadInt();
  else if (word == "CANS") p.cans = ReadInt();
  else if (word == "TIME") p.time = ReadInt();
  else if (word == "PRODUCED_IN") p.producedIn = ReadInt();
  else if (word == "WEIGHT") {
    p.weightMin = ReadInt();
    p.weightMax = ReadInt();
  } else if (word == "TECHNOLOGY") p.technology = ReadByte();
  else if (word == "CHASSIS") ReadChassisMask(p.chassisAllowed);
  else return false;
  return true;
}

// Covers only fields that engines and controls have in common. Time, weights and the chassis mask
// keep their values, and sounds are left to the extra callback because controls have none.
template <typename Part>
void ResetPart(Part& p) {
  p.name.clear();
  p.symbol.clear();
  p.cans = p.oil = p.siberium = 0;
  p.producedIn = -1;
  p.technology = 0;
}

// Reads the ENGINES or the CONTROLS block, which differ only in their words, their table and a few
// fields. Those fields belong to extra, which is called in two ways: with a null word to reset
// them in a new row, and with a keyword to read one, returning false if it does not know the word.
template <typename Rows, typename Extra>
void ParseParts(Rows& rows, int32_t& highest, std::string& label, const char* labelWord, const char* rowWord,
                const char* endWord, const char* suffix, Extra extra) {
  highest = 0;
  int32_t current = 1;
  for (;;) {
    const std::string word = ReadWord();
    if (word == endWord) return;
    if (word == labelWord) {
      label = ReadWord();
    } else if (word == rowWord) {
      current = ReadInt();
      auto& row = rows[current];
      RaiseHighest(highest, current);
      ResetPart(row);
      extra(row, nullptr);
    } else if (!ReadPartField(rows[current], word) && !extra(rows[current], &word)) {
      RaiseUnexpected(word, suffix);
    }
  }
}

// Clears hasAttack but leaves the attack record as it is, so the record counts only while
// hasAttack is true. Nation, sight, discharge type, time and selection offsets also keep their
// values.
void ResetWeapon(tdefweapon& w) {
  w.name.clear();
  w.symbol.clear();
  w.weightMin = w.weightMax = 0;
  w.rotateType = 0;
  w.hasAttack = false;
  w.producedIn = -1;
  w.technology = 0;
  w.soundName = "none";
  w.soundType = false;
  w.cans = w.oil = w.siberium = 0;
  w.modifyChassis = false;
}

void ParseWeapons() {
  highestWeapon = 0;
  int32_t current = 1;
  for (;;) {
    const std::string word = ReadWord();
    if (word == "END_OF_WEAPONS") return;
    if (word == "WEAPON_LABEL") {
      defvehicles.weaponLabel = ReadWord();
      continue;
    }
    // Fire symbols have their own numbers, 1 to 10, and do not depend on the current weapon, so
    // they may stand between the lines of a weapon without changing it.
    if (word == "FIRE_SYMBOL") {
      const int32_t i = ReadInt();
      defvehicles.fireSymbols[i] = ReadWord();
      continue;
    }
    if (word == "WEAPON_TYPE") {
      current = ReadInt();
      // The bounds check of this index comes before RaiseHighest, so a number outside 1 to 200
      // does not reach highestWeapon.
      ResetWeapon(defvehicles.weapons[current]);
      RaiseHighest(highestWeapon, current);
      continue;
    }
    tdefweapon& w = defvehicles.weapons[current];
    if (ReadTextKey(word, {{"NAME", &w.name}, {"SYMBOL", &w.symbol}, {"SOUND_NAME", &w.soundName}})) {
    } else if (word == "WEIGHT") {
      w.weightMin = ReadInt();
      w.weightMax = ReadInt();
    } else if (word == "NATION") w.nation = ReadNation();
    else if (word == "ROTATE_TYPE") w.rotateType = ReadEnum(kRotateTypes, "unknow rotate type! ");
    else if (word == "DISCHARGE") w.dischargeType = ReadEnum(kDischargeTypes, "unknow discharge type! ");
    else if (word == "SIGHT") w.sight = ReadInt();
    else if (word == "OIL") w.oil = ReadInt();
    else if (word == "SIBERIUM") w.siberium = ReadInt();
    else if (word == "CANS") w.cans = ReadInt();
    else if (word == "TIME") w.time = ReadInt();
    else if (word == "PRODUCED_IN") w.producedIn = ReadInt();
    else if (word == "MODIFY_CHASSIS") w.modifyChassis = ReadIsOne();
    else if (word == "SOUND_TYPE") w.soundType = ReadIsOne();
    else if (word == "ATTACK") {
      // The block itself has no flag, so this is what tells a weapon with an attack from one whose
      // attack record is only left over or empty.
      w.hasAttack = true;
      ReadAttackBlock(w.attack, "VEHICLES WEAPONS");
    } else if (word == "TECHNOLOGY") w.technology = ReadByte();
    else if (word == "SEL_XY") {
      w.selX = ReadInt();
      w.selY = ReadInt();
    } else {
      RaiseUnexpected(word, " in VEHICLES WEAPONS");
    }
  }
}

}  // namespace

// Hands each block to its parser, which reads up to and including its own end word, so the next
// word here is again a block name, a label or the end of the section. The blocks may come in any
// order, because none of the parsers looks up rows of another block.
void ParseVehicles() {
  for (;;) {
    const std::string word = ReadWord();
    if (word == "END_OF_VEHICLES") return;
    if (ReadTextKey(word, {{"VEHICLES_LABEL", &defvehicles.vehiclesLabel}, {"SPEED_LABEL", &defvehicles.speedLabel}})) {
    } else if (word == "CHASSIS") {
      ParseChassis();
    } else if (word == "WHEELS_AND_TRACKS") {
      ParseWheelsAndTracks();
    } else if (word == "CONTROLS") {
      ParseParts(defvehicles.controls, highestControl, defvehicles.controlsLabel, "CONTROLS_LABEL", "CONTROL_TYPE",
                 "END_OF_CONTROLS", " in VEHICLES CONTROLS", [](tdefcontrol&, const std::string*) { return false; });
    } else if (word == "ENGINES") {
      ParseParts(defvehicles.engines, highestEngine, defvehicles.enginesLabel, "ENGINES_LABEL", "ENGINE_TYPE",
                 "END_OF_ENGINES", " in VEHICLES ENGINES", [](tdefengine& e, const std::string* word) {
                   // A null word means that a new engine row has just been opened: set the sound
                   // defaults and read nothing.
                   if (!word) {
                     e.soundName = "none";
                     e.soundType = false;
                     return true;
                   }
                   if (*word == "SOUND_NAME") e.soundName = ReadWord();
                   else if (*word == "SOUND_TYPE") e.soundType = ReadIsOne();
                   else return false;
                   return true;
                 });
    } else if (word == "WEAPONS") {
      ParseWeapons();
    } else {
      RaiseUnexpected(word, " in VEHICLES");
    }
  }
}

}  // namespace zk
