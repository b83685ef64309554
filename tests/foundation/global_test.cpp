/*
 * Runs the whole start-up and shutdown of the game's global state on a private copy of the sample
 * game folder. The fixture redirects the game folder, the settings store and the fatal error hook;
 * a test then alters the copy, calls GlobalInit and looks at the archives, texts, profile and mod
 * values that result. TearDown undoes this in turn, ending with the removal of the copy. Path
 * checks on mod names and a few small helpers are covered as well.
 */
#include "engine/foundation/Global.h"

#include "engine/foundation/PLang.h"
#include "engine/foundation/URegTree.h"
#include "platform/dialog/Dialog.h"
#include "platform/fs/FileSystem.h"
#include "platform/settings/settings.h"
#include "tests/common/ProgramPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace zk {
namespace {

namespace sfs = std::filesystem;

// A copy of the sample game folder that a test may change.
class GlobalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping still runs TearDown, which recognises the case by the empty folder_ and has nothing
    // to undo.
    if (!test::ProgramsBuilt()) GTEST_SKIP() << "the sample game is not built";
    folder_ = fs::MakeTempFolder("global_test");
    test::CopyGameFolder(test::kSampleGamePath, folder_);
    fs::SetGameFolder(folder_);
    // Settings live in memory, so a test neither reads nor changes those stored on the machine.
    settings::SetStore(std::make_unique<settings::MemoryStore>());
    ResetRegistryKeys();
    // Throws the exit code instead of ending the process, so a test can catch it as an int. The
    // text is kept first, for checks after the catch.
    StartupFatalHook = [this](const std::string&, const std::string& text, int code) {
      fatal_ = text;
      throw code;
    };
  }
  void TearDown() override {
    if (folder_.empty()) return;
    // Shuts the game down while its folder still exists; the tree is deleted last.
    GlobalDone();
    ResetRegistryKeys();
    settings::SetStore(nullptr);
    // The hook holds a pointer to this fixture and must not outlive it.
    StartupFatalHook = nullptr;
    fs::RemoveTree(folder_);
  }
  // Starts with the mod "MyMod" of that definition, whose folder holds its own sides.txt.
  void StartWithMod(const std::string& ini, const std::string& sides) {
    // The definition file lies beside the mod's folder and shares its name: mods/MyMod.ini and
    // mods/MyMod/.
    sfs::create_directories(sfs::path(folder_) / "mods" / "MyMod" / "data" / "gameinit");
    fs::WriteWholeFile(folder_ + "mods/MyMod.ini", ini.data(), ini.size());
    fs::WriteWholeFile(folder_ + "mods/MyMod/data/gameinit/sides.txt", sides.data(), sides.size());
    GlobalInit({"mod", "MyMod"});
  }
  std::string folder_;
  std::string fatal_;
};

TEST_F(GlobalTest, StartsOnTheSampleGame) {
  GlobalInit({"LOG"});
  ASSERT_TRUE(GameArchive);
  EXPECT_FALSE(ModActive);
  // The lookup ignores case and takes backslashes.
  EXPECT_TRUE(GameFileExists("DATA\\GAMEINIT\\people.txt"));
  EXPECT_FALSE(GameFileExists("data\\gameinit\\missing.txt"));
  EXPECT_EQ(GetText(419), u"Player");
  // With fresh settings the profile name equals text 419.
  EXPECT_EQ(GetProfileName(), u"Player");
  // Without a mod the profile lies under "normal"; with one, the mod's folder name takes that
  // place, so the profiles stay apart.
  EXPECT_EQ(ProfileKey->KeyPath(), "Software\\Vostek\\Brenmark\\normal\\Player");
  EXPECT_FALSE(LadderAllowList.has_value());
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(GameReadFile("data\\gameinit\\sides.txt", bytes));
  EXPECT_FALSE(bytes.empty());
}

TEST_F(GlobalTest, ModFolderIsSearchedFirst) {
  StartWithMod("[Main]\r\nMod=My Mod\r\nMod_Ver=1.09\r\nModVideo=..\\x.avi\r\n", "mod");
  ASSERT_TRUE(ModActive);
  EXPECT_EQ(ModName, "My Mod");
  // The number is not the plain 1.09: the digits 48 and 57 after the point are the character codes
  // of "0" and "9".
  EXPECT_NEAR(ModVerNumber, 1.4857, 1e-9);
  EXPECT_EQ(ModVideo, "");  // a path is no video name
  // This mod consists of a folder without an archive, and its checksum is expected as 0.
  EXPECT_EQ(ModArchiveCrc, 0u);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(GameReadFile("data\\gameinit\\sides.txt", bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "mod");
  // The key uses the folder name MyMod, not the title "My Mod" from the definition.
  EXPECT_EQ(ProfileKey->KeyPath(), "Software\\Vostek\\Brenmark\\MyMod\\Player");
}

// Every loader takes a mod's own file first and the game's when the mod lacks it.
TEST_F(GlobalTest, EveryLoaderFallsBackFromTheModToTheGameArchives) {
  StartWithMod("[Main]\r\nMod=My Mod\r\n", "mod\r\n");
  ASSERT_TRUE(ModActive);
  using TLoader = std::function<std::string(const std::string&)>;
  auto text = [](const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); };
  // Wraps the loaders in one signature, with an empty string for failure, so the loop can put the
  // same three questions to each: a file the mod has, one just the game has, and one neither has.
  const std::pair<const char*, TLoader> loaders[] = {
      {"GameLoadFile", [&](const std::string& n) { std::vector<uint8_t> b; return GameLoadFile(n, b) ? text(b) : ""; }},
      {"GameReadFile", [&](const std::string& n) { std::vector<uint8_t> b; return GameReadFile(n, b) ? text(b) : ""; }},
      {"GameReadFileSize",
       [&](const std::string& n) {
         std::vector<uint8_t> b;
         int32_t size = 0;
         return GameReadFileSize(n, b, size) ? text(b) : "";
       }},
      {"GameLoadStringList",
       [](const std::string& n) {
         std::vector<std::string> lines;
         GameLoadStringList(lines, n);
         // The first line is enough, since the checks look at the beginning of the content.
         return lines.empty() ? "" : lines[0];
       }},
      {"GameLoadBitmap", [&](const std::string& n) { return text(GameLoadBitmap(n)); }},
  };
  for (const auto& [what, load] : loaders) {
    // Names the loader in failure messages, which would otherwise all point at the same lines.
    SCOPED_TRACE(what);
    // The byte loaders return "mod" with its line end and the string list returns it without, so
    // three characters are compared.
    EXPECT_EQ(load("data\\gameinit\\sides.txt").substr(0, 3), "mod");
    const std::string font = load("intro\\font.bmp");
    EXPECT_EQ(font.substr(0, 2), "BM");
    EXPECT_EQ(load("intro\\missing.bmp"), "");
  }
  EXPECT_TRUE(GameFileExists("intro\\font.bmp"));
}

