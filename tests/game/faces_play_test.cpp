// The sample data holds every face the game screen asks for: zktool play starts the missions a
// player plays and lists every vehicle's and building's face picture, and none is missing (the
// vehicles the maps place and the buildings of every base); and every icon number of the
// sample Buttons.txt has its row in the command icons' picture.
#include "tests/common/PlayFolderTest.h"
#include "tests/common/ProgramPaths.h"
#include "tests/common/ToolRunner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace zk {
namespace {

std::vector<std::string> FaceLines(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(ZkToolPlay, EveryVehicleAndBuildingOfTheSampleMissionsHasItsFace) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / ("zk_play_faces_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  struct Mission {
    const char* name;
    int playMs;
  };
  // The Arabian outpost stands in the Arabian look, the others in the American one.
  for (const Mission& m : {Mission{"SampleWorld", 2000}, Mission{"Skirmish", 2000}, Mission{"ArabOutpost", 2000},
                           Mission{"__Am/01", 2000}}) {
    const std::string file = (dir / "faces.txt").string(), script = (dir / "faces.play").string();
    std::filesystem::remove(file);
    std::ofstream(script) << "open MainMenu\nwait 100\nstart " << m.name << "\nwait 200\nkey escape\nwait " << m.playMs
                          << "\nfaces " << file << "\n";
    int code = 0;
    const std::string out = test::RunZkTool("play " + script + " --game " + test::kSampleGamePath, code);
    ASSERT_EQ(code, 0) << m.name << ": " << out;
    int vehicles = 0, buildings = 0;
    for (const std::string& line : FaceLines(file)) {
      std::istringstream words(line);
      std::string id, kind, picture, found;
      words >> id >> kind >> picture >> found;
      EXPECT_NE(found, "missing") << m.name << ": " << line;
      vehicles += kind == "2" && found == "found";
      buildings += kind == "3" && found == "found";
    }
    EXPECT_GT(vehicles, 0) << m.name;
    EXPECT_GT(buildings, 0) << m.name;
  }
  if (!HasFailure()) std::filesystem::remove_all(dir);
}

// The campaign from its first mission into the second in one run: the first is won (the party
// walks to the ford, the way on is answered, the victory, the skills and the debriefing go by,
// the team is taken), and in both missions the face the interface keeps for each unit number is
// the one the unit of that number has now, by its kind (a person's portrait, a vehicle's or a
// building's picture), never one kept from the unit that had the number in the mission before.
class CampaignFacesPlay : public test::TPlayFolderTest {
 protected:
  CampaignFacesPlay() : TPlayFolderTest("zk_campaign_faces_") {}
  // Shots to be looked at, kept in the source tree's build folder.
  static std::string Shot(const std::string& name) {
    std::filesystem::create_directories(std::string(ZK_BINARY_DIR) + "/shots-111");
    return std::string(ZK_BINARY_DIR) + "/shots-111/" + name + ".png";
  }
};

TEST_F(CampaignFacesPlay, EveryUnitOfTheSecondMissionShowsItsOwnFace) {
  std::ostringstream s;
  // The campaign button, the American side, Play, the sequence cut short, the objectives closed.
  s << "click 388 265\nwait 100\nclick 400 183\nwait 500\nclick 650 512\nwait 200\nkey end\nwait 2000\n"
    << "key escape\nwait 100\nfaces " << Out("first.txt") << "\n"
    << "order 000010>M0004:0044,0045,0046,0047 to:0061,0038 \nwait 30000\nanswer 2\nwait 8000\n"
    // The victory's OK, the skills' OK, the debriefing's Continue, the team form's OK.
    << "click 500 456\nwait 1000\nclick 868 669\nwait 1000\ntree " << Out("debriefing.txt") << "\nshot " << Shot("debriefing")
    << "\nclick 812 649\nwait 3000\n"
    // The second mission's objectives, then its team form.
    << "key escape\nawait tree TeamForm [TTeamForm] (20,24,984,720) visible\nwait 500\nclick 792 717\nwait 3000\nkey escape\nwait 3000\nfaces " << Out("second.txt") << "\ntree "
    << Out("second_tree.txt") << "\n";
  int code = 0;
  const std::string out = RunScript(s.str(), "", code);
  ASSERT_EQ(code, 0) << out;
  // The debriefing stands in the middle of the 1024 x 768 game screen.
  const std::string debriefing = test::ReadText(Out("debriefing.txt"));
  EXPECT_NE(debriefing.find("Debriefing [TDebrief] (112,84,800,600) visible"), std::string::npos) << debriefing;
  EXPECT_NE(test::ReadText(Out("second_tree.txt")).find("GameScreen [TGameScreen] (0,0,1024,768) visible enabled"),
            std::string::npos);
  for (const char* mission : {"first.txt", "second.txt"}) {
    int built = 0, vehicles = 0;
    const std::vector<std::string> lines = FaceLines(Out(mission));
    ASSERT_FALSE(lines.empty()) << mission;
    for (const std::string& line : lines) {
      std::istringstream words(line);
      std::string id, kind, picture, found, kept;
      words >> id >> kind >> picture >> found >> kept;
      EXPECT_NE(kept, "stale") << mission << ": " << line;
      built += kept == "fits";
      vehicles += kind == "2" && kept == "fits";
    }
    // The panels showed faces, the jeep's among them.
    EXPECT_GT(built, 10) << mission;
    EXPECT_GT(vehicles, 0) << mission;
  }
}

// The command icons: icon n stands in row n of the picture, and past its height in its right half.
TEST(SampleData, EveryIconNumberOfButtonsTxtHasItsPicture) {
  for (const char* size : {"1024", "800", "640"}) {
    const std::string path = std::string(ZK_BINARY_DIR) + "/generated/Data1/Interface/Amer/" + size + "/GameScreen/Buttons.tga";
    std::ifstream tga(path, std::ios::binary);
    const std::string header(std::istreambuf_iterator<char>(tga), {});
    if (header.size() < 18) GTEST_SKIP() << "the sample pictures are not built";
    const int width = uint8_t(header[12]) | uint8_t(header[13]) << 8, height = uint8_t(header[14]) | uint8_t(header[15]) << 8;
    const int icon = width / 10, rows = height / icon;
    std::ifstream buttons(std::string(ZK_SOURCE_DIR) + "/data/sample/Data1/Interface/Buttons.txt");
    for (std::string line; std::getline(buttons, line);) {
      std::istringstream words(line);
      int place = 0, half = 0, number = 0;
      std::string name;
      words >> place >> half >> number >> name;
      EXPECT_LT(number, 2 * rows) << size << ": " << name;
    }
  }
}

}  // namespace
}  // namespace zk
