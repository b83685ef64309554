// The list of interface pictures asked for and not found: a surface's picture, a layer's picture
// and a font are loads, each listed once; a probe is listed as missing unless an entry of the
// allow-list explains it, and then with the entry's reason; a picture that is there is never listed.
#include "engine/graphics/MissingPictures.h"

#include "engine/graphics/Tga.h"
#include "engine/graphics/UGr.h"
#include "tests/graphics/GfxTestUtil.h"

namespace zk::test {
namespace {

class MissingPicturesTest : public GfxFolderTest {
 protected:
  void SetUp() override {
    GfxFolderTest::SetUp();
    ClearMissingPictures();
    MissingSpriteFiles.clear();
    WriteFileBytes(dir + "/interface/there.tga", MakeTga(2, 2, 24, std::vector<uint8_t>(12, 90)));
  }
  void TearDown() override {
    ClearMissingPictures();
    GfxFolderTest::TearDown();
  }
};

TEST(PicturePatterns, MatchWholeNamesRegardlessOfCaseWithStarsForAnyRun) {
  const struct {
    const char* pattern;
    const char* file;
    bool matches;
  } cases[] = {
      {"interface\\a.tga", "Interface\\A.TGA", true},
      {"interface\\a.tga", "interface\\a.tga.bak", false},
      {"interface\\*.tga", "interface\\Amer\\1024\\x.tga", true},  // a star crosses folders
      {"interface\\*\\Faces\\*.tga", "interface\\Amer\\Faces\\1Depot.tga", true},
      {"interface\\*\\Faces\\*.tga", "interface\\Amer\\Face\\1Depot.tga", false},
      {"*", "", true},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYcZ", false},
      {"", "a", false},
  };
  for (const auto& c : cases) EXPECT_EQ(PicturePatternMatches(c.pattern, c.file), c.matches) << c.pattern << " / " << c.file;
}

TEST_F(MissingPicturesTest, LoadsAreListedOnceAndPicturesThereNever) {
  TSurf gone("gone"), there("there");
  gone.SetImage("gone.tga");
  there.SetImage("there.tga");
  EXPECT_TRUE(there.Activate());
  for (int i = 0; i < 2; ++i) EXPECT_THROW(gone.Activate(), std::runtime_error);
  EXPECT_EQ(LoadLayerFromImage("layer.tga"), nullptr);
  TDXFont font("fonts\\nofont");
  MissingSpriteFiles.push_back("cursors\\default.gmx");
  const std::vector<TMissingPicture> list = MissingPictures();
  ASSERT_EQ(list.size(), 4u);
  const char* const files[] = {"interface\\gone.tga", "interface\\layer.tga", "fonts\\nofont", "cursors\\default.gmx"};
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i].file, files[i]);
    EXPECT_EQ(list[i].ask, EPictureAsk::Load) << files[i];
    EXPECT_EQ(list[i].why, nullptr) << files[i];
  }
  ClearMissingPictures();
  MissingSpriteFiles.clear();
  EXPECT_TRUE(MissingPictures().empty());
}

TEST_F(MissingPicturesTest, AProbeCountsAsMissingUnlessTheAllowListExplainsIt) {
  ASSERT_FALSE(ProbedPictures().empty());
  for (const TProbedPicture& p : ProbedPictures()) EXPECT_GT(std::string(p.why).size(), 10u) << p.pattern << ": each entry says why";
  // A name of the first entry's family, its stars filled in.
  std::string expected = ProbedPictures().front().pattern;
  for (size_t at; (at = expected.find('*')) != std::string::npos;) expected.replace(at, 1, "x");
  ASSERT_EQ(expected.rfind("interface\\", 0), 0u) << expected;
  EXPECT_TRUE(InterfacePictureThere("there.tga"));
  EXPECT_FALSE(InterfacePictureThere(expected.substr(10)));
  EXPECT_FALSE(InterfacePictureThere("nowhere.tga"));
  EXPECT_FALSE(InterfacePictureThere("nowhere.tga"));
  EXPECT_EQ(MissingPicturesText(), "missing interface\\nowhere.tga\nprobed " + expected + ": " +
                                       ProbedPictures().front().why + "\n");
  // The same file asked for by a load is missing whatever the allow-list says.
  TSurf load("load");
  load.SetImage(expected.substr(10));
  EXPECT_THROW(load.Activate(), std::runtime_error);
  EXPECT_NE(MissingPicturesText().find("missing " + expected + "\n"), std::string::npos);
}

}  // namespace
}  // namespace zk::test
