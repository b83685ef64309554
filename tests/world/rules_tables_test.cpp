// Defaults, row selection and the derived values of each rule table.
#include "engine/world/VehicleCombination.h"
#include "tests/world/rules_test_util.h"

namespace zk::rulestest {
namespace {

using Tables = RulesTest;

// ErrorOf returns an empty string when the lines load, so a search for any non-empty part is false
// then, and an error that fails to appear fails the test instead of passing silently.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(Tables, SidesGroundsGrassAndNations) {
  // The first NAME in GROUNDS and the one in NATIONS stand before a row is selected. Both land in
  // row 1, while SIDES selects its row before its first value.
  Load({"GAMEINIT", "SIDES", "SIDE 1", "NAME One", "MINIMAP_COLOR 000000", "SIDE 2", "MINIMAP_COLOR #00ff10",
        "DEFAULT_NATION 3", "COLOR FF", "END_OF_SIDES",
        "GROUNDS", "NAME First", "GROUND 4", "NAME Rock", "GROUND 5", "DUMMY_COLOR 00102030", "ACTIONS a b",
        "END_OF_ACTIONS", "END_OF_GROUNDS",
        "GRASS", "GRASS_TYPE 2", "UNTRAMPLED 0", "TRAMPLED 2 short abcdefghijklmnopqrst", "END_OF_GRASS",
        "NATIONS", "NAME E(Americans)", "SYMBOL am", "NATION 0", "END_OF_NATIONS", "END_OF_GAMEINIT"});
  const tdefside& one = defsides.sides[1];
  // Black still gives a light colour: a channel of 0 becomes 178.5, rounded to 178, in red, green
  // and blue alike.
  EXPECT_EQ(one.minimapLightColor, 178 | (178 << 8) | (178 << 16));
  EXPECT_EQ(one.defaultNation, -1);
  const tdefside& two = defsides.sides[2];
  // The text reads blue, green, red from left to right, and red goes to the lowest byte. Red 0x10
  // is 16, and 16 x 0.3 + 178.5 = 183.3, stored as 183; green 255 stays 255. The leading # changes
  // nothing.
  EXPECT_EQ(two.minimapLightColor, 183 | (255 << 8) | (178 << 16));  // red 0x10, green 0xFF, blue 0
  EXPECT_EQ(two.defaultNation, 3);
  // COLOR is read as hexadecimal, so FF gives 255; DEFAULT_NATION above is the plain number 3.
  EXPECT_EQ(two.color, 255);
  EXPECT_EQ(highestSide, 2);
  EXPECT_EQ(defgrounds.grounds[1].name, "First");  // ground 1 is current at the start
  // Ground 4 has no DUMMY_COLOR line, so this is the colour a row gets by default. Ground 5 below
  // keeps its given colour as written, without the lightening that the minimap colour gets.
  EXPECT_EQ(defgrounds.grounds[4].dummyColor, 144 | (112 << 8) | (80 << 16));
  EXPECT_EQ(defgrounds.grounds[5].dummyColor, 0x102030);
  EXPECT_EQ(highestGround, 5);
  EXPECT_EQ(defgrass.types[2].untrampledCount, 0);
  EXPECT_EQ(defgrass.types[2].trampledCount, 2);
  // The second word has 20 letters and is cut to 16. Index 1 is the second word because this list
  // counts from 0, unlike the table rows.
  EXPECT_EQ(defgrass.types[2].trampled[1], "abcdefghijklmnop");
  EXPECT_EQ(defnations.nations[1].name, "E(Americans)");  // nation 1 is current at the start
  // Nation 1 has a name but was never selected by a NATION line, so it does not raise the highest
  // number; NATION 0 leaves it at 0.
  EXPECT_EQ(highestNation, 0);

