/*
 * Runs the front end's file functions against a temporary game folder: profile folders, skirmish
 * maps, saved games and mods. Each test lays out folders and files on disk, calls a function and
 * then compares its answer with what the disk holds, so a refused name is also shown to have
 * touched nothing. The functions share global state, namely the current profile, the open archive
 * and the active mod's values, which makes the order within a test matter. A profile is added
 * before its saves are listed, and the archive is opened before maps can be found and released at
 * the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/foundation/Global.h"
#include "engine/foundation/PPak.h"
#include "engine/foundation/URegTree.h"
#include "engine/ui/UFrontEndFiles.h"
#include "platform/settings/settings.h"
#include "tests/common/TempGameFolder.h"

namespace zk::test {
namespace {

namespace sfs = std::filesystem;

// The folders are made first because an output stream does not create them. The stream is a
// temporary, closed at the end of its statement, so the text is on disk when the next call looks
// for it.
void WriteFile(const sfs::path& path, const std::string& text) {
  sfs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// A game folder of its own with a memory settings store and no mod.
class FrontEndFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings::SetStore(std::make_unique<settings::MemoryStore>());
    ResetRegistryKeys();
    ModActive = false;
    ModName.clear();
  }
  void TearDown() override {
    ResetRegistryKeys();
    settings::SetStore(nullptr);
  }
  // As a member it exists before SetUp runs and is removed after TearDown, when the keys and the
  // store are already gone.
  TempGameFolder game_{"front_end"};
  sfs::path Profiles() const { return game_.Path() / "UserProfiles" / "normal"; }
};

TEST_F(FrontEndFilesTest, AddRenameDeleteProfileKeepToTheProfilesFolder) {
  ASSERT_TRUE(AddProfileFolder(u"Jan"));
  EXPECT_TRUE(sfs::is_directory(Profiles() / "Jan"));
  EXPECT_EQ(GetProfileName(), u"Jan");
  ASSERT_TRUE(AddProfileFolder(u"Eva"));
  // The list comes sorted by name, not in the order of creation: Jan was added first.
  EXPECT_EQ(ListProfileFolders(), (std::vector<std::u16string>{u"Eva", u"Jan"}));

  // Names that climb out of the folder or name another place are refused and touch nothing.
  sfs::create_directories(game_.Path() / "keep");
  for (const std::u16string bad : {u"..\\..\\keep", u"../../keep", u"..", u"", u"a\\b", u"C:x"}) {
    EXPECT_FALSE(AddProfileFolder(bad));
    EXPECT_FALSE(DeleteProfileFolder(bad));
    EXPECT_FALSE(RenameProfileFolder(u"Jan", bad));
  }
  EXPECT_TRUE(sfs::is_directory(game_.Path() / "keep"));
  EXPECT_FALSE(sfs::exists(game_.Path() / "UserProfiles" / "keep"));
  // The last profile added is still the current one, so none of the refused calls switched it.
  EXPECT_EQ(GetProfileName(), u"Eva");

  // A rename that differs only in letter case renames the folder.
  WriteFile(Profiles() / "Jan" / "GameSaves" / "a.zkp", "x");
  EXPECT_FALSE(RenameProfileFolder(u"Jan", u"Eva"));  // taken
  EXPECT_TRUE(sfs::exists(Profiles() / "Jan" / "GameSaves" / "a.zkp"));
  ASSERT_TRUE(RenameProfileFolder(u"Jan", u"JAN"));
  EXPECT_TRUE(sfs::exists(Profiles() / "JAN" / "GameSaves" / "a.zkp"));
  // Eva was current until now: renaming another profile makes the renamed one current.
  EXPECT_EQ(GetProfileName(), u"JAN");

  ASSERT_TRUE(DeleteProfileFolder(u"JAN"));
  EXPECT_FALSE(sfs::exists(Profiles() / "JAN"));
  EXPECT_EQ(ListProfileFolders(), (std::vector<std::u16string>{u"Eva"}));
}

TEST_F(FrontEndFilesTest, SkirmishListLeavesOutCaretFolders) {
  EXPECT_TRUE(SkirmishMapNames().empty());  // no archive open
  GameArchive = std::make_unique<TPak>("GamePak", game_.Dir(), "");
  sfs::create_directories(game_.Path() / "missions" / "_skirmish" / "Valley");
  sfs::create_directories(game_.Path() / "missions" / "_skirmish" / "^hidden");
  sfs::create_directories(game_.Path() / "missions" / "_skirmish" / "Bay");
  WriteFile(game_.Path() / "missions" / "_skirmish" / "notes.txt", "not a map");
  EXPECT_EQ(SkirmishMapNames(), (std::vector<std::string>{"Bay", "Valley"}));
  // The archive is a global opened on this test's folder, which goes away with the fixture.
  GameArchive.reset();
}

// Case of the letters does not count, as ru12aX shows. Of the refused names, Mp01 Base has another
// pair of letters, AmXX Base no digits, Am01 nothing in fifth place and Am01xBase an x there,
// where ru12aX has an a.
TEST_F(FrontEndFilesTest, CampaignPrefixOfStoredNames) {
  const struct {
    const char* name;
    bool prefixed;
  } cases[] = {
      {"Am01 Base", true}, {"ru12aX", true},  {"Ar1b x", true},   {"Ap 9 y", true},  {"Mp01 Base", false},
      {"AmXX Base", false}, {"Am01", false},  {"Am01xBase", false}, {"Base", false},
  };
  for (const auto& c : cases) EXPECT_EQ(HasCampaignPrefix(c.name), c.prefixed) << c.name;
}

TEST_F(FrontEndFilesTest, SaveNamesFromTheBrowserEdit) {
  // Trailing blanks go and the prefix is put in front with nothing between. "Am01 " brings its own
  // blank, while "Ru12b" ends in a letter, so that name runs on as Ru12bBase.
  EXPECT_EQ(SaveNameFromEdit("Base  ", CampaignSavePrefix(1, 1)), "Am01 Base");
  EXPECT_EQ(SaveNameFromEdit("Base", CampaignSavePrefix(3, 20)), "Ru12bBase");
  EXPECT_EQ(SaveNameFromEdit("Base", CampaignSavePrefix(0, 21)), "Base");
  EXPECT_EQ(SaveNameFromEdit("   ", ""), "");
  const struct {
    const char* name;
    bool ok;
  } cases[] = {{"Base", true},     {"Am01 Base", true}, {"", false},     {"___interrupt", false},
               {"..\\..\\x", false}, {"../x", false},     {"a..b", false}, {"C:x", false}};
  for (const auto& c : cases) EXPECT_EQ(IsAcceptableSaveName(c.name), c.ok) << c.name;
  const std::vector<TSaveEntry> saves{{"", "Base", "Base", 0}};
  // The comparison takes the whole name and ignores case: BASE meets Base, but Bas does not.
  EXPECT_TRUE(IsSaveNameTaken("BASE", saves));
  EXPECT_FALSE(IsSaveNameTaken("Bas", saves));
}

TEST_F(FrontEndFilesTest, SavesListRowsAndDelete) {
  ASSERT_TRUE(AddProfileFolder(u"Jan"));
  const sfs::path saves = Profiles() / "Jan" / "GameSaves";
  WriteFile(saves / "Am01 Base.zkp", "a");
  WriteFile(saves / "Zed.zkp", "b");
  WriteFile(saves / "___tmp.zkp", "t");
  WriteFile(saves / "___tmp" / "preview.tga", "t");
  WriteFile(saves / "___interrupt" / "preview.tga", "i");
  WriteFile(saves / "Folder" / "preview.tga", "f");
  std::vector<TSaveEntry> list = ListSaves();
  SortSaves(list, 1);
  // Three of the six entries count: the file Am01 Base, the folder Folder and the file Zed. The
  // ___tmp pair and ___interrupt are left out.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].description, "Base");
  EXPECT_EQ(list[0].mark, "Am 01 ");
  // The row shows the mark, then the description at column 60. The braces carry the prefix unseen,
  // so that SaveNameOfRow can turn "{Am01 }Base" back into the file name "Am01 Base".
  EXPECT_EQ(SaveListRow(list[0]), u"Am 01 #60 {Am01 }Base");
  EXPECT_EQ(SaveNameOfRow(SaveListRow(list[0])), "Am01 Base");
  EXPECT_EQ(SaveListRow(list[1]), u"     #60 Folder");
  EXPECT_EQ(SaveNameOfRow(SaveListRow(list[2])), "Zed");

  WriteFile(game_.Path() / "UserProfiles" / "normal" / "outside.zkp", "keep");
  // Two steps up from Jan/GameSaves is the folder normal, so this name would reach the outside.zkp
  // just written.
  EXPECT_FALSE(DeleteSave("..\\..\\outside"));
  EXPECT_FALSE(DeleteSave("../outside"));
  EXPECT_TRUE(sfs::exists(game_.Path() / "UserProfiles" / "normal" / "outside.zkp"));
  EXPECT_TRUE(DeleteSave("Folder"));
  EXPECT_TRUE(DeleteSave("Am01 Base"));
  EXPECT_FALSE(DeleteSave("Am01 Base"));  // already gone
  DeleteInterruptSave();
  EXPECT_FALSE(sfs::exists(saves / "___interrupt"));
  EXPECT_EQ(ListSaves().size(), 1u);
}

TEST_F(FrontEndFilesTest, ModsListedAndSwitchedBackRestoreTheState) {
  WriteFile(game_.Path() / "mods" / "alpha.ini", "[Main]\nMod=Alpha\nMod_Ver=2.5\nReq_Ver=1.10\nMod_Music=a.wav\n");
  WriteFile(game_.Path() / "mods" / "beta.ini", "[Main]\nMod=Beta\nCreditsDark1=7\n");
  int selected = -1;
  // "Default" stands first and is no file. The other titles come from the Mod lines, while the
  // folder that SelectModByTitle hands back is the ini's file name, alpha for Alpha.
  EXPECT_EQ(ListModTitles(selected), (std::vector<std::string>{"Default", "Alpha", "Beta"}));
  EXPECT_EQ(selected, 0);
  EXPECT_FALSE(ModActive);

  std::string folder;
  ASSERT_TRUE(SelectModByTitle("Alpha", folder));
  EXPECT_EQ(folder, "alpha");
  EXPECT_TRUE(ModActive);
  EXPECT_EQ(ModDir, "alpha");
  EXPECT_EQ(ModVer, "2.5");
  ListModTitles(selected);
  EXPECT_EQ(selected, 1);
  // Listing reads every ini but leaves the active mod's values alone.
  EXPECT_EQ(ModName, "Alpha");
  EXPECT_EQ(ReqVer, "1.10");
  EXPECT_EQ(ModMusic, "a.wav");
  // Still 0 although listing has just read the 7 in beta.ini.
  EXPECT_EQ(CreditsDark1, 0);

  // An unknown title changes nothing.
  EXPECT_FALSE(SelectModByTitle("Gamma", folder));
  EXPECT_EQ(ModName, "Alpha");
  EXPECT_EQ(ModDir, "alpha");
  EXPECT_EQ(ModVer, "2.5");
  EXPECT_TRUE(ModActive);

  ASSERT_TRUE(SelectModByTitle("Default", folder));
  EXPECT_FALSE(ModActive);
  EXPECT_TRUE(ModDir.empty());
  // Selecting Alpha a second time, after Default, has to bring back the same values as the first
  // time.
  ASSERT_TRUE(SelectModByTitle("Alpha", folder));
  EXPECT_EQ(ModName, "Alpha");
  EXPECT_EQ(ReqVer, "1.10");
  EXPECT_EQ(ModMusic, "a.wav");
}

}  // namespace
}  // namespace zk::test
