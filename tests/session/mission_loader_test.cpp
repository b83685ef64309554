// The mission description file: its keywords and defaults, the map in binary or text form, its
// errors, and the names that must stay inside the game folder.
#include "engine/foundation/SaveStream.h"
#include "engine/session/SMapState.h"
#include "engine/session/UMissionLoader.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UMapBuilder.h"
#include "engine/world/UWorldState.h"
#include "engine/world/U_Map.h"
#include "session_fixture.h"

#include <gtest/gtest.h>

namespace zk::sessiontest {
namespace {

std::string ErrorOf(const std::string& mission, bool readMap = false) {
  try {
    ReadMissionDescription(mission, readMap);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

TEST(MissionDescription, ReadsEveryKeywordAndKeepsDisabledInputOutputNames) {
  TSessionFiles f;
  f.Mission("T", "description.txt",
            "MISSION MAP \"missing.txt\" TEXTS \"texts.txt\" SOURCES \"sources.txt\"\n"
            "LIBARYSOURCES \"lib.txt\" COMPILED x UNCOMPILED CAMPAIGN 2 7 AUTOR \"an author\"\n"
            "DISABLED_INPUT_OUTPUT in out END_OF_MISSION");
  f.Mission("T", "sources.txt", "SOURCE_CODES ENABLED one DISABLED two END_OF_SOURCE_CODES");
  f.Mission("T", "lib.txt", "SOURCE_CODES ENABLED libA DISABLED libB END_OF_SOURCE_CODES");
  ReadMissionDescription("T", false);  // the map switch off: the missing map is not read
  const auto& s = GameSession();
  EXPECT_EQ(s.missionName, "T");
  EXPECT_EQ(s.missionModules, (std::vector<std::string>{"+one", "-two"}));
  EXPECT_EQ(s.libraries, (std::vector<std::string>{"libA", "libB"}));
  EXPECT_EQ(s.campaignNumber, 2);
  EXPECT_EQ(s.missionNumber, 7);
  EXPECT_FALSE(s.nonCampaign);
  EXPECT_EQ(s.author, "an author");
  EXPECT_EQ(s.inputName, "in");
  EXPECT_EQ(s.outputName, "out");
  EXPECT_FALSE(s.inputOutput);
  EXPECT_EQ(s.missionTextFile, "texts.txt");

  // The defaults come back with the next read; an inline list adds to the modules.
  f.Mission("T", "description.txt",
            "MISSION SOURCE_CODES ENABLED a DISABLED b END_OF_SOURCE_CODES ENABLED_INPUT_OUTPUT i o END_OF_MISSION");
  ReadMissionDescription("T", false);
  EXPECT_EQ(s.missionModules, (std::vector<std::string>{"+a", "-b"}));
  EXPECT_TRUE(s.libraries.empty());
  EXPECT_EQ(s.campaignNumber, 0);
  EXPECT_TRUE(s.nonCampaign);
  EXPECT_TRUE(s.author.empty());
  EXPECT_TRUE(s.inputOutput);
}

TEST(MissionDescription, ErrorsSayWhatIsWrong) {
  TSessionFiles f;
  EXPECT_EQ(ErrorOf("Nowhere"), "Missions\\Nowhere\\description.txt is empty or doesn`t exist");
  f.Mission("T", "description.txt", "MISSION\nAUTOR me\nBOGUS END_OF_MISSION");
  EXPECT_EQ(ErrorOf("T"), "DESCRIPTION: END_OF_MISSION expected but 'BOGUS' found at 3");
  f.Mission("T", "description.txt", "MISSION SOURCE_CODES ENABLED a WRONG END_OF_SOURCE_CODES END_OF_MISSION");
  EXPECT_EQ(ErrorOf("T"), "DESCRIPTION: END_OF_SOURCE_CODES expected but 'WRONG' found at 1");
  // The end of the file is no keyword of the description.
  f.Mission("T", "description.txt", "MISSION AUTOR me");
  EXPECT_EQ(ErrorOf("T"), "DESCRIPTION: END_OF_MISSION expected but '' found at 1");
  f.Mission("T", "description.txt", "MISSION SOURCES \"list.txt\" END_OF_MISSION");
  f.Mission("T", "list.txt", "SOURCE_CODES ENABLED a WRONG b");
  EXPECT_EQ(ErrorOf("T"), "DESCRIPTION: END_OF_SOURCE_CODES expected but 'WRONG' found at 1");
  // A list file that does not begin with SOURCE_CODES, or is missing, is an empty list.
  f.Mission("T", "list.txt", "ENABLED a END_OF_SOURCE_CODES");
  EXPECT_EQ(ErrorOf("T"), "");
  EXPECT_TRUE(GameSession().missionModules.empty());
}

TEST(MissionDescription, NamesThatLeaveTheGameFolderAreRefused) {
  struct Case {
    const char* name;
    bool inside;
  };
  const Case cases[] = {
      {"SampleWorld", true}, {"__Am\\Am05", true}, {"a..b\\c", true},      {"..", false},
      {"..\\x", false},      {"x\\..\\..\\y", false}, {"x/../y", false},  {"\\abs", false},
      {"/abs", false},       {"C:\\abs", false},   {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(StaysInGameFolder(c.name), c.inside) << c.name;

  TSessionFiles f;
  EXPECT_EQ(ErrorOf("..\\Secret"), "Mission name '..\\Secret' leaves the game folder");
  for (const char* keyword : {"MAP", "SOURCES", "LIBARYSOURCES"}) {
    f.Mission("T", "description.txt", std::string("MISSION ") + keyword + " \"..\\..\\x.txt\" END_OF_MISSION");
    EXPECT_EQ(ErrorOf("T"), "DESCRIPTION: file name '..\\..\\x.txt' leaves the game folder") << keyword;
  }
  // Module names of a source list, in the description or in a list file of its own.
  f.Mission("T", "description.txt", "MISSION SOURCE_CODES ENABLED a\nDISABLED ../../outside END_OF_SOURCE_CODES END_OF_MISSION");
  EXPECT_EQ(ErrorOf("T"),
            "SOURCE_CODES: module name '../../outside' leaves its folder at line 2 of Missions\\T\\description.txt");
  f.Mission("T", "description.txt", "MISSION SOURCES \"list.txt\" END_OF_MISSION");
  f.Mission("T", "list.txt", "SOURCE_CODES ENABLED ..\\..\\outside END_OF_SOURCE_CODES");
  EXPECT_EQ(ErrorOf("T"), "SOURCE_CODES: module name '..\\..\\outside' leaves its folder at line 1 of Missions\\T\\list.txt");
}

TEST(MissionDescription, MissionPakNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"__Am\\Am05", "amam05"}, {"__Am\\Am05_cont", "amam05"}, {"SampleWorld", "sampleworld"},
      {"_Multiplayer\\Map_cont_cont", "multiplayermap_cont"}, {"___", ""},
  };
  for (const auto& [mission, pak] : cases) EXPECT_EQ(MissionPakName(mission), pak) << mission;
}

// A mymap.txt named by the description is read from mymap.bin in binary form when that exists,
// else from mymap.txt in text form.
TEST(MissionDescription, MapIsReadInBinaryFormWhenTheBinFileExists) {
  TSessionFiles f;
  ResetRuleTables();
  ResetWorldModel();
  BuildFlatMap(12, 10);
  const TMapImage binary = WriteMapImage(true);
  const TMapImage text = WriteMapImage(false);
  ClearMapState();
  auto bytes = [](const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); };
  f.Mission("T", "description.txt", "MISSION MAP \"mymap.txt\" END_OF_MISSION");
  f.Mission("T", "mymap.bin", bytes(binary.map));
  f.Mission("T", "mymap.txt", "this is no map state");
  f.Mission("T", "nodes.bin", bytes(binary.nodes));
  const bool mode = GetSaveStream().BinaryMode;
  EXPECT_EQ(ErrorOf("T", true), "");
  ASSERT_NE(CurrentMap, nullptr);
  EXPECT_EQ(GetSaveStream().BinaryMode, mode);
  ClearMapState();

  f.Remove("T", "mymap.bin");
  f.Mission("T", "mymap.txt", bytes(text.map));
  EXPECT_EQ(ErrorOf("T", true), "");
  EXPECT_NE(CurrentMap, nullptr);
  ClearMapState();
  f.Remove("T", "mymap.txt");
  EXPECT_EQ(ErrorOf("T", true), "The mission's map is missing: there is no Missions\\T\\mymap.bin and no Missions\\T\\mymap.txt");
  EXPECT_EQ(ErrorOf("T", false), "");
  ClearMapState();
  // An empty map says which file it is.
  f.Mission("T", "mymap.txt", "");
  EXPECT_EQ(ErrorOf("T", true), "The mission's map Missions\\T\\mymap.txt holds no map: it is empty or has no MAIN_DEFINITIONS");
  ClearMapState();
}

}  // namespace
}  // namespace zk::sessiontest
