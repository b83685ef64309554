// The campaign-save tree: titles, letters, layout, the files of the campaign-saves folder.
#include "engine/foundation/EReadException.h"
#include "engine/foundation/URegTree.h"
#include "engine/session/UCampaignDefinition.h"
#include "engine/session/UCampaignSaves.h"
#include "engine/session/USessionState.h"
#include "platform/fs/FileSystem.h"
#include "tests/common/TempGameFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace zk {
namespace {

// Gives each test a temporary game folder, a small campaign and an empty save tree. Session,
// campaign record and tree are global, so they are set up anew for each test.
class CampaignSavesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CurrentProfileName = u"Tester";
    ResetGameSessionState();
    CampaignRecord() = tcampaign();
    auto& m = CampaignRecord().missions;
    m[1].map = "01";
    m[1].nextCount = 1;
    m[1].nextMissions[1] = 2;
    m[2].map = "02";
    // The map name differs from the mission number on purpose: a save file names the map, and the
    // mission has to be looked up from it.
    m[9].map = "05a";
    NewCampaignTreeRoot();
  }
  void TearDown() override {
    // The current save points into the tree, so it is cleared before the tree is replaced.
    GameSession().currentCampaignSave = nullptr;
    NewCampaignTreeRoot();
    CurrentProfileName.clear();
  }
  // Creates a file in the campaign-saves folder. One byte is enough for a save, because the tree
  // is built from the file names; only .snm files need real contents.
  void Touch(const std::string& name, const std::string& bytes = "x") {
    const std::string folder = fs::NativePath(CampaignSavesFolder());
    std::filesystem::create_directories(folder);
    std::ofstream(folder + name, std::ios::binary) << bytes;
  }
  static std::vector<int> Path(const tcampsave* n) { return {n->path.begin(), n->path.end()}; }

  test::TempGameFolder folder_{"campsaves"};
  // Refers into folder_, which must therefore stay declared before it.
  const std::filesystem::path& dir_ = folder_.Path();
};

// The letter is A plus 12 if unloaded, plus 3 times the rating, plus the difficulty less 1.
// Unloaded with rating 1 and difficulty 2 gives 12 + 3 + 1 = 16, which is Q. The highest, 12 + 9 +
// 2 = 23, is X.
TEST_F(CampaignSavesTest, LettersCarryTheFlagTheRatingAndTheDifficulty) {
  struct Case {
    bool unloaded;
    int rating, difficulty;
    char letter;
  };
  for (const Case& c : {Case{true, 1, 2, 'Q'}, Case{false, 1, 2, 'E'}, Case{false, 0, 1, 'A'}, Case{true, 3, 3, 'X'},
                        Case{true, 0, 1, 'M'}}) {
    EXPECT_EQ(CampaignSaveLetter(c.unloaded, c.rating, c.difficulty), c.letter);
    // The 9s lie outside the valid values, so an output that is not written shows up.
    uint8_t u = 9, r = 9, d = 9;
    ASSERT_TRUE(DecodeCampaignSaveLetter(c.letter, u, r, d));
    EXPECT_EQ(u, c.unloaded ? 1 : 0) << c.letter;
    EXPECT_EQ(r, c.rating) << c.letter;
    EXPECT_EQ(d, c.difficulty) << c.letter;
  }
  uint8_t u, r, d;
  // Y is the first letter past the 24 in use, and lower case is not decoded.
  EXPECT_FALSE(DecodeCampaignSaveLetter('Y', u, r, d));
  EXPECT_FALSE(DecodeCampaignSaveLetter('a', u, r, d));
}

TEST_F(CampaignSavesTest, NewChildrenComeFirstWithTheNextBranchNumberAndAreLaidOut) {
  tcampsave* root = CampaignTreeRoot();
  tcampsave* a = AddCampaignTreeNode(root, 1, 2, 0, true, 1);
  EXPECT_EQ(a->mission, 1);  // the root leads to the first mission
  EXPECT_EQ(Path(a), std::vector<int>{0});
  // A name is the campaign prefix, the map, a dash, each branch number followed by $, and the
  // letter.
  EXPECT_EQ(a->name, "Am01-0$Q");
  // The branch number counts up while the list grows at its front, so the newest child has the
  // highest number and the first place.
  tcampsave* b = AddCampaignTreeNode(root, 1, 1, 0, false, 0);
  EXPECT_EQ(Path(b), std::vector<int>{1});
  EXPECT_EQ(root->firstChild, b);
  EXPECT_EQ(b->nextSibling, a);
  // Two leaves at 0 and 1, the root halfway.
  EXPECT_EQ(b->position, 0);
  EXPECT_EQ(a->position, 1);
  EXPECT_EQ(root->position, 0.5);
  // The position is matched to the nearest node of that depth: 1.2 finds the one at 1.
  EXPECT_EQ(CampaignTreeNodeAt(1, 1.2), a);
  EXPECT_EQ(CampaignTreeNodeAt(2, 1.2), nullptr);

  tcampsave* c = AddCampaignTreeNode(a, 1, 3, 0, false, 2);
  EXPECT_EQ(c->mission, 2);  // NEXT of mission 1
  EXPECT_EQ(Path(c), (std::vector<int>{0, 0}));
  EXPECT_EQ(c->name, "Am02-0$0$I");

  // An override wins over every outcome.
  c->nextOverride = 7;
  for (int outcome = 1; outcome <= 4; ++outcome) EXPECT_EQ(NextCampaignMission(c, outcome), 7);
  // Outcome 3 of mission 2 leads nowhere in this campaign, so the 7 can only come from the
  // override.
  EXPECT_EQ(AddCampaignTreeNode(c, 3, 1, 0, false, 0)->mission, 7);
}

