// The pak subcommands of the developer tool: round trips for every storage kind, listing,
// updates, errors, and the sample game folder of the build.
#include "engine/foundation/PPak.h"
#include "engine/foundation/PPakLink.h"
#include "tests/common/ProgramPaths.h"
#include "tests/foundation/PakTestUtil.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <map>

namespace zk {
namespace {

using test::ReadFile;
using test::Tool;
using test::ToolRun;
using test::TempDir;
using test::WriteFile;

// Makes repeatable pseudo-random bytes, so that a failing comparison can be reproduced from the
// size and seed. The unsigned arithmetic wraps modulo 2^32 by definition, and the top byte of the
// state is taken because the low bits of such a generator repeat after short periods. Seed 7 gives
// the state 3429651764, whose top byte, 204, is the first one returned. Size 0 gives an empty
// string.
std::string Binary(size_t size, uint32_t seed) {
  std::string s(size, '\0');
  for (char& c : s) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 24);
  }
  return s;
}

// Packs one folder with four sets of switches and checks each archive through the tool's listing,
// through extraction to a file and to the output stream, and through the engine's own TPak. The
// archives stay in the temporary folder, because the checks after the loop open two of them again.
TEST(ZkToolPak, RoundTripsForEveryKindWithAndWithoutLabel) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  TempDir dir;
  // The contents differ in how they pack: a long run of one letter, bytes with hardly any
  // repetition, and nothing at all. The "\r\n" would expose a line-end conversion on the way.
  const std::map<std::string, std::string> files = {
      {"readme.txt", "Sample text\r\n"},
      {"Data/GameInit/people.txt", std::string(20000, 'p') + "end"},
      {"Data/random.bin", Binary(7000, 7)},
      {"Sounds/beep.wav", "RIFF not really a wave"},
      {"empty.dat", ""},
  };
  for (const auto& [name, content] : files) WriteFile(dir.path + "src/" + name, content);
  struct Case {
    const char* flags;
    // The number that the listing must show in front of readme.txt. The switches change it from 2
    // to 3 or 0, while a label leaves it at 2.
    unsigned kind;
  } cases[] = {{"", 2}, {"--no-compression", 3}, {"--no-compression --no-scramble", 0}, {"--label Sample --official", 2}};
  int n = 0;
  for (const auto& c : cases) {
    // The counter names the archives a0 to a3 in the order of the cases. The checks after the loop
    // rely on that: a0 is the one built without switches, a3 the labelled one.
    const std::string archive = dir.path + "a" + std::to_string(n++) + ".zkp";
    ToolRun r = Tool("pak build " + dir.path + "src " + archive + " " + c.flags);
    ASSERT_EQ(r.code, 0) << r.out;
    r = Tool("pak list " + archive);
    ASSERT_EQ(r.code, 0) << r.out;
    // A listing line holds kind, size and name, so the first case expects "2 13 readme.txt": 11
    // letters and spaces plus "\r\n" make 13 bytes.
    EXPECT_NE(r.out.find(std::to_string(c.kind) + " 13 readme.txt\n"), std::string::npos) << r.out;
    // The wave file is expected with kind 0 whatever the switches, so its line does not use
    // c.kind.
    EXPECT_NE(r.out.find("0 22 Sounds\\beep.wav\n"), std::string::npos) << r.out;
    for (const auto& [name, content] : files) {
      std::string entry = name;
      for (char& ch : entry)
        if (ch == '/') ch = '\\';
      const std::string out = dir.path + "out.bin";
      // Entry names use backslashes inside the archive. The single quotes keep the shell from
      // taking them as escapes.
      r = Tool("pak extract " + archive + " '" + entry + "' -o " + out);
      ASSERT_EQ(r.code, 0) << r.out;
      // All extractions share out.bin, so a shorter file must fully replace a longer one: the 7000
      // random bytes follow the 20003 of people.txt.
      EXPECT_EQ(ReadFile(out), content) << name << " " << c.flags;
      r = Tool("pak extract " + archive + " '" + entry + "'");
      // Without -o the content itself is the output, and the exact comparison leaves no room for
      // an added message or line end.
      EXPECT_EQ(r.out, content) << name << " " << c.flags;
    }
    // TPak is given the path without its ending, so the four characters of ".zkp" are cut off.
    TPak pak("GamePak", "", "|" + archive.substr(0, archive.size() - 4));
    EXPECT_EQ(pak.HasLabel(), std::string(c.flags).find("--label") != std::string::npos);
  }
  TPak labelled("GamePak", "", "|" + dir.path + "a3");
  EXPECT_EQ(labelled.Label(), "Sample");
  EXPECT_EQ(labelled.OfficialMod(), 1);

  // An update with nothing changed appends nothing.
  const std::string before = ReadFile(dir.path + "a0.zkp");
  ASSERT_EQ(Tool("pak build " + dir.path + "src " + dir.path + "a0.zkp").code, 0);
  // Comparing all the bytes also catches a rewrite that keeps the archive's size.
  EXPECT_EQ(ReadFile(dir.path + "a0.zkp"), before);
}

