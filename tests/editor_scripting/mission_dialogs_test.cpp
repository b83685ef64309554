// The mission windows' logic (names, the new map's size, the wizard, the map preferences, the
// developer panel) and the export pictures, drawn from a small map and kept as golden hashes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <utility>

#include "editor/map/EdHexInfo.h"
#include "editor/map/EdHexSets.h"
#include "editor/map/EdVehiclePictures.h"
#include "editor/map/EdWaterImage.h"
#include "editor/scripting/EdCampaignReport.h"
#include "editor/map/EdExports.h"
#include "editor/scripting/EdMissionDialogsLogic.h"
#include "engine/script/SCampaignVariables.h"
#include "engine/session/UCampaignSaves.h"
#include "engine/graphics/Geometry.h"
#include "engine/render/UGroundImage.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/U_Map.h"

namespace zk::ed {
namespace {

// Cleaning drops characters one at a time and doesn't reject the whole name, so a typed path
// closes up: "my/map.1" loses its slash and dot and becomes "mymap1". Blanks go only at the front,
// and a name made of dots and slashes alone ends up empty, which callers must expect.
TEST(MissionDialogs, TypedNamesAreCleaned) {
  struct Case {
    const char* typed;
    const char* clean;
  };
  // The two-byte UTF-8 letters around the "t" show that bytes outside ASCII are dropped too.
  // Letters, digits, blanks, "_", "-" and "!" are kept.
  const Case cases[] = {{"my/map.1", "mymap1"},   {"   lead blanks", "lead blanks"}, {"a\\b:c*d?", "abcd"},
                        {"ok_Name-2!", "ok_Name-2!"}, {"../..", ""},                {"\xc3\xa9t\xc3\xa9", "t"},
                        {"tab\there", "tabhere"}};
  for (const Case& c : cases) EXPECT_EQ(CleanMissionName(c.typed), c.clean) << c.typed;
}

TEST(MissionDialogs, TheNewMapsSizeAndPreview) {
  int w = 0, h = 0;
  PreviewRect(ClampMapSize({300, 500}), w, h);
  EXPECT_EQ(w, 160);
  EXPECT_EQ(h, 150);
  // The raw size for a click may be odd and below the smallest map: 11 by 14 here.
  // PreviewClickResult turns the same click into a usable size, 40 by 60, so the two must not be
  // swapped.
  const TMapSize asked = PreviewClickSize(10, 20, true);
  EXPECT_EQ(asked.width, 11);
  EXPECT_EQ(asked.height, 14);
  const TMapSize shifted = PreviewClickResult(10, 20, true);
  EXPECT_EQ(shifted.width, 40);
  EXPECT_EQ(shifted.height, 60);
  const TMapSize plain = PreviewClickResult(50, 60, false);
  EXPECT_EQ(plain.width, 52);
  EXPECT_EQ(plain.height, 82);
  EXPECT_EQ(EvenSize(61), 62);
  // Area doesn't decide this: 120 by 160 has about twice the hexes of 122 by 80, yet only the
  // second counts as big, for its width.
  EXPECT_FALSE(MapRatherBig({120, 160}));
  EXPECT_TRUE(MapRatherBig({122, 80}));
  EXPECT_EQ(WizardMissionName(0, 1, "Dunes"), "__AR\\Dunes");
  EXPECT_EQ(WizardMissionName(1, 2, "Arena"), "_Multiplayer\\Arena");
  // The wizard's choices count from 0 and campaigns from 1, so choice 2 is campaign 3. A
  // multiplayer map (first argument 1) belongs to no campaign and gives 0.
  EXPECT_EQ(WizardCampaign(0, 2), 3);
  EXPECT_EQ(WizardCampaign(1, 0), 0);
}

TEST(MissionDialogs, MapPreferencesAndTheDeveloperPanel) {
  const auto numbers = MissionNumberItems();
  // For the plain missions checked here the index is the mission number. The alternates start at
  // index 16, and the last entry repeats the one before it, so the list must not be freed of
  // duplicates without moving the 21.
  ASSERT_EQ(numbers.size(), 21u);
  EXPECT_EQ(numbers[1], "Mission 01");
  EXPECT_EQ(numbers[15], "Mission 15");
  EXPECT_EQ(numbers[16], "Mission alt. 12");
  EXPECT_EQ(numbers[20], numbers[19]);
  // The placeholder author name passes with a first argument of 0 and is refused with 1. The third
  // call has only one of its two working file names filled in, which is refused while the flag
  // before them is set.
  EXPECT_EQ(MapOptionsAcceptError(0, "(autor)", false, "", ""), "");
  EXPECT_NE(MapOptionsAcceptError(1, "(autor)", false, "", "").find("insert your name"), std::string::npos);
  EXPECT_NE(MapOptionsAcceptError(0, "", true, "in.txt", "").find("working filenames"), std::string::npos);
  // The groups form a ring of 1 to 8: eight steps from 3 go up to 8, wrap to 1 and come back to 3.
  // There is no group 0 in the ring.
  int group = 3;
  for (int i = 0; i < 8; ++i) group = NextFogGroup(group);
  EXPECT_EQ(group, 3);
  EXPECT_EQ(NextFogGroup(8), 1);
  EXPECT_EQ(MissionCommentsFile("__AM\\Dunes"), "..\\Texty\\TxtMise\\Pripominky\\__AM\\Dunes.txt");
  // A long name keeps its end, not its start: the 25 letters are cut to the last 17, which with
  // the three dots make 20 characters.
  EXPECT_EQ(ShownRecordName("abcdefghijklmnopqrstuvwxy"), "...ijklmnopqrstuvwxy");
  EXPECT_EQ(ShownRecordName("short"), "short");
  // The density is the low four bits, 0 to 15, and a step stops at either end. Without the stop,
  // 0x3F plus one would become 0x40 and spill into the upper bits, which hold something else.
  EXPECT_EQ(GrassDensityStep(0x3F, true), 0x3F);
  EXPECT_EQ(GrassDensityStep(0x30, false), 0x30);
  EXPECT_EQ(GrassDensityStep(0x34, true), 0x35);
  EXPECT_EQ(InfoNumberMode(false, true, true), -1);
  EXPECT_EQ(InfoNumberMode(true, true, true), 3);
}

TEST(MissionDialogs, TheMissionListWalksFoldersOfDiskAndArchives) {
  namespace sfs = std::filesystem;
  // The process id in the folder name keeps test runs side by side from deleting each other's
  // folders.
  const sfs::path root = sfs::path(testing::TempDir()) / ("zk_mission_list_" + std::to_string(getpid()));
  sfs::remove_all(root);
  for (const char* f : {"__AM/Dunes", "__AM/alpha", "_Multiplayer", "Solo"}) sfs::create_directories(root / "Missions" / f);
  std::ofstream(root / "Missions" / "Solo" / "description.txt") << "MISSION";
  const std::string missions = (root / "Missions").string() + "/";
  TMissionList list;
  // The archives add a folder and a mission the disk lacks; a name the disk has is listed once.
  list.packedFolders = [](const std::string& folder) {
    // The packed side answers for two levels: the empty name is the Missions folder itself, any
    // other name gets "Sample". "__am" differs from the disk's "__AM" only in case, so it must not
    // appear twice, and "^hidden" must not appear at all.
    return folder.empty() ? std::vector<std::string>{"Packed", "__am", "^hidden"} : std::vector<std::string>{"Sample"};
  };
  list.packedMission = [](const std::string& m) { return m == "Packed"; };
  FillMissionList(list, missions);
  // The order is by byte value, not by alphabet: capitals come before "_", and "_Multiplayer"
  // before "__AM" because "M" is below "_". The indexes selected further down rely on this order.
  EXPECT_EQ(list.entries, (std::vector<std::string>{"Packed", "Solo", "_Multiplayer", "__AM"}));
  EXPECT_EQ(MissionListButtons(list).label, "Directory: None Selected");
  EXPECT_FALSE(MissionListButtons(list).open);
  // A mission right in Missions opens as it is; a folder is entered.
  std::string chosen;
  list.selected = 1;
  EXPECT_TRUE(OpenInMissionList(list, missions, chosen));
  EXPECT_EQ(chosen, "Solo");
  list.selected = 3;
  list.missionAtTop = false;
  EXPECT_EQ(MissionListButtons(list).openCaption, "&ChDir");
  // False means that no mission was chosen: the call changed the list itself by going into the
  // folder. Only a true result makes the chosen name usable.
  EXPECT_FALSE(OpenInMissionList(list, missions, chosen));
  EXPECT_EQ(list.depth, 1);
  EXPECT_EQ(list.folder, "__AM\\");
  EXPECT_EQ(list.entries, (std::vector<std::string>{"..", "Dunes", "Sample", "alpha"}));
  // The selection has to be dropped on entering a folder. Index 3 stood for "__AM" in the old list
  // and would now point at "alpha".
  EXPECT_EQ(list.selected, -1);
  TMissionListButtons b = MissionListButtons(list);
  EXPECT_EQ(b.label, "Directory: __AM\\");
  EXPECT_TRUE(b.newMission && b.up);
  EXPECT_FALSE(b.open || b.remove || b.duplicate);
  list.selected = 0;  // ".." opens (as Up) but is neither removed nor duplicated
  b = MissionListButtons(list);
  EXPECT_TRUE(b.open);
  EXPECT_FALSE(b.remove || b.duplicate);
  list.selected = 1;
  EXPECT_TRUE(MissionListButtons(list).duplicate);
  EXPECT_TRUE(OpenInMissionList(list, missions, chosen));
  EXPECT_EQ(chosen, "__AM\\Dunes");
  // Up selects the folder that was open.
  list.selected = 0;
  EXPECT_FALSE(OpenInMissionList(list, missions, chosen));
  EXPECT_EQ(list.depth, 0);
  EXPECT_EQ(list.selected, 3);
  // Names typed for New and Duplicate as: cleaned, refused when listed in any letter case.
  const std::vector<std::string> entries{"..", "Dunes", "alpha"};
  // An empty result covers two cases, a name already listed and a name with nothing left after
  // cleaning. The first is compared after cleaning and without regard to case, so "DUNES" meets
  // "Dunes".
  EXPECT_EQ(NewMissionListName(" my/map.1", entries), "mymap1");
  EXPECT_EQ(NewMissionListName("DUNES", entries), "");
  EXPECT_EQ(NewMissionListName("./..", entries), "");
  sfs::remove_all(root);
}

TEST(Exports, StemsAndFoldersBelowTheExportPath) {
  struct Case {
    const char* path;
    const char* mission;
    const char* folder;
    const char* stem;
  };
  // A slash or backslash at the end of the export path is replaced by one forward slash, while
  // backslashes inside it stay. The mission's own backslash becomes a forward slash. A mission
  // without a folder gets "default" as its folder, but its stem leaves that out.
  const Case cases[] = {{"/tmp/exp/", "__AM\\Dunes", "/tmp/exp/__AM", "/tmp/exp/__AM/Dunes"},
                        {"out", "Solo", "out/default", "out/Solo"},
                        {"C:\\maps\\", "_Multiplayer\\Arena", "C:\\maps/_Multiplayer", "C:\\maps/_Multiplayer/Arena"}};
  for (const Case& c : cases) {
    EXPECT_EQ(ExportFolder(c.path, c.mission), c.folder) << c.mission;
    EXPECT_EQ(ExportStem(c.path, c.mission), c.stem) << c.mission;
  }
}

TEST(Exports, ReferenceMarksAndTheWaterAnimationMap) {
  TRgbPicture p;
  p.width = 200;
  p.height = 150;
  p.pixels.assign(200 * 150, 0);
  // Without the flag only the corner mark is drawn. Both lit points lie 15 pixels from (20, 20),
  // and the dark one below lies 16 away, just outside its reach.
  DrawReferenceMarks(p, false);
  EXPECT_EQ(p.At(20, 5), 0xFF0000u);
  EXPECT_EQ(p.At(35, 20), 0xFF0000u);
  EXPECT_EQ(p.At(20, 36), 0u);
  EXPECT_EQ(p.At(100, 0), 0u);
  DrawReferenceMarks(p, true);
  // The edge ticks are 100 pixels apart. The top and left edges count from the upper left corner,
  // the bottom and right ones from the lower right: on a picture of 200 by 150 that gives x 199
  // and 99, and y 149 and 49.
  for (auto [x, y] : {std::pair{100, 0}, {0, 100}, {199, 149}, {99, 149}, {199, 49}}) EXPECT_EQ(p.At(x, y), 0xFF0000u) << x << "," << y;
  EXPECT_EQ(p.At(101, 0), 0u);

  // An 8-bit picture becomes the water image byte for byte (the width made even); the waves stay.
  editor::TWaterImage water;
  water.waves.resize(2);
  std::string error;
  ASSERT_TRUE(LoadWaterAnimMapBytes(EncodeBmp8(3, 2, {0x80, 0x45, 0, 1, 2, 3}), water, error)) << error;
  EXPECT_EQ(water.rowBytes, 4);
  EXPECT_EQ(water.height, 2);
  // Each row of three pixels gets one zero byte at its end to fill the even width of 4, and the
  // upper row stays first.
  EXPECT_EQ(water.bytes, (std::vector<uint8_t>{0x80, 0x45, 0, 0, 1, 2, 3, 0}));
  EXPECT_EQ(water.waves.size(), 2u);
  // A 24-bit picture has no palette indexes to take over as water bytes, so it is refused. The row
  // width still being 4, and not the 2 of this picture, shows that the image was not touched.
  const std::vector<uint8_t> rgb = editor::EncodeBmp24(std::vector<uint32_t>(4, 0x123456), 2, 2);
  EXPECT_FALSE(LoadWaterAnimMapBytes(rgb, water, error));
  EXPECT_EQ(water.rowBytes, 4);
}

TEST(Exports, GroundEnvironmentNames) {
  // The suffix goes before the last dot, and only a dot after the last slash counts. In
  // "maps.v2/ground" the dot belongs to the folder, so the suffix goes to the end.
  EXPECT_EQ(GroundEnvFileName("out/map.bmp", "_e"), "out/map_e.bmp");
  EXPECT_EQ(GroundEnvFileName("maps.v2/ground", "_s"), "maps.v2/ground_s");
  EXPECT_EQ(GroundEnvFileName("a.b.c", "_e"), "a.b_e.c");
  EXPECT_EQ(GroundEnvFileName("plain", "_e"), "plain_e");
}

// Folds the three colour bytes of each pixel into the hash, blue first, with an xor followed by a
// multiplication. The top byte is left out, and so are width and height, which the tests check by
// themselves. Changing the start value, the factor or the byte order makes every stored hash
// invalid.
uint64_t PictureHash(const TRgbPicture& p) {
  uint64_t h = 1469598103934665603ull;
  for (uint32_t v : p.pixels)
    for (int i = 0; i < 3; ++i) h = (h ^ ((v >> (8 * i)) & 0xFF)) * 1099511628211ull;
  return h;
}

// Builds a fresh 40 by 60 map with the same hill for each test and resets it afterwards, because
// the map is global state. The stored picture hashes depend on these exact heights.
struct ExportMap : ::testing::Test {
  void SetUp() override {
    CreateHexMap(40, 60);
    // A hill in the middle, one peak high enough for a grey above 255, a lake basin on the left.
    for (int r = 0; r < kMaxNodeRows; ++r)
      for (int c = 0; c < kMaxNodeCols; ++c)
        if (FogNodeRecord* n = NodeAt(c, r)) {
          // The hill is a round cap of radius 20 about node (40, 50). At a squared distance of 25
          // the height is 80 - 5 = 75; at 399, the last one inside, it is 80 - 79 = 1, so the
          // value never goes below zero before it is cast to a byte.
          const int dx = c - 40, dy = r - 50;
          const int d2 = dx * dx + dy * dy;
          n->height = uint8_t(d2 < 400 ? 80 - d2 / 5 : 0);
          if (c == 40 && r == 50) n->height = 120;
        }
  }
  void TearDown() override { ResetHexMap(); }
  // The pictures stay in the working directory after the run, so when a hash no longer fits, the
  // drawing can be looked at.
  static void Keep(const TRgbPicture& p, const std::string& name) {
    const auto dir = std::filesystem::current_path() / "export_pictures";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(p.WritePng((dir / name).string()));
  }
};

TEST_F(ExportMap, HeightAndWaterPictures) {
  const TRgbPicture height = DrawHeightMap();
  Keep(height, "height.png");
  // Node columns are 7 pixels apart and a node row is 8 high, shifted by 4 per column. The peak at
  // node (40, 50) is therefore at x = 280 and y = 4 * 61 = 244.
  EXPECT_EQ(height.width, 7 * (CurrentMap->lastNodeCol - 1) + 30);
  // The peak's node is white, not a tinted grey; ground at level 0 is black.
  EXPECT_EQ(height.At(7 * 40, 4 * (2 * 50 - 40 + 1)), 0xFFFFFFu);
  EXPECT_EQ(PictureHash(height), 2372528490787572839ull) << "height picture";

  // A dry map draws nothing; a level of 20 floods the low ground.
  const TRgbPicture dry = DrawWaterDepthMap([](int, int) { return 0; });
  for (uint32_t v : dry.pixels) ASSERT_EQ(v, 0u);
  // The level rises with the column, from 12 at column 0 to 31 at column 19, and is 0 from column
  // 20 on. The picture thus holds many depths as well as dry ground.
  const TRgbPicture water = DrawWaterDepthMap([](int column, int) { return column < 20 ? 12 + column : 0; });
  Keep(water, "water.png");
  EXPECT_EQ(water.width, CurrentMap->pixelBounds.Right - CurrentMap->pixelBounds.Left);
  // The loop passes over black pixels, so an entirely black picture would satisfy every check in
  // it. This flag makes such a picture fail.
  bool flooded = false;
  for (uint32_t v : water.pixels) {
    if (v == 0) continue;
    flooded = true;
    ASSERT_EQ(v >> 16, 0u);             // no red
    ASSERT_EQ(v & 0xFF, (v >> 8) & 0xFF);  // green equals blue
  }
  EXPECT_TRUE(flooded);
  EXPECT_EQ(PictureHash(water), 11940176837041326081ull) << "water picture";
}

// The water image over the whole map, every pixel water (bit 7) unless set otherwise.
editor::TWaterImage WaterOverMap(uint8_t fill) {
  editor::TWaterImage w;
  // The width is kept in units of two bytes and rounded up, so a row has an even length: 301 bytes
  // needed give a width of 151 and rows of 302. The margins of 56 and 96 are the offsets that
  // CentreByte adds, and both places must change together.
  w.width = (CurrentMap->pixelBounds.Right + 56 + 1) / 2;
  w.rowBytes = 2 * w.width;
  w.height = CurrentMap->pixelBounds.Bottom + 96;
  w.bytes.assign(size_t(w.rowBytes) * size_t(w.height), fill);
  return w;
}

// Gives the byte under a hex's centre node, as a reference that can be read or written until the
// byte vector is resized. Nothing checks the range: the hex must be on the map and the image must
// come from WaterOverMap.
uint8_t& CentreByte(editor::TWaterImage& w, int column, int row) {
  int nx = 0, ny = 0;
  HexToNodeXY(column, row, nx, ny);
  const int x = NodeColumnToScreenX(nx, ny) + 56, y = NodeToScreenY(nx, ny) + 96;
  return w.bytes[size_t(y) * size_t(w.rowBytes) + size_t(x)];
}

TEST_F(ExportMap, TheWaterDepthBufferFollowsTheWaterLevels) {
  editor::TWaterImage none;
  EXPECT_FALSE(ComputeWaterZBuffer(none));
  // The fixture's hill is levelled first, since the ground height lowers the depth and the values
  // expected below assume flat ground.
  for (int r = 0; r < kMaxNodeRows; ++r)
    for (int c = 0; c < kMaxNodeCols; ++c)
      if (FogNodeRecord* n = NodeAt(c, r)) n->height = 0;
  const int c0 = CurrentMap->firstCol[12];
  // A lake of level 10 over five flat hexes of rows 10..14, one of level 40 further on; the
  // centre node of one lake hex raised to 6.
  for (int r = 10; r <= 14; ++r)
    for (int c = c0 + 5; c <= c0 + 9; ++c) editor::SetHexWaterLevel(c, r, 10);
  editor::SetHexWaterLevel(c0 + 20, 12, 40);
  editor::SetHexWaterLevel(c0 + 30, 12, 0);
  int nx = 0, ny = 0;
  HexToNodeXY(c0 + 7, 12, nx, ny);
  NodeAt(nx, ny)->height = 6;
  // The low bits start at 17, which is none of the expected depths, so a pixel that was never
  // recomputed shows up.
  editor::TWaterImage w = WaterOverMap(0x80 | 17);
  CentreByte(w, c0 + 8, 12) = 0x40 | 5;  // the second mark alone
  CentreByte(w, c0 + 6, 12) = 0;         // dry land
  ASSERT_TRUE(ComputeWaterZBuffer(w));
  EXPECT_EQ(CentreByte(w, c0 + 6, 12), 0) << "a pixel without water marks is left";
  EXPECT_EQ(CentreByte(w, c0 + 9, 12), 128 + 20) << "twice the level over flat ground";
  EXPECT_EQ(CentreByte(w, c0 + 7, 12), 128 + 14) << "a vertex's own value: 2 x 10 - 6";
  EXPECT_EQ(CentreByte(w, c0 + 8, 12), 20) << "the second mark gives its depth alone";
  // Twice the level of 40 would be 80, which doesn't fit in the six bits below the two marks, so
  // it is held at 63.
  EXPECT_EQ(CentreByte(w, c0 + 20, 12), 128 + 63) << "deep water stops at 63";
  EXPECT_EQ(CentreByte(w, c0 + 30, 12), 128) << "a dry hex is cleared and not filled";
  // Run again: the mark-only pixel lost its mark, so it is cleared and stays unfilled.
  ASSERT_TRUE(ComputeWaterZBuffer(w));
  EXPECT_EQ(CentreByte(w, c0 + 8, 12), 0);
  EXPECT_EQ(CentreByte(w, c0 + 9, 12), 128 + 20);
  // Sets the water levels back to 0. The range spans the lake as well as the two single hexes of
  // row 12.
  for (int r = 10; r <= 14; ++r)
    for (int c = c0; c <= c0 + 30; ++c) editor::SetHexWaterLevel(c, r, 0);
}

TEST_F(ExportMap, InfoNumbersOfTheChosenKind) {
  // One hex of height 26, every other of height 0; kind 3 is the height.
  ForEachMapHex([](int c, int r) { HexAt(c, r).height = 0; });
  const int c0 = CurrentMap->firstCol[12] + 3;
  HexAt(c0, 12).height = 26;
  editor::ComputeHexInfoValues(3, 6);
  EXPECT_EQ(editor::HexInfoValue(c0, 12), 26);
  EXPECT_EQ(editor::LastHexInfoKind(), 3);
  HexAt(c0, 12).height = 27;
  editor::ComputeHexInfoValues(-1, 6);  // the kind used last
  EXPECT_EQ(editor::HexInfoValue(c0, 12), 27);
  // Drawing uses the values computed last, not the current heights, so after the height is set
  // back they have to be computed again.
  HexAt(c0, 12).height = 26;
  editor::ComputeHexInfoValues(-1, 6);
  struct Case {
    int mode;
    int pixels;  // lit pixels of the whole map's numbers
  };
  int hexes = 0;
  ForEachMapHex([&](int, int) { ++hexes; });
  // "26" lights 11 + 12 pixels, "1A" 8 + 10, a "0" 12 (and "00" 24) on each other hex.
  const Case cases[] = {{-1, 0}, {0, 23}, {2, 18}, {1, 23 + 12 * (hexes - 1)}, {3, 18 + 24 * (hexes - 1)}};
  // Mode 0 writes decimal numbers and leaves out zeros, 2 does the same in hexadecimal, where 26
  // is "1A"; 1 and 3 add the zeros. On a map of 100 hexes mode 1 would light 23 + 12 * 99 = 1211
  // pixels.
  for (const Case& c : cases) {
    editor::HexInfoNumberMode = c.mode;
    int lit = 0;
    editor::DrawHexInfoValues([&](int, int, uint16_t) { ++lit; }, 0, kMaxHexRows - 1);
    EXPECT_EQ(lit, c.pixels) << "mode " << c.mode;
  }
  // The mode is global, so it goes back to -1, which draws no numbers.
  editor::HexInfoNumberMode = -1;
}

TEST_F(ExportMap, GrassDensityStepsOverTheWholeMap) {
  int nodes = 0;
  for (int r = 0; r < kMaxNodeRows; ++r)
    for (int c = 0; c < kMaxNodeCols; ++c)
      if (FogNodeRecord* n = NodeAt(c, r)) {
        // Nodes alternate between density 3 and the maximum of 15, with 0x20 set above them as a
        // bit that a step must keep.
        n->cover = uint8_t(0x20 | (nodes++ % 2 ? 15 : 3));
      }
  // The callback stands in for the random draw: 1 leaves a node as it is and 0 steps it. Fixed
  // answers make the result exact, and this first call must change nothing, or the next would not
  // start from 3.
  EXPECT_EQ(StepMapGrassDensity(true, [] { return 1; }), 0) << "heads keep every node";
  const int changed = StepMapGrassDensity(true, [] { return 0; });
  EXPECT_GT(changed, 0);
  for (int r = 0; r < kMaxNodeRows; ++r)
    for (int c = 0; c < kMaxNodeCols; ++c)
      if (const FogNodeRecord* n = NodeAt(c, r)) {
        // A density of 3 has become 4, and 15 has stayed. A node still at 0x23 would have been
        // missed.
        ASSERT_TRUE(n->cover == 0x2F || n->cover == 0x24) << int(n->cover);
      }
}

}  // namespace
}  // namespace zk::ed