// Before the removal the root holds node and later, and node holds c2 and c1. Afterwards the root
// holds c2, c1 and later: the children take over the place and keep their order.
TEST_F(CampaignSavesTest, RemovingANodePutsItsChildrenInItsPlace) {
  tcampsave* root = CampaignTreeRoot();
  tcampsave* later = AddCampaignTreeNode(root, 1, 1, 0, false, 0);
  tcampsave* node = AddCampaignTreeNode(root, 1, 1, 0, false, 0);
  tcampsave* c1 = AddCampaignTreeNode(node, 1, 1, 0, false, 0);
  tcampsave* c2 = AddCampaignTreeNode(node, 1, 1, 0, false, 0);
  Touch(node->name + ".txt");
  Touch(node->name + ".snm");
  GameSession().currentCampaignSave = node;
  // The removal sets the caller's pointer to null, so it gets a copy; node itself dangles
  // afterwards.
  tcampsave* ref = node;
  RemoveCampaignTreeNode(ref);
  EXPECT_EQ(ref, nullptr);
  EXPECT_EQ(root->firstChild, c2);
  EXPECT_EQ(c2->nextSibling, c1);
  EXPECT_EQ(c1->nextSibling, later);
  EXPECT_EQ(c1->parent, root);
  EXPECT_EQ(GameSession().currentCampaignSave, nullptr);
  // Removing a node also deletes its files, the .txt and the .snm alike.
  EXPECT_TRUE(std::filesystem::is_empty(fs::NativePath(CampaignSavesFolder())));

  tcampsave* r = root;
  RemoveCampaignTreeNode(r);  // the root stays
  EXPECT_EQ(r, root);
  // Freeing the root drops everything below it but keeps the root itself, so pointers to it stay
  // valid.
  FreeCampaignTreeNode(root);
  EXPECT_EQ(root->firstChild, nullptr);
  EXPECT_EQ(CampaignTreeRoot(), root);
}

// Saves are placed by the branch numbers in their names, whatever order the folder lists them in.
// The strays each break one rule, such as an unknown map, a bad or absent letter, a missing branch
// number, another campaign's prefix or a foreign extension.
TEST_F(CampaignSavesTest, TheFolderIsReadBackIntoTheTree) {
  Touch("Am01-0$M.txt");
  Touch("Am01-0$M.zkp");  // the same node packed: one node
  Touch("Am05a-0$1$M.txt");
  // The length is given because the bytes contain zeros. They read as 263, whose low byte 7
  // becomes the override.
  Touch("Am05a-0$1$M.snm", std::string("\x07\x01\x00\x00", 4));  // only the low byte counts
  Touch("Am02-1$B.txt");
  Touch("Am02-1$B.snm", std::string("\x1F\x00\x00\x00", 4));  // names no mission
  // The word DEMO before the letter is dropped from the node's name, so it is found below as
  // Am02-0$0$E.
  Touch("Am02-0$0$DEMOE.txt");
  // Names of another form are left out.
  for (const char* stray : {"Amxx-0$A.txt", "Am01-0$Z.txt", "Am01-0$.txt", "Am99-0$A.txt", "Am01-$A.txt",
                            "Am01-0$999$A.txt", "Ar01-0$A.txt", "Am01-0$A.bak"})
    Touch(stray);

  tcampsave* newest = ListCampaignSaves();
  ASSERT_NE(newest, nullptr);
  // The lookup ignores case and the extension; the node keeps the spelling of its file.
  tcampsave* n9 = LoadCampaignSaveByName("am05A-0$1$m.TXT");
  ASSERT_NE(n9, nullptr);
  EXPECT_EQ(n9->mission, 9);
  EXPECT_EQ(Path(n9), (std::vector<int>{0, 1}));
  EXPECT_EQ(n9->unloaded, 1);
  EXPECT_EQ(n9->rating, 0);
  EXPECT_EQ(n9->difficulty, 1);
  EXPECT_EQ(n9->nextOverride, 7);
  EXPECT_EQ(n9->name, "Am05a-0$1$M");

  tcampsave* root = CampaignTreeRoot();
  int count = 0;
  for (tcampsave* c = root->firstChild; c; c = c->nextSibling) ++count;
  EXPECT_EQ(count, 2);  // Am01-0$ and Am02-1$
  tcampsave* first = LoadCampaignSaveByName("Am01-0$M");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->parent, root);
  // The parent is the node whose path is one number shorter: 0, 1 hangs below 0.
  EXPECT_EQ(n9->parent, first);
  tcampsave* demo = LoadCampaignSaveByName("Am02-0$0$E");
  ASSERT_NE(demo, nullptr);
  EXPECT_EQ(demo->parent, first);
  EXPECT_EQ(LoadCampaignSaveByName("Am02-1$B")->parent, root);
  EXPECT_EQ(LoadCampaignSaveByName("Am02-1$B")->nextOverride, 0);
}

