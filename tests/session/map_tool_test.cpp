#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

namespace stdfs = std::filesystem;

const std::string kSampleMap = std::string(ZK_BINARY_DIR) + "/generated/Data1/Missions/SampleWorld/map.bin";
const std::string kRules = std::string(ZK_SOURCE_DIR) + "/data/sample/Data1";

// Runs zktool and gives its output; rc receives the exit code.
std::string RunZkTool(const std::string& args, int& rc) {
  const std::string command = std::string(ZK_TOOL_PATH) + " " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  rc = pclose(pipe);
  return out;
}

std::string FileText(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(MapTool, InfoShowsTheCounts) {
  int rc = 0;
  const std::string out = RunZkTool("map info " + kSampleMap + " --game " + kRules, rc);
  ASSERT_EQ(rc, 0) << out;
  std::map<std::string, std::string> lines;
  std::istringstream in(out);
  for (std::string key, rest; in >> key && std::getline(in, rest);) lines[key] = rest.substr(1);
  EXPECT_EQ(lines["hexes"], "6400");
  EXPECT_EQ(lines["areas"], "5");
  EXPECT_GE(std::stoi(lines["units"]), 30);
  EXPECT_GE(std::stoi(lines["environment"]), 50);
  EXPECT_EQ(lines["nodes"], "loaded");
  EXPECT_NE(lines["sections"].find("MAIN_DEFINITIONS HEXES EXTERNAL_NODES"), std::string::npos);
  EXPECT_EQ(std::stoul(lines["size"]), stdfs::file_size(kSampleMap));
}

TEST(MapTool, ConvertBothWays) {
  // A folder of its own: several builds of the tree may run their tests on one machine at once.
  const stdfs::path dir = stdfs::temp_directory_path() / ("zk_map_tool_test_" + std::to_string(getpid()));
  stdfs::remove_all(dir);
  stdfs::create_directories(dir / "text");
  stdfs::create_directories(dir / "binary");
  int rc = 0;
  const std::string text = (dir / "text" / "map.txt").string();
  const std::string binary = (dir / "binary" / "map.bin").string();
  std::string out = RunZkTool("map convert " + kSampleMap + " " + text + " --game " + kRules, rc);
  ASSERT_EQ(rc, 0) << out;
  out = RunZkTool("map convert " + text + " " + binary + " --game " + kRules, rc);
  ASSERT_EQ(rc, 0) << out;
  EXPECT_EQ(FileText(binary), FileText(kSampleMap));
  EXPECT_EQ(FileText(dir / "binary" / "nodes.bin"), FileText(stdfs::path(kSampleMap).parent_path() / "nodes.bin"));
  EXPECT_NE(FileText(text).find("NEW_UNITS"), std::string::npos);

  std::ofstream(dir / "bad.txt") << "MAIN_DEFINITIONS SIZE 4 4 END_OF_MAIN_DEFINITIONS\nUNITS";
  out = RunZkTool("map info " + (dir / "bad.txt").string() + " --game " + kRules, rc);
  EXPECT_NE(rc, 0);
  EXPECT_NE(out.find("Unknown keyword found at line 2"), std::string::npos) << out;
  stdfs::remove_all(dir);
}

}  // namespace