namespace zk::ed {
namespace {

TEST(CampaignSaves, LabelsQuestionsAndTheInspectorsReport) {
  tcampsave root, a, b, c, continuation;
  a.parent = &root;
  a.rating = 2;
  a.unloaded = 1;
  // The root has no label. For the others the rating gives that many exclamation marks, and an
  // unloaded save adds the star.
  EXPECT_EQ(CampaignNodeLabel(root), "");
  EXPECT_EQ(CampaignNodeLabel(a), "!!*");
  // A node with two descendants and the continuation node under it.
  a.firstChild = &b;
  b.parent = c.parent = continuation.parent = &a;
  b.nextSibling = &c;
  c.nextSibling = &continuation;
  // The three titles are the node itself and its two descendants b and c. The continuation node is
  // passed in so that it is left out, though it is linked as a sibling of c.
  EXPECT_EQ(CollectBranchTitles(&a, &continuation).size(), 3u);
  EXPECT_EQ(DeleteBranchQuestion(3), "Branch of story containing 3 items will be deleted.");
  EXPECT_EQ(DeleteBranchQuestion(1), "Saved branch of the story be deleted.");

  // The number after each character name counts the records that follow it. Scout has a defined
  // person and a dead record and is listed as alive; Gone has only a dead one. Crew has two
  // defined people and becomes a group.
  ReadCampaignStateText(
      "VARIABLES 1\n  Supplies I 100\nCHARACTERS 3\n"
      "  Scout 2\n    DEFINE\n      NAME \"Mara Venn\"\n    END_OF_DEFINE\n    DEAD\n"
      "  Gone 1\n    DEAD\n"
      "  Crew 2\n    DEFINE\n      NAME Cid\n    END_OF_DEFINE\n    DEFINE\n      NAME Dot\n    END_OF_DEFINE\nEND\n",
      "state.txt", 1);
  const TCampaignReport r = CampaignStateReport(1);
  ASSERT_EQ(r.variables.size(), 1u);
  EXPECT_EQ(r.variables[0].rfind("Supplies: ", 0), 0u) << r.variables[0];
  EXPECT_EQ(r.alive, std::vector<std::string>{"Scout: Mara Venn"});
  EXPECT_EQ(r.dead, std::vector<std::string>{"Gone"});
  EXPECT_EQ(r.groups, (std::vector<std::string>{"Crew(2)", "   Cid", "   Dot"}));
  // The variable sets are global, so set 1 is emptied for the tests that follow.
  ClearCampaignVariableSet(1);
}

}  // namespace
}  // namespace zk::ed

namespace zk::ed {
namespace {

TEST(WindGraph, PointsAndPages) {
  int offset = 0;
  // The two strengths 52.4 and 24.6 add up to 77, and a point's y is the height of 105 minus the
  // value minus 1, as y grows downwards. The text rounds each strength by itself, giving 52 and
  // 25.
  TWindGraphStep s = WindGraphStep(offset, 665, 105, 10, 52.4, 24.6, 10);
  EXPECT_FALSE(s.newPage);
  EXPECT_EQ(s.x, 10);
  EXPECT_EQ(s.ySum, 105 - 77 - 1);
  EXPECT_EQ(s.yWind, 105 - 52 - 1);
  EXPECT_TRUE(s.windStep);
  EXPECT_EQ(s.value, "52  25");
  // Past the right edge a new page starts and the points begin at its left again.
  s = WindGraphStep(offset, 665, 105, 670, 10, 0, 0);
  EXPECT_TRUE(s.newPage);
  EXPECT_EQ(offset, 665);
  EXPECT_EQ(s.x, 5);
  EXPECT_FALSE(WindGraphStep(offset, 665, 105, 700, 10, 0, 0).newPage);
}

}  // namespace
}  // namespace zk::ed
