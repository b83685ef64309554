// The editor's logic without windows: short names, the command line, the caption, the undo
// captions, the mods on disk, the options key, the write helpers and the small dialogs' numbers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "editor/map/EdCommandTable.h"
#include "editor/map/EdModNames.h"
#include "editor/map/EdMods.h"
#include "editor/map/EdState.h"
#include "editor/scripting/EdSmallDialogsLogic.h"
#include "editor/scripting/FileWriteHelpers.h"
#include "editor/scripting/RegOpt.h"
#include "platform/settings/settings.h"
#include "tests/common/TempGameFolder.h"

namespace zk::test {
namespace {

// Calls editor functions that need no window and compares their exact results, from cleaned names
// and captions to file bytes and dialog geometry. The mod tests create a temporary game folder
// first and then look at what the scan lists or the creation writes there. The options test
// replaces the global settings store before it opens a key, and the write test fills a real file
// and reads its bytes back.
TEST(EditorNames, ShortNamesLoseBadCharactersAndEverythingThatLeavesTheFolder) {
  // Dots and slashes are dropped one by one, not read as a path: "../../etc" becomes "etc" and
  // "ver.1.2" becomes "ver12". A pound sign goes both as one byte and as its two UTF-8 bytes.
  const struct {
    const char* in;
    const char* out;
  } kCases[] = {{"My Mod!", "MyMod"},
                {"a\"#$%&()*@^~b", "ab"},
                {"pound\xa3sign", "poundsign"},
                {"pound\xc2\xa3utf8", "poundutf8"},
                {"../../etc", "etc"},
                {"..\\..\\x", "x"},
                {"C:evil", "Cevil"},
                {"ver.1.2", "ver12"},
                {"Plain_Name-2", "Plain_Name-2"},
                {"tab\there", "tabhere"}};
  for (const auto& c : kCases) EXPECT_EQ(ed::CleanModShortName(c.in), c.out) << c.in;
}

TEST(EditorSwitches, LettersAfterAMinusSetTheDisplayAndLaterLettersWin) {
  auto s = ed::ParseEditorSwitches({"-"});
  EXPECT_EQ(s.width, 1024);
  EXPECT_TRUE(s.windowed);
  s = ed::ParseEditorSwitches({"-1W"});
  EXPECT_EQ(s.width, 800);
  EXPECT_EQ(s.height, 600);
  EXPECT_TRUE(s.windowed);
  // Letters apply from left to right: 2 is overruled by the later 1, which gives 800, while F
  // between them switches windowed off.
  s = ed::ParseEditorSwitches({"-2F1"});
  EXPECT_EQ(s.width, 800);
  EXPECT_FALSE(s.windowed);
  // The first two arguments have no minus and are ignored, so the width stays 1024; in "-xs" the
  // unknown x is skipped and s still counts.
  s = ed::ParseEditorSwitches({"1", "s", "-xs"});
  EXPECT_EQ(s.width, 1024);
  EXPECT_TRUE(s.soundOff);
}

TEST(EditorCaption, ItNamesModProfileCampaignDifficultyAndMap) {
  EXPECT_EQ(ed::EditorCaption(false, "", "Player", "Am", 2, "/g/", ""),
            " Brenmark Ed v2.3 - [Mod: None Profile: Player - Am medium: No Map Loaded]");
  EXPECT_EQ(ed::EditorCaption(false, "", "Player", "Am", 0, "/g/", ""),
            " Brenmark Ed v2.3 - [Mod: None Profile: Player - Am : No Map Loaded]");
  EXPECT_EQ(ed::EditorCaption(true, "Mine", "P", "Ru", 3, "/g/", "Sprint"),
            " Brenmark Ed v2.3 - [Mod: Mine Profile: P - Ru hard: /g/Missions\\Sprint]");
}

TEST(EditorCaption, UndoCaptionsAreCutToTwentySixCharacters) {
  EXPECT_EQ(ed::UndoCaption("&Undo", true, "x"), "&Undo");
  // The ampersand and the blank count: 5 + 1 + 20 is exactly 26, while the next line has 46
  // characters to cut.
  EXPECT_EQ(ed::UndoCaption("&Undo", false, std::string(20, 'd')).size(), 26u);
  EXPECT_EQ(ed::UndoCaption("&Redo", false, std::string(40, 'd')).size(), 26u);
  EXPECT_EQ(ed::UndoCaption("&Redo", false, "Lasso"), "&Redo Lasso");
}

TEST(EditorCommands, EveryItemIsUniqueAndEveryParentComesFirst) {
  std::set<std::string> seen;
  for (const auto& c : ed::EditorCommandTable()) {
    EXPECT_TRUE(seen.insert(c.name).second) << c.name;
    // An empty parent marks an item at the top. Any other parent must already have been seen, so
    // one pass over the table meets a menu before its items.
    if (*c.parent) {
      EXPECT_TRUE(seen.count(c.parent)) << c.name;
    }
  }
  EXPECT_EQ(ed::RemovedCommands().size(), 48u);
  EXPECT_EQ(ed::CommandHandlerName(*ed::FindEditorCommand("IOpenMission")), "IOpenMissionClick");
  // The handler is the item's name plus "Click" unless another is named, as for ICommander; an
  // empty result means no handler.
  EXPECT_EQ(ed::CommandHandlerName(*ed::FindEditorCommand("ICommander")), "IDifficultyLevelClick");
  EXPECT_EQ(ed::CommandHandlerName(*ed::FindEditorCommand("IWinGiveTask")), "");
}

TEST(EditorMods, TheScanListsModsByFileAndNamesUntitledOnesByPlace) {
  TempGameFolder game("editor_mods");
  EXPECT_FALSE(ed::ModsExist());
  std::filesystem::create_directories(game.Path() / "mods");
  std::ofstream(game.Path() / "mods" / "a.ini") << "[Main]\r\n";
  std::ofstream(game.Path() / "mods" / "b.ini") << "[main]\r\nMOD=Bee\r\n";
  std::ofstream(game.Path() / "mods" / "c.INI") << "";
  std::ofstream(game.Path() / "mods" / ".ini") << "[Main]\r\nMod=Nameless\r\n";
  std::ofstream(game.Path() / "mods" / "notes.txt") << "x";
  EXPECT_TRUE(ed::ModsExist());
  // Section, key and file ending are matched without regard to case, and an empty file still
  // counts as a mod.
  ed::ScanMods();
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& m : ed::ModList()) got.emplace_back(m.shortName, m.title);
  // ".ini" sorts first and is dropped after taking its place.
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{{"a", "MOD 1"}, {"b", "Bee"}, {"c", "MOD 3"}}));
}