  // The section is written on one line with spaces, so line ends do not matter to it. The loop
  // adds 17 words to match the count of 17.
  std::string seventeen = "GAMEINIT GRASS UNTRAMPLED 17";
  for (int i = 0; i < 17; ++i) seventeen += " w";
  EXPECT_THROW(ParseGameInitData(seventeen), EReadException);
}

TEST_F(Tables, MinimapLightColourIsRoundedHalfToEven) {
  Load({"GAMEINIT", "SIDES", "SIDE 0", "MINIMAP_COLOR 00FF0001", "END_OF_SIDES", "END_OF_GAMEINIT"});
  // 1 + 254 x 0.7 = 178.8 -> 179; 0 -> 178.5 -> 178; 255 stays.
  EXPECT_EQ(defsides.sides[0].minimapLightColor, 179 | (178 << 8) | (255 << 16));
}

TEST_F(Tables, PeopleClasses) {
  // The lines are ordered on purpose: class 1 gets values before a CLASS line, class 2 has its
  // NATION after SYMBOLS, and class 3 has it before them, so that the effect of the order can be
  // checked.
  Load({"GAMEINIT", "PEOPLE", "SIGHT 11", "CLASSES", "CLASS_TYPE 4", "NAME Early", "CLASS 2", "NAME Soldier",
        "CLASS_TYPE 1", "SYMBOLS a1 a2 b1 b2 c1 c2", "FALL_DIRECTIONS 1 2 3 4 5 0", "ARMOR_BONUS 3 40",
        "SOUND_NAME shout", "SOUND_CYCLE 2", "ATTACK 1 RANGE 5 END_OF_ATTACK", "NATION American",
        "CLASS 3", "NATION American", "SYMBOLS x1 x2", "FALL_DIRECTIONS 4 6", "SOUND_CYCLE 1", "END_OF_CLASSES",
        "GENDERS", "NAME First", "SYMBOL m", "GENDER 2", "NAME Female", "END_OF_GENDERS",
        "SKILLS", "SKILL 4 NAME Science", "END_OF_SKILLS", "END_OF_PEOPLE", "END_OF_GAMEINIT"});
  EXPECT_EQ(defhuman.sight, 11);
  EXPECT_EQ(defhuman.classes[1].name, "Early");  // before the first CLASS line: class 1
  EXPECT_EQ(defhuman.classes[1].classType, 4);
  // This is a reference into the global table, not a copy. The checks after the second Load below
  // therefore see the row as that load left it.
  const tdefclass& soldier = defhuman.classes[2];
  // The six symbols fill rows 1 to 3 in pairs: a1 a2, b1 b2, c1 c2. Row 0 stays empty and its
  // existence flags stay false.
  EXPECT_EQ(soldier.symbols[1][1], "a1");
  EXPECT_EQ(soldier.symbols[3][2], "c2");
  EXPECT_EQ(soldier.symbols[0][1], "");
  EXPECT_FALSE(soldier.symbolExists[0][1]);
  // The fall directions use the same pairs: 1 2, then 3 4, then 5 0, so row 2, column 2 holds 4.
  EXPECT_EQ(soldier.fallDirections[2][2], 4);
  EXPECT_EQ(soldier.nation, 1);  // NATION after SYMBOLS does not move them
  EXPECT_EQ(soldier.symbols[1][2], "a2");
  EXPECT_EQ(soldier.armorBonus, 3);
  EXPECT_EQ(soldier.armorBonusValue, 40);
  // SOUND_CYCLE 2 gives false here and SOUND_CYCLE 1 gives true for class 3, so a value other than
  // 0 is not enough to set it.
  EXPECT_FALSE(soldier.soundCycle);
  EXPECT_EQ(soldier.selY, -30);
  const tdefclass& third = defhuman.classes[3];
  EXPECT_EQ(third.symbols[1][1], "x1");
  // Two symbols fill one row, and the rows after it stay empty rather than repeating x1 and x2.
  EXPECT_EQ(third.symbols[2][1], "");
  EXPECT_EQ(third.fallDirections[1][2], 6);
  EXPECT_TRUE(third.soundCycle);
  EXPECT_EQ(third.soundName, "none");
  EXPECT_EQ(highestClass, 3);
  // The NAME and SYMBOL lines come before GENDER 2, so gender 1 receives them, as with the
  // classes.
  EXPECT_EQ(defhuman.genders[1].name, "First");
  EXPECT_EQ(defhuman.genders[1].symbol, "m");
  EXPECT_EQ(defhuman.skills[4].name, "Science");

  // A second CLASS line keeps the attacks and the class type, and loses name, symbols, bonuses, sound.
  Load({"GAMEINIT", "PEOPLE", "CLASSES", "CLASS 2", "END_OF_CLASSES", "END_OF_PEOPLE", "END_OF_GAMEINIT"});
  // Load does not reset the tables; SetUp and TearDown do. What is left of class 2 here comes from
  // the first load, so a reset between the two loads would defeat these checks.
  EXPECT_EQ(soldier.classType, 1);
  EXPECT_EQ(soldier.attacks[1].range, 5);
  EXPECT_EQ(soldier.name, "");
  EXPECT_EQ(soldier.symbols[1][1], "");
  EXPECT_EQ(soldier.armorBonusValue, 0);
  EXPECT_EQ(soldier.soundName, "none");
  EXPECT_EQ(soldier.nation, -1);

  Load({"GAMEINIT", "NATIONS", "NATION 0", "NATION 1 NAME E(Americans)", "END_OF_NATIONS", "END_OF_GAMEINIT"});
  EXPECT_TRUE(Contains(ErrorOf({"GAMEINIT", "PEOPLE", "CLASSES", "NATION 5", "SYMBOLS a b"}), "Range check error"));
  // 256 is one more than a byte holds; it must be refused, not cut to 0.
  EXPECT_TRUE(Contains(ErrorOf({"GAMEINIT", "PEOPLE", "CLASSES", "SPEED_BONUS 256 1"}), "Range check error"));
  EXPECT_EQ(ErrorOf({"GAMEINIT", "PEOPLE", "COLORS", "SHADE 1"}),
            "Unexpected identifier SHADE in PEOPLE COLORS (at line 4)");
}

TEST_F(Tables, BuildingsAndTheirUpgradeLinks) {
  // Buildings 1 and 2 share nation 1 and have kinds 7 and 8, which makes them an upgrade pair.
  // Building 3 has kind 8 too but belongs to nation 2, so it must stay unlinked.
  Load({"GAMEINIT", "BUILDINGS", "BUILDING 1", "IDENT lab", "NAME Half", "NATION 1", "KIND 7", "OBSTACLE 0",
        "CANS 10", "MATERIAL 12", "TIME 50", "FLEK_TYPE 3", "SHAPE 2 0 0 1 0", "ATTACK 9", "PHASE 1 2 3",
        "BUILDING 2", "NATION 1", "KIND 8", "UPGRADED_FROM 3",
        "BUILDING 3", "NATION 2", "KIND 8",
        "BUILDING 4", "NATION 1", "KIND 16", "OBSTACLE 1",
        "BUILDING 5", "KIND 26", "ATTACK_BROSK RANGE 4 END_OF_ATTACK", "END_OF_BUILDINGS",
        "BUILDINGS_EFECTS", "N none", "K fire", "END_OF_BUILDINGS_EFECTS", "END_OF_GAMEINIT"});
  const auto& b = defbuildings.buildings;
  // The links hold kinds, not row numbers: building 1 points to 8, the kind of building 2, and
  // building 2 points back to 7.
  EXPECT_EQ(b[1].upgradedTo, 8);
  EXPECT_EQ(b[2].upgradedFrom, 7);   // derived, overriding UPGRADED_FROM
  EXPECT_EQ(b[3].upgradedFrom, -1);  // another nation
  // The flag is stored inverted: OBSTACLE 0 makes a building passable and OBSTACLE 1 makes it not
  // passable.
  EXPECT_TRUE(b[1].passable);
  EXPECT_FALSE(b[4].passable);
  // CANS 10 and MATERIAL 12 write the same field, so the later line wins.
  EXPECT_EQ(b[1].cans, 12);
  // Being an extension follows from the kind: 16 is one and 26 is not, without a line in the file
  // that says so.
  EXPECT_TRUE(b[4].isExtension);
  EXPECT_FALSE(b[5].isExtension);
  EXPECT_TRUE(b[5].hasAttack);
  EXPECT_EQ(b[5].attack.range, 4);
  // Building 2 has no line for defence or selection height, so 1 and -30 are the defaults of a
  // selected row.
  EXPECT_EQ(b[2].defense, 1);
  EXPECT_EQ(b[2].selY, -30);
  // SHAPE starts with the number of hexes, here 2, followed by two numbers for each: 0 0 and 1 0.
  EXPECT_EQ(b[1].shape.count, 2);
  EXPECT_EQ(highestBuilding, 5);
  // Effects are numbered from 0 in file order, so K fire, the second line, is at index 1. Its
  // letter is stored as the number 2, and an unlisted letter such as Q below is an error.
  EXPECT_EQ(defbuildings.effects[1].kind, 2);
  EXPECT_EQ(defbuildings.effects[1].name, "fire");

  // A second BUILDING line empties the name but keeps ident, time, flek type and obstacle flag.
  Load({"GAMEINIT", "BUILDINGS", "BUILDING 1", "END_OF_BUILDINGS", "END_OF_GAMEINIT"});
  EXPECT_EQ(b[1].name, "");
  EXPECT_EQ(b[1].ident, "lab");
  EXPECT_EQ(b[1].time, 50);
  EXPECT_EQ(b[1].flekType, 3);
  EXPECT_TRUE(b[1].passable);
  EXPECT_EQ(b[1].shape.count, 0);

  // There is no current building before the first BUILDING line, so an early NAME is refused. In
  // CLASSES the same order writes to class 1.
  EXPECT_TRUE(Contains(ErrorOf({"GAMEINIT", "BUILDINGS", "NAME Early"}), "Range check error"));
  EXPECT_EQ(ErrorOf({"GAMEINIT", "BUILDINGS_EFECTS", "Q smoke"}), "Unexpected identifier Q in EFECTS (at line 3)");
}

const char* const kChassisHead[] = {"GAMEINIT", "VEHICLES", "CHASSIS"};

TEST_F(Tables, VehicleParts) {
  // The values are chosen so that a word or number stored as a code differs from its text where
  // possible, such as UNIT_SIZE 10, which becomes 4.
  Load({"GAMEINIT", "VEHICLES", "WHEELS_AND_TRACKS", "TRACK 3 12 Belt", "END_OF_WHEELS_AND_TRACKS",
        "CHASSIS", "CHASSIS_TYPE 4", "NAME Tank", "NATION Russian", "MOVEMENT_TYPE Behemoth",
        "VEHICLE_TYPE Mastodont", "UNIT_SIZE 10", "TRAMPLE Big 1 2 3 4", "WHEELS 2 3 3", "WEIGHT 2", "DEFEND 50",
        "ANIM_ENGINE 1 2 3 4 5 6", "END_OF_CHASSIS",
        "ENGINES", "ENGINE_TYPE 2", "CHASSIS +", "WEIGHT 1 3", "SOUND_NAME hum", "ENGINE_TYPE 3", "END_OF_ENGINES",
        "CONTROLS", "CONTROL_TYPE 1", "CHASSIS -+-+", "END_OF_CONTROLS",
        "WEAPONS", "FIRE_SYMBOL 2 flash", "WEAPON_TYPE 7", "ROTATE_TYPE Free_gyro", "DISCHARGE K6",
        "ATTACK RANGE 8 END_OF_ATTACK", "MODIFY_CHASSIS 1", "END_OF_WEAPONS", "END_OF_VEHICLES", "END_OF_GAMEINIT"});
  const tdefvehicles& v = defvehicles;
  // TRACK is stored as kind 2 in the wheels table. Its two numbers are the row, 3, and the value,
  // 12.
  EXPECT_EQ(v.wheels[3].kind, 2);
  EXPECT_EQ(v.wheels[3].value, 12);
  EXPECT_EQ(v.wheels[3].name, "Belt");
  const tdefchassis& c = v.chassis[4];
  // A nation is given as a word and stored as its number: Russian is 3 here, and American is 1 in
  // the class test.
  EXPECT_EQ(c.nation, 3);
  EXPECT_EQ(c.movementType, 3);
  EXPECT_EQ(c.vehicleType, 3);
  EXPECT_EQ(c.unitSize, 4);
  EXPECT_EQ(c.trampleType, 3);
  // The four numbers after Big are two pairs of cover and stiffness, 1 2 and 3 4, stored from
  // index 1.
  EXPECT_EQ(c.trampleCover[1], 1);
  EXPECT_EQ(c.trampleStiffness[1], 2);
  EXPECT_EQ(c.trampleCover[2], 3);
  EXPECT_EQ(c.trampleStiffness[2], 4);
  // The first number after WHEELS is the count, 2, and two wheel numbers follow it.
  EXPECT_EQ(c.wheelCount, 2);
  EXPECT_EQ(c.anim[2].animEngine[1], 4);
  EXPECT_EQ(c.producedIn, -1);
  EXPECT_EQ(c.soundName, "none");
  EXPECT_EQ(highestChassis, 4);
  // Character n of the mask stands for chassis n, counted from 1. A chassis past the end of the
  // mask is not allowed, so a single + admits chassis 1 and leaves out chassis 2.
  EXPECT_TRUE(v.engines[2].chassisAllowed[1]);
  EXPECT_FALSE(v.engines[2].chassisAllowed[2]);
  EXPECT_EQ(v.engines[2].soundName, "hum");
  EXPECT_FALSE(v.engines[3].chassisAllowed[1]);  // no CHASSIS line: none
  // In -+-+ the plus signs stand at positions 2 and 4, so chassis 1 is refused while 2 and 4 are
  // allowed.
  EXPECT_FALSE(v.controls[1].chassisAllowed[1]);
  EXPECT_TRUE(v.controls[1].chassisAllowed[2]);
  EXPECT_TRUE(v.controls[1].chassisAllowed[4]);
  EXPECT_EQ(v.fireSymbols[2], "flash");
  EXPECT_EQ(v.weapons[7].rotateType, 4);
  EXPECT_EQ(v.weapons[7].dischargeType, 3);
  EXPECT_TRUE(v.weapons[7].hasAttack);
  EXPECT_TRUE(v.weapons[7].modifyChassis);
  EXPECT_EQ(v.weapons[7].soundName, "none");

  // A new CHASSIS section empties every chassis name and keeps the other fields.
  Load({"GAMEINIT", "VEHICLES", "CHASSIS", "END_OF_CHASSIS", "END_OF_VEHICLES", "END_OF_GAMEINIT"});
  // The section names no chassis, so the highest number falls from 4 to 0, although the weight of
  // row 4 is still there.
  EXPECT_EQ(c.name, "");
  EXPECT_EQ(c.weight, 2);
  EXPECT_EQ(highestChassis, 0);
  (void)kChassisHead;
}

TEST_F(Tables, VehicleErrors) {
  struct Case {
    // The word arrays behind these lists live as long as the array of cases, because the cases are
    // initialized in place with braces. A Case copied out of it would not carry the words along.
    std::initializer_list<const char*> lines;
    const char* message;
  };
  const Case cases[] = {
      {{"GAMEINIT", "VEHICLES", "CHASSIS", "CHASSIS_TYPE 101"}, "cislo>maxchassis! (at line 4)"},
      {{"GAMEINIT", "VEHICLES", "CHASSIS", "MOVEMENT_TYPE Flying"}, "unknow movement type! Flying (at line 4)"},
      {{"GAMEINIT", "VEHICLES", "CHASSIS", "VEHICLE_TYPE Cart"}, "unknow vehicle type! Cart (at line 4)"},
      {{"GAMEINIT", "VEHICLES", "CHASSIS", "UNIT_SIZE 3"}, "unknow unit size! 3 (at line 4)"},
      {{"GAMEINIT", "VEHICLES", "CHASSIS", "TRAMPLE Huge"}, "unknow trample type! Huge (at line 4)"},
      {{"GAMEINIT", "VEHICLES", "WEAPONS", "ROTATE_TYPE Spin"}, "unknow rotate type! Spin (at line 4)"},
      {{"GAMEINIT", "VEHICLES", "WEAPONS", "DISCHARGE R9"}, "unknow discharge type! R9 (at line 4)"},
      {{"GAMEINIT", "VEHICLES", "ENGINES", "SPEED 4"}, "Unexpected identifier SPEED in VEHICLES ENGINES (at line 4)"},
      {{"GAMEINIT", "VEHICLES", "CONTROLS", "SOUND_NAME x"},
       "Unexpected identifier SOUND_NAME in VEHICLES CONTROLS (at line 4)"},
      {{"GAMEINIT", "VEHICLES", "WHEELS_AND_TRACKS", "SKI 1 2 x"},
       "Unexpected identifier SKI in VEHICLES WHEELS AND TRACKS (at line 4)"},
      // Repairs divide by DEFEND: a chassis the section names must have one above 0.
      {{"GAMEINIT", "VEHICLES", "CHASSIS", "CHASSIS_TYPE 5", "NAME Cart", "END_OF_CHASSIS"},
       "CHASSIS_TYPE 5 needs a DEFEND above 0 in VEHICLES CHASSIS (at line 6)"},
  };
  for (const auto& c : cases) {
    // A load that fails keeps what it had stored so far, so the tables are emptied to stop one
    // case from affecting the next.
    ResetRuleTables();
    EXPECT_EQ(ErrorOf(c.lines), c.message);
  }
  EXPECT_TRUE(Contains(ErrorOf({"GAMEINIT", "VEHICLES", "CHASSIS", "WHEELS 9"}), "Range check error"));
  // The two ends fail differently: 0 gives the general range error, while 101 has its own message
  // in the cases above.
  EXPECT_TRUE(Contains(ErrorOf({"GAMEINIT", "VEHICLES", "CHASSIS", "CHASSIS_TYPE 0"}), "Range check error"));
  // The plus is character 101 of the mask, one past the highest chassis number, 100.
  std::string longMask = "GAMEINIT VEHICLES ENGINES CHASSIS " + std::string(100, '-') + "+";
  EXPECT_THROW(ParseGameInitData(longMask), EReadException);
}

TEST_F(Tables, VehicleCombinationCodes) {
  // The rows are filled by hand, without a file. No chassis mask is set, so weights, nations and
  // the part numbers alone decide the results below.
  auto& v = defvehicles;
  v.chassis[1].weight = 2;
  v.chassis[1].nation = 1;
  v.chassis[2].weight = 2;
  v.chassis[2].nation = 3;
  v.chassis[3].weight = 2;
  v.chassis[3].nation = 2;
  // The three chassis weigh 2. The engines accept exactly 2 and the controls 1 to 3, so these
  // parts fit until a range is changed further down.
  for (int e = 1; e <= 5; ++e) v.engines[e].weightMin = 2, v.engines[e].weightMax = 2;
  for (int k = 1; k <= 5; ++k) v.controls[k].weightMin = 1, v.controls[k].weightMax = 3;
  v.weapons[2] = {};
  v.weapons[2].weightMin = 1;
  v.weapons[2].weightMax = 3;
  v.weapons[2].nation = 1;
  v.weapons[4].weightMin = 1;
  v.weapons[4].weightMax = 3;
  v.weapons[4].nation = 3;
  v.weapons[31].weightMin = 1;
  v.weapons[31].weightMax = 3;
  v.weapons[31].nation = 2;
  // Weapons 5 and 6 miss the chassis weight of 2 on either side: 5 needs at least 3 and gives 477,
  // 6 takes at most 1 and gives 478.
  v.weapons[5].weightMin = 3;
  v.weapons[5].weightMax = 3;
  v.weapons[6].weightMin = 1;
  v.weapons[6].weightMax = 1;
  struct Case {
    int chassis, engine, control, weapon;
    bool fits;
    int text;
  };
  // Text 471 marks a fit, and a chassis or weapon of 0 gives no text. The weight is judged before
  // the nation, since weapons 5 and 6 have no nation set and still report weight. With weapon 4
  // the control is judged before the engine: engine 2 with control 2 gives 480, with control 1 it
  // gives 481, and engine 1 with control 1 fits. A weapon of -3 passes as a fit.
  const Case cases[] = {
      {1, 1, 1, 2, true, 471},   {0, 1, 1, 2, false, 0},    {1, 1, 1, 0, false, 0},  {1, -1, 1, 2, false, 472},
      {1, 1, 1, 5, false, 477},  {1, 1, 1, 6, false, 478},  {3, 1, 2, 31, false, 479}, {3, 1, 1, 31, true, 471},
      {2, 2, 2, 4, false, 480},  {2, 2, 1, 4, false, 481},  {2, 1, 1, 4, true, 471},  {1, 1, 1, 4, false, 482},
      {1, 1, 1, -3, true, 471},
  };
  for (const auto& c : cases) {
    const auto r = CheckVehicleCombination(c.chassis, c.engine, c.control, c.weapon);
    // EXPECT does not stop the loop, so the four part numbers are printed to show which
    // combination failed.
    EXPECT_EQ(r.fits, c.fits) << c.chassis << " " << c.engine << " " << c.control << " " << c.weapon;
    EXPECT_EQ(r.textNumber, c.text) << c.chassis << " " << c.engine << " " << c.control << " " << c.weapon;
  }
  // One bound is broken at a time: first the minimum 3 lies above the weight 2, then the minimum
  // goes back to 0 and the maximum 1 lies below it. Leaving the minimum at 3 would keep both
  // bounds broken. The controls below follow the same steps.
  v.engines[3].weightMin = 3;
  EXPECT_EQ(CheckVehicleCombination(1, 3, 1, 2).textNumber, 473);
  v.engines[3].weightMin = 0;
  v.engines[3].weightMax = 1;
  EXPECT_EQ(CheckVehicleCombination(1, 3, 1, 2).textNumber, 474);
  v.controls[3].weightMin = 3;
  EXPECT_EQ(CheckVehicleCombination(1, 1, 3, 2).textNumber, 475);
  v.controls[3].weightMin = 0;
  v.controls[3].weightMax = 1;
  EXPECT_EQ(CheckVehicleCombination(1, 1, 3, 2).textNumber, 476);
  // Numbers too high for their table throw instead of returning a text, while the engine of -1
  // above is answered with 472.
  EXPECT_THROW(CheckVehicleCombination(101, 1, 1, 2), ERangeError);
  EXPECT_THROW(CheckVehicleCombination(1, 6, 1, 2), ERangeError);
  EXPECT_THROW(CheckVehicleCombination(1, 1, 6, 2), ERangeError);
  EXPECT_THROW(CheckVehicleCombination(1, 1, 1, 201), ERangeError);
}

TEST_F(Tables, EnviromentsAndShapes) {
  // Type 9 is marked beforehand and not named in the file, which shows that opening the section
  // clears old marks.
  defenviroments.sets[9].defined = true;
  Load({"GAMEINIT", "ENVIROMENTS", "ENVIROMENT_SET 3 Desert", "NAME Early", "ENVIROMENT_TYPE 2", "NAME Palm",
        "SET 3", "TYPE Single_tree", "OBSTACLE", "CAMERA", "NOCAMERA", "ZBUFFER", "PIC 5", "ENVIROMENT_TYPE 4",
        "TYPE Boulder", "SHAPE 1 0 0", "XY_OFF 3 -4", "FIRMNESS_RANGE 1 2", "END_OF_ENVIROMENTS",
        "SHAPES", "HEXES 1 0 0", "SHAPE_TYPE 10", "HEXES 2 0 0 0 1", "END_OF_SHAPES", "END_OF_GAMEINIT"});
  const auto& e = defenviroments.sets;
  EXPECT_FALSE(e[9].defined);
  EXPECT_TRUE(e[2].defined);
  EXPECT_EQ(e[1].name, "Early");
  // Type 1 received a name before the first ENVIROMENT_TYPE line, but only such a line marks a
  // type as defined.
  EXPECT_FALSE(e[1].defined);
  EXPECT_EQ(e[2].type, 2);
  EXPECT_TRUE(e[2].obstacle);
  // The flag words take no value and the last one wins, so NOCAMERA undoes CAMERA. That is also
  // why the 1 in OBSTACLE 1 is read as an unknown word below.
  EXPECT_FALSE(e[2].camera);
  EXPECT_EQ(e[4].type, 3);
  EXPECT_EQ(e[4].pictureShapes[5].count, 1);  // picture 5 named under the previous type
  EXPECT_EQ(e[4].pictureOffsets[5].y, -4);
  EXPECT_EQ(e[4].firmnessMax, 2);
  EXPECT_EQ(defenviroments.setNames[3], "Desert");
  EXPECT_EQ(highestEnviroment, 4);
  // HEXES before a SHAPE_TYPE line fills shape 1. Shape 10 is accepted and 11 is refused below.
  EXPECT_EQ(shapeTable[1].count, 1);
  EXPECT_EQ(shapeTable[10].count, 2);

  struct Case {
    std::initializer_list<const char*> lines;
    const char* message;
  };
  const Case cases[] = {
      {{"GAMEINIT", "ENVIROMENTS", "OBSTACLE 1"}, "Unexpected identifier 1 in ENVIROMENTS (at line 3)"},
      {{"GAMEINIT", "ENVIROMENTS", "ENVIROMENT_SET 101 x"}, "EnvSet out of range 101 in ENVIROMENTS (at line 3)"},
      {{"GAMEINIT", "ENVIROMENTS", "TYPE Cactus"}, "unknow enviroment type Cactus"},
      {{"GAMEINIT", "SHAPES", "SHAPE_TYPE 11"}, "in SHAPES_TYPE (at line 3)"},
  };
  // The messages are compared whole; the one for an unknown type carries neither a section nor a
  // line number.
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.lines), c.message);
  EXPECT_TRUE(Contains(ErrorOf({"GAMEINIT", "SHAPES", "SHAPE_TYPE 0", "HEXES 0"}), "Range check error"));
  EXPECT_TRUE(Contains(ErrorOf({"GAMEINIT", "ENVIROMENTS", "PIC 401", "SHAPE 0"}), "Range check error"));
}

