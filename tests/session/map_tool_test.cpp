/*
 * Runs the built zktool program as a child process and judges it by its printed output, its exit
 * status and the files it leaves behind. The tests share one sample map with its rules folder and
 * only read them: what they change or try to overwrite is a conversion or a copy in a temporary
 * folder. Each such folder is named by a prefix and the process id, emptied before use and removed
 * at the end. The sample map must be generated beforehand, with nodes.bin beside it.
 */
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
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
  // stderr is joined to stdout, so the tests can search error messages in the same string as the
  // normal output.
  const std::string command = std::string(ZK_TOOL_PATH) + " " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  // pclose waits for the child and gives its wait status: on Linux an exit code of 1 arrives as
  // 256. The tests therefore compare rc with zero and with no other number.
  rc = pclose(pipe);
  return out;
}

// A file that cannot be opened gives an empty string, not an error.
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
  // The first word is the key and the remainder its value: "hexes 6400" leaves " 6400" in rest,
  // and substr(1) drops the separating space. A key with nothing after it would make substr throw.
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
  // The nodes file is written beside the map under one fixed name, so the two conversions need
  // separate folders; in a shared one the second would have its own input as output.
  stdfs::create_directories(dir / "text");
  stdfs::create_directories(dir / "binary");
  int rc = 0;
  const std::string text = (dir / "text" / "map.txt").string();
  const std::string binary = (dir / "binary" / "map.bin").string();
  std::string out = RunZkTool("map convert " + kSampleMap + " " + text + " --game " + kRules, rc);
  ASSERT_EQ(rc, 0) << out;
  out = RunZkTool("map convert " + text + " " + binary + " --game " + kRules, rc);
  ASSERT_EQ(rc, 0) << out;
  // Going to text and back must give the same bytes, so the text form may lose nothing the binary
  // map holds.
  EXPECT_EQ(FileText(binary), FileText(kSampleMap));
  EXPECT_EQ(FileText(dir / "binary" / "nodes.bin"), FileText(stdfs::path(kSampleMap).parent_path() / "nodes.bin"));
  EXPECT_NE(FileText(text).find("NEW_UNITS"), std::string::npos);

  // The temporary stream closes at the end of this statement, so the file is complete before the
  // tool reads it.
  std::ofstream(dir / "bad.txt") << "MAIN_DEFINITIONS SIZE 4 4 END_OF_MAIN_DEFINITIONS\nUNITS";
  out = RunZkTool("map info " + (dir / "bad.txt").string() + " --game " + kRules, rc);
  EXPECT_NE(rc, 0);
  EXPECT_NE(out.find("Unknown keyword found at line 2"), std::string::npos) << out;
  stdfs::remove_all(dir);
}

}  // namespace

