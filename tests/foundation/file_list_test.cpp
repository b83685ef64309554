// File masks and the listings of disk folders and archive folders.
#include "engine/foundation/PFileList.h"
#include "engine/foundation/PPak.h"
#include "tests/foundation/PakTestUtil.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

using test::StoredEntry;
using test::TempDir;
using test::WriteFile;

// Keeps the list's order, so comparisons check the sequence as well as the names.
std::vector<std::string> Names(const TFileList& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(list.Name(i));
  return names;
}

TEST(FileMasks, Matching) {
  struct Case {
    const char* masks;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.txt;*.wri", "A.TXT", true},   {"*.txt;*.wri", "b.Wri", true},  {"*.txt;*.wri", "c.bin", false},
      {"*.TXT", "A.TXT.TXT", true},     {"*.TXT", "A.TXT.BIN", false},   {"MAP??.*", "MAP01.DAT", true},
      {"MAP??.*", "MAP1.DAT", false},   {"*", "README", true},           {"*", "a.b", true},
      {"*.*", "README", true},          {"*.", "README", true},          {"*.", "a.txt", false},
      {"a*b*.c", "aXbY.c", true},       {"a*b*.c", "aXcY.b", false},     {"a*b*c*", "abc", true},
      {"a*b*c", "abc", false},          {"", "a", false},                {"x;;y", "z", false},
      {"*s*s.", "ss", true},            {"*ab.t", "ab.t", true},         {"a?c.", "ABC", true},
      {"?", "", true},
  };
  // A name without "." is matched with one appended.
  for (const auto& c : cases) {
    TMaska m;
    m.SetMasks(c.masks);
    EXPECT_EQ(m.Matches(c.name), c.matches) << c.masks << " " << c.name;
  }
  TMaska m;
  m.SetMasks("a;;b");
  // The empty piece between the semicolons counts as a mask, though it matches no ordinary name,
  // as the "x;;y" row shows.
  EXPECT_EQ(m.Count(), 3u);
}

TEST(FileLists, Filters) {
  // True means the name is left out. A given "only" list decides alone, and with neither list
  // nothing is left out. Case is ignored, so KEEP.txt lets keep.TXT through.
  const std::vector<std::string> only = {"KEEP.txt"}, except = {"keep.txt", "drop.txt"};
  EXPECT_FALSE(IsFilteredName("keep.TXT", &only, &except));  // the except list is not consulted
  EXPECT_TRUE(IsFilteredName("other.txt", &only, nullptr));
  EXPECT_TRUE(IsFilteredName("DROP.txt", nullptr, &except));
  EXPECT_FALSE(IsFilteredName("other.txt", nullptr, &except));
  EXPECT_FALSE(IsFilteredName("x", nullptr, nullptr));
}

TEST(FileLists, DiskFolderListsFoldersFirst) {
  TempDir dir;
  WriteFile(dir.path + "m/b.txt", "bb");
  WriteFile(dir.path + "m/a.TXT", "a");
  WriteFile(dir.path + "m/c.bin", "c");
  WriteFile(dir.path + "m/Sub1/x.txt", "x");
  WriteFile(dir.path + "m/sub2/x.txt", "x");
  TFileList list;
  // The first mask selects files and the second selects subfolders; the final true empties the
  // list before filling it.
  ListDiskFiles(dir.path + "m", "*.txt", "*", list, true);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Sub1", "sub2", "a.TXT", "b.txt"}));
  // Entry 3 is b.txt, which holds the two bytes "bb".
  EXPECT_EQ(list.Info(3).Size, 2);
  EXPECT_NE(list.Info(3).Date, 0u);
  // The folder on disk is m, so it must be found whatever the case of the request. Four entries
  // plus the two text files make six.
  ListDiskFiles(dir.path + "M", "*.txt", "", list, false);  // appended again, no folders
  EXPECT_EQ(list.Count(), 6);
  const std::vector<std::string> except = {"a.txt"};
  // The list is emptied again, a.TXT falls to the except list despite its case, and the empty
  // folder mask keeps Sub1 and sub2 out.
  ListDiskFiles(dir.path + "m", "*.*", "", list, true, nullptr, &except);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"b.txt", "c.bin"}));

  TFileListW wide;
  // Widens the path byte by byte, which is correct only while the temporary path is plain ASCII.
  ListDiskFilesW(u"" + std::u16string(dir.path.begin(), dir.path.end()) + u"m", u"*.bin", u"", wide, true);
  ASSERT_EQ(wide.Count(), 1);
  EXPECT_EQ(wide.Info(0).Name, u"c.bin");
  // Name gives the narrow form of the name that Info holds as UTF-16.
  EXPECT_EQ(wide.Name(0), "c.bin");
}

TEST(FileLists, ArchiveFolderListsFilesAndSubfolderNamesOnce) {
  TempDir dir;
  test::RawEntry big = StoredEntry("Missions\\big.txt", std::string(100, 'x'));
  big.record.FullSize = 400;  // a packed entry reports what it occupies
  // The entries mix the case of folder and file names on purpose: m01 and M01 must merge into one
  // subfolder, and big.txt and BIG.TXT into one file.
  const std::vector<uint8_t> bytes = test::AssembleArchive(
      {StoredEntry("Missions\\m01\\a.txt", "a"), StoredEntry("Missions\\M01\\b.txt", "b"),
       StoredEntry("missions\\m02\\c.txt", "c"), big, StoredEntry("missions\\BIG.TXT", "dup"),
       StoredEntry("Missions\\readme.bin", "r"), StoredEntry("Other\\x.txt", "x")},
      {});
  ASSERT_TRUE(fs::WriteWholeFile(dir.path + "a.zkp", bytes.data(), bytes.size()));
  TPak pak("GamePak", "", "|" + dir.path + "a");
  TFileList list;
  // The folder may be given in another case and without a closing backslash; the later call with
  // "Missions\\" works as well.
  pak.ListFiles("MISSIONS", "*.txt", "*", list, true);
  ASSERT_EQ(Names(list), (std::vector<std::string>{"BIG.TXT", "m01", "m02"}));
  // "dup" is three bytes long, so neither the 100 bytes nor the 400 of the earlier big.txt shows
  // through.
  EXPECT_EQ(list.Info(0).Size, 3);  // the record added last
  // Subfolders are known here just from the paths of files and have no record of their own, so
  // size and date are zero.
  EXPECT_EQ(list.Info(1).Size, 0);
  EXPECT_EQ(list.Info(1).Date, 0u);
  pak.ListFiles("Missions\\", "*.txt", "", list, true);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"BIG.TXT"}));

  // Merged listings: an archive adds a name once, a disk folder adds it again.
  WriteFile(dir.path + "disk/big.txt", "disk");
  // BIG.TXT is still in the list from the call before, so the count stays at 1.
  pak.ListFiles("Missions", "*.txt", "", list, false);
  EXPECT_EQ(list.Count(), 1);
  // With a folder and no archive name, the same class lists the disk. That listing does not look
  // for names already present, so big.txt joins BIG.TXT.
  TPak folder("GamePak", dir.path + "disk", "");
  folder.ListFiles("", "*.txt", "", list, false);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"BIG.TXT", "big.txt"}));

  const std::vector<std::string> only = {"m02"};
  // The "only" list applies to subfolder names too: m01 and BIG.TXT both drop out.
  pak.ListFiles("Missions", "*.txt", "*", list, true, &only);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"m02"}));
}

}  // namespace
}  // namespace zk
