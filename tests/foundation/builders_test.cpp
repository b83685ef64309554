/*
 * Builds a small game tree in a temporary folder, runs an archive builder on it and opens the
 * result to see which names it holds. The builders find their input through program-wide settings,
 * so each test points the game folder at its own tree before building and puts the old one back
 * before deleting the tree.
 */
#include "engine/foundation/Global.h"
#include "engine/foundation/PPak.h"
#include "engine/foundation/PPakWriter.h"

#include "platform/fs/FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zk {
namespace {

// Creates the parent folders first, so a test can name a nested path directly. A failed
// ASSERT_TRUE leaves just this function; the calling test carries on.
void Put(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  ASSERT_TRUE(fs::WriteWholeFile(path, text.data(), text.size()));
}

TEST(Builders, GroundImageName) {
  // The first MAP_GBI line wins and the blanks around its parts are dropped, so "MAP_GBI other" is
  // never used.
  EXPECT_EQ(MapGroundImageName({"MAP 1", "  MAP_GBI  ground01.bmp  ", "MAP_GBI other"}), "ground01.bmp");
  EXPECT_EQ(MapGroundImageName({"MAP_GBI"}), "");
  EXPECT_EQ(MapGroundImageName({}), "");
}

TEST(Builders, CommonAndMissionArchives) {
  const std::string game = fs::MakeTempFolder("builders_test") + "/";
  const std::string saved = fs::GameFolder();
  fs::SetGameFolder(game);
  DataRoot = game;
  Put(game + "Texts/texts.txt", "1=x");
  Put(game + "missions/_multiplayer/Duel/map.txt", "MAP_GBI duel.bmp\r\n");
  Put(game + "missions/_multiplayer/^Hidden/map.txt", "x");
  Put(game + "missions/__am/Am01/map.txt", "MAP_GBI am01.bmp\r\n");
  Put(game + "missions/__am/Am01/description.txt", "CAMPAIGN 1\r\n");
  Put(game + "missions/__am/Am01_b/map.txt", "x");
  Put(game + "GroundBI/duel.bmp", "BM");
  Put(game + "GroundBI/am01.bmp", "BM");

  BuildCommonPak();
  {
    // The inner block closes the archive before the tree is removed at the end of the test.
    TPak pak("test", "", "Data1");
    // The files were written as Texts/texts.txt and Duel/map.txt; finding them in lower case with
    // backslashes shows that neither case nor slash style matters here.
    EXPECT_TRUE(pak.Vfs().FileExists("texts\\texts.txt"));
    EXPECT_TRUE(pak.Vfs().FileExists("missions\\_multiplayer\\duel\\map.txt"));
    EXPECT_TRUE(pak.Vfs().FileExists("groundbi\\duel.bmp"));
    // A mission folder whose name starts with ^ stays out of the archive, although it lies right
    // beside Duel.
    EXPECT_FALSE(pak.Vfs().FileExists("missions\\_multiplayer\\^hidden\\map.txt"));
  }
  TBuilderRoots roots;
  roots.dialogSource = game + "dialogs";
  roots.soundRoot = game;
  BuildMapPaks(roots);
  EXPECT_TRUE(fs::FileExists(game + "Disk2/amAm01.zkp"));
  EXPECT_TRUE(fs::FileExists(game + "Disk2/am01_data.zkp"));
  EXPECT_TRUE(fs::FileExists(game + "Disk2/multiplayerDuel.zkp"));
  {
    // After the "|" comes a path without the .zkp extension.
    TPak pak("test", "", "|" + game + "Disk2/amAm01");
    // Am01_b travels in the archive of Am01.
    EXPECT_TRUE(pak.Vfs().FileExists("missions\\__am\\am01_b\\map.txt"));
  }
  fs::SetGameFolder(saved);
  DataRoot.clear();
  fs::RemoveTree(game);
}

TEST(Builders, IntroArchiveLeavesOutPlochaOnlyForItsBuild) {
  const std::string game = fs::MakeTempFolder("builders_intro") + "/";
  const std::string saved = fs::GameFolder();
  fs::SetGameFolder(game);
  Put(game + "videos/intro/denik1.klx", "KLX");
  Put(game + "videos/sounds/PLOCHA_C.WAV", "RIFF");
  Put(game + "other/left.txt", "x");
  // The build's language folder suffix: none.
  const std::string suffix = PakLanguageValues().BuildLanguageSuffix;
  // A single backslash, set just for the build and put back straight after it.
  PakLanguageValues().BuildLanguageSuffix = "\\";

  BuildIntros();
  PakLanguageValues().BuildLanguageSuffix = suffix;
  // The switch must be off again once BuildIntros returns, or later builds in the same process
  // would leave the sound out too.
  EXPECT_FALSE(SkipPlochaSwitch);
  {
    TPak pak("test", "", "|" + game + "Disk2/Data5");
    EXPECT_TRUE(pak.Vfs().FileExists("videos\\intro\\denik1.klx"));
    EXPECT_FALSE(pak.Vfs().FileExists("videos\\sounds\\plocha_c.wav"));
    EXPECT_FALSE(pak.Vfs().FileExists("other\\left.txt"));
  }
  fs::SetGameFolder(saved);
  fs::RemoveTree(game);
}

}  // namespace
}  // namespace zk