TEST_F(GlobalTest, ModFoldersMustBePlainNames) {
  // Each of these could lead out of the mods folder. The backslash is refused as well, although it
  // is an ordinary character in POSIX file names.
  for (const char* bad : {"..", "../x", "a\\b", "/tmp"}) {
    SelectModFromCommandLine({"mod", bad});
    EXPECT_FALSE(ModActive) << bad;
  }
  // "mod" as the last word has no name after it and selects nothing.
  SelectModFromCommandLine({"x", "mod"});
  EXPECT_FALSE(ModActive);
}

TEST_F(GlobalTest, DamagedOrMissingTextsEndTheStartUp) {
  // A game archive without texts: the start-up stops with exit code 2 and the Part's message.
  fs::RemoveFile(folder_ + "Data1.zkp");
  const std::string stub = fs::MakeTempFolder("global_test_stub");
  fs::WriteWholeFile(stub + "/readme.txt", "x", 1);
  std::string cmd = std::string(test::kZkToolPath) + " pak build " + stub + " " + folder_ + "Data1.zkp";
  // Without the replacement archive GlobalInit would fail for another reason, so the test stops
  // here if the tool did.
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  fs::RemoveTree(stub);
  try {
    GlobalInit({});
    // Reached only if GlobalInit returns normally; the hook's exception otherwise jumps to the
    // catch.
    FAIL();
  } catch (int code) {
    EXPECT_EQ(code, TextsFatalExitCode);
    EXPECT_EQ(fatal_, "Cannot open \"Texts\\texts.bin\"");
  }
}

TEST_F(GlobalTest, OlderIdentListDeclinedEndsWith87) {
  const std::string stub = fs::MakeTempFolder("global_test_texts");
  std::filesystem::create_directories(stub + "/Texts");
  // The second argument is the version of the identifier list, here one older than the program
  // expects, which leads to a question at start-up.
  const auto texts = BuildTextsBin({u"one"}, "10000000000000000");
  fs::WriteWholeFile(stub + "/Texts/texts.bin", texts.data(), texts.size());
  fs::RemoveFile(folder_ + "Data1.zkp");
  std::string cmd = std::string(test::kZkToolPath) + " pak build " + stub + " " + folder_ + "Data1.zkp";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  fs::RemoveTree(stub);
  // Answers that question without a window; it must be set before GlobalInit asks.
  SetHeadlessAnswer(DialogAnswer::No);
  try {
    GlobalInit({});
    FAIL();
  } catch (int code) {
    EXPECT_EQ(code, IdentListRejectedExitCode);
  }
  // Cleared so that later tests do not inherit the "No".
  ClearHeadlessAnswer();
}

TEST_F(GlobalTest, MissingArchiveIsFatal) {
  fs::RemoveFile(folder_ + "Data3.zkp");
  try {
    GlobalInit({});
    FAIL();
  } catch (int code) {
    EXPECT_NE(code, 0);
    // Compares the fixed part of the message, because the name after it depends on the temporary
    // folder.
    EXPECT_NE(fatal_.find("File not found: "), std::string::npos) << fatal_;
  }
}

TEST(GlobalSmall, HeapStatusAndMinMax) {
  // The last figure is heap size less allocated bytes: 12,345,678 - 1,234,567 = 11,111,111.
  EXPECT_EQ(FormatHeapStatus(1234567, 12345678), "TotAlloc: 1.234.567  HeapSize: 12.345.678 (TA-HS= 11.111.111)");
  EXPECT_EQ(FormatHeapStatus(1234567, 2345678), "TotAlloc: 1.234.567  HeapSize: 2.345.678 (TA-HS= 1111.111)");
  EXPECT_EQ(FormatHeapStatus(500, 900), "TotAlloc: 500  HeapSize: 900 (TA-HS= 400)");
  EXPECT_EQ(Min3(4, -2, 9), -2);
  EXPECT_EQ(Max3(4, -2, 9), 9);
  // 0x1FF without the bits of 0x0F is 0x1F0, and the cut to one byte leaves 0xF0.
  EXPECT_EQ(ByteAndNot(0x1FF, 0x0F), 0xF0);
}

}  // namespace
}  // namespace zk
