// Every writing subcommand of zktool takes the relative paths it is given from the current folder,
// writes only the files it is told to write there, and never a file of the game folder or of the
// program's folder.
#include "tests/common/ProgramPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace zk {
namespace {

namespace stdfs = std::filesystem;

// Runs zktool with the arguments in the folder; the output (stdout and stderr) and the exit code.
std::string RunIn(const stdfs::path& folder, const std::string& args, int& code) {
  const std::string command = "cd '" + folder.string() + "' && " + test::kZkToolPath + " " + args + " 2>&1";
  std::string out;
  code = -1;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int status = pclose(p);
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return out;
}

std::string ReadWhole(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file below the folder with its contents (or, for the program's folder, its size and time:
// the programs are large). Locks and logs of the programs that run are no part of a game folder.
std::map<std::string, std::string> Files(const stdfs::path& folder, bool contents) {
  std::map<std::string, std::string> files;
  for (const auto& e : stdfs::recursive_directory_iterator(folder)) {
    if (!e.is_regular_file()) continue;
    const std::string name = e.path().lexically_relative(folder).string();
    if (e.path().extension() == ".lock" || e.path().filename().string().rfind("LOG_", 0) == 0) continue;
    files[name] = contents ? ReadWhole(e.path())
                           : std::to_string(e.file_size()) + "@" +
                                 std::to_string(e.last_write_time().time_since_epoch().count());
  }
  return files;
}

TEST(ZkToolOutputs, RelativePathsAreTakenFromTheCurrentFolderAndNoGameOrProgramFileIsWritten) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const stdfs::path root = stdfs::path(testing::TempDir()) / ("tool_outputs_" + std::to_string(getpid()));
  stdfs::remove_all(root);
  const stdfs::path game = root / "g", work = root / "w";
  test::CopyGameFolder(test::kSampleGamePath, game);
  stdfs::create_directories(work / "m");
  stdfs::create_directories(work / "sub");
  stdfs::create_directories(work / "pack" / "inner");
  stdfs::create_directories(work / "out");
  int code = 0;
  std::string out = RunIn(work, "pak extract '" + (game / "Data1.zkp").string() + "' 'Missions\\SampleWorld\\map.bin' -o m/map.bin", code);
  ASSERT_EQ(code, 0) << out;
  stdfs::copy_file(std::string(ZK_SOURCE_DIR) + "/data/texts/texts.txt", work / "texts.txt");
  std::ofstream(work / "pack" / "a.txt") << "first\n";
  std::ofstream(work / "pack" / "inner" / "b.txt") << "second\n";
  const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  const bool haveFont = stdfs::exists(font);

  const std::string g = " --game ../g";
  const auto gameBefore = Files(game, true);
  const stdfs::path bin = stdfs::path(test::kZkToolPath).parent_path();
  const auto binBefore = Files(bin, false);

  // Each command, and the files (relative to the work folder) it is to write.
  struct TCase {
    std::string args;
    std::set<std::string> writes;
  };
  std::vector<TCase> cases = {
      {"map convert m/map.bin Data1.zkp" + g, {"Data1.zkp", "nodes.bin"}},
      {"map convert m/map.bin sub/map.txt" + g, {"sub/map.txt", "sub/nodes.bin"}},
      {"texts build texts.txt out/texts.bin", {"out/texts.bin"}},
      {"texts dump out/texts.bin out/texts.txt", {"out/texts.txt"}},
      {"pak build pack out/pack.zkp", {"out/pack.zkp"}},
      {"pak extract out/pack.zkp 'inner\\b.txt' -o out/b.txt", {"out/b.txt"}},
      {"sim SampleWorld" + g + " --ticks 20 --save-at 20 out/save.zkp --sounds out/sounds.txt",
       {"out/save.zkp", "out/sounds.txt"}},
      {"shot SampleWorld" + g + " --size 64x48 --out out/shot.png", {"out/shot.png"}},
  };
  if (haveFont) cases.push_back({"font '" + font + "' 12 out/font.fnt Sans", {"out/font.fnt"}});
  std::set<std::string> written;
  for (const TCase& c : cases) {
    const auto before = Files(work, true);
    out = RunIn(work, c.args, code);
    EXPECT_EQ(code, 0) << c.args << "\n" << out;
    const auto after = Files(work, true);
    std::set<std::string> changed;
    for (const auto& [name, bytes] : after)
      if (!before.count(name) || before.at(name) != bytes) changed.insert(name);
    for (const auto& [name, bytes] : before)
      if (!after.count(name)) changed.insert("gone " + name);
    EXPECT_EQ(changed, c.writes) << c.args;
    EXPECT_EQ(Files(game, true), gameBefore) << c.args << ": a file of the game folder changed";
  }
  EXPECT_EQ(Files(bin, false), binBefore) << "a file of the program's folder changed";

  // Outputs named into the game folder or the program's folder are refused, and nothing changes.
  const std::string program = (bin / "zktool").string();
  const std::pair<std::string, std::string> refused[] = {
      {"map convert m/map.bin ../g/Data1.zkp" + g, "among the game's own files"},
      {"map convert m/map.bin '" + (bin / "map.txt").string() + "'" + g, "the program's folder"},
      {"texts build texts.txt '" + program + "'", "the program's folder"},
      {"shot SampleWorld" + g + " --size 64x48 --out ../g/shot.png", "among the game's own files"},
      {"sim SampleWorld" + g + " --ticks 5 --save-at 5 '" + (bin / "save.zkp").string() + "'", "the program's folder"},
  };
  for (const auto& [args, why] : refused) {
    out = RunIn(work, args, code);
    EXPECT_EQ(code, 1) << args << "\n" << out;
    EXPECT_NE(out.find(why), std::string::npos) << args << "\n" << out;
  }
  EXPECT_EQ(Files(game, true), gameBefore);
  EXPECT_EQ(Files(bin, false), binBefore);
  stdfs::remove_all(root);
}

}  // namespace
}  // namespace zk
