// The archive writer: order and names of entries, storage kinds, updates, left-out files and
// failed builds that keep the old archive.
#include "engine/foundation/PPak.h"
#include "engine/foundation/PPakWriter.h"
#include "tests/foundation/PakTestUtil.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace zk {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Reads the directory straight from the file's bytes instead of through an archive object, so the
// tests see the stored order, kinds and offsets themselves.
PakDirectory ReadArchiveFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(fs::ReadWholeFile(path, bytes)) << path;
  return test::ReadBytes(bytes, path);
}

// Keeps the directory order and any duplicates, so comparing with a list checks order and count as
// well as names.
std::vector<std::string> Names(const PakDirectory& dir) {
  std::vector<std::string> names;
  for (const auto& e : dir.Entries) names.push_back(e.Name);
  return names;
}

TPakBuildSettings Settings(const TempDir& dir, const std::string& folder = "src/") {
  TPakBuildSettings s;
  // The archive lies beside the source folder, not inside it, so it does not turn up among the
  // files to be packed.
  s.ArchivePath = dir.path + "out.zkp";
  s.BaseFolder = dir.path + folder;
  return s;
}

// The files are created out of order, so the expected list shows sorting by the writer: the files
// of a folder first, then its subfolders. A ^ in the name of a file or of a folder leaves it out.
TEST(PakWriter, NamesAreRelativeAndFilesComeBeforeSubfolders) {
  TempDir dir;
  WriteFile(dir.path + "src/b.txt", "b");
  WriteFile(dir.path + "src/A/z.txt", "z");
  WriteFile(dir.path + "src/A/deep/y.txt", "y");
  WriteFile(dir.path + "src/a.txt", "a");
  WriteFile(dir.path + "src/c^skip.txt", "left out");
  WriteFile(dir.path + "src/skip^/d.txt", "left out");
  TPakBuildSettings s = Settings(dir);
  s.ArchivePath = dir.path + "src/self.zkp";  // an archive inside its own folder is not packed into itself
  const TPakBuildResult r = BuildArchive(s, false);
  ASSERT_FALSE(r.Failed) << r.Error;
  const PakDirectory d = ReadArchiveFile(s.ArchivePath);
  EXPECT_EQ(Names(d), (std::vector<std::string>{"a.txt", "b.txt", "A\\z.txt", "A\\deep\\y.txt"}));
  for (const auto& e : d.Entries) {
    EXPECT_EQ(e.Marker, kPakMarker);
    EXPECT_EQ(e.Kind, PakCompressed);
  }
  // A second build updates the archive without packing it into itself.
  ASSERT_FALSE(BuildArchive(s, true).Failed);
  // This time self.zkp was lying in the folder when the build began; packing it would give 5
  // entries instead of 4.
  EXPECT_EQ(ReadArchiveFile(s.ArchivePath).Entries.size(), 4u);
}

TEST(PakWriter, StorageKindsFollowTheSettings) {
  TempDir dir;
  WriteFile(dir.path + "src/t.txt", "text text text text");
  WriteFile(dir.path + "src/s.WAV", "RIFF....WAVEfmt ");
  // Static, so that the encoder below can count its calls without capturing anything. It is set to
  // zero again on the next line because a static keeps its value if the test is run twice in one
  // process.
  static int encoded = 0;
  encoded = 0;
  struct Case {
    bool noCompression, noScramble;
    bool hook;
    uint8_t textKind, waveKind;
  } cases[] = {
      {false, false, false, PakCompressed, PakStored}, {true, false, false, PakScrambled, PakStored},
      {true, true, false, PakStored, PakStored},       {false, false, true, PakCompressed, PakWave},
  };
  for (const auto& c : cases) {
    // Starts empty for each case, so setting it also removes an encoder left from the case before.
    // Without an encoder a wave is stored as it is.
    PakWaveHooks hooks;
    if (c.hook)
      hooks.encode = [](const std::vector<uint8_t>& wave, std::vector<uint8_t>& entry) {
        ++encoded;
        entry = wave;
        // The extra byte makes encoded data differ in length from the source: 16 bytes become 17
        // in StoredSize, while FullSize stays 16.
        entry.insert(entry.begin(), 'W');
        return true;
      };
    SetPakWaveHooks(hooks);
    TPakBuildSettings s = Settings(dir);
    s.NoCompression = c.noCompression;
    s.NoScramble = c.noScramble;
    // Takes away the archive of the case before, so each case is judged on a file that its own
    // settings produced.
    fs::RemoveFile(s.ArchivePath);
    ASSERT_FALSE(BuildArchive(s, false).Failed);
    const PakDirectory d = ReadArchiveFile(s.ArchivePath);
    ASSERT_EQ(Names(d), (std::vector<std::string>{"s.WAV", "t.txt"}));
    EXPECT_EQ(d.Entries[0].Kind, c.waveKind);
    EXPECT_EQ(d.Entries[1].Kind, c.textKind);
    EXPECT_EQ(d.Entries[0].FullSize, 16);
    EXPECT_EQ(d.Entries[0].StoredSize, c.hook ? 17 : 16);

    TPak pak("GamePak", "", "|" + dir.path + "out");
    std::vector<uint8_t> data;
    ASSERT_TRUE(pak.LoadFile("t.txt", data));
    EXPECT_EQ(test::AsString(data), "text text text text");
  }
  // Four cases ran but one had the encoder, and it was called for the wave alone, not for the text
  // file.
  EXPECT_EQ(encoded, 1);
  // The hooks are shared by the whole module and would otherwise reach into later tests.
  SetPakWaveHooks({});
}

