// The definition files of a game folder, buildings_anim.bin, the name tables, the sample rule
// set and `zktool rules`.
#include "engine/world/VehicleCombination.h"
#include "tests/common/ProgramPaths.h"
#include "tests/world/rules_test_util.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace zk::rulestest {
namespace {

namespace stdfs = std::filesystem;

const stdfs::path kFixtures = stdfs::path(ZK_SOURCE_DIR) / "tests/world/fixtures/rules";
const stdfs::path kSample = stdfs::path(ZK_SOURCE_DIR) / "data/sample/Data1";

// Gives each test its own empty game folder. The base SetUp runs before this one's work and the
// base TearDown after it, so the folder exists only while the rule tables of RulesTest are in use.
class Files : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test name and the process id together keep test processes that run side by side from
    // sharing, and deleting, one folder.
    folder_ = stdfs::temp_directory_path() / ("zk_rules_" + std::string(info->name()) + "_" + std::to_string(getpid()));
    stdfs::create_directories(folder_ / "data/gameinit");
    // File lookups go to folder_ from here on, unless a test points them at the fixtures or the
    // sample.
    SetGameDataFolder(folder_);
  }
  void TearDown() override {
    // The game folder is a global, so it is moved off folder_ before that directory is deleted.
    SetGameDataFolder(".");
    stdfs::remove_all(folder_);
    RulesTest::TearDown();
  }
  // Binary mode keeps line ends, marks and zero bytes as given. An existing file is replaced, and
  // the temporary stream closes at the end of the statement, so the next line can already load the
  // file.
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / "data/gameinit" / name, std::ios::binary) << bytes;
  }
  stdfs::path folder_;
};

// Builds buildings_anim.bin content.
struct TAnimBytes {
  std::string bytes;
  // Appends the low byte first, in two's complement: 7777 (0x1E61) becomes 61 1E, and -1 becomes
  // FF FF.
  TAnimBytes& I16(int v) {
    bytes += static_cast<char>(v & 0xFF);
    bytes += static_cast<char>((v >> 8) & 0xFF);
    return *this;
  }
  // The low half goes first, so 4 becomes 04 00 00 00.
  TAnimBytes& I32(int v) { return I16(v & 0xFFFF).I16((v >> 16) & 0xFFFF); }
  TAnimBytes& Ch(char c) {
    bytes += c;
    return *this;
  }
  // A phase with the given "B" mark and, when items > 0, that many items in direction 0.
  TAnimBytes& Phase(int j, bool b, int items, int marker = 1234) {
    // The values depend on j so that a mixed-up phase shows: phase 1 gets 11 and -1. The letters
    // M, blank, O must read back as isM set, isW clear and isO set.
    I16(j).Ch(b ? 'B' : ' ').I16(10 + j).I16(-j).Ch('M').Ch(' ').Ch('O').I16(marker);
    // Without items a single zero byte stands in place of the six direction lists.
    if (items == 0) return Ch(0).I16(4321);
    Ch(1).I16(items);
    // An item is 30 bytes, and its first byte is its number counted from 1. That is why the second
    // item, items[1], is expected to start with 2.
    for (int i = 0; i < items; ++i) bytes += std::string(1, static_cast<char>(i + 1)) + std::string(29, '\0');
    // Directions 1 to 5 still need their counts, here zero, or the reader would take the closing
    // marker for one.
    for (int d = 1; d < 6; ++d) I16(0);
    return I16(4321);
  }
};

// Two buildings: the first with a build phase and a phase of two items, the second with none.
std::string GoodAnim() {
  TAnimBytes a;
  // The version 4 as 32 bits, then the number of buildings. Tests that need a wrong version change
  // byte 0, the low byte of this 4.
  a.I32(4).I16(2);
  // Building 1 with value 77. The third number is the highest phase index, not a count: 1
  // announces two phases. 7777 closes the row.
  a.I16(1).I16(77).I16(1).Phase(0, true, 0).Phase(1, false, 2).I16(7777);
  // An index of -1 means no phases, so the row ends at once and phaseCount becomes 0.
  a.I16(2).I16(5).I16(-1).I16(7777);
  return a.bytes;
}

