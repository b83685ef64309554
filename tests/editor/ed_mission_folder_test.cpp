// The mission folder the editor writes: the description and the source lists as the game reads
// them, the map state read back by the game's mission loader, the backup tree and the copies, and
// writes that fail leaving the old files.
#include <gtest/gtest.h>

#include "editor/map/EdMissionFolder.h"
#include "engine/foundation/EReadException.h"
#include "engine/foundation/tsoubor.h"
#include "engine/session/SMapState.h"
#include "engine/session/UMissionLoader.h"
#include "engine/session/USessionState.h"
#include "engine/world/U_Map.h"
#include "platform/fs/FileSystem.h"

#include <sys/stat.h>

namespace zk::ed {
namespace {

std::string FileText(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!fs::ReadWholeFile(path, bytes)) return "<missing>";
  return std::string(bytes.begin(), bytes.end());
}

void PutFile(const std::string& path, const std::string& text) {
  ASSERT_TRUE(fs::ForceDirs(path.substr(0, path.find_last_of('/'))));
  ASSERT_TRUE(fs::WriteWholeFile(path, text.data(), text.size()));
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<fs::DirItem> items;
  std::vector<std::string> names;
  if (fs::ListDir(folder, items))
    for (const auto& item : items) names.push_back(item.name);
  return names;
}

class MissionFolder : public testing::Test {
 protected:
  void SetUp() override {
    top_ = fs::AddBackslash(fs::MakeTempFolder("ed_mission"));
    place_.root = top_ + "game/";
    place_.current = "_test\\Open";
    place_.warn = [this](const std::string& text) { warnings_.push_back(text); };
    ASSERT_TRUE(fs::ForceDirs(place_.root));
    saved_ = GetDataFileHooks().LoadGameFile;
    GetDataFileHooks().LoadGameFile = [this](const std::string& name, std::string& bytes) {
      return LoadPlainFile(place_.root + PlainPath(name), bytes);
    };
    ResetGameSessionState();
    CreateHexMap(24, 20);
    HexAt(5, 6).height = 12;
    HexAt(10, 3).height = 30;
    // The world as the game has it after loading (its border marks made).
    ReadMapImage(WriteMapImage(false), false);
  }
  void TearDown() override {
    GetDataFileHooks().LoadGameFile = std::move(saved_);
    ClearMapState();
    ResetGameSessionState();
    fs::RemoveTree(top_);
  }
  std::string Mission(const std::string& m) const { return MissionFolderPath(place_, m); }