TEST(EditorMods, CreatingWritesTheFolderTreeAndTheDefinitionAndRefusesATakenName) {
  TempGameFolder game("editor_create");
  std::string cleaned;
  ed::TNewMod mod;
  mod.title = "My Mod";
  mod.shortName = "My Mod!";
  // A bad name is not silently repaired: nothing is written, the cleaned form comes back in the
  // second argument, and the caller has to submit it again.
  EXPECT_EQ(ed::CreateMod(mod, cleaned), ed::TCreateModResult::BadCharacters);
  EXPECT_EQ(cleaned, "MyMod");
  EXPECT_FALSE(std::filesystem::exists(game.Path() / "mods" / "MyMod"));
  mod.shortName = cleaned;
  mod.menuMusic = "theme";
  EXPECT_EQ(ed::CreateMod(mod, cleaned), ed::TCreateModResult::Created);
  std::ifstream in(game.Path() / "mods" / "MyMod.ini", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "[Main]\r\nMod=My Mod\r\nMod_Ver=1.0\r\nMod_Music=theme\r\nReq_Ver=1.10\r\nMulti_Name=\r\n");
  EXPECT_TRUE(std::filesystem::is_directory(game.Path() / "mods" / "MyMod" / "Missions" / "_Multiplayer"));
  mod.title = "Other";
  EXPECT_EQ(ed::CreateMod(mod, cleaned), ed::TCreateModResult::InvalidShortName);
  // A definition file without its folder is not replaced either.
  std::ofstream(game.Path() / "mods" / "Lone.ini") << "[Main]\r\nMod=Lone\r\n";
  mod.shortName = "Lone";
  EXPECT_EQ(ed::CreateMod(mod, cleaned), ed::TCreateModResult::InvalidShortName);
  mod.shortName = "";
  EXPECT_EQ(ed::CreateMod(mod, cleaned), ed::TCreateModResult::InvalidShortName);
}

TEST(EditorOptionsKey, ValuesReadAsTheScriptWindowReadsThem) {
  // An in-memory store keeps the test away from the user's real settings, and the fresh one at the
  // end leaves nothing behind for later tests.
  settings::SetStore(std::make_unique<settings::MemoryStore>());
  auto key = ed::TRegTree::CreateEditorKey(ed::kHEditKey);
  EXPECT_EQ(key->KeyPath(), "Software\\Vostek\\HEdit");
  EXPECT_EQ(key->ReadInt("FontSize", 10), 10);
  key->WriteString("FontSize", "big");
  EXPECT_EQ(key->ReadInt("FontSize", 10), 10);
  key->WriteInt("FontSize", 12);
  EXPECT_EQ(key->ReadInt("FontSize", 10), 12);
  key->WriteString("PersistenBlocks", "yes");
  // A stored "yes" reads as false even though the default is true; the default serves for a
  // missing value, as on the next line.
  EXPECT_FALSE(key->ReadBool("PersistenBlocks", true));
  EXPECT_TRUE(key->ReadBool("OverwriteBlocks", true));
  key->WriteString("FontName", std::string(250, 'x'));
  EXPECT_EQ(key->ReadString("FontName", "Courier New"), "Courier New");
  settings::SetStore(std::make_unique<settings::MemoryStore>());
}