TEST_F(Tables, MicrologicTechnologiesAndUpgrades) {
  Load({"GAMEINIT", "MICROLOGIC", "SEARCHING", "MAX_JOB 2000", "MIN_PLAN 16", "END_OF_SEARCHING", "WAITING",
        "FOLLOW 9", "END_OF_WAITING", "JOBS_REGISTRING", "FALLING 7", "END_OF_JOBS_REGISTRING", "END_OF_MICROLOGIC",
        "TECHNOLOGIES", "TECHNOLOGY 6", "NAME Radar", "NATIONS 1 0 2", "REQUIRES 2 4 5", "TIME -5", "LAB 12",
        "TECHNOLOGY 9", "REQUIRES 1 6", "TECHNOLOGY 6", "END_OF_TECHNOLOGIES",
        "UPGRADES", "UPGRADE 7", "LEVEL 0 10", "LEVEL 2 30", "LEVEL 4 99", "TECH 5 6 7", "UHP", "LOS",
        "UPGRADE 5", "LEVEL 1 3", "END_OF_UPGRADES", "END_OF_GAMEINIT"});
  EXPECT_EQ(defmicrologic.maxJob, 2000);
  EXPECT_EQ(defmicrologic.minPlan, 16);
  EXPECT_EQ(defmicrologic.waitFollow, 9);
  EXPECT_EQ(defmicrologic.falling, 7);
  const tdeftech& radar = deftech[6];
  EXPECT_EQ(radar.name, "Radar");
  EXPECT_TRUE(radar.nations[1]);
  EXPECT_FALSE(radar.nations[2]);
  // The numbers 1 0 2 are flags for nations 1 to 3, and anything but 0 counts as true, so the 2
  // sets nation 3.
  EXPECT_TRUE(radar.nations[3]);
  // The first number of REQUIRES is the count, so 2 4 5 means two technologies, 4 and 5, stored
  // from index 1.
  EXPECT_EQ(radar.requiresTech[1], 4);
  EXPECT_EQ(radar.requiresTech[2], 5);
  EXPECT_EQ(radar.time, -5);
  EXPECT_EQ(radar.lab, 12);
  // The TECHNOLOGY lines run 6, 9, 6, so the second visit to row 6 is the third line and gives it
  // order 3.
  EXPECT_EQ(radar.order, 3);  // the order of its second TECHNOLOGY line; the rest stays
  EXPECT_EQ(deftech[9].requiresTech[1], 6);
  EXPECT_EQ(deftech[9].requiresTech[2], 0);
  EXPECT_EQ(highestTech, 9);
  const tdefupgrade& u = defupgrades[7];
  EXPECT_EQ(u.levels[0], 10);
  // A level without a line takes the value of the level below it: 10 passes from 0 to 1, and 30
  // from 2 to 3. The 99 given for level 4 reaches none of them.
  EXPECT_EQ(u.levels[1], 10);
  EXPECT_EQ(u.levels[2], 30);
  EXPECT_EQ(u.levels[3], 30);
  EXPECT_EQ(u.tech[0], 0);
  EXPECT_EQ(u.tech[3], 7);
  EXPECT_TRUE(u.uhp);
  EXPECT_TRUE(u.los);
  EXPECT_FALSE(u.uvp);
  EXPECT_EQ(defupgrades[5].levels[1], 3);
  EXPECT_EQ(highestUpgrade, 7);

  // Row 5 named after the higher row 7 is not cleared; row 7 named first in a new section is.
  Load({"GAMEINIT", "UPGRADES", "UPGRADE 7", "UPGRADE 5", "LEVEL 3 8", "END_OF_UPGRADES", "END_OF_GAMEINIT"});
  EXPECT_EQ(defupgrades[7].levels[0], 0);
  // Row 5 ends up with values of two loads: 3 at level 1 from the first and 8 at level 3 from this
  // one.
  EXPECT_EQ(defupgrades[5].levels[1], 3);
  EXPECT_EQ(defupgrades[5].levels[3], 8);

  // Two required technologies fit, as for row 6 above; a count of 3 is refused.
  EXPECT_EQ(ErrorOf({"GAMEINIT", "TECHNOLOGIES", "TECHNOLOGY 12", "REQUIRES 3 1 2 3"}),
            "TECHNOLOGY 12 requires too much (at line 4)");
  EXPECT_TRUE(Contains(ErrorOf({"GAMEINIT", "TECHNOLOGIES", "NAME Early"}), "Range check error"));
  EXPECT_TRUE(Contains(ErrorOf({"GAMEINIT", "TECHNOLOGIES", "TECHNOLOGY 73"}), "Range check error"));
  EXPECT_TRUE(Contains(ErrorOf({"GAMEINIT", "UPGRADES", "UPGRADE 1", "LEVEL -1 5"}), "Range check error"));
  EXPECT_TRUE(Contains(ErrorOf({"GAMEINIT", "UPGRADES", "LEVEL 1 5"}), "Range check error"));
}

