// Archive objects and the file layer: look-up precedence, handles, clamped reads and seeks, the
// thread rule, the registry and the quoted messages.
#include "engine/foundation/PPak.h"
#include "engine/foundation/PPakText.h"
#include "engine/foundation/PPakWriter.h"
#include "tests/foundation/PakTestUtil.h"

#include <gtest/gtest.h>

#include <thread>

namespace zk {
namespace {

using test::AssembleArchive;
using test::LogCapture;
using test::ReadFile;
using test::StoredEntry;
using test::TempDir;
using test::WriteFile;

// An archive at dir + "game.zkp" assembled from raw entries.
std::string WriteArchive(const TempDir& dir, std::vector<test::RawEntry> entries, const std::string& name = "game") {
  // The entries are moved into the assembler, so the caller's list is used up. A failed write is
  // reported as a test failure but does not end the helper, so the test goes on with a path that
  // may lead nowhere.
  const std::vector<uint8_t> bytes = AssembleArchive(std::move(entries), MakeTag("", 0, 2, 2));
  EXPECT_TRUE(fs::WriteWholeFile(dir.path + name + ".zkp", bytes.data(), bytes.size()));
  // The leading bar marks a path taken as it stands. Without it a name such as Data3 is looked up
  // under the game folder. The extension is left off because the archive object adds .ZKP itself,
  // and it finds the lower-case file all the same.
  return "|" + dir.path + name;
}

// Turns the outcome of a call into one text, so a test can compare the exact message or check that
// nothing was thrown. What is caught is std::exception and its descendants; other types pass
// through.
std::string Message(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "<no error>";
}

TEST(PakVfs, EntryAddedLastWinsAndNamesIgnoreCase) {
  TempDir dir;
  // The first two names differ in case alone and so compete for the same look-up, while the third
  // is unrelated. The order in the list decides which content wins.
  const std::string archive = WriteArchive(dir, {StoredEntry("Texts\\A.txt", "first"), StoredEntry("texts\\a.TXT", "second"),
                                                 StoredEntry("other.txt", "other")});
  TPak pak("GamePak", "", archive);
  EXPECT_EQ(pak.EntryCount(), 3u);  // both records are kept
  std::vector<uint8_t> data;
  ASSERT_TRUE(pak.LoadFile("TEXTS\\a.txt", data));
  EXPECT_EQ(test::AsString(data), "second");
  ASSERT_TRUE(pak.LoadFile("texts/a.txt", data));  // either separator
  EXPECT_EQ(test::AsString(data), "second");
}

// With an empty base folder, a relative name leads to the archive entry even though a disk file of
// that name exists. The full path reaches the disk file instead, and the two contents tell which
// source answered.
TEST(PakVfs, PlainFilesOnlyByAbsolutePathInAnArchiveObject) {
  TempDir dir;
  WriteFile(dir.path + "Data\\x.txt", "on disk");
  const std::string archive = WriteArchive(dir, {StoredEntry("Data\\x.txt", "in archive")});
  TPak pak("GamePak", "", archive);
  std::vector<uint8_t> data;
  ASSERT_TRUE(pak.LoadFile("Data\\x.txt", data));
  EXPECT_EQ(test::AsString(data), "in archive");
  // Taken after the relative load, so the growth checked below comes from the full-path loads
  // alone.
  const size_t before = pak.EntryCount();
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(pak.LoadFile(dir.path + "DATA\\X.TXT", data));
    EXPECT_EQ(test::AsString(data), "on disk");
  }
  EXPECT_EQ(pak.EntryCount(), before + 1);  // one record for the file, however often it is asked for
  // A record for the disk file already exists at this point. The next load must still return the
  // new text, so the record may not serve content remembered from an earlier load.
  WriteFile(dir.path + "data/x.txt", "changed on disk");
  ASSERT_TRUE(pak.LoadFile(dir.path + "data\\x.txt", data));
  EXPECT_EQ(test::AsString(data), "changed on disk");
  // LoadFile gives back what it opens, so no name stays open after loads from either source.
  EXPECT_EQ(pak.OpenNameCount(), 0u);
}

TEST(PakVfs, FolderObjectReadsTheDiskWithoutRegardToCase) {
  TempDir dir;
  WriteFile(dir.path + "mod/Data/GameInit/People.txt", "people");
  // The empty archive argument makes this a folder object. The base folder is spelled MOD although
  // the disk has mod, so case is ignored in the base folder as well as in the names below it.
  TPak pak("GamePak", dir.path + "MOD", "");
  EXPECT_TRUE(pak.IsFolderObject());
  std::vector<uint8_t> data;
  ASSERT_TRUE(pak.LoadFile("data\\gameinit\\PEOPLE.TXT", data));
  EXPECT_EQ(test::AsString(data), "people");
  EXPECT_TRUE(pak.Vfs().FileExists("Data\\GameInit\\people.txt"));
  EXPECT_NE(pak.Vfs().FileAge("Data\\GameInit\\people.txt"), -1);
  // A missing file has the age -1, which is why the line above compares with -1 to prove that the
  // file was found.
  EXPECT_EQ(pak.Vfs().FileAge("missing.txt"), -1);
  EXPECT_EQ(pak.OpenNameCount(), 0u);
}

TEST(PakVfs, HandlesAreNumberedFromAMillionAndNeverReused) {
  TempDir dir;
  TPak pak("GamePak", "", WriteArchive(dir, {StoredEntry("a", "abc")}));
  const int32_t first = pak.Vfs().FileOpen("a", false);
  EXPECT_EQ(first, 1000000);
  pak.Vfs().FileClose(first);
  const int32_t second = pak.Vfs().FileOpen("a", false);
  EXPECT_EQ(second, 1000001);
  // The same entry is opened again while the second handle is still live. Both handles stand on
  // their own, and each needs its own close before the count of open names returns to zero.
  const int32_t third = pak.Vfs().FileOpen("a", false);
  EXPECT_EQ(third, 1000002);
  pak.Vfs().FileClose(second);
  pak.Vfs().FileClose(third);
  pak.Vfs().FileClose(third);  // unknown: ignored
  // A failed open returns -1 and must not leave a name counted as open, which the next check would
  // show.
  EXPECT_EQ(pak.Vfs().FileOpen("missing", false), -1);
  EXPECT_EQ(pak.OpenNameCount(), 0u);
}

TEST(PakVfs, ReadsAndSeeksStayInsideTheEntry) {
  TempDir dir;
  // The neighbours hold X and Y, so a read that ran over either end of the entry would bring in
  // letters instead of digits.
  TPak pak("GamePak", "", WriteArchive(dir, {StoredEntry("before", "XXXX"), StoredEntry("e", "0123456789"),
                                             StoredEntry("after", "YYYY")}));
  TPakVFS& vfs = pak.Vfs();
  const int32_t h = vfs.FileOpen("e", false);
  ASSERT_GT(h, 0);
  EXPECT_EQ(vfs.FileSize(h), 10);
  char buf[32] = {};
  EXPECT_EQ(vfs.FileRead(h, buf, 4), 4);
  EXPECT_EQ(std::string(buf, 4), "0123");
  // Four of the ten bytes are used up, so a request for 32 returns the 6 that remain, and the
  // position ends at 10.
  EXPECT_EQ(vfs.FileRead(h, buf, 32), 6);  // clamped at the end of the entry
  EXPECT_EQ(std::string(buf, 6), "456789");
  // Origin 2 counts from the end: 10 - 3 = 7, which leaves three bytes for the next read.
  EXPECT_EQ(vfs.FileSeek(h, -3, 2), 7);
  EXPECT_EQ(vfs.FileRead(h, buf, 32), 3);
  EXPECT_EQ(vfs.FileSeek(h, 100, 0), 10);  // past the end: kept at the end
  EXPECT_EQ(vfs.FileRead(h, buf, 32), 0);
  // Origin 1 counts from the current position: 10 - 100 = -90, which is raised to 0. The read that
  // follows proves that the position really moved.
  EXPECT_EQ(vfs.FileSeek(h, -100, 1), 0);  // before the start: kept at the start
  EXPECT_EQ(vfs.FileRead(h, buf, 2), 2);
  EXPECT_EQ(std::string(buf, 2), "01");
  // Origins 0, 1 and 2 are used above; 3 is refused with -1 rather than treated as one of them.
  EXPECT_EQ(vfs.FileSeek(h, 0, 3), -1);
  EXPECT_EQ(vfs.FileRead(h, buf, 0), 0);
  EXPECT_EQ(vfs.FileRead(h, buf, -5), 0);
  // This handle was never given out. A read answers 0, the same as at the end of an entry, while
  // seek and size answer -1, so a caller cannot tell a bad handle from the read result.
  EXPECT_EQ(vfs.FileRead(h + 1, buf, 5), 0);
  EXPECT_EQ(vfs.FileSeek(h + 1, 0, 0), -1);
  EXPECT_EQ(vfs.FileSize(h + 1), -1);
  vfs.FileClose(h);
}

// Covers both encodings: enc is built with the default settings and so is compressed, scr without
// compression and so is scrambled. Handles refuse both, while LoadFile decodes the whole entry.
TEST(PakVfs, EncodedEntriesLoadWholeButDoNotStream) {
  TempDir dir;
  WriteFile(dir.path + "src/packed.txt", std::string(5000, 'p'));
  TPakBuildSettings settings;
  settings.ArchivePath = dir.path + "enc.zkp";
  settings.BaseFolder = dir.path + "src/";
  ASSERT_FALSE(BuildArchive(settings, false).Failed);
  settings.ArchivePath = dir.path + "scr.zkp";
  settings.NoCompression = true;
  ASSERT_FALSE(BuildArchive(settings, false).Failed);
  for (const char* name : {"enc", "scr"}) {
    TPak pak("GamePak", "", "|" + dir.path + name);
    // The message quotes the name as the caller spelled it, Packed.txt, not as the entry is
    // stored.
    EXPECT_EQ(Message([&] { pak.Vfs().FileOpen("Packed.txt", false); }),
              "VFS.FileOpen not supported on compressed/crypted files (Packed.txt)");
    // The entry is found before its kind is refused, so the failing open has to give the name back
    // before it throws.
    EXPECT_EQ(pak.OpenNameCount(), 0u);
    std::vector<uint8_t> data;
    ASSERT_TRUE(pak.LoadFile("packed.txt", data));
    EXPECT_EQ(test::AsString(data), std::string(5000, 'p'));
  }
}

TEST(PakVfs, LoadFileSizeAndReadLines) {
  TempDir dir;
  TPak pak("GamePak", "", WriteArchive(dir, {StoredEntry("empty", ""), StoredEntry("lines", "one\r\ntwo\nthree\rfour")}));
  std::vector<uint8_t> data;
  int32_t size = 99;
  EXPECT_TRUE(pak.LoadFileSize("lines", data, size));
  // The line ends count too: 5 for "one" with its pair, 4 for "two", 6 for "three" and 4 for
  // "four" make 19.
  EXPECT_EQ(size, 19);
  // An empty entry gives the same answer as a missing one: false, with the size set to 0 instead
  // of keeping the 19 from the call before.
  EXPECT_FALSE(pak.LoadFileSize("empty", data, size));
  EXPECT_EQ(size, 0);
  EXPECT_FALSE(pak.LoadFileSize("missing", data, size));
  EXPECT_EQ(size, 0);
  std::vector<std::string> lines;
  pak.ReadLines(lines, "lines");
  // The pair, a single line feed and a single carriage return each end one line, and the last line
  // counts without an end.
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "four"}));
  EXPECT_EQ(Message([&] { pak.LoadBitmapBytes("pic.tga"); }), "Cannot load bitmap pic.tga");
}

