// System paths on the Linux file system: case-insensitive elements, the game folder, dates.
#include "platform/fs/FileSystem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace zk::fs {
namespace {

// A folder of its own for the running test, named after it. The path ends with a separator, so
// names are appended directly, and the destructor removes the tree even when a failed ASSERT
// leaves the test early.
struct Temp {
  std::string path = MakeTempFolder(std::string("fs_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  ~Temp() { RemoveTree(path); }
};

TEST(FileSystem, PathsMapOntoTheDiskWithoutRegardToCase) {
  Temp t;
  ASSERT_TRUE(ForceDirs(t.path + "Data/GameInit"));
  ASSERT_TRUE(WriteWholeFile(t.path + "Data/GameInit/People.txt", "p", 1));
  EXPECT_EQ(NativePath(t.path + "DATA\\gameinit\\PEOPLE.TXT"), t.path + "Data/GameInit/People.txt");
  // Elements found on the disk take the disk's spelling; new.txt does not exist and keeps the
  // caller's.
  EXPECT_EQ(NativePath(t.path + "data\\GAMEINIT\\new.txt"), t.path + "Data/GameInit/new.txt");
  // From the first missing element on, the rest is kept as written, with only the separators
  // changed.
  EXPECT_EQ(NativePath(t.path + "data\\missing\\Sub\\x"), t.path + "Data/missing/Sub/x");
  EXPECT_EQ(NativePath(t.path + "data\\gameinit\\..\\.\\GameInit\\people.txt"), t.path + "Data/GameInit/People.txt");
  EXPECT_TRUE(FileExists(t.path + "data\\gameinit\\people.txt"));
  EXPECT_FALSE(FileExists(t.path + "data\\gameinit"));
  EXPECT_TRUE(DirExists(t.path + "DATA\\"));

  // The game folder is shared by the whole process, so the old one is kept and put back at the
  // end. Relative paths are looked up below it.
  const std::string old = GameFolder();
  SetGameFolder(t.path);
  EXPECT_EQ(NativePath("data\\gameinit\\people.txt"), t.path + "Data/GameInit/People.txt");
  EXPECT_TRUE(FileExists("Data\\GameInit\\People.txt"));
  SetGameFolder(old);
}

TEST(FileSystem, PathTexts) {
  EXPECT_TRUE(IsAbsolute("/tmp"));
  EXPECT_TRUE(IsAbsolute("C:\\game"));
  EXPECT_TRUE(IsAbsolute("\\\\server\\share"));
  EXPECT_FALSE(IsAbsolute("data\\x"));
  // A drive letter without a separator after the colon does not make a path absolute.
  EXPECT_FALSE(IsAbsolute("C:x"));
  EXPECT_EQ(AddBackslash(""), "\\");
  EXPECT_EQ(AddBackslash("a"), "a\\");
  EXPECT_EQ(AddBackslash("a\\"), "a\\");
  EXPECT_EQ(AddBackslash("/a/"), "/a/");
  EXPECT_TRUE(FileNameStartsWith("/Game/DATA\\x", "/game/data/"));
  EXPECT_FALSE(SameFileName("ab", "abc"));
  EXPECT_EQ(ExpandPath("/a/b/../c/./d/"), "/a/c/d/");
  EXPECT_THROW(ForceDirs(""), std::runtime_error);
  EXPECT_TRUE(ForceDirs("ab"));
}

TEST(FileSystem, DosDatesAndListing) {
  Temp t;
  const time_t when = 1700000001;  // an odd second: DOS dates hold even seconds
  const uint32_t dos = DosDateFromTime(when);
  // DOS times count in steps of two seconds, so the odd second is rounded down.
  EXPECT_EQ(TimeFromDosDate(dos), when - 1);
  // Month 1 stands from bit 5 and day 1 from bit 0, and the year, counted from 1980, is 0:
  // together 33.
  EXPECT_EQ(DosDateFromTime(0), (1u << 5) | 1u);  // before 1980: the first DOS date
  ASSERT_TRUE(WriteWholeFile(t.path + "b.txt", "bb", 2));
  ASSERT_TRUE(WriteWholeFile(t.path + "A.txt", "a", 1));
  ASSERT_TRUE(ForceDirs(t.path + "c"));
  // The other spelling has to reach b.txt, whose date is read back from the listing below.
  ASSERT_TRUE(SetFileDate(t.path + "B.TXT", dos));
  std::vector<DirItem> items;
  ASSERT_TRUE(ListDir(t.path, items));
  ASSERT_EQ(items.size(), 3u);
  // The items come in name order, although b.txt was written first.
  EXPECT_EQ(items[0].name, "A.txt");
  EXPECT_EQ(items[1].name, "b.txt");
  EXPECT_EQ(items[1].info.dosDate, dos);
  EXPECT_EQ(items[1].info.size, 2);
  EXPECT_TRUE(items[2].info.isDir);
  EXPECT_FALSE(ListDir(t.path + "none", items));
}

TEST(FileSystem, FilesReadWriteAndReplace) {
  Temp t;
  File f;
  ASSERT_TRUE(f.Open(t.path + "f.bin", File::Create));
  EXPECT_EQ(f.Write("hello world", 11), 11);
  EXPECT_EQ(f.Seek(0, 0), 0);
  char buf[16] = {};
  EXPECT_EQ(f.Read(buf, 5), 5);
  // The read begins at offset 6 of 11 bytes, so only 5 of the 16 asked for are there.
  EXPECT_EQ(f.ReadAt(6, buf, 16), 5);
  EXPECT_EQ(std::string(buf, 5), "world");
  // The second argument says where to count from, and 7 is no such place.
  EXPECT_EQ(f.Seek(0, 7), -1);
  EXPECT_TRUE(f.Truncate(4));
  EXPECT_EQ(f.Size(), 4);
  f.Close();
  EXPECT_FALSE(f.Open(t.path + "missing", File::ReadOnly));
  EXPECT_FALSE(f.Open(t.path, File::ReadOnly));  // a folder is not a file
  // A FIFO without a writer is refused at once, not waited on; a regular file opened for reading
  // reads as it should after the open that did not wait.
  ASSERT_EQ(::mkfifo((t.path + "pipe.zkp").c_str(), 0644), 0);
  EXPECT_FALSE(f.Open(t.path + "pipe.zkp", File::ReadOnly));
  std::vector<uint8_t> none;
  EXPECT_FALSE(ReadWholeFile(t.path + "pipe.zkp", none));
  ASSERT_TRUE(WriteWholeFile(t.path + "g.bin", "new", 3));
  // f.bin still exists with its 4 bytes and is replaced; the source is found as g.bin.
  EXPECT_TRUE(RenameReplace(t.path + "G.BIN", t.path + "f.bin"));
  std::vector<uint8_t> data;
  ASSERT_TRUE(ReadWholeFile(t.path + "F.bin", data));
  EXPECT_EQ(std::string(data.begin(), data.end()), "new");
  EXPECT_TRUE(CopyFile(t.path + "f.bin", t.path + "copy.bin"));
  EXPECT_TRUE(RemoveFile(t.path + "COPY.bin"));
  EXPECT_FALSE(FileExists(t.path + "copy.bin"));
}

}  // namespace
}  // namespace zk::fs