TEST_F(Tables, UpgradeDivisorsMustNeverBeZero) {
  struct Case {
    std::initializer_list<const char*> lines;
    const char* message;
  };
  // Each value lies just outside its range: 0 for a divisor, 99 where 100 is the least, 101 where
  // 100 is the most. In the first case levels 1 and 2 take the 100 of level 0, so level 3 is the
  // first to fail. The line reported is that of END_OF_UPGRADES.
  const Case cases[] = {
      {{"GAMEINIT", "UPGRADES", "UPGRADE 1", "LEVEL 0 100", "LEVEL 3 0", "END_OF_UPGRADES"},
       "UPGRADE 1 LEVEL 3 is 0, which cannot be the oil mine output divisor in UPGRADES (at line 6)"},
      {{"GAMEINIT", "UPGRADES", "UPGRADE 8", "LEVEL 0 99", "END_OF_UPGRADES"},
       "UPGRADE 8 LEVEL 0 is 99, which cannot be the production speed (a percentage of at least 100) in UPGRADES "
       "(at line 5)"},
      {{"GAMEINIT", "UPGRADES", "UPGRADE 36", "LEVEL 0 101", "END_OF_UPGRADES"},
       "UPGRADE 36 LEVEL 0 is 101, which cannot be the bleeding of protected wounded (a percentage of 1 to 100) "
       "in UPGRADES (at line 5)"},
  };
  for (const auto& c : cases) {
    ResetRuleTables();
    EXPECT_EQ(ErrorOf(c.lines), c.message);
  }
  // Rows a section does not name are checked when the whole load is done.
  ResetRuleTables();
  // Row 1 is still 0 here, yet the section loads because it names row 2 alone. CheckRuleDivisors
  // then finds row 1 and, having no line to point to, names the file.
  Load({"GAMEINIT", "UPGRADES", "UPGRADE 2", "LEVEL 0 5", "END_OF_UPGRADES", "END_OF_GAMEINIT"});
  try {
    CheckRuleDivisors();
    // Without this a check that raises nothing would let the test pass.
    ADD_FAILURE() << "no error";
  } catch (const EReadException& e) {
    EXPECT_EQ(std::string(e.what()),
              "UPGRADE 1 LEVEL 0 is 0, which cannot be the oil mine output divisor (data\\gameinit\\upgrades.txt)");
  }
}