TEST(PakVfs, ExtractFileWritesTheContentWithTheEntryDate) {
  TempDir dir;
  WriteFile(dir.path + "src/a.txt", "alpha");
  // The expected date below goes through the same conversion, so the coarse two-second step of DOS
  // times cannot upset the comparison.
  fs::SetFileDate(dir.path + "src/a.txt", fs::DosDateFromTime(1700000000));
  TPak pak("GamePak", dir.path + "src", "|" + dir.path + "x");
  ASSERT_TRUE(pak.ExtractFile("a.txt", dir.path + "out.txt"));
  EXPECT_EQ(ReadFile(dir.path + "out.txt"), "alpha");
  fs::FileInfo info;
  ASSERT_TRUE(fs::GetInfo(dir.path + "out.txt", info));
  EXPECT_EQ(info.dosDate, fs::DosDateFromTime(1700000000));
  // A name that is not found must fail before the target is created, or an empty file would be
  // left behind.
  EXPECT_FALSE(pak.ExtractFile("missing.txt", dir.path + "none.txt"));
  EXPECT_FALSE(fs::FileExists(dir.path + "none.txt"));
}

// An object belongs to the thread that created it until ownership is passed on. The test walks it
// through a refused thread, an adopting thread and back to the first.
TEST(PakVfs, OneOwnerThread) {
  TempDir dir;
  TPak pak("SoundPak", "", WriteArchive(dir, {StoredEntry("a.wav", "RIFF")}));
  std::string error;
  std::thread other([&] { error = Message([&] { pak.FindFile("a.wav"); }); });
  // Joining before the text is read makes the other thread's write to error visible here without a
  // lock.
  other.join();
  EXPECT_EQ(error, "Invalid attempt to use SoundPak from different thread. \r\n(File: a.wav)");
  std::thread adopter([&] {
    pak.AdoptCurrentThread();
    error = Message([&] { pak.Vfs().FileExists("a.wav"); });
  });
  adopter.join();
  EXPECT_EQ(error, "<no error>");
  // Adoption takes ownership away from the creating thread; it does not add a second owner. This
  // thread is refused until it is named as owner again on the next line.
  EXPECT_THROW(pak.FindFile("a.wav"), EPakError);
  pak.SetOwnerThread(std::this_thread::get_id());
  EXPECT_TRUE(pak.Vfs().FileExists("a.wav"));
}