// An update adds to the archive: the entries the folder does not hold stay, a file with the same
// size and date as its entry but other contents replaces it, and a new file comes in.
TEST(ZkToolPak, AnUpdateKeepsTheOtherEntriesAndComparesContents) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  TempDir dir;
  WriteFile(dir.path + "src/a.txt", "one");
  WriteFile(dir.path + "src/sub/b.txt", "two");
  const std::string archive = dir.path + "u.zkp";
  ASSERT_EQ(Tool("pak build " + dir.path + "src " + archive).code, 0);
  // "TWO" is as long as "two", so the size cannot give the change away.
  WriteFile(dir.path + "more/sub/b.txt", "TWO");
  WriteFile(dir.path + "more/c.txt", "three");
  namespace stdfs = std::filesystem;
  // The date is copied after the file is written, since writing would set a new one. Size and date
  // now match the archived entry, and only a comparison of contents can find the difference.
  stdfs::last_write_time(dir.path + "more/sub/b.txt", stdfs::last_write_time(dir.path + "src/sub/b.txt"));
  ToolRun r = Tool("pak build " + dir.path + "more " + archive);
  ASSERT_EQ(r.code, 0) << r.out;
  r = Tool("pak list " + archive);
  // The space in front and the line end behind tie the match to a whole name at the end of a
  // listing line.
  EXPECT_NE(r.out.find(" a.txt\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" sub\\b.txt\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" c.txt\n"), std::string::npos) << r.out;
  const std::pair<const char*, const char*> entries[] = {{"a.txt", "one"}, {"sub\\b.txt", "TWO"}, {"c.txt", "three"}};
  for (const auto& [name, content] : entries)
    EXPECT_EQ(Tool("pak extract " + archive + " '" + name + "'").out, content) << name;
  // A damaged archive is not updated.
  WriteFile(dir.path + "bad.zkp", "no archive");
  r = Tool("pak build " + dir.path + "more " + dir.path + "bad.zkp");
  EXPECT_EQ(r.code, 1) << r.out;
  // The refused update must leave the file byte for byte as it was, even though it is no valid
  // archive.
  EXPECT_EQ(ReadFile(dir.path + "bad.zkp"), "no archive");
}

TEST(ZkToolPak, ErrorsGoToStderrWithExitCode1) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  TempDir dir;
  WriteFile(dir.path + "bad.zkp", "this is no archive at all, just text");
  struct Case {
    std::string args, message;
  } cases[] = {
      {"pak list " + dir.path + "bad.zkp", "File " + dir.path + "bad.zkp has corrupted header.\n"},
      {"pak extract " + dir.path + "missing.zkp x", "Cannot open file " + dir.path + "missing.zkp\n"},
      {"pak build " + dir.path + "nofolder " + dir.path + "x.zkp", "Folder not found: " + dir.path + "nofolder\n"},
      {"pak build " + dir.path + " " + dir.path + "x.zkp --label " + std::string(42, 'L'),
       "Label longer than 41 characters: " + std::string(42, 'L') + "\n"},
  };
  for (const auto& c : cases) {
    const ToolRun r = Tool(c.args);
    EXPECT_EQ(r.code, 1) << c.args;
    // The whole output is compared, not searched, so a usage text or second message after the
    // error would fail the case.
    EXPECT_EQ(r.out, c.message) << c.args;
  }
  WriteFile(dir.path + "src/a.txt", "a");
  // This archive is valid, so the failure that follows can come only from the entry it does not
  // hold.
  ASSERT_EQ(Tool("pak build " + dir.path + "src " + dir.path + "ok.zkp").code, 0);
  const ToolRun r = Tool("pak extract " + dir.path + "ok.zkp nothing.txt");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "Cannot open nothing.txt\n");
  EXPECT_EQ(Tool("pak").code, 1);
}

TEST(ZkToolPak, SampleGameFolder) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  const std::string game = std::string(test::kSampleGamePath) + "/";
  // The scope comes before the archive, which is opened by the bare name "Data1". Being declared
  // first, it is also destroyed last, after pak.
  test::GameFolderScope scope(game);
  TPak pak("GamePak", "", "Data1");
  AddPakFile(pak, "data5", false);
  std::vector<uint8_t> data;
  // The assertion stops the test if loading fails, so the emptiness check below concerns only a
  // file that was found.
  ASSERT_TRUE(pak.LoadFile("README.TXT", data));
  EXPECT_FALSE(data.empty());
  RemovePakFile(pak, "data5");
}

}  // namespace
}  // namespace zk