// Follows one archive through three builds: a fresh one, an update with nothing to do, and an
// update with one file changed and one removed.
TEST(PakWriter, UnchangedUpdateWritesNothingAndChangedFilesAreAppended) {
  TempDir dir;
  WriteFile(dir.path + "src/keep.txt", std::string(3000, 'k'));
  WriteFile(dir.path + "src/change.txt", "old content");
  WriteFile(dir.path + "src/gone.txt", "gone");
  TPakBuildSettings s = Settings(dir);
  s.Label = "savepak";
  ASSERT_FALSE(BuildArchive(s, false).Failed);
  const std::string before = ReadFile(s.ArchivePath);
  const PakDirectory first = ReadArchiveFile(s.ArchivePath);

  s.Label.reset();  // an update keeps the old label
  TPakBuildResult r = BuildArchive(s, true);
  ASSERT_FALSE(r.Failed);
  EXPECT_FALSE(r.Written);
  EXPECT_EQ(r.Reused, 3);
  // Not even the directory is rewritten when nothing changed: the file is the same byte for byte.
  EXPECT_EQ(ReadFile(s.ArchivePath), before);

  // Grows from 11 to 22 bytes, so the two versions differ in size even if both writes fall within
  // the same time step.
  WriteFile(dir.path + "src/change.txt", "new and longer content");
  fs::RemoveFile(dir.path + "src/gone.txt");
  r = BuildArchive(s, true);
  ASSERT_FALSE(r.Failed) << r.Error;
  // The changed file counts as added and keep.txt as reused; the removed file appears in neither
  // number.
  EXPECT_EQ(r.Added, 1);
  EXPECT_EQ(r.Reused, 1);
  const PakDirectory second = ReadArchiveFile(s.ArchivePath);
  EXPECT_EQ(second.Label, "savepak");
  ASSERT_EQ(Names(second), (std::vector<std::string>{"change.txt", "keep.txt"}));
  // The sorted order was change, gone, keep, hence index 2. With gone.txt removed the same file
  // has index 1 in the second directory.
  const auto& keep0 = first.Entries[2];
  EXPECT_EQ(keep0.Name, "keep.txt");
  EXPECT_EQ(second.Entries[1].Offset, keep0.Offset);  // the kept data stays where it was
  EXPECT_EQ(second.Entries[0].Offset, first.DataEnd);  // the changed file goes after the old data
  // All bytes up to the old end of data are untouched, which includes the old text of change.txt
  // and the data of gone.txt.
  EXPECT_EQ(ReadFile(s.ArchivePath).substr(0, first.DataEnd), before.substr(0, first.DataEnd));

  TPak pak("GamePak", "", "|" + dir.path + "out");
  std::vector<uint8_t> data;
  ASSERT_TRUE(pak.LoadFile("change.txt", data));
  EXPECT_EQ(test::AsString(data), "new and longer content");
  // Its bytes still lie in the archive, but no directory entry leads to them, so the file counts
  // as gone.
  EXPECT_FALSE(pak.Vfs().FileExists("gone.txt"));
}

TEST(PakWriter, EmptyFolderLabelsAndTheOfficialFlag) {
  TempDir dir;
  // The folder must exist but may be empty: the build succeeds and gives an archive with no
  // entries that still opens.
  fs::ForceDirs(dir.path + "src");
  TPakBuildSettings s = Settings(dir);
  s.Label = std::string(60, 'x');  // cut so that readers still find the tag
  s.OfficialMod = 1;
  ASSERT_FALSE(BuildArchive(s, false).Failed);
  const PakDirectory d = ReadArchiveFile(s.ArchivePath);
  EXPECT_TRUE(d.Entries.empty());
  EXPECT_EQ(d.Label, std::string(kPakMaxLabel, 'x'));
  EXPECT_EQ(d.OfficialMod, 1);
  TPak pak("GamePak", "", "|" + dir.path + "out");
  EXPECT_EQ(pak.OfficialMod(), 1);
  EXPECT_TRUE(pak.HasLabel());
}

