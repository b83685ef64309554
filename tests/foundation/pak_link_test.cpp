// Linked archives: reference counts, hiding and showing entries, the folders searched and the
// copy cache of disc archives.
#include "engine/foundation/PPakLink.h"
#include "tests/foundation/PakTestUtil.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

using test::LogCapture;
using test::ReadFile;
using test::StoredEntry;
using test::TempDir;
using test::WriteFile;

// Writes an archive of the given entries and creates its folder first. The path must contain a
// slash, as the part before the last one is taken as the folder.
void WriteArchive(const std::string& path, std::vector<test::RawEntry> entries) {
  const std::vector<uint8_t> bytes = test::AssembleArchive(std::move(entries), {});
  const size_t cut = path.find_last_of('/');
  fs::ForceDirs(path.substr(0, cut));
  ASSERT_TRUE(fs::WriteWholeFile(path, bytes.data(), bytes.size()));
}

std::string Load(TPak& pak, const std::string& name) {
  std::vector<uint8_t> data;
  return pak.LoadFile(name, data) ? test::AsString(data) : "<none>";
}

class PakLink : public ::testing::Test {
 protected:
  // game_ takes its path from dir_, so dir_ must stay declared before it; it is then built first
  // and deleted last.
  PakLink() : game_(dir_.path + "game/") {
    fs::ForceDirs(dir_.path + "game");
    fs::ForceDirs(dir_.path + "disc");
    // The first root does not exist, so a search has to go on to the second one.
    SetDiscSearchRoots({dir_.path + "nothing/", dir_.path + "disc/"});
    WriteArchive(dir_.path + "game/Data1.zkp", {StoredEntry("a.txt", "main a"), StoredEntry("b.txt", "main b")});
  }
  ~PakLink() override {
    // The search roots and the handler are global and would otherwise reach into later tests.
    SetDiscSearchRoots({});
    SetMissingArchiveHandler(nullptr);
  }
  TempDir dir_;
  test::GameFolderScope game_;
};

// Follows the count of one link: 1 after the first AddPakFile, 2 after the second, 1 after the
// first RemovePakFile. The next removal fails on the open file, and the last one closes the
// archive and uncovers the main entries. Names match without regard to case, so "A.TXT" hides
// "a.txt" and "DATA5" is the same link.
TEST_F(PakLink, CountedLinksHideAndShowEntries) {
  WriteArchive(dir_.path + "game/data5.zkp", {StoredEntry("A.TXT", "linked a"), StoredEntry("c.txt", "linked c")});
  LogCapture log;
  TPak pak("GamePak", "", "Data1");
  EXPECT_TRUE(AddPakFile(pak, "data5", false));
  EXPECT_TRUE(log.Has("\r\nGamePakLink: Opening data5\r\n"));
  EXPECT_EQ(Load(pak, "a.txt"), "linked a");
  EXPECT_EQ(Load(pak, "b.txt"), "main b");
  EXPECT_EQ(Load(pak, "c.txt"), "linked c");
  EXPECT_FALSE(AddPakFile(pak, "DATA5", false));
  EXPECT_TRUE(log.Has("\r\nGamePakLink: Increasing reference counter for DATA5\r\n"));

  RemovePakFile(pak, "data5");
  EXPECT_TRUE(log.Has("\r\nGamePakUnlink: Decreasing reference counter for data5\r\n"));
  EXPECT_EQ(Load(pak, "c.txt"), "linked c");

  // Not while one of its files is open; the link stays as it was.
  const int32_t h = pak.Vfs().FileOpen("c.txt", false);
  ASSERT_GT(h, 0);
  char buf[16];
  EXPECT_EQ(pak.Vfs().FileRead(h, buf, sizeof buf), 8);
  try {
    RemovePakFile(pak, "data5");
    ADD_FAILURE();
  } catch (const EPakError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot unlink pak file \"" + dir_.path + "game/data5.ZKP" +
                                         "\" because one of its files (c.txt) is currently in use");
  }
  // The failed removal did not use up the last reference: the linked entry still answers, and one
  // more RemovePakFile is enough to close the archive.
  EXPECT_EQ(Load(pak, "a.txt"), "linked a");
  pak.Vfs().FileClose(h);

  RemovePakFile(pak, "data5");
  EXPECT_TRUE(log.Has("\r\nGamePakUnlink: Closing data5\r\n"));
  EXPECT_EQ(Load(pak, "a.txt"), "main a");
  EXPECT_EQ(Load(pak, "c.txt"), "<none>");
  // Removing a name that was not linked does nothing. The 2 entries left are those of Data1.
  RemovePakFile(pak, "never linked");
  EXPECT_EQ(pak.EntryCount(), 2u);
}