TEST(PakVfs, LookupMessagesAndUnFindFile) {
  TempDir dir;
  LogCapture log;
  TPak pak("GamePak", "", WriteArchive(dir, {StoredEntry("a", "1")}));
  EXPECT_FALSE(pak.Vfs().FileExists("nothing"));
  EXPECT_TRUE(log.Has("NEGATIVE result for FileExists: nothing"));
  // Has to stand before the FindFile call below, since the log keeps all messages. It shows that
  // asking whether a file exists does not raise the warning that a failed open does.
  EXPECT_FALSE(log.HasPrefix("*********** WARNING"));
  EXPECT_EQ(pak.FindFile("nothing"), nullptr);
  EXPECT_TRUE(log.Has("*********** WARNING *********: Cannot open: nothing"));
  const TPakEntry* e = pak.FindFile("A");
  ASSERT_NE(e, nullptr);
  pak.UnFindFile(e);
  // The name was given back once already, so a second time is an error. The message quotes the
  // stored name "a", although the look-up asked for "A".
  EXPECT_EQ(Message([&] { pak.UnFindFile(e); }), "TPak.UnFindFile failed. FileName=\"a\"");
  // A null entry, as a failed FindFile returns, is accepted without an error, so callers may give
  // back the result unchecked.
  pak.UnFindFile(nullptr);
}