  std::string top_;
  TMissionPlace place_;
  std::vector<std::string> warnings_;
  std::function<bool(const std::string&, std::string&)> saved_;
};

TEST_F(MissionFolder, TheDescriptionAndTheListsAreWrittenAsTheGameReadsThem) {
  // An empty author and empty working file names are pairs of double quotes; no modules give the
  // list's two keywords alone.
  EXPECT_EQ(MissionDescriptionText(),
            "MISSION\r\n  MAP map.txt\r\n  TEXTS texts.txt\r\n  SOURCES sources.txt\r\n"
            "  LIBARYSOURCES libarysources.txt\r\n  CAMPAIGN 0 0\r\n  AUTOR \"\"\r\n"
            "  DISABLED_INPUT_OUTPUT \"\" \"\"\r\nEND_OF_MISSION\r\n");
  EXPECT_EQ(SourcesListText({}), "SOURCE_CODES\r\nEND_OF_SOURCE_CODES\r\n");
  EXPECT_EQ(SourcesListText({"+main", "-old one"}),
            "SOURCE_CODES\r\n  ENABLED main\r\n  DISABLED \"old one\"\r\nEND_OF_SOURCE_CODES\r\n");
  EXPECT_EQ(LibrarySourcesListText({"libA", "libB"}),
            "SOURCE_CODES\r\n  ENABLED libA\r\n  ENABLED libB\r\nEND_OF_SOURCE_CODES\r\n");

  auto& s = GameSession();
  s.campaignNumber = 2;
  s.missionNumber = 7;
  s.author = "an author";
  s.inputOutput = true;
  s.inputName = "in.txt";
  s.outputName = "out.txt";
  s.missionModules = {"+main", "-old one"};
  s.libraries = {"libA"};
  EXPECT_NE(MissionDescriptionText().find("  CAMPAIGN 2 7\r\n  AUTOR \"an author\"\r\n  ENABLED_INPUT_OUTPUT in.txt out.txt\r\n"),
            std::string::npos);
  WriteMissionFolder(place_, "_test\\New", true);
  EXPECT_EQ(Names(Mission("_test\\New")),
            (std::vector<std::string>{"description.txt", "libarysources.txt", "sources.txt"}));
  EXPECT_TRUE(warnings_.empty());

  ResetGameSessionState();
  ReadMissionDescription("_test\\New", false);
  EXPECT_EQ(s.campaignNumber, 2);
  EXPECT_EQ(s.missionNumber, 7);
  EXPECT_EQ(s.author, "an author");
  EXPECT_TRUE(s.inputOutput);
  EXPECT_EQ(s.inputName, "in.txt");
  EXPECT_EQ(s.outputName, "out.txt");
  EXPECT_EQ(s.missionModules, (std::vector<std::string>{"+main", "-old one"}));
  EXPECT_EQ(s.libraries, (std::vector<std::string>{"libA"}));
}

TEST_F(MissionFolder, TheGamesLoaderReadsTheSavedMapInBothFormsAsItWas) {
  const TMapImage before = WriteMapImage(false);
  place_.fogMode = 1;
  SaveMissionFolder(place_, "_test\\Map");
  EXPECT_EQ(warnings_, (std::vector<std::string>{"Warning! Saved with open fog!"}));
  EXPECT_EQ(Names(Mission("_test\\Map")), (std::vector<std::string>{"description.txt", "libarysources.txt", "map.bin",
                                                                    "map.txt", "nodes.bin", "sources.txt"}));
  // A first save has nothing to back up.
  EXPECT_FALSE(fs::DirExists(MissionBackupPath(place_, "_test\\Map")));

  ClearMapState();
  ReadMissionDescription("_test\\Map", true);  // the binary form
  ASSERT_NE(CurrentMap, nullptr);
  EXPECT_EQ(HexAt(10, 3).height, 30);
  const TMapImage afterBinary = WriteMapImage(false);
  EXPECT_EQ(std::string(afterBinary.map.begin(), afterBinary.map.end()), std::string(before.map.begin(), before.map.end()));

  ClearMapState();
  fs::RemoveFile(Mission("_test\\Map") + "map.bin");
  ReadMissionDescription("_test\\Map", true);  // the text form
  ASSERT_NE(CurrentMap, nullptr);
  EXPECT_EQ(WriteMapImage(false).map, before.map);
}

TEST_F(MissionFolder, AFailedWriteLeavesTheOldFileAndNamesIt) {
  WriteMissionFolder(place_, "_test\\Keep", false);
  const std::string folder = Mission("_test\\Keep");
  const std::string oldMap = FileText(folder + "map.txt");
  HexAt(5, 6).height = 40;
  // A folder where the temporary file of map.txt would go: the write cannot be made.
  ASSERT_TRUE(fs::ForceDirs(folder + "map.txt.tmp"));
  try {
    WriteMissionFolder(place_, "_test\\Keep", false);
    ADD_FAILURE() << "the write went through";
  } catch (const EInOutError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot write to file " + folder + "map.txt");
  }
  EXPECT_EQ(FileText(folder + "map.txt"), oldMap);

  // A folder that cannot be made stops the save before anything is written.
  PutFile(place_.root + "Missions/_blocked", "a file");
  try {
    WriteMissionFolder(place_, "_blocked\\M", false);
    ADD_FAILURE() << "the folder was made";
  } catch (const EInOutError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("save_mission: Can't create ", 0), 0u);
  }
  // A name from the save-as dialog stays inside the missions folder.
  for (const char* name : {"_test\\..\\..\\..\\outside", "/tmp/x", "c:\\x"}) {
    EXPECT_THROW(WriteMissionFolder(place_, name, false), EInOutError) << name;
    EXPECT_THROW(BackupMissionFiles(place_, name, true), EInOutError) << name;
  }
  EXPECT_FALSE(fs::DirExists(top_ + "outside"));
}