TEST_F(Files, BuildingsAnimFillsTheRows) {
  // Must equal the building count in the data; the next test shows the same bytes failing with 3.
  highestBuilding = 2;
  ASSERT_TRUE(LoadBuildingsAnimData(GoodAnim()));
  const tdefbuilding& b = defbuildings.buildings[1];
  EXPECT_EQ(b.animValue, 77);
  EXPECT_EQ(b.phaseCount, 2);
  // Only phase 0 was written with the B mark.
  EXPECT_EQ(b.bPhaseCount, 1);
  ASSERT_TRUE(b.phases[1]);
  EXPECT_EQ(b.phases[1]->value1, 11);
  EXPECT_EQ(b.phases[1]->value2, -1);
  EXPECT_TRUE(b.phases[1]->isM);
  EXPECT_FALSE(b.phases[1]->isW);
  EXPECT_TRUE(b.phases[1]->isO);
  EXPECT_EQ(b.phases[1]->directions[0].count, 2);
  EXPECT_EQ(b.phases[1]->directions[0].items[1][0], 2);
  EXPECT_EQ(b.phases[1]->directions[5].count, 0);
  EXPECT_FALSE(b.phases[2]);
  EXPECT_EQ(defbuildings.buildings[2].phaseCount, 0);
  EXPECT_EQ(defbuildings.buildings[2].animValue, 5);
}

// There are two ways to fail: a wrong version or a cut header makes the loader return false, while
// damage behind the header throws EReadException.
TEST_F(Files, BuildingsAnimIsCheckedBeforeAnyRowChanges) {
  highestBuilding = 2;
  const std::string good = GoodAnim();
  std::string wrongVersion = good;
  wrongVersion[0] = 5;
  EXPECT_FALSE(LoadBuildingsAnimData(wrongVersion));
  // One byte is too short for the 32-bit version, which counts as a refusal and not as an early
  // end.
  EXPECT_FALSE(LoadBuildingsAnimData("\x04"));

  TAnimBytes tooManyItems;
  // All 22 items are really written, so the error can only come from the count and not from a
  // short file.
  tooManyItems.I32(4).I16(1).I16(1).I16(0).I16(0).Phase(0, false, 22).I16(7777);
  TAnimBytes tooManyPhases;
  // Index 21 would mean 22 phases. The data stops right there, so the limit has to be checked
  // before the first phase is read, or the message would be about an early end.
  tooManyPhases.I32(4).I16(1).I16(1).I16(0).I16(21);
  TAnimBytes badMarker;
  badMarker.I32(4).I16(1).I16(1).I16(0).I16(0).Phase(0, false, 0, 1235).I16(7777);
  TAnimBytes wrongNumber;
  // The first row must be building 1, so the number 3 is refused before the rest of the row is
  // needed.
  wrongNumber.I32(4).I16(1).I16(3);
  struct Case {
    std::string bytes;
    int highest;
    const char* part;
  };
  const Case cases[] = {
      {good, 3, "the building count is 2, expected 3"},
      {good.substr(0, good.size() - 1), 2, "the file ends early"},
      {tooManyItems.bytes, 1, "an item count of 22"},
      {tooManyPhases.bytes, 1, "more than 21 phases"},
      {badMarker.bytes, 1, "the phase marker is 1235"},
      {wrongNumber.bytes, 1, "the building number is 3"},
  };
  for (const auto& c : cases) {
    highestBuilding = c.highest;
    try {
      LoadBuildingsAnimData(c.bytes);
      ADD_FAILURE() << c.part;
    } catch (const EReadException& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("chyba integrity binarniho sejvu konfigurace animaci budov"), std::string::npos);
      EXPECT_NE(message.find(c.part), std::string::npos) << message;
    }
    // The file cut by one byte holds a complete row for building 1 and lacks only the end of the
    // last marker. Even then nothing may reach the table, so the loader has to check the whole
    // file before it stores a row.
    EXPECT_EQ(defbuildings.buildings[1].phaseCount, 0);
    EXPECT_FALSE(defbuildings.buildings[1].phases[0]);
  }
}

TEST_F(Files, BuildingsAnimSection) {
  // The two BUILDING entries bring the highest building to 2, as GoodAnim needs. The words between
  // BUILDINGS_ANIM and its end are skipped, since the data comes from the binary file.
  const std::string section = Lines({"GAMEINIT", "BUILDINGS", "BUILDING 1", "BUILDING 2", "END_OF_BUILDINGS",
                                     "BUILDINGS_ANIM", "whatever 12", "END_BUILDINGS_ANIM", "END_OF_GAMEINIT"});
  try {
    ParseGameInitData(section);
    ADD_FAILURE() << "no error";
  } catch (const EReadException& e) {
    EXPECT_STREQ(e.what(), "error: missing buildings_anim.bin");
  }
  Write("buildings_anim.bin", GoodAnim());
  ParseGameInitData(section);
  EXPECT_EQ(defbuildings.buildings[1].animValue, 77);
  EXPECT_EQ(ErrorOf({"GAMEINIT", "BUILDINGS", "BUILDING 1", "BUILDING 2", "END_OF_BUILDINGS", "BUILDINGS_ANIM", "a"}),
            "Missing END_BUILDINGS_ANIM in BUILDINGS_ANIM (at line 7)");
  std::string wrongVersion = GoodAnim();
  // The loader itself only returns false for a wrong version; reached through the section, the
  // same file must stop the load with an exception.
  wrongVersion[0] = 3;
  Write("buildings_anim.bin", wrongVersion);
  EXPECT_THROW(ParseGameInitData(section), EReadException);
}

