/*
 * Exercises the map save as a whole: complete round trips, the exact text encodings, damaged and
 * oversized input, and the node data that travels beside the map. Most tests build a world through
 * the fixture, turn it into a TMapImage with WriteMapImage and load it with ReadMapImage, which
 * replaces the global world. Both forms are written from the same globals, so comparing images
 * made before and after a load shows whether a value was lost. The last tests use real files in a
 * temporary folder. References into the map should not be kept across a read.
 */
#include <unistd.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/foundation/UGameState.h"
#include "engine/foundation/URandom.h"
#include "engine/session/SMapSections.h"
#include "engine/session/SMapValues.h"
#include "engine/world/UAreas.h"
#include "engine/world/UBases.h"
#include "engine/behaviour/TTaskNode.h"
#include "engine/world/UDestroy.h"
#include "engine/world/UExplosions.h"
#include "engine/world/UMapBuilder.h"
#include "engine/world/UPlacement.h"
#include "engine/world/USight.h"
#include "engine/world/USpecialHexes.h"
#include "engine/world/U_Map.h"
#include "tests/session/map_state_fixture.h"

namespace zk::map_state_test {
namespace {

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  // A file that cannot be opened gives an empty vector rather than an error, so callers have to
  // check for that.
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The sample mission's map as the build made it.
TMapImage SampleMissionImage() {
  const std::string dir = std::string(ZK_BINARY_DIR) + "/generated/Data1/Missions/SampleWorld/";
  return {ReadFileBytes(dir + "map.bin"), ReadFileBytes(dir + "nodes.bin")};
}

// Takes a binary image through the chain binary, text, binary, text and compares like with like. A
// value that only one of the two forms drops shows up in the second binary image. The last state
// read stays in the world afterwards.
void ExpectBothRoundTrips(const TMapImage& binary) {
  ReadMapImage(binary, true);
  const TMapImage text = WriteMapImage(false);
  ReadMapImage(text, false);
  const TMapImage binary2 = WriteMapImage(true);
  EXPECT_EQ(binary2.map, binary.map);
  EXPECT_EQ(binary2.nodes, binary.nodes);
  ReadMapImage(binary2, true);
  EXPECT_EQ(TextOf(WriteMapImage(false)), TextOf(text));
}

TEST_F(MapStateTest, SampleMissionMapSurvivesBothForms) {
  const TMapImage sample = SampleMissionImage();
  // Without these two checks a sample that was not built would be reported as a confusing read
  // error.
  ASSERT_FALSE(sample.map.empty());
  ASSERT_FALSE(sample.nodes.empty());
  ExpectBothRoundTrips(sample);
  ReadMapImage(sample, true);
  EXPECT_EQ(CurrentMap->lastRow + 1, 80);
  EXPECT_GT(MapObjectCount, 50);
  EXPECT_EQ(AreaCount, 5);
  int oil = 0, siberite = 0;
  // Special hexes are numbered from 1, so the count itself is a valid index.
  for (int n = 1; n <= SpecialHexCount; ++n) {
    oil += SpecialHexes[n].kind == kSpecialOil;
    siberite += SpecialHexes[n].kind == kSpecialSiberite;
  }
  EXPECT_GE(oil, 3);
  EXPECT_GE(siberite, 2);
  bool ford = false, deep = false;
  ForEachMapHex([&](int x, int y) {
    ford |= HexAt(x, y).ground == 5;
    deep |= HexAt(x, y).ground == 6;
  });
  EXPECT_TRUE(ford && deep);
  // Two sides with a base each, people inside buildings and vehicles, and a patrol.
  int people = 0, inside = 0, vehicles = 0, buildings = 0, patrols = 0;
  for (int id = 1; id <= kMaxUnits; ++id) {
    // Unit numbers start at 1 and the table has gaps, which are skipped.
    const tclovek* u = UnitTable[id];
    if (!u) continue;
    people += u->kind == kKindPerson;
    // A person counts as inside when the container number is not zero.
    inside += u->kind == kKindPerson && u->person.container;
    vehicles += u->kind == kKindVehicle;
    buildings += u->kind == kKindBuilding;
    // Looks at the first task of a unit only.
    patrols += u->tasks && u->tasks->repeat;
  }
  EXPECT_GE(people, 20);
  EXPECT_GE(inside, 10);
  EXPECT_GE(vehicles, 2);
  EXPECT_GE(buildings, 10);
  EXPECT_EQ(patrols, 2);
  EXPECT_EQ(BaseCount, 2);
  EXPECT_EQ(SideAttitudes[1][2], 2);
  EXPECT_NE(CrateList, nullptr);
}

TEST_F(MapStateTest, EveryKindOfValueSurvivesBothForms) {
  BuildEveryKindWorld();
  const TMapImage original = WriteMapImage(true);
  std::vector<HexRecord> before;
  // The hexes are copied by value because the reads below replace the map they live in.
  ForEachMapHex([&before](int x, int y) { before.push_back(HexAt(x, y)); });
  const int objects = MapObjectCount;
  ExpectBothRoundTrips(original);

  ReadMapImage(original, true);
  size_t i = 0;
  ForEachMapHex([&](int x, int y) {
    // Relies on ForEachMapHex visiting the hexes in the same order as when the copies were taken.
    const HexRecord& a = before[i++];
    const HexRecord& b = HexAt(x, y);
    EXPECT_EQ(std::tie(a.ground, a.height, a.slope, a.coverHeight, a.explored, a.blocked, a.keptFlag),
              std::tie(b.ground, b.height, b.slope, b.coverHeight, b.explored, b.blocked, b.keptFlag))
        << x << "," << y;
  });
  EXPECT_EQ(MapObjectCount, objects);
  EXPECT_EQ(MapValues.tick, 1234);
  EXPECT_EQ(LocalPlayerSide, 2);
  // The fixture never sets this; the load derives it from fogSides for the local side 2.
  EXPECT_EQ(MapValues.playerFogSide, 3);
  ASSERT_EQ(AreaCount, 3);
  EXPECT_EQ(Areas[2]->name, "Beta \"two\"");
  // The shortcut digit '3' of the first area leads back to area number 1.
  EXPECT_EQ(AreaShortcuts[3], 1);
  EXPECT_TRUE(Areas[2]->cells->Contains(4, 1));
  EXPECT_FALSE(Areas[2]->cells->Contains(3, 1));
  EXPECT_EQ(SpecialHexCount, 3);
  EXPECT_EQ(SpecialHexes[1].owner, 17);
  // The timed charge holds slot 1, so the oil, although added before it, is number 2, and the hex
  // must point there.
  EXPECT_EQ(HexAt(8, 2).specialHex, 2);
  EXPECT_EQ(BattleFlagCount, 2);
  EXPECT_EQ(BattleFlags[2].side, 3);
  ASSERT_NE(ExplosionList, nullptr);
  // The explosion scheduled last heads the list, and the load must keep that order.
  EXPECT_EQ(ExplosionList->tick, 60);
  EXPECT_EQ(ExplosionList->next->tick, 50);
  EXPECT_EQ(MapValues.waves, 30);
  EXPECT_TRUE(FliesOn());
}

TEST_F(MapStateTest, EncodingsAreThoseOfTheFiles) {
  BuildFlatMap(8, 6);
  const std::string text = LinesOf(WriteMapImage(false));
  // Sections with nothing to store are left out of the text.
  EXPECT_EQ(text.find("SEE_AREA"), std::string::npos);
  EXPECT_EQ(text.find("ATTACKS"), std::string::npos);
  // Row 3 of this map runs from column 2 to column 9, eight hexes with eight codes. A hex with
  // nothing to tell is written as an empty string, which keeps the others in their columns.
  EXPECT_NE(text.find("  LINE 3 2 9\n    t4 t2 \"\" \"\" \"\" \"\" t2 t4\n"), std::string::npos) << text;
  HexAt(5, 3).height = 200;
  // This hex had an empty code, so only the height shows. A value of two hexadecimal digits is
  // marked with #, and 200 is C8.
  EXPECT_EQ(PackedHexText(5, 3), "v#C8");
  HexAt(6, 3).keptFlag = 3;
  HexAt(6, 3).ground = 61;
  // Ground 61 takes the single character z, the last when counting through 0-9, A-Z and a-z. The
  // flag adds only the letter S, so its number 3 is not in the text.
  EXPECT_EQ(PackedHexText(6, 3), "rzS");

  EXPECT_EQ(LoadErrorOf("MAIN_DEFINITIONS SIZE 4 2 WAVES 80 END_OF_MAIN_DEFINITIONS"), "");
  // Too large a wave value is lowered to 50 and does not stop the load.
  EXPECT_EQ(MapValues.waves, 50);
  EXPECT_EQ(LoadErrorOf("MAIN_DEFINITIONS SIZE 4 2 MUCHY_RECT 10 20 0 40 END_OF_MAIN_DEFINITIONS"), "");
  // The third number, 0, lies below the first, 10, and such a rectangle turns the flies off.
  EXPECT_FALSE(FliesOn());
}

TEST_F(MapStateTest, AWorldWithoutAMapSurvivesBothForms) {
  for (bool binary : {false, true}) {
    ClearMapState();
    // With no map built there is no size to write, and both readers have to accept that.
    EXPECT_NO_THROW(ReadMapImage(WriteMapImage(binary), binary));
    EXPECT_EQ(CurrentMap, nullptr);
  }
}

TEST_F(MapStateTest, WindComesBackAsSaved) {
  BuildFlatMap(4, 4);
  MapValues.windPrevious = 1.5;
  MapValues.windCurrent = 2.25;
  MapValues.windTarget = 7.0;
  MapValues.windScatter = 0.125;
  MapValues.windTick = 77;
  for (bool binary : {false, true}) {
    // The second pass writes what the first one read, so a loss in the text form would show in
    // both.
    const TMapImage image = WriteMapImage(binary);
    ReadMapImage(image, binary);
    EXPECT_EQ(MapValues.windCurrent, 2.25);
    EXPECT_EQ(MapValues.windTarget, 7.0);
    EXPECT_EQ(MapValues.windScatter, 0.125);
    EXPECT_EQ(MapValues.windTick, 77);
  }
}

// The map's fog type is the game's fog of war once the map is read, and what the game runs with
// (a script may have switched it) is what a save writes.
TEST_F(MapStateTest, TheFogOfWarIsTheMapsAndGoesWithTheSave) {
  BuildFlatMap(4, 4);
  const std::string text = TextOf(WriteMapImage(false));
  const size_t at = text.find("FOG_TYPE ");
  ASSERT_NE(at, std::string::npos) << text;
  const struct {
    const char* stored;
    uint8_t mode;
  } cases[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"7", 2}};
  for (const auto& c : cases) {
    std::string file = text;
    // Replaces everything between the nine characters of the keyword with its blank and the end of
    // the line, so the stored number may have any length.
    file.replace(at + 9, file.find('\n', at) - at - 9, c.stored);
    // 5 is no valid mode, so a load that leaves fogOff alone is noticed. A stored 7 is lowered to
    // 2.
    fogOff = 5;
    ReadMapImage(TextImage(file), false);
    EXPECT_EQ(fogOff, c.mode) << c.stored;
  }
  for (uint8_t mode : {0, 1, 2})
    for (bool binary : {false, true}) {
      fogOff = mode;
      // Here the mode comes from fogOff alone, as when a script has switched it since the map was
      // loaded.
      const TMapImage image = WriteMapImage(binary);
      fogOff = 5;
      ReadMapImage(image, binary);
      EXPECT_EQ(fogOff, mode) << binary;
    }
}

TEST_F(MapStateTest, RandomStreamsComeBack) {
  BuildFlatMap(4, 4);
  SeedRandomStreams(5);
  // One draw moves stream 4 away from its starting seed, so a load that merely seeded the streams
  // again would fail.
  RandomStream(4, 100);
  int32_t seeds[RandomStreamCount + 1];
  std::copy(std::begin(RandomSeeds), std::end(RandomSeeds), seeds);
  const TMapImage image = WriteMapImage(true);
  // The draw happens after the image is written, so the world has moved on by one step. The load
  // must take it back, and the same draw must give the same number.
  const int32_t next = RandomStream(4, 1000);
  ReadMapImage(image, true);
  for (int i = 1; i <= RandomStreamCount; ++i) EXPECT_EQ(RandomSeeds[i], seeds[i]) << i;
  EXPECT_EQ(RandomStream(4, 1000), next);
}

// Every bad file is an error with its line or position, and no part of it stays in the world.
TEST_F(MapStateTest, BadFilesAreLoadErrors) {
  const std::string size = "MAIN_DEFINITIONS SIZE 6 4 END_OF_MAIN_DEFINITIONS\n";
  // The cases cover unknown and misplaced keywords, repeated sections, and numbers just past a
  // limit. The tick limit of 2013265919 leaves 134217728 ticks before a signed 32-bit counter
  // overflows. Row 1 refuses column 0 because its columns run from 1 to 6, while row 3 is the last
  // of four since rows count from 0.
  struct Case {
    std::string text, message;
  } cases[] = {
      {size + "UNITS END_OF_UNITS", "Unknown keyword found at line 2 of map"},
      {size + "FOO", "Unknown keyword found at line 2 of map"},
      {size + "TICK 4", "Unexpected keyword 'TICK' at line 2 of map"},
      {"MAIN_DEFINITIONS SIZE 6 4 LINE 1 END_OF_MAIN_DEFINITIONS", "Unexpected keyword 'LINE' at line 1 of map"},
      {"MAIN_DEFINITIONS SIZE 500 4 END_OF_MAIN_DEFINITIONS", "Map too large at line 1 of map"},
      {"MAIN_DEFINITIONS SIZE 6 4 SIZE 6 4 END_OF_MAIN_DEFINITIONS", "Unexpected keyword 'SIZE' at line 1 of map"},
      {size + "ATTACKS ATTACK 1 7 0 1 1 6 0 0 0 5 1 END_OF_ATTACKS ATTACKS END_OF_ATTACKS",
       "Unexpected keyword 'ATTACKS' at line 2 of map"},
      {"MAIN_DEFINITIONS PLAYER_NUMBER 9 END_OF_MAIN_DEFINITIONS", "Value out of range: 9 is not in 0 to 8 at line 1 of map"},
      // A tick near the end of the counter would wrap it while the game goes on.
      {"MAIN_DEFINITIONS TICK 2147483000 END_OF_MAIN_DEFINITIONS", "Value out of range: 2147483000 is not in 0 to 2013265919 at line 1 of map"},
      {"MAIN_DEFINITIONS TICK -5 END_OF_MAIN_DEFINITIONS", "Value out of range: -5 is not in 0 to 2013265919 at line 1 of map"},
      {"MAIN_DEFINITIONS ANIMGROUND 1 9 x 0 0 END_OF_ANIMGROUND", "Value out of range: 9 is not in 0 to 8 at line 1 of map"},
      {"HEXES LINE 0 0 3 END_OF_HEXES", "Map size not defined at line 1 of map"},
      {size + "HEXES\nLINE 4 0 3 END_OF_HEXES", "Value out of range: 4 is not in 0 to 3 at line 3 of map"},
      {size + "HEXES LINE 1 0 3 END_OF_HEXES", "Value out of range: 0 is not in 1 to 6 at line 2 of map"},
      {size + "HEXES LINE 1 1 9 END_OF_HEXES", "Value out of range: 9 is not in 0 to 6 at line 2 of map"},
      {size + "RANDOMS RANDOM_SEED 23 1 END_OF_RANDOMS", "Value out of range: 23 is not in 1 to 22 at line 2 of map"},
      {size + "AREAS AREA 51 END_OF_AREAS", "Value out of range: 51 is not in 1 to 50 at line 2 of map"},
      {size + "AREAS NAME x END_OF_AREAS", "Keyword 'AREA' expected at line 2 of map"},
      {size + "AREAS AREA 1 SHORTCUT x END_OF_AREAS", "Area shortcut must be a digit at line 2 of map"},
      {size + "SPECS PARAMS 401 8 END_OF_SPECS", "Value out of range: 401 is not in 0 to 400 at line 2 of map"},
      {size + "SPECS FLAG 33 END_OF_SPECS", "Value out of range: 33 is not in 0 to 32 at line 2 of map"},
      {size + "AREAS ACTIVE 1", "Unexpected end of file at line 2 of map"},
      {size + "RANDOMS TICK", "Unexpected keyword 'TICK' at line 2 of map"},
      {size + "RANDOMS WIND_TIME 1 x 3", "'x' is not a valid integer value at line 2 of map"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LoadErrorOf(c.text), c.message) << c.text;
    // Many cases have already read a valid size when they fail, so this shows that the map made so
    // far is taken away again.
    EXPECT_EQ(CurrentMap, nullptr) << c.text;
  }
}

TEST_F(MapStateTest, TruncatedBinaryFilesAreLoadErrors) {
  BuildEveryKindWorld();
  const TMapImage image = WriteMapImage(true);
  // The cuts range from an empty file to one that lacks just its last byte, and each must be
  // noticed. The node part stays whole.
  for (size_t cut : {size_t{0}, size_t{1}, size_t{7}, image.map.size() / 3, image.map.size() - 1}) {
    TMapImage part = image;
    part.map.resize(cut);
    try {
      ReadMapImage(part, true);
      ADD_FAILURE() << "read a file cut at " << cut;
    } catch (const EReadException& e) {
      // Binary errors name a byte position, where text errors name a line.
      EXPECT_NE(std::string(e.what()).find(" at position "), std::string::npos) << e.what();
    }
    EXPECT_EQ(CurrentMap, nullptr);
    // A cut late in the file comes after much has been loaded, so objects, areas and explosions
    // must be cleared along with the map.
    EXPECT_EQ(MapObjectCount, 0);
    EXPECT_EQ(AreaCount, 0);
    EXPECT_EQ(ExplosionList, nullptr);
  }
}

TEST_F(MapStateTest, UnitReferencesAreBounded) {
  std::string text = "MAIN_DEFINITIONS SIZE 6 4 END_OF_MAIN_DEFINITIONS ATTACKS\n";
  // Exactly kMaxUnitFixups attacks still load, and one more is refused.
  for (int i = 0; i < kMaxUnitFixups; ++i) text += "ATTACK 1 7 0 1 1 6 0 0 0 5 1\n";
  EXPECT_EQ(LoadErrorOf(text + "END_OF_ATTACKS"), "");
  EXPECT_EQ(LoadErrorOf(text + "ATTACK 1 7 0 1 1 6 0 0 0 5 1\nEND_OF_ATTACKS"),
            "Too many unit references at line " + std::to_string(kMaxUnitFixups + 3) + " of map");
}

TEST_F(MapStateTest, WriterRefusesTooLongStrings) {
  BuildFlatMap(4, 4);
  // 255 characters is the longest name the writer accepts, in either form.
  AddArea(std::string(255, 'a'), 0, 0, false, ' ', nullptr);
  for (bool binary : {false, true}) EXPECT_NO_THROW(WriteMapImage(binary));
  // The name is lengthened in place, past the 255 that were just written without trouble.
  Areas[1]->name += 'b';
  for (bool binary : {false, true}) EXPECT_THROW(WriteMapImage(binary), EInOutError);
}

TEST_F(MapStateTest, AreaRowsWithoutHexes) {
  BuildFlatMap(6, 6);
  auto* none = new TAreaBitmap{};
  none->x0 = 1;
  none->y0 = 1;
  none->width = 3;
  none->height = 2;
  // Six cells for three columns by two rows, all empty.
  none->cells.assign(6, 0);
  AddArea("none", 0, 0, false, ' ', none);
  auto* thin = new TAreaBitmap{};
  thin->height = 3;
  AddArea("thin", 0, 0, false, ' ', thin);
  const std::string text = LinesOf(WriteMapImage(false));
  EXPECT_NE(text.find("LINES 1 1 3 2\n      ---\n      ---\n"), std::string::npos) << text;
  // A row of width 0 is still written as one dash, so that every row has a word for the reader to
  // take. The width comes from the LINES numbers, and so it reads back as 0 and not 1.
  EXPECT_NE(text.find("LINES 0 0 0 3\n      -\n      -\n      -\n"), std::string::npos) << text;
  ReadMapImage(TextImage(text), false);
  ASSERT_EQ(AreaCount, 2);
  EXPECT_EQ(Areas[2]->name, "thin");
  EXPECT_EQ(Areas[2]->cells->width, 0);
}

TEST_F(MapStateTest, EnvironmentElementsThatNoLongerExist) {
  const std::string head = "MAIN_DEFINITIONS SIZE 6 4 END_OF_MAIN_DEFINITIONS ENVIROMENT ";
  // The code names set 6E, which is 110 and not in the sample rules. The element is not lost but
  // becomes type 1, variant 1.
  EXPECT_EQ(LoadErrorOf(head + "SET 1 Forest ON_HEX 3 1 s#6Ei1o2 TREE T12f34P567Aa END_OF_ENVIROMENT"), "");
  ASSERT_NE(HexAt(3, 1).environment, nullptr);
  EXPECT_EQ(HexAt(3, 1).environment->type, 1);
  EXPECT_EQ(HexAt(3, 1).environment->variant, 1);
  // The second element lies far outside the 6 by 4 map. It is dropped without an error, so one
  // object remains.
  EXPECT_EQ(LoadErrorOf(head + "ON_HEX 3 1 s2i1 ON_HEX 99 99 s1i1 END_OF_ENVIROMENT"), "");
  ASSERT_NE(HexAt(3, 1).environment, nullptr);
  EXPECT_EQ(HexAt(3, 1).environment->type, 2);
  EXPECT_EQ(MapObjectCount, 1);
}

TEST_F(MapStateTest, NodeFiles) {
  BuildEveryKindWorld();
  TMapImage image = WriteMapImage(true);
  ASSERT_EQ(image.nodes.size() % 8, 2u);
  FogNodeRecord& probe = CurrentMap->nodeRows[CurrentMap->firstNodeRow + 3][CurrentMap->nodeRowFirstCol[CurrentMap->firstNodeRow + 3] + 1];
  // The value is copied because probe refers into the map that the reads below replace.
  const uint8_t cover = probe.cover;

  // A foreign or short node file leaves the nodes as the new grid made them.
  for (auto damage : {+[](std::vector<uint8_t>& b) { b[0] = 11; }, +[](std::vector<uint8_t>& b) { b[5] = 'x'; },
                      +[](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }}) {
    TMapImage other = image;
    damage(other.nodes);
    ReadMapImage(other, true);
    // Bad node data is no load error: the map itself is read, and only this flag tells that the
    // nodes were not taken.
    EXPECT_FALSE(LastMapRead.nodesLoaded);
  }
  ReadMapImage(image, true);
  EXPECT_TRUE(LastMapRead.nodesLoaded);
  const FogNodeRecord& back = CurrentMap->nodeRows[CurrentMap->firstNodeRow + 3][CurrentMap->nodeRowFirstCol[CurrentMap->firstNodeRow + 3] + 1];
  EXPECT_EQ(back.cover, cover);
  // A loaded node counts as already drawn: its drawn cover equals its cover and its changed mark
  // is cleared.
  EXPECT_EQ(back.drawnCover, cover);
  EXPECT_EQ(back.flags & kNodeChanged, 0);
}

TEST_F(MapStateTest, OldNodesSection) {
  // Row 2, columns 1 to 2, with one code for each node. The second code, vA, is height 10, as the
  // digits are hexadecimal.
  EXPECT_EQ(LoadErrorOf("MAIN_DEFINITIONS SIZE 4 3 END_OF_MAIN_DEFINITIONS NODES LINE 2 1 2 v9c1t5~1o3 vA "
                        "END_OF_NODES"),
            "");
  const FogNodeRecord& n = CurrentMap->nodeRows[2][1];
  EXPECT_EQ(n.height, 9);
  EXPECT_EQ(n.shade, 1);
  EXPECT_EQ(n.cover, 5);
  EXPECT_EQ(n.drawnCover, 5);
  EXPECT_EQ(n.cover2, 0xC1);
  EXPECT_EQ(n.flags, 2);
  EXPECT_EQ(CurrentMap->nodeRows[2][2].height, 10);
}

TEST_F(MapStateTest, FilesInAFolder) {
  // The process number keeps test runs that happen at the same time out of each other's folder.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zk_map_state_files_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // The folder and file name are simply joined, so the closing slash is needed.
  const std::string folder = dir.string() + "/";
  BuildEveryKindWorld();
  // The file functions take the form from this global switch instead of a parameter, so it has to
  // be set before each kind of file is written or read.
  SetSaveBinaryMode(true);
  WriteMapSections(folder, "map.bin");
  const std::vector<uint8_t> bytes = ReadFileBytes(folder + "map.bin");
  ReadMapSections(folder, "map.bin");
  EXPECT_TRUE(LastMapRead.nodesLoaded);
  EXPECT_EQ(WriteMapImage(true).map, bytes);
  // Switched back for the text files below, and so that later tests do not inherit the binary
  // form.
  SetSaveBinaryMode(false);
  // A missing file is an EInOutError, not the EReadException that bad contents give.
  EXPECT_THROW(ReadMapSections(folder, "missing.txt"), EInOutError);

  // The node file a map names is looked for beside the map only.
  std::filesystem::create_directories(dir / "sub");
  // Uses real node data, and the text map below has the same size of 22 by 14, so only the path
  // can be the reason for turning it away.
  std::filesystem::copy_file(dir / "nodes.bin", dir / "outside.bin");
  std::ofstream(dir / "sub" / "map.txt")
      << "MAIN_DEFINITIONS SIZE 22 14 END_OF_MAIN_DEFINITIONS EXTERNAL_NODES \"../outside.bin\"";
  ReadMapSections(folder + "sub/", "map.txt");
  EXPECT_FALSE(LastMapRead.nodesLoaded);
  std::filesystem::remove_all(dir);
}

TEST_F(MapStateTest, MapImageNamesAreKeptPlain) {
  EXPECT_EQ(LoadErrorOf("MAIN_DEFINITIONS MAP_GBI \"..\\\\x.gbi\" END_OF_MAIN_DEFINITIONS"), "");
  // A name with a path in it is dropped and leaves the image name empty, without failing the load.
  EXPECT_EQ(MapValues.groundImage, "");
  EXPECT_EQ(LoadErrorOf("MAIN_DEFINITIONS MAP_GBI plains.gbi END_OF_MAIN_DEFINITIONS"), "");
  EXPECT_EQ(MapValues.groundImage, "plains.gbi");
}

}  // namespace
}  // namespace zk::map_state_test