TEST_F(Tables, Biographies) {
  Load({"GAMEINIT", "BIOGRAPHIES", "NATIONALITY", "USA 10 1 0 0", "AR 20 2 0 0", "RU 30 3 0 65000",
        "END_OF_NATIONALITY", "NAMES", "MALE_SURNAME", "Baker US1", "Clark US1AR2", "FEMALE_FIRST", "Mary US1",
        "MALE_SURNAME", "Adams US0", "Odd US1A", "END_OF_NAMES", "NAMES_PROB", "Freq_band 1 50", "ignored",
        "Freq_band 2 30", "Freq_band 3 20", "Freq_band 4 10", "END_OF_NAMES_PROB", "END_OF_BIOGRAPHIES",
        "END_OF_GAMEINIT"});
  // The code is cut to two letters, so USA becomes US, which is what the name lines use.
  EXPECT_EQ(nationalities[1].code, "US");
  EXPECT_EQ(nationalities[1].cumulative[1], 10);
  // Each column is a running total over the nationalities: 10, then 10 + 20 = 30, then 30 + 30 =
  // 60. The unused rows up to 28 repeat the last total.
  EXPECT_EQ(nationalities[2].cumulative[1], 30);
  EXPECT_EQ(nationalities[3].cumulative[1], 60);
  EXPECT_EQ(nationalities[3].cumulative[4], 65000);
  EXPECT_EQ(nationalities[4].code, "");
  EXPECT_EQ(nationalities[28].cumulative[1], 60);
  EXPECT_EQ(FindNationality("AR"), 2);
  EXPECT_EQ(FindNationality("XX"), 0);
  // Buckets in order: US surname band 0 (Adams), US surname band 1 (Baker, Clark, Odd),
  // US female band 1 (Mary), then AR surname band 2 (Clark).
  EXPECT_EQ(bioNames[4], "Adams");
  // The values are places in bioNames, which keeps file order: Baker 1, Clark 2, Mary 3, Adams 4,
  // Odd 5. Clark has two codes, US1 and AR2, so 2 appears twice. The single A at the end of Odd
  // adds no entry.
  const int expected[] = {4, 1, 2, 5, 3, 2};
  for (int p = 1; p <= 6; ++p) EXPECT_EQ(nameIndex[p], expected[p - 1]) << p;
  // The ends are running totals across the buckets, with band b at index b + 1. US surnames of
  // band 1 thus run from 1 + 1 to 4, the three entries Baker, Clark and Odd, and buckets after the
  // last entry stay at 6.
  EXPECT_EQ(nameBucketEnds[1][1][1], 1);
  EXPECT_EQ(nameBucketEnds[1][1][2], 4);
  EXPECT_EQ(nameBucketEnds[1][3][2], 5);
  EXPECT_EQ(nameBucketEnds[2][1][3], 6);
  EXPECT_EQ(nameBucketEnds[28][3][5], 6);
  EXPECT_EQ(bandProbability[1], 50);
  // The probabilities are added up as well: 50, 50 + 30 = 80, 80 + 20 = 100, 100 + 10 = 110. The
  // total need not be 100, but it may not pass 255.
  EXPECT_EQ(bandProbability[2], 80);
  EXPECT_EQ(bandProbability[3], 100);
  EXPECT_EQ(bandProbability[4], 110);

  struct Case {
    std::initializer_list<const char*> lines;
    const char* part;
  };
  // In the first case 60000 + 6000 = 66000 is more than an unsigned 16-bit number holds, while the
  // 65000 above is accepted.
  const Case cases[] = {
      {{"GAMEINIT", "BIOGRAPHIES", "NATIONALITY", "US 60000 0 0 0", "GB 6000 0 0 0"}, "Range check error"},
      {{"GAMEINIT", "BIOGRAPHIES", "NATIONALITY", "US 1 1 1 1", "END_OF_NATIONALITY", "NAMES", "MALE_FIRST",
        "John XX1"},
       "Range check error"},
      {{"GAMEINIT", "BIOGRAPHIES", "NAMES", "John US1"}, "Name John before its category in BIO (at line 4)"},
      {{"GAMEINIT", "BIOGRAPHIES", "NATIONALITY", "US 1 1 1 1", "END_OF_NATIONALITY", "NAMES", "MALE_FIRST",
        "John US7"},
       "Band 7 of name John in BIO (at line 8)"},
      {{"GAMEINIT", "BIOGRAPHIES", "NAMES", "END_OF_NAMES", "NAMES"}, "A second NAMES block in BIO (at line 5)"},
      {{"GAMEINIT", "BIOGRAPHIES", "NAMES", "MALE_FIRST", "John"}, "Missing END_OF_NAMES in BIO"},
      {{"GAMEINIT", "BIOGRAPHIES", "PEOPLE"}, "Unexpected identifier PEOPLE in BIO (at line 3)"},
      {{"GAMEINIT", "BIOGRAPHIES", "NAMES_PROB", "Freq_band 1 200", "Freq_band 4 100", "END_OF_NAMES_PROB"},
       "The Freq_band probabilities add up to 300, more than 255, in BIO (at line 6)"},
  };
  for (const auto& c : cases) {
    ResetRuleTables();
    const std::string message = ErrorOf(c.lines);
    EXPECT_TRUE(Contains(message, c.part)) << message;
  }
}