TEST(EditorWriteHelpers, LengthsBytesAndStringsAddUpAndAFailureSticks) {
  const std::string path = (std::filesystem::temp_directory_path() / "zk_editor_write_helpers.bin").string();
  const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  int64_t total = 0;
  // AddWriteResult returns true for a failure. An empty string still costs 2 bytes, its length,
  // and "abc" costs 2 + 3.
  EXPECT_FALSE(ed::AddWriteResult(total, ed::FileWriteString(fd, "")));
  EXPECT_EQ(total, 2);
  EXPECT_FALSE(ed::AddWriteResult(total, ed::FileWriteString(fd, "abc")));
  EXPECT_FALSE(ed::AddWriteResult(total, ed::FileWriteByte(fd, 7)));
  EXPECT_FALSE(ed::AddWriteResult(total, ed::FileWriteWord(fd, 0x1234)));
  EXPECT_EQ(total, 2 + 5 + 1 + 2);
  ::close(fd);
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // Lengths and words are little-endian: 3 is stored as 3, 0 and 0x1234 as 0x34, 0x12. The
  // explicit 10 is needed because the text starts with zero bytes.
  EXPECT_EQ(bytes, std::string("\0\0\3\0abc\7\x34\x12", 10));
  EXPECT_EQ(ed::FileWriteByte(-1, 1), -1);
  EXPECT_TRUE(ed::AddWriteResult(total, -1));
  // Once the total is -1 a later success must not turn it back into a plausible number, so adding
  // 5 leaves it at -1 and still reports failure.
  EXPECT_TRUE(ed::AddWriteResult(total, 5));
  EXPECT_EQ(total, -1);
  std::filesystem::remove(path);
}

TEST(EditorSmallDialogs, GalleryMemoryReportAndMinimapMarks) {
  const auto g = ed::GalleryLayout(460, 7);
  // Each face takes 88 by 108 pixels: 460 / 88 gives 5 columns, 5 * 88 = 440 wide, and 7 faces
  // need 2 rows, 216 high.
  EXPECT_EQ(g.columns, 5);
  EXPECT_EQ(g.width, 440);
  EXPECT_EQ(g.height, 216);
  EXPECT_EQ(ed::GalleryLayout(10, 0).width, 0);
  EXPECT_EQ(ed::GalleryLayout(10, 3).columns, 1);
  EXPECT_EQ(ed::GalleryFaceAt(0, 0, 7, 5), 1);
  // Column 1, row 1 with 5 columns: 1 * 5 + 1 + 1 = 7. Faces count from 1, which leaves 0 for no
  // face.
  EXPECT_EQ(ed::GalleryFaceAt(100, 110, 7, 5), 7);
  EXPECT_EQ(ed::GalleryFaceAt(200, 110, 7, 5), 0);  // beyond the last face
  EXPECT_EQ(ed::GalleryFaceAt(450, 0, 7, 5), 0);
  // A window three faces wide: the click finds what the drawing put there.
  EXPECT_EQ(ed::GalleryFaceAt(10, 110, 7, 3), 4);
  EXPECT_EQ(ed::GalleryFaceAt(270, 0, 7, 3), 0);
  EXPECT_EQ(ed::GalleryFaceAt(10, 110, 7, ed::GalleryLayout(3 * 88, 7).columns), 4);
  auto r = ed::MemReportLabels(12, 34);
  EXPECT_EQ(r[0][0], "Environ. count");
  EXPECT_EQ(r[0][2], "1500(max)");
  EXPECT_EQ(r[1][1], "34");
  EXPECT_EQ(r[23][0], "All LAYERs");
  EXPECT_EQ(r[3][1], "");
  ed::MemReportRow(r, 3, 5000);
  // 5000 / 1024 is 4.88, rounded down.
  EXPECT_EQ(r[3][2], "4K");
  const auto marks = ed::MinimapCornerMarks(10, 20, 50, 60);
  ASSERT_EQ(marks.size(), 8u);
  // Two marks per corner, each as left, top, right, bottom: this one is a bar 6 wide and 1 high at
  // the top right, the last one 1 wide and 6 high at the bottom right.
  EXPECT_EQ(marks[2], (std::array<int, 4>{45, 20, 51, 21}));
  EXPECT_EQ(marks[7], (std::array<int, 4>{50, 54, 51, 60}));
}

}  // namespace
}  // namespace zk::test