TEST_F(MissionFolder, BackupsReplaceTheSlotAndNumberTheVersions) {
  const std::string open = Mission(place_.current);
  const std::string backup = MissionBackupPath(place_, place_.current);
  EXPECT_EQ(backup, fs::ExpandPath(top_) + "BackupData/Missions/_test/Open/");
  PutFile(open + "a.txt", "one");
  PutFile(open + "old.txt", "only now");
  ASSERT_TRUE(fs::ForceDirs(open + "sub"));
  SaveMissionFolder(place_, place_.current);
  EXPECT_EQ(Names(backup + "BACKUP"), (std::vector<std::string>{"a.txt", "old.txt"}));

  // The next save replaces the slot: a file no longer in the mission is gone from it.
  fs::RemoveFile(open + "old.txt");
  PutFile(open + "a.txt", "two");
  SaveMissionFolder(place_, place_.current);
  EXPECT_EQ(Names(backup + "BACKUP"), (std::vector<std::string>{"a.txt", "description.txt", "libarysources.txt",
                                                                 "map.bin", "map.txt", "nodes.bin", "sources.txt"}));
  EXPECT_EQ(FileText(backup + "BACKUP/a.txt"), "two");

  BackupMissionFolder(place_, true);
  EXPECT_TRUE(fs::DirExists(backup + "Version 00"));
  EXPECT_EQ(FileText(backup + "Version 00/a.txt"), "two");
  for (int i = 1; i <= 9; ++i) BackupMissionFolder(place_, true);
  EXPECT_TRUE(fs::DirExists(backup + "Version 09"));
  ASSERT_TRUE(fs::ForceDirs(backup + "version x"));
  BackupMissionFolder(place_, true);
  EXPECT_TRUE(fs::DirExists(backup + "Version 10"));
  ASSERT_TRUE(fs::ForceDirs(backup + "VERSION  122"));
  EXPECT_EQ(NextBackupVersion(backup), 123);
  fs::RemoveTree(backup);
  ASSERT_TRUE(fs::ForceDirs(backup + "Version 7"));
  EXPECT_EQ(NextBackupVersion(backup), 8);

  // Removing: the files go to REMOVED, which an earlier removal's files leave.
  PutFile(backup + "REMOVED/stale.txt", "x");
  fs::RemoveTree(open + "sub");
  RemoveMissionToBackup(place_, place_.current);
  EXPECT_FALSE(fs::DirExists(open));
  EXPECT_EQ(FileText(backup + "REMOVED/a.txt"), "two");
  EXPECT_EQ(FileText(backup + "REMOVED/stale.txt"), "<missing>");

  // A mission that holds a sub-folder keeps it and its folder: that is an error after the move.
  PutFile(open + "b.txt", "b");
  ASSERT_TRUE(fs::ForceDirs(open + "sub"));
  EXPECT_THROW(RemoveMissionToBackup(place_, place_.current), EInOutError);
  EXPECT_TRUE(fs::DirExists(open + "sub"));
  EXPECT_EQ(FileText(backup + "REMOVED/b.txt"), "b");
}

TEST_F(MissionFolder, SavingOverAnExistingTargetBacksUpWhatIsReplaced) {
  PutFile(Mission(place_.current) + "open.txt", "open");
  PutFile(Mission("_final\\Target") + "target.txt", "target");
  SaveMissionOver(place_, "_final\\Target");
  EXPECT_EQ(FileText(MissionBackupPath(place_, "_final\\Target") + "BACKUP/target.txt"), "target");
  EXPECT_EQ(FileText(Mission("_final\\Target") + "open.txt"), "open");
  EXPECT_EQ(FileText(Mission("_final\\Target") + "target.txt"), "target");
  EXPECT_TRUE(fs::FileExists(Mission("_final\\Target") + "map.bin"));
  // The open mission's own slot is not touched by a save under another name.
  EXPECT_FALSE(fs::DirExists(MissionBackupPath(place_, place_.current)));

  // A new target: nothing to back up.
  SaveMissionOver(place_, "_skirmish\\Fresh");
  EXPECT_FALSE(fs::DirExists(MissionBackupPath(place_, "_skirmish\\Fresh")));
  EXPECT_EQ(FileText(Mission("_skirmish\\Fresh") + "open.txt"), "open");
}

TEST(MissionPaths, SplitAndFind) {
  std::string folder, name;
  SplitMissionPath("_default\\DefaultMapa", folder, name);
  EXPECT_EQ(folder, "_default\\");
  EXPECT_EQ(name, "DefaultMapa");
  SplitMissionPath("Alone", folder, name);
  EXPECT_EQ(folder, "default");
  EXPECT_EQ(name, "Alone");

  const std::string root = fs::MakeTempFolder("ed_mission_paths") + "/";
  ASSERT_TRUE(fs::ForceDirs(root + "_skirmish/Skirmish"));
  EXPECT_TRUE(MissionFolderExists(root, "_Skirmish\\SKIRMISH"));
  EXPECT_FALSE(MissionFolderExists(root, "_skirmish\\Other"));
  fs::RemoveTree(root);
}

}  // namespace
}  // namespace zk::ed