// Listing builds new nodes, so a pointer from before must not be used again. The current save is
// found again by its name, and cleared with that name once its file is gone.
TEST_F(CampaignSavesTest, RebuildingTheTreeMovesTheCurrentSaveToItsNamesake) {
  Touch("Am01-0$M.txt");
  ListCampaignSaves();
  GameSession().currentCampaignSave = LoadCampaignSaveByName("Am01-0$M");
  GameSession().currentCampaignSaveName = "Am01-0$M";
  ListCampaignSaves();
  tcampsave* again = LoadCampaignSaveByName("Am01-0$M");
  EXPECT_EQ(GameSession().currentCampaignSave, again);
  EXPECT_EQ(GameSession().currentCampaignSaveName, "Am01-0$M");
  std::filesystem::remove(fs::NativePath(CampaignSavesFolder() + "Am01-0$M.txt"));
  ListCampaignSaves();
  EXPECT_EQ(GameSession().currentCampaignSave, nullptr);
  EXPECT_TRUE(GameSession().currentCampaignSaveName.empty());
}

TEST_F(CampaignSavesTest, AMapChangeContinuesTheRememberedSave) {
  auto& m = CampaignRecord().missions;
  m[2].subCampaign = 5;
  Touch("Am01-0$M.txt");
  ListCampaignSaves();
  ContinueCampaignSave("Am01-0$M");
  EXPECT_EQ(GameSession().currentCampaignSave, LoadCampaignSaveByName("Am01-0$M"));
  EXPECT_EQ(GameSession().currentCampaignSaveName, "Am01-0$M");
  EXPECT_EQ(GameSession().subCampaign, 5);  // of mission 2, the NEXT of mission 1
  // An unknown name is no error: it leaves no current save and resets the sub-campaign.
  ContinueCampaignSave("Am09-9$A");
  EXPECT_EQ(GameSession().currentCampaignSave, nullptr);
  EXPECT_EQ(GameSession().subCampaign, 0);
}

TEST_F(CampaignSavesTest, SnmFilesHoldFourLittleEndianBytes) {
  const std::string path = dir_.string() + "/x.snm";
  WriteCampaignSnm(path, 0x01020304);
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(bytes, std::string("\x04\x03\x02\x01", 4));
  EXPECT_EQ(ReadCampaignSnm(path), 0x01020304);
  // A negative value must survive the round trip, so the four bytes are read back as a signed
  // number.
  WriteCampaignSnm(path, -2);
  EXPECT_EQ(ReadCampaignSnm(path), -2);
  // A missing file reads as 0, which is also the value for no override.
  EXPECT_EQ(ReadCampaignSnm(dir_.string() + "/missing.snm"), 0);
}

// A save name must be a plain file name. Empty names, both kinds of slash, a colon and two dots in
// a row are refused, even within a name such as Am..txt.
TEST_F(CampaignSavesTest, SaveNamesStayInsideTheirFolder) {
  for (const char* bad : {"", "..", "..\\Am01-0$A.txt", "a/b.txt", "sub\\Am01.txt", "/etc/passwd", "C:x.txt", "Am..txt"})
    EXPECT_THROW(CheckCampaignSaveName(bad), EReadException) << bad;
  EXPECT_NO_THROW(CheckCampaignSaveName("Am05a-0$1$M.txt"));
  // Deleting makes the same check, and throws instead of skipping the name.
  EXPECT_THROW(DeleteCampaignSaveFiles("..\\..\\zerk"), EReadException);
  // A saved game names its campaign: the prefix too is a plain name.
  for (const char* bad : {"..", "A\\", "/x", ""}) EXPECT_THROW(LoadCampaignSaveOf(bad, "Am01-0$A.txt"), EReadException) << bad;
}

TEST_F(CampaignSavesTest, ASavedGameFindsItsCampaignSave) {
  Touch("Am01-0$M.txt");
  ListCampaignSaves();
  // The name comes with its extension here, and the prefix is that of the campaign already loaded.
  tcampsave* node = LoadCampaignSaveOf("Am", "Am01-0$M.txt");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(CampaignSaveName(node), "Am01-0$M");
  EXPECT_EQ(CampaignSaveName(nullptr), "");
  // Another campaign: its definition is loaded (none here) and its tree has no such save.
  EXPECT_EQ(LoadCampaignSaveOf("Ru", "Am01-0$M.txt"), nullptr);
  // The session has switched to the other campaign although the save was not found, so a null
  // result does not mean that nothing changed.
  EXPECT_EQ(GameSession().campaignPrefix, "Ru");
}

}  // namespace
}  // namespace zk