TEST_F(Tables, ExplosionsExclamationsVoicesAndMusic) {
  Load({"GAMEINIT", "EXPLOSIONS", "NAME small", "SPEED 2", "SOUND boom", "TYPE 2 1 13", "NAME big", "TYPE 1 4",
        "TYPE 0", "END_OF_EXPLOSIONS",
        "EXCLAMATIONS", "NAME first", "LOG 5", "PROB 2", "ITEM 7 -1", "ITEM 255 127", "PROB 1", "EXCL 3",
        "HINT 1", "END_OF_EXCLAMATIONS",
        "VOICES", "ITEM 4 am_male", "ITEM 5 am_female", "END_OF_VOICES",
        "MUSIC", "WAV 1 1 a.wav", "WAV 1 1 b.wav", "WAV 0 5 menu.wav", "END_OF_MUSIC", "END_OF_GAMEINIT"});
  // NAME opens a new explosion row, so two NAME lines make two rows.
  EXPECT_EQ(explosionCount, 2);
  EXPECT_EQ(defexplosions[1].speed, 2);
  // TYPE 2 1 13 is a count of 2 followed by types 1 and 13. A count of 0 lists nothing and leaves
  // the row without types.
  EXPECT_TRUE(defexplosions[1].types[13]);
  EXPECT_FALSE(defexplosions[2].types[4]);  // TYPE 0 cleared the row's types
  const tdefexclamation& first = defexclamations[1];
  // An exclamation name is cut to two letters.
  EXPECT_EQ(first.name, "fi");
  EXPECT_TRUE(first.log);
  EXPECT_EQ(first.groupCount, 2);
  // PROB 2 selects group 2 and the two ITEM lines fill its entries 1 and 2, so 255 and 127 are in
  // the second.
  EXPECT_EQ(first.groups[2][2].target, 255);
  EXPECT_EQ(first.groups[2][2].next, 127);
  EXPECT_EQ(first.groups[2][1].next, -1);
  EXPECT_TRUE(defexclamations[3].hint);
  // The count is one below the highest EXCL number: 2 after EXCL 3, and 59 after the 60 rows
  // further down.
  EXPECT_EQ(exclamationCount, 2);
  EXPECT_EQ(voiceCount, 2);
  EXPECT_EQ(defvoices[2].name, "am_female");
  EXPECT_EQ(defvoices[1].value, 4);
  EXPECT_EQ(musicCount, 3);
  // Tracks are counted by their first two numbers: two files under 1 1 and one under 0 5, three
  // rows in all.
  EXPECT_EQ(musicCounts[1][1], 2);
  EXPECT_EQ(musicCounts[0][5], 1);
  EXPECT_EQ(defmusic[3].wav, "menu.wav");

  std::string sixty = "GAMEINIT EXCLAMATIONS";
  for (int e = 1; e <= 60; ++e) sixty += " EXCL " + std::to_string(e);
  ParseGameInitData(sixty + " END_OF_EXCLAMATIONS END_OF_GAMEINIT");
  EXPECT_EQ(exclamationCount, 59);

  // The music count must start from 0 again, or the check for a single counted row below would
  // include the three tracks loaded above.
  ResetRuleTables();
  EXPECT_TRUE(Contains(ErrorOf({"GAMEINIT", "MUSIC", "WAV 1 6 x.wav"}), "Range check error"));
  EXPECT_EQ(musicCount, 1);  // the row was counted before the mood was refused
  EXPECT_TRUE(Contains(ErrorOf({"GAMEINIT", "EXPLOSIONS", "SPEED 4"}), "Range check error"));
  EXPECT_TRUE(Contains(ErrorOf({"GAMEINIT", "EXCLAMATIONS", "EXCL 61", "LOG 1"}), "Range check error"));
  EXPECT_TRUE(Contains(ErrorOf({"GAMEINIT", "EXCLAMATIONS", "PROB 4", "ITEM 1 1"}), "Range check error"));
  EXPECT_EQ(ErrorOf({"GAMEINIT", "VOICES", "NAME x"}), "Unexpected identifier NAME in VOICES (at line 3)");
}

TEST_F(Tables, GameConstants) {
  // The constants have working values after a reset, not zeros, and a GAME section changes just
  // the ones it names.
  EXPECT_EQ(defgameconstants.hackdelay, 175);
  EXPECT_EQ(defgameconstants.siberiteexplosion_damage[2], 20000);
  EXPECT_EQ(defgameconstants.contamination_explosiondamage[3], 900);
  Load({"GAMEINIT", "GAME", "teleportdelay 30", "contamination_damage 1 2 3", "end_of_game", "END_OF_GAMEINIT"});
  EXPECT_EQ(defgameconstants.teleportdelay, 30);
  EXPECT_EQ(defgameconstants.contamination_damage[3], 3);
  EXPECT_EQ(defgameconstants.invisibledelay, 50);
  EXPECT_EQ(defgameconstants.siberiteexplosion_contamination_range, 20);
  // Names in this section are matched by case: teleportdelay is accepted above and the same word
  // in capitals is unknown.
  EXPECT_EQ(ErrorOf({"GAMEINIT", "GAME", "TELEPORTDELAY 4"}),
            "Unexpected identifier TELEPORTDELAY in GAME (at line 3)");
}

}  // namespace
}  // namespace zk::rulestest