// Puts the mark FF FE in front and writes each 16-bit unit low byte first, so U+010D becomes 0D
// 01.
std::string Utf16(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

TEST_F(Files, NameTables) {
  // The kind word picks the row (Engine 1, Control 2, Weapon 3) and the number picks the slot.
  // Quotes hold a name of several words together.
  LoadNameTableData("VehicleNames", Utf16(u"Cannon 4 \"First chassis\" Weapon 2 Gun Other 3 Cannon\r\n"
                                          u"Engine 0 x Control 5 \"Ape\u010d\""));
  EXPECT_EQ(vehicleNames[0][4], u"First chassis");
  EXPECT_EQ(vehicleNames[3][2], u"Gun");
  EXPECT_EQ(vehicleNames[3][3], u"Cannon");  // not a kind word: the kind stays
  EXPECT_EQ(vehicleNames[2][5], u"Ape\u010d");
  EXPECT_EQ(vehicleNames[1][0], u"");  // the language text of 472, once texts exist
  RuleLanguageText = [](int32_t n) { return n == kEngineNoneText ? std::u16string(u"No engine") : std::u16string(); };
  // Even an empty name file makes the loader ask the hook for the name of engine 0. The hook is a
  // global, so it is cleared again before other tests load names.
  LoadNameTableData("VehicleNames", Utf16(u""));
  RuleLanguageText = nullptr;
  EXPECT_EQ(vehicleNames[1][0], u"No engine");

  // Entries come out sorted by key without regard to letter case: plain byte order would put Bb
  // before aa. The braces are skipped, and the last key, cc, has no text and gives no entry.
  LoadNameTableData("Exclamations", Utf16(u"zz Last Bb Second aa First {comment} cc"));
  ASSERT_EQ(exclamationTexts.size(), 3u);
  EXPECT_EQ(exclamationTexts[0].first, "aa");
  EXPECT_EQ(exclamationTexts[1].first, "Bb");
  EXPECT_EQ(exclamationTexts[2].second.text, u"Last");

  LoadNameTableData("BonusNames", Utf16(u"0 None 10 Ten"));
  EXPECT_EQ(bonusNames[0], u"None");
  EXPECT_EQ(bonusNames[10], u"Ten");
  try {
    LoadNameTableData("BonusNames", Utf16(u"11 Eleven"));
    ADD_FAILURE() << "no error";
  } catch (const EReadException& e) {
    EXPECT_NE(std::string(e.what()).find("Range check error: 11 is outside 0 to 10 in data\\gameinit\\BonusNames.wri"),
              std::string::npos)
        << e.what();
  }
  EXPECT_THROW(LoadNameTableData("PeopleNames", Utf16(u"one Soldier")), EReadException);
}

TEST_F(Files, GameFolderNamesIgnoreLetterCaseAndStayInside) {
  SetGameDataFolder(kFixtures / "mixedcase");
  std::string bytes;
  EXPECT_TRUE(ReadGameDataFile("data\\gameinit\\sides.txt", bytes));
  EXPECT_TRUE(GameDataFileExists("DATA/GAMEINIT/UPGRADES.TXT"));
  EXPECT_FALSE(GameDataFileExists("data\\gameinit"));  // a folder is no file
  // This would lead back to the sides file found above, yet a path with .. in it is refused
  // whatever it resolves to.
  EXPECT_FALSE(GameDataFileExists("data\\gameinit\\..\\gameinit\\sides.txt"));
  EXPECT_FALSE(GameDataFileExists("\\etc\\passwd"));
  EXPECT_FALSE(GameDataFileExists(""));
  LoadGameInit();  // the files that are missing read as empty
  EXPECT_EQ(defsides.sides[4].name, "Found");
  EXPECT_EQ(techNames[5], u"Stim drugs");
  EXPECT_EQ(techNames[72], u"Last");
}

TEST_F(Files, SymbolsThatExistAreMarked) {
  stdfs::create_directories(folder_ / "People");
  // The symbol below is written in lower case and without the ending, so the match has to add the
  // ending and ignore case.
  std::ofstream(folder_ / "People" / "Am_Soldier.GMZ") << "x";
  Load({"GAMEINIT", "PEOPLE", "CLASSES", "CLASS 1", "SYMBOLS am_soldier none x y z ..\\..\\am_soldier",
        "END_OF_CLASSES", "END_OF_PEOPLE", "END_OF_GAMEINIT"});
  EXPECT_TRUE(defhuman.classes[1].symbolExists[1][1]);
  EXPECT_FALSE(defhuman.classes[1].symbolExists[1][2]);
  // The sixth symbol. Climbing out of the folder with .. must not mark it as existing.
  EXPECT_FALSE(defhuman.classes[1].symbolExists[3][2]);
}

TEST_F(Files, TheSampleRuleSetLoads) {
  // The sample is only read here. TearDown deletes folder_ and not the current game folder, so the
  // source tree stays as it is.
  SetGameDataFolder(kSample);
  LoadGameInit();
  EXPECT_EQ(highestSide, 8);
  EXPECT_EQ(highestNation, 3);
  EXPECT_GE(highestBuilding, 21);
  EXPECT_GT(defmicrologic.minPlan, 0);
  EXPECT_GT(defmicrologic.maxJob, 0);
  EXPECT_EQ(defbuildings.buildings[highestBuilding].phaseCount, 4);  // a construction stage, healthy, damaged, heavily damaged
  // The sample combinations fit as the production panel offers them.
  EXPECT_TRUE(CheckVehicleCombination(1, 1, 1, 2).fits);
  EXPECT_TRUE(CheckVehicleCombination(22, 3, 3, 46).fits);
  EXPECT_TRUE(CheckVehicleCombination(14, 2, 5, 24).fits);
  EXPECT_FALSE(CheckVehicleCombination(21, 2, 1, 42).fits);  // no solar engine for Russians
}

// Returns the exit code, or -1 when the tool could not be started or did not exit normally. Error
// output is merged in, so warnings and messages can be checked in the same string.
int RunTool(const std::string& arguments, std::string& output) {
  const std::string command = std::string(test::kZkToolPath) + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buffer[512];
  output.clear();
  while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
  // pclose waits for the program and returns a wait status, which must be decoded to get the exit
  // code.
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(Files, ZktoolRules) {
  if (!test::ProgramsBuilt()) GTEST_SKIP() << "zktool is not built";
  std::string output;
  EXPECT_EQ(RunTool("rules " + kSample.string(), output), 0) << output;
  EXPECT_NE(output.find("buildings      63"), std::string::npos) << output;
  // Sides are numbered from 0, so a highest side of 8 is printed as 9.
  EXPECT_NE(output.find("sides          9"), std::string::npos) << output;
  // The assembled game folder: the same rules read from its archives.
  EXPECT_EQ(RunTool(std::string("rules ") + test::kSampleGamePath, output), 0) << output;
  EXPECT_NE(output.find("buildings      63"), std::string::npos) << output;
  EXPECT_EQ(RunTool("rules " + (kFixtures / "broken").string(), output), 1);
  // Compared as a whole: the error, with its file in front, must be the only output.
  EXPECT_EQ(output, "data\\gameinit\\sides.txt: Unexpected identifier COLOUR in SIDES (at line 4)\n");
}

// The sample rules as a user's editor may leave them: a byte-order mark in front, a file that
// lost its GAMEINIT line, and the upgrades file missing.
TEST_F(Files, ByteOrderMarkFileWithoutBlockAndMissingUpgrades) {
  // Works on a copy, because the test goes on to change and delete files.
  for (const auto& entry : stdfs::directory_iterator(kSample / "data/gameinit"))
    stdfs::copy_file(entry.path(), folder_ / "data/gameinit" / entry.path().filename());
  std::string sides;
  ASSERT_TRUE(ReadGameDataFile("data\\gameinit\\sides.txt", sides));
  Write("sides.txt", "\xEF\xBB\xBF" + sides);
  Write("music.txt", "MUSIC\nEND_OF_MUSIC\n");
  LoadGameInit();
  EXPECT_EQ(highestSide, 8);
  EXPECT_EQ(GameInitReport().withoutBlock, std::vector<std::string>{"data\\gameinit\\music.txt"});
  std::string output;
  EXPECT_EQ(RunTool("rules " + folder_.string(), output), 0) << output;
  EXPECT_NE(output.find("sides          9"), std::string::npos) << output;
  EXPECT_NE(output.find("warning: data\\gameinit\\music.txt holds no GAMEINIT block"), std::string::npos) << output;

  // A file without a block only earns a warning, but this one is required. The mixedcase folder
  // has it, which is why LoadGameInit got through there with others missing.
  stdfs::remove(folder_ / "data/gameinit/upgrades.txt");
  try {
    LoadGameInit();
    ADD_FAILURE() << "no error";
  } catch (const EReadException& e) {
    EXPECT_STREQ(e.what(), "Missing definition file data\\gameinit\\upgrades.txt");
  }
  EXPECT_EQ(RunTool("rules " + folder_.string(), output), 1);
  EXPECT_NE(output.find("Missing definition file data\\gameinit\\upgrades.txt"), std::string::npos) << output;
  // The load must end at the missing file and not run on into a second complaint about a divisor.
  EXPECT_EQ(output.find("divisor"), std::string::npos) << output;
}

}  // namespace
}  // namespace zk::rulestest