TEST(PakWriter, BuildListsAndLeftOutFolders) {
  TempDir dir;
  WriteFile(dir.path + "one/Interface/Arab/a.txt", "left out");
  WriteFile(dir.path + "one/Interface/b.txt", "b");
  WriteFile(dir.path + "two/sub/c.txt", "c");
  WriteFile(dir.path + "loose.txt", "l");
  TPakBuildSettings s = Settings(dir);
  // The marker in place of a folder makes the build take its input from the lists below.
  s.BaseFolder = kPakListMarker;
  // Each pair holds the folder to pack and the root that is cut from its names. With root two, the
  // file two/sub/c.txt becomes sub\c.txt; with the folder itself as root, one/Interface/b.txt
  // becomes Interface\b.txt.
  s.Lists.Folders = {{dir.path + "one", dir.path + "one"}, {dir.path + "two/sub", dir.path + "two"}};
  // The second file does not exist. It is passed over without failing the build.
  s.Lists.Files = {{dir.path + "loose.txt", dir.path}, {dir.path + "absent.txt", dir.path}};
  // Written in lower case although the disk has Interface/Arab, so the match ignores case.
  s.SkipFolders = {dir.path + "one/interface/arab"};
  ASSERT_FALSE(BuildArchive(s, false).Failed);
  EXPECT_EQ(Names(ReadArchiveFile(s.ArchivePath)),
            (std::vector<std::string>{"Interface\\b.txt", "sub\\c.txt", "loose.txt"}));
}

TEST(PakWriter, ArchiveObjectsBuildFromTheirBaseFolder) {
  TempDir dir;
  test::GameFolderScope game(dir.path);
  WriteFile(dir.path + "saves/slot/description.txt", "desc");
  {
    // Given both a base folder and an archive name, the constructor builds the archive before it
    // opens it. Neither path has a leading bar, so both are taken below the game folder.
    TPak pak("savepak", "saves\\slot", "saves\\slot");
    EXPECT_FALSE(pak.BuildFailed());
    EXPECT_EQ(pak.ArchivePath(), dir.path + "saves\\slot.ZKP");
    std::vector<uint8_t> data;
    ASSERT_TRUE(pak.LoadFile("description.txt", data));
    EXPECT_EQ(test::AsString(data), "desc");
  }
  // The archive stays on disk after the object that built it is gone.
  EXPECT_TRUE(fs::FileExists(dir.path + "saves/slot.zkp"));
}

TEST(PakWriter, AnArchiveThatCannotBeCreated) {
  TempDir dir;
  WriteFile(dir.path + "src/a.txt", "a");
  TPakBuildSettings s = Settings(dir);
  s.ArchivePath = dir.path + "no/such/folder/out.zkp";
  std::vector<std::string> asked;
  // Allows one Retry: the first question finds 1 and retries, the second finds 0 and gets Ignore.
  // This is why exactly two questions are expected.
  int retries = 1;
  s.OnProblem = [&](const std::string& message) {
    asked.push_back(message);
    return retries-- > 0 ? PakProblemAnswer::Retry : PakProblemAnswer::Ignore;
  };
  const TPakBuildResult r = BuildArchive(s, false);
  // Ignore ends the build with a failed result and no exception, unlike the case without a handler
  // below.
  EXPECT_TRUE(r.Failed);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], "Unable to create file:\"" + s.ArchivePath + "\", file may be in use or drive is write protected...");
  s.OnProblem = nullptr;  // Abort
  EXPECT_THROW(BuildArchive(s, false), EPakFatal);
}

TEST(PakWriter, DiskFullKeepsTheOldArchive) {
  TempDir dir;
  WriteFile(dir.path + "src/small.txt", "small");
  TPakBuildSettings s = Settings(dir);
  // Without compression the 200000 equal letters added below keep their full length; compressed
  // they could fit under the limit and the disk would never seem full.
  s.NoCompression = s.NoScramble = true;
  ASSERT_FALSE(BuildArchive(s, false).Failed);
  const std::string before = ReadFile(s.ArchivePath);

  // Files may grow to 64 KB only: the new archive cannot be written whole.
  std::string big(200000, 'b');
  WriteFile(dir.path + "src/big.txt", big);
  std::vector<std::string> warnings;
  s.OnWarning = [&](const std::string& m) { warnings.push_back(m); };
  // The default action of this signal ends the process. With the signal ignored, a write past the
  // limit fails with an error that the writer can handle.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // Lowers the soft limit and leaves the hard one alone, so the process may raise it again
  // afterwards.
  small.rlim_cur = 65536;
  setrlimit(RLIMIT_FSIZE, &small);
  const TPakBuildResult r = BuildArchive(s, true);
  // Put back before any check, since a failed ASSERT leaves the test at once and the limit would
  // then hold for all later tests.
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_TRUE(r.Failed);
  ASSERT_EQ(warnings.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test; the
  // rest of the warning is left open.
  EXPECT_EQ(warnings[0].rfind("Disk full, cannot add " + dir.path + "src/big.txt to " + s.ArchivePath, 0), 0u);
  EXPECT_EQ(ReadFile(s.ArchivePath), before);
  std::vector<fs::DirItem> items;
  fs::ListDir(dir.path, items);
  EXPECT_EQ(items.size(), 2u);  // src and out.zkp: no temporary file left behind
}

}  // namespace
}  // namespace zk