TEST(PakVfs, RegistryAndClosingReports) {
  TempDir dir;
  LogCapture log;
  const std::string archive = WriteArchive(dir, {StoredEntry("a", "1")});
  {
    TPak pak("GamePak", "", archive);
    // Objects are listed as the archive argument, a bar and the base folder. The base folder is
    // empty here, so the text ends after the bar.
    const std::string text = archive + " | ";
    const auto live = LiveArchives();
    EXPECT_NE(std::find(live.begin(), live.end(), text), live.end());
    EXPECT_TRUE(log.Has("Opening: " + text));
    pak.FindFile("a");  // never given back
    // Called while the object is still alive on purpose: the shutdown then names it as not closed.
    PakModuleFinish();
    EXPECT_TRUE(log.Has("WARNING: PAK file not closed:" + text));
    EXPECT_TRUE(log.Has("PPAK shutdown."));
  }
  // The object is gone by now; closing it reported the name that FindFile had left open.
  EXPECT_TRUE(log.Has("NOT CLOSED: a"));
  // Compared as a prefix because the measured time that follows differs from run to run.
  EXPECT_TRUE(log.HasPrefix("Closing: " + archive + " |  : TotalOpenTime:"));
  const auto live = LiveArchives();
  EXPECT_EQ(std::find(live.begin(), live.end(), archive + " | "), live.end());
}