TEST_F(PakLink, FoldersAreSearchedInOrder) {
  WriteArchive(dir_.path + "game/extra.zkp", {StoredEntry("x", "game folder")});
  WriteArchive(dir_.path + "game/Disk2/extra.zkp", {StoredEntry("x", "disk2")});
  TPak pak("GamePak", "", "Data1");
  ASSERT_TRUE(AddPakFile(pak, "extra", false));
  // Both folders hold an archive of this name, and the one in Disk2 wins over the game folder.
  EXPECT_EQ(Load(pak, "x"), "disk2");
  // Ownership moves on to linked archives too.
  std::thread other([&] {
    pak.AdoptCurrentThread();
    EXPECT_EQ(Load(pak, "x"), "disk2");
  });
  other.join();
  // The worker took ownership, so this thread takes it back before it touches the archives again.
  pak.AdoptCurrentThread();
  RemovePakFile(pak, "extra");
}

TEST_F(PakLink, MissingArchives) {
  TPak pak("GamePak", "", "Data1");
  // With true as the last argument a missing archive is reported by the return value; with false
  // it is an error, unless a handler supplies the file.
  EXPECT_FALSE(AddPakFile(pak, "absent", true));
  EXPECT_THROW(AddPakFile(pak, "absent", false), EPakFatal);
  // Static because the handler captures nothing and so can reach only variables of static storage.
  // Both are set again below, so a repeated run does not start with old values.
  static std::string s_path;
  static int s_calls;
  s_path = dir_.path + "game/absent.zkp";
  s_calls = 0;
  SetMissingArchiveHandler([](const std::string& name) {
    ++s_calls;
    EXPECT_EQ(name, "absent");
    WriteArchive(s_path, {StoredEntry("late", "found after asking")});
  });
  // The search is repeated after the handler returns, and the archive it has just written is
  // linked as usual.
  EXPECT_TRUE(AddPakFile(pak, "absent", false));
  EXPECT_EQ(s_calls, 1);
  EXPECT_EQ(Load(pak, "late"), "found after asking");
  RemovePakFile(pak, "absent");
}

TEST_F(PakLink, DiscArchivesAreCopiedIntoTheCache) {
  // The disc folder exists already but is not recognised until it holds am01.ZKP, even though that
  // archive is empty.
  EXPECT_EQ(FindDiscFolder(), "");
  WriteArchive(dir_.path + "disc/am01.ZKP", {});
  EXPECT_EQ(FindDiscFolder(), dir_.path + "disc/");
  WriteArchive(dir_.path + "disc/voices.zkp", {StoredEntry("v", "voice")});
  WriteArchive(dir_.path + "disc/data5.zkp", {StoredEntry("d", "data5")});
  const std::string cache = dir_.path + "game/CDCache/";
  TPak pak("GamePak", "", "Data1");

  ASSERT_TRUE(AddPakFile(pak, "voices", false));
  EXPECT_EQ(Load(pak, "v"), "voice");
  EXPECT_TRUE(fs::FileExists(cache + "voices.ZKP"));
  // The list names the most recently used archive first, one per line, with the extension in
  // capitals whatever the disc file's name looks like.
  EXPECT_EQ(ReadFile(cache + "content.txt"), "voices.ZKP\r\n");
  RemovePakFile(pak, "voices");

  ASSERT_TRUE(AddPakFile(pak, "data5", false));  // always used from the disc
  EXPECT_FALSE(fs::FileExists(cache + "data5.ZKP"));
  RemovePakFile(pak, "data5");

  // Six more archives: the least recently used one leaves the cache.
  for (int i = 1; i <= 6; ++i) {
    const std::string name = "m" + std::to_string(i);
    WriteArchive(dir_.path + "disc/" + name + ".zkp", {StoredEntry(name, name)});
    ASSERT_TRUE(AddPakFile(pak, name, false));
    RemovePakFile(pak, name);
  }
  EXPECT_EQ(ReadFile(cache + "content.txt"), "m6.ZKP\r\nm5.ZKP\r\nm4.ZKP\r\nm3.ZKP\r\nm2.ZKP\r\nm1.ZKP\r\n");
  EXPECT_FALSE(fs::FileExists(cache + "voices.ZKP"));
  // Taken from the cache now, and moved to the front of the list.
  fs::RemoveFile(dir_.path + "disc/m3.zkp");
  ASSERT_TRUE(AddPakFile(pak, "m3", false));
  EXPECT_EQ(Load(pak, "m3"), "m3");
  EXPECT_EQ(ReadFile(cache + "content.txt").substr(0, 8), "m3.ZKP\r\n");
  RemovePakFile(pak, "m3");
}

}  // namespace
}  // namespace zk