namespace {

// The line (from 1) of the first line of text that holds what.
int LineOf(const std::string& text, const std::string& what) {
  const size_t at = text.find(what);
  return at == std::string::npos ? 0 : 1 + int(std::count(text.begin(), text.begin() + long(at), '\n'));
}

// The readers take what a file says only where it makes sense: values outside their tables are
// errors with their line; what the format passes over (a unit or element whose creation test fails,
// a reference naming no unit) is still passed over, and map info says so.
TEST(MapTool, NonsenseInAMapIsAnErrorWithItsLineOrAReportedSkip) {
  const stdfs::path dir = stdfs::temp_directory_path() / ("zk_map_tool_nonsense_" + std::to_string(::getpid()));
  stdfs::remove_all(dir);
  stdfs::create_directories(dir);
  int rc = 0;
  const std::string text = (dir / "map.txt").string();
  std::string out = RunZkTool("map convert " + kSampleMap + " " + text + " --game " + kRules, rc);
  ASSERT_EQ(rc, 0) << out;
  const std::string original = FileText(text);
  // Each case replaces the first match of from in the converted sample. The "\r" after a number
  // makes the match end there, so "NATION 1\r" cannot hit "NATION 12".
  struct Case {
    std::string from, to;
    std::string message;  // "@" stands for the line of the change
    bool error;
  };
  const Case cases[] = {
      {"NATION 1\r", "NATION 99\r", "Value out of range: 99 is not in 0 to 3 at line @", true},
      {"HP 1000\r", "HP -1000\r", "Value out of range: -1000 is not in 0 to 1000 at line @", true},
      {"EAGLES 3 1", "EAGLES 2000000000 1", "Value out of range: 2000000000 is not in 0 to 50 at line @", true},
      {"LEVEL 0 BASE 1\r", "LEVEL 0 BASE 99999\r", "Value out of range: 99999 is not in 0 to 50 at line @", true},
      {"LEVEL 0 BASE 1\r", "LEVEL 0 BASE -3\r", "Value out of range: -3 is not in 0 to 50 at line @", true},
      {"POS 33 40 0", "POS 5000 -40 0", "skipped unit 1 at 5000,-40 not created: its creation test failed at line ", false},
      {"ON_HEX 50 2\r", "ON_HEX 5000 2\r", "skipped environment element at 5000,2 not created: its creation test failed at line ",
       false},
      {"IS_INSIDE 1 13\r", "IS_INSIDE 1 77777\r", "skipped unit reference 77777 names no unit at line @", false},
  };
  for (const Case& c : cases) {
    std::string changed = original;
    const size_t at = changed.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    changed.replace(at, c.from.size(), c.to);
    std::ofstream(text, std::ios::binary | std::ios::trunc) << changed;
    std::string message = c.message;
    // Line numbers of the original hold for the changed text too, since no replacement adds or
    // removes a line end. Messages without "@" stop before the number, which these cases leave
    // unchecked.
    if (const size_t mark = message.find('@'); mark != std::string::npos)
      message.replace(mark, 1, std::to_string(LineOf(original, c.from)));
    out = RunZkTool("map info " + text + " --game " + kRules, rc);
    // A reported skip still ends with success; a value out of range must make the tool fail.
    EXPECT_EQ(rc != 0, c.error) << c.to << "\n" << out;
    EXPECT_NE(out.find(message), std::string::npos) << c.to << "\n" << out;
  }
  // The sample map itself skips nothing.
  out = RunZkTool("map info " + kSampleMap + " --game " + kRules, rc);
  EXPECT_EQ(out.find("skipped"), std::string::npos) << out;
  stdfs::remove_all(dir);
}

// map convert writes its map and the nodes file beside it whole, never onto an input, and never
// outside the folder OUT names.
TEST(MapTool, ConvertNeverWritesOntoItsInputs) {
  const stdfs::path dir = stdfs::temp_directory_path() / ("zk_map_tool_outputs_" + std::to_string(::getpid()));
  stdfs::remove_all(dir);
  stdfs::create_directories(dir / "in");
  // The tool gets copies as inputs, so a wrong overwrite would hit these and leave the sample
  // intact for the other tests.
  stdfs::copy_file(kSampleMap, dir / "in" / "map.bin");
  stdfs::copy_file(stdfs::path(kSampleMap).parent_path() / "nodes.bin", dir / "in" / "nodes.bin");
  const std::string in = (dir / "in" / "map.bin").string();
  const std::string map = FileText(in), nodes = FileText(dir / "in" / "nodes.bin");
  const std::pair<std::string, std::string> cases[] = {
      {in, "is also an input"},
      {(dir / "in" / "nodes.bin").string(), "is named as the nodes file"},
      {(dir / "in" / "map.txt").string(), (dir / "in" / "nodes.bin").string() + " is also an input"},
      {(dir / "in").string(), "is a folder (name the map file to write)"},
      {(dir / "no" / "map.txt").string(), "Cannot create file " + (dir / "no" / "nodes.bin").string()},
  };
  for (const auto& [out, message] : cases) {
    int rc = 0;
    const std::string output = RunZkTool("map convert " + in + " " + out + " --game " + kRules, rc);
    EXPECT_NE(rc, 0) << out;
    EXPECT_NE(output.find(message), std::string::npos) << out << "\n" << output;
  }
  EXPECT_EQ(FileText(in), map);
  EXPECT_EQ(FileText(dir / "in" / "nodes.bin"), nodes);
  // With the folder "in" as output, a nodes file beside it would land here, one level up.
  EXPECT_FALSE(stdfs::exists(dir / "nodes.bin"));
  // In the third case just the nodes file clashes with an input, yet the map must not be written
  // either.
  EXPECT_FALSE(stdfs::exists(dir / "in" / "map.txt"));

  // map info on a folder names the folder.
  int rc = 0;
  const std::string output = RunZkTool("map info " + (dir / "in").string() + " --game " + kRules, rc);
  EXPECT_NE(rc, 0);
  EXPECT_NE(output.find("Cannot read file " + (dir / "in").string() + ": it is a folder"), std::string::npos) << output;
  stdfs::remove_all(dir);
}

}  // namespace