TEST(PakVfs, MissingArchiveWithoutBaseFolderIsFatal) {
  TempDir dir;
  // The reported path has lost the bar and gained the extension, so it shows the file that was
  // really looked for.
  EXPECT_EQ(Message([&] { TPak pak("GamePak", "", "|" + dir.path + "Data1"); }),
            "File not found: " + dir.path + "Data1.ZKP");
  test::GameFolderScope game(dir.path);
  EXPECT_EQ(Message([&] { TPak pak("FacePak", "", "Data3"); }), "File not found: " + dir.path + "Data3.ZKP");
  // The constructor threw, so the object never came to life and must not stay behind as the last
  // one in the registry.
  EXPECT_TRUE(LiveArchives().empty() || LiveArchives().back().find("Data3") == std::string::npos);
}

TEST(PakVfs, LanguageSwitchAndLocalizedNames) {
  TempDir dir;
  test::GameFolderScope game(dir.path);
  PakModuleStart({"#jap"});
  EXPECT_TRUE(PakLanguageValues().JapaneseFlag);
  EXPECT_EQ(PakLanguageValues().LanguageFolderSuffix, ".JAP\\");
  EXPECT_EQ(PakLanguageValues().LanguageSwitch, "#JAP");
  // An unknown switch does not keep the Japanese values from the start before: the flag goes off
  // and the folder suffix falls back to a plain separator.
  PakModuleStart({"#xyz"});
  EXPECT_FALSE(PakLanguageValues().JapaneseFlag);
  EXPECT_EQ(PakLanguageValues().LanguageFolderSuffix, "\\");
  WriteFile(dir.path + "_make_params.txt", "#ger\r\nmore");
  PakModuleStart({"#GER"});
  EXPECT_EQ(PakLanguageValues().BuildLanguageSuffix, ".GER\\");

  TPak pak("GamePak", "", WriteArchive(dir, {StoredEntry("Texts\\#GER\\texts.bin", "de"), StoredEntry("Texts\\texts.bin", "en"),
                                             StoredEntry("Texts\\#CZE\\hints.txt", "cz")}));
  // The language folder is put in front of the file name, and the result is used because such an
  // entry exists. For other.bin below there is none, so the name comes back unchanged.
  EXPECT_EQ(pak.LocalizedName("Texts\\texts.bin"), "Texts\\#GER\\texts.bin");
  EXPECT_EQ(pak.LocalizedName("Texts\\other.bin"), "Texts\\other.bin");
  // The values are shared by the whole module and can be written through the returned reference.
  // The change takes effect at the next look-up, without a new start.
  PakLanguageValues().TextsLanguageSuffix = "#CZE";
  EXPECT_EQ(pak.LocalizedName("Texts\\hints.txt"), "Texts\\#CZE\\hints.txt");
  // Starting without switches clears the language again, so the plain name is returned although
  // the German entry is still there.
  PakModuleStart({});
  EXPECT_EQ(pak.LocalizedName("Texts\\texts.bin"), "Texts\\texts.bin");
}

}  // namespace
}  // namespace zk

namespace zk {
namespace {

TEST(PakText, LinesOfAnEntry) {
  TempDir dir;
  TPak pak("GamePak", "", WriteArchive(dir, {StoredEntry("t.txt", "a\r\n\r\nb"), StoredEntry("empty.txt", "")}));
  // Declared after the archive object and therefore destroyed before it, so the object it was
  // assigned to outlives it.
  TPakTextFile text;
  AssignPakText(text, pak, "T.TXT");
  EXPECT_EQ(pak.OpenNameCount(), 1u);  // the entry stays open while the text is assigned
  // Archive text is for reading, so Rewrite reports an error and the Reset that follows still
  // works.
  EXPECT_EQ(text.Rewrite(), TPakTextFile::kIoError);
  ASSERT_EQ(text.Reset(), 0);
  std::vector<std::string> lines;
  std::string line;
  while (text.ReadLine(line)) lines.push_back(line);
  // The empty line between the two pairs is kept, and the last line is returned although no line
  // end follows it.
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "", "b"}));
  EXPECT_TRUE(text.Eof());
  text.Close();
  EXPECT_EQ(pak.OpenNameCount(), 0u);

  text.Assign(pak, "missing.txt");
  // Assigning a missing name passes quietly; the error comes from Reset. An empty entry resets
  // without an error and simply has no line to give.
  EXPECT_EQ(text.Reset(), TPakTextFile::kIoError);
  text.Assign(pak, "empty.txt");
  ASSERT_EQ(text.Reset(), 0);
  EXPECT_FALSE(text.ReadLine(line));
}

}  // namespace
}  // namespace zk
