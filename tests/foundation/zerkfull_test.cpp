// The game program started headless on a copy of the sample game folder.
#include "engine/foundation/PZerkInit.h"
#include "engine/foundation/UNetPacket.h"
#include "platform/fs/FileSystem.h"
#include "platform/thread/Thread.h"
#include "tests/common/ProgramPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zk {
namespace {

namespace sfs = std::filesystem;

class ZerkFullTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::ProgramsBuilt()) GTEST_SKIP() << "the game is not built";
    folder_ = fs::MakeTempFolder("zerkfull_test");
    test::CopyGameFolder(test::kSampleGamePath, folder_);
  }
  void TearDown() override {
    if (!folder_.empty()) fs::RemoveTree(folder_);
  }

  // Runs the game in the folder; interrupts it after `quitAfterMs` unless it ends first.
  // A run that must end by itself (refused switches, errors, a second instance) is only stopped
  // when it hangs: its time-out is generous, so a loaded machine does not fail it.
  static constexpr int kEndsByItself = 120000;
  int Run(std::vector<std::string> args, int quitAfterMs, std::string* errors = nullptr, std::string* output = nullptr) {
    const std::string errFile = folder_ + "/stderr.txt";
    const std::string outFile = folder_ + "/stdout.txt";
    const pid_t child = fork();
    if (child == 0) {
      if (chdir(folder_.c_str()) != 0) _exit(99);
      setenv("XDG_CONFIG_HOME", (folder_ + "/config").c_str(), 1);
      setenv("SDL_VIDEODRIVER", "offscreen", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      // The offscreen video driver leaves allocations of the system libraries it loads behind.
      setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      const int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 2);
      if (output) dup2(open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
      std::vector<char*> argv{const_cast<char*>(test::kZerkFullPath)};
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(test::kZerkFullPath, argv.data());
      _exit(98);
    }
    int status = 0;
    // The quit request counts from the moment the program catches it and holds its instance lock
    // (sanitizer builds start slowly; with MULTIZERK the lock may be another game's), at most 30 s
    // after the start. A SIGINT before the program catches it would kill it without a word.
    const auto started = std::chrono::steady_clock::now();
    while ((!sfs::exists(sfs::path(folder_) / "ZerkFull_Instance.lock") || !CatchesSigint(child)) &&
           std::chrono::steady_clock::now() - started < std::chrono::seconds(30) && waitpid(child, &status, WNOHANG) == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(quitAfterMs);
    while (waitpid(child, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end) {
        kill(child, SIGINT);
        waitpid(child, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (errors) *errors = Read(errFile);
    if (output) *output = Read(outFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Whether the game (not yet the forked test before its exec) has a handler of its own for
  // SIGINT: the "Name" and "SigCgt" lines of /proc.
  static bool CatchesSigint(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    bool game = false;
    while (std::getline(in, line)) {
      if (line.rfind("Name:", 0) == 0) game = line.find("ZerkFull") != std::string::npos;
      if (line.rfind("SigCgt:", 0) == 0) return game && ((std::stoull(line.substr(7), nullptr, 16) >> (SIGINT - 1)) & 1);
    }
    return false;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string folder_;
};

TEST_F(ZerkFullTest, StartsLogsAndQuitsOnRequest) {
  EXPECT_EQ(Run({"LOG", "WINDOW"}, 2000), 0);
  bool logged = false;
  for (const auto& e : sfs::directory_iterator(folder_)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("LOG_", 0) == 0 && name.find("_UsedFiles.txt") != std::string::npos)
      logged = Read(e.path().string()).find("Closing: Data1") != std::string::npos;
  }
  EXPECT_TRUE(logged);
  // The instance lock ends with the program.
  EXPECT_FALSE(sfs::exists(sfs::path(folder_) / "ZerkFull_Instance.lock"));
}

// Each fatal start-up error ends the program with its own code and message.
TEST_F(ZerkFullTest, MissingArchiveAndDamagedTextsEndWithTheirCodes) {
  struct Case {
    const char* name;
    const char* texts;  // the content of Texts\texts.bin in Data1, or null to leave it out
    bool removeData3;
    int code;
    std::string message;
  };
  const Case cases[] = {
      {"missing archive", "", true, 3, "[Error] File not found: " + (sfs::path(folder_) / "Data3.ZKP").string()},
      {"damaged texts", "xxx", false, 2, "[Fatal error] File \"Texts\\texts.bin\" is corrupted."},
      {"missing texts", nullptr, false, 2, "[Fatal error] Cannot open \"Texts\\texts.bin\""},
  };
  const std::string pristine = folder_ + "/pristine";
  sfs::create_directory(pristine);
  sfs::copy(folder_ + "/Data1.zkp", pristine);
  sfs::copy(folder_ + "/Data3.zkp", pristine);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sfs::copy(pristine + "/Data1.zkp", folder_ + "/Data1.zkp", sfs::copy_options::overwrite_existing);
    sfs::copy(pristine + "/Data3.zkp", folder_ + "/Data3.zkp", sfs::copy_options::overwrite_existing);
    if (c.removeData3) sfs::remove(sfs::path(folder_) / "Data3.zkp");
    if (!c.removeData3) {
      // Data1 packed again from its sources with the texts changed.
      const std::string source = folder_ + "/data1_source";
      sfs::remove_all(source);
      sfs::copy(std::string(ZK_BINARY_DIR) + "/staging/Data1", source, sfs::copy_options::recursive);
      const sfs::path texts = sfs::path(source) / "Texts" / "texts.bin";
      if (c.texts)
        std::ofstream(texts, std::ios::binary | std::ios::trunc) << c.texts;
      else
        sfs::remove(texts);
      // A fresh archive: an existing one would be updated and keep the texts left out.
      sfs::remove(sfs::path(folder_) / "Data1.zkp");
      const std::string pack = std::string("'") + test::kZkToolPath + "' pak build '" + source + "' '" + folder_ +
                               "/Data1.zkp' > /dev/null";
      ASSERT_EQ(std::system(pack.c_str()), 0);
    }
    std::string errors;
    EXPECT_EQ(Run({}, kEndsByItself, &errors), c.code);
    EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
  }
}

// The sound archive is one of the game's archives: missing or damaged, the game says which file and
// ends with the archive error's code, as it does for Data1.
TEST_F(ZerkFullTest, MissingOrDamagedSoundArchiveEndsWithItsMessage) {
  const sfs::path data2 = sfs::path(folder_) / "Data2.zkp";
  sfs::remove(data2);
  std::string errors;
  EXPECT_EQ(Run({}, kEndsByItself, &errors), 3);
  EXPECT_NE(errors.find("[Error] File not found: " + (sfs::path(folder_) / "Data2.ZKP").string()), std::string::npos)
      << errors;
  std::ofstream(data2, std::ios::binary) << std::string(300, 'x');
  EXPECT_EQ(Run({}, kEndsByItself, &errors), 3);
  EXPECT_NE(errors.find("Data2.ZKP has corrupted header."), std::string::npos) << errors;
}

// A damaged or incomplete definition file stops the game with a data error naming the file (and
// the line), not with a crash report asking for a bug report.
TEST_F(ZerkFullTest, DamagedDefinitionFilesStopTheGameWithADataErrorNamingTheFile) {
  const struct {
    const char* what;
    const char* file;  // in the mod's folder
    const char* content;
    const char* message;
  } cases[] = {
      {"a rule file", "data/gameinit/sides.txt", "GAMEINIT\nSIDES\nSIDE 1\nCOLOUR x\nEND_OF_SIDES\nEND_OF_GAMEINIT\n",
       "[Data Error] data\\gameinit\\sides.txt: Unexpected identifier COLOUR in SIDES (at line 4)"},
      {"the layouts", "Interface/ui.txt", "Toolkit gallery\r\n1\r\n1\r\n148 108 504 384\r\n",
       "[Data Error] Unknown UI parameter \"MainMenuTech1\" in Interface\\ui.txt"},
      {"the colours, read during the start-up", "Interface/UIColors.txt", "1 2 3\r\n",
       "[Data Error] Interface\\UIColors.txt, line 1: "},
      {"a look file cut inside the main menu", "Interface/UIDlgAlien.txt",
       "[TEMPLATE MainMenu]\r\n[FrameFlow window]\r\n0 0\r\n",
       "[Data Error] Interface\\UIDlgAlien.txt: the template \"MainMenu\" ends before its [end TEMPLATE]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const sfs::path mod = sfs::path(folder_) / "mods" / "Broken";
    sfs::remove_all(mod);
    sfs::create_directories((mod / c.file).parent_path());
    std::ofstream(sfs::path(folder_) / "mods" / "Broken.ini") << "[Main]\r\nMod=Broken\r\n";
    std::ofstream(mod / c.file, std::ios::binary) << c.content;
    std::string errors;
    EXPECT_NE(Run({"mod", "Broken"}, kEndsByItself, &errors), 0);
    // The message names the file, and its lines reach a terminal as lines.
    EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    EXPECT_EQ(errors.find("Unknown Error"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("bug report"), std::string::npos) << errors;
    EXPECT_FALSE(sfs::exists(sfs::path(folder_) / "ZerkFull_Instance.lock"));
    EXPECT_EQ(errors.find('\r'), std::string::npos) << errors;
  }
}

// A second game in the same folder says that one runs and ends, leaving the folder's files alone;
// with MULTIZERK it starts.
TEST_F(ZerkFullTest, ASecondGameInTheFolderSaysOneIsRunningAndEnds) {
  const TNamedInstance first(InstanceName, folder_ + "/");
  ASSERT_TRUE(first.Opened());
  std::string errors;
  EXPECT_EQ(Run({"LOG"}, kEndsByItself, &errors), AlreadyRunningExitCode);
  EXPECT_NE(errors.find("[ZerkFull] Game is already running in the game folder "), std::string::npos) << errors;
  EXPECT_EQ(errors.find("Task Manager"), std::string::npos) << errors;
  EXPECT_NE(errors.find("ZerkFull"), std::string::npos) << errors;
  for (const auto& e : sfs::directory_iterator(folder_))
    EXPECT_NE(e.path().filename().string().rfind("LOG_", 0), 0u) << e.path();
  EXPECT_EQ(Run({"MULTIZERK"}, 5000, &errors), 0) << errors;
}

// Without the game's archive in the program's folder or the current one, the game says where it
// looked.
TEST_F(ZerkFullTest, NoGameFolderSaysWhereItLooked) {
  for (const char* archive : {"Data1.zkp", "Data3.zkp", "data5.zkp"}) sfs::remove(sfs::path(folder_) / archive);
  std::string errors;
  EXPECT_EQ(Run({}, kEndsByItself, &errors), 7);
  EXPECT_NE(errors.find("No game folder was found: neither the program's folder "), std::string::npos) << errors;
  EXPECT_NE(errors.find(" nor the current folder " + folder_), std::string::npos) << errors;
}

// The usage, the version and an unknown switch are answered at once, and the game does not start.
TEST_F(ZerkFullTest, UsageVersionAndUnknownSwitches) {
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* output;
    const char* errors;
  };
  const Case cases[] = {
      {{"--help"}, 0, "Usage: ZerkFull [SWITCH ...]", ""},
      {{"-h"}, 0, "  WINDOW ", ""},
      {{"LOG", "--version"}, 0, "ZerkFull 1.10\n", ""},
      {{"--frobnicate"}, 2, "", "ZerkFull: unknown switch \"--frobnicate\""},
      {{"window", "CUSTOMRES", "800", "600", "bogus"}, 2, "", "unknown switch \"bogus\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    std::string errors, output;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(Run(c.args, 20000, &errors, &output), c.code) << errors;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15)) << "the game started";
    EXPECT_NE(output.find(c.output), std::string::npos) << output;
    EXPECT_NE(errors.find(c.errors), std::string::npos) << errors;
  }
}

TEST_F(ZerkFullTest, BadJoinAddressIsFatal) {
  std::string errors;
  EXPECT_EQ(Run({"/J", "x", "10.0.0"}, kEndsByItself, &errors), 3);
  EXPECT_NE(errors.find("10.0.0 is not valid IP address"), std::string::npos) << errors;
}

}  // namespace
}  // namespace zk
