// Small things of the running editor, each as its user meets it: area names of a new map, the
// area items after a start with MAP=, the undo caption of removing water, the unit-removal
// dialog's side list in the sides' colours, the mod just created chosen in the mod list, the
// script window on a 1024-pixel screen, the file items that wait for a map, and Map Preferences'
// ground animations kept through Cancel.
#include "tests/editor/EditorPlay.h"

#include <QImage>

#include <map>
#include <set>

namespace zk::test {
namespace {

constexpr const char* kNewMod =
    "await ModNameEdit\nset ModNameEdit Small\nset DirEdit small\nclick Button1\nawait LaunchButton\nclick LaunchButton\n";

class SmallItemsPlay : public TEditorPlayTest {
 protected:
  // The line of a tree that names the widget or item.
  static std::string Line(const std::string& tree, const std::string& name) {
    const size_t at = tree.find(" " + name + " ") != std::string::npos ? tree.find(" " + name + " ") : tree.find("\n" + name + " ");
    return at == std::string::npos ? std::string() : tree.substr(at + 1, tree.find('\n', at + 1) - at - 1);
  }
};

TEST_F(SmallItemsPlay, ANewMapNamesItsAreasFromOneAndAMapNamedAtStartWaitsForASelection) {
  MakeMod("small", "Small");
  std::filesystem::create_directories(game_ / "mods" / "small" / "Missions" / "_test");
  int code = 0;
  const std::string out = Play(
      "await LaunchButton\nclick LaunchButton\n"
          "await-text FEdMain Skirmish]\ntree start.txt\n"
          // The named map's first new area, then a new mission's.
          "hex 30 40\nmenu Areas|Create New Area\ntree first.txt\n"
          "click SpeedButton5\ntree water.txt\n"
          "menu Files|Open\nawait LBMissions\nset LBMissions _test\nclick ButOpen\nawait-text LBMissions ..\n"
          "click ButNew\nanswer fresh\nawait FNewMap\nclick ButOK\n"
          "await-text FEdMain fresh]\nhex 10 10\nmenu Areas|Create New Area\ntree fresh.txt\n",
      code, "MAP=Skirmish");
  ASSERT_EQ(code, 0) << out;
  // Opened from the command line, as from Files > Open: no selection, no area to make.
  EXPECT_NE(Line(Read("start.txt"), "ICreateArea").find("disabled"), std::string::npos) << Line(Read("start.txt"), "ICreateArea");
  EXPECT_NE(Line(Read("first.txt"), "EdAreaName").find("\"Area01\""), std::string::npos) << Line(Read("first.txt"), "EdAreaName");
  EXPECT_NE(Read("water.txt").find("\"&Undo Remove water terrain\""), std::string::npos) << Line(Read("water.txt"), "IUndo");
  EXPECT_NE(Line(Read("fresh.txt"), "EdAreaName").find("\"Area01\""), std::string::npos) << Line(Read("fresh.txt"), "EdAreaName");
}

TEST_F(SmallItemsPlay, ImportAndBackupItemsWaitForAMapAndTheScriptWindowFitsTheScreen) {
  int code = 0;
  std::string out = Play(std::string(kNewMod) + "await FEdMain\ntree none.txt\n", code,
                         "--size 1024x768");
  ASSERT_EQ(code, 0) << out;
  out = Play("await LaunchButton\nclick LaunchButton\nawait-text FEdMain Skirmish]\n"
             "menu Windows|Vesk &Editor Visible\nawait FHEdit\ntree script.txt\n",
             code, "MAP=Skirmish --size 1024x768");
  ASSERT_EQ(code, 0) << out;
  const std::string none = Read("none.txt");
  for (const char* item : {"ICreateBackup", "IImportBitmaps", "IImportWaterHeightMap", "IImportWaterAnimMap",
                           "ImportWaterImageasbin1", "ImportGBI1"})
    EXPECT_NE(Line(none, item).find("disabled"), std::string::npos) << Line(none, item);
  // "FHEdit TFHEdit X,Y WxH": the window lies on the 1024 x 768 screen.
  std::istringstream script(Line(Read("script.txt"), "FHEdit"));
  std::string name, kind, place, size;
  script >> name >> kind >> place >> size;
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_EQ(std::sscanf(place.c_str(), "%d,%d", &x, &y), 2) << place;
  ASSERT_EQ(std::sscanf(size.c_str(), "%dx%d", &w, &h), 2) << size;
  EXPECT_GE(x, 0);
  EXPECT_GE(y, 0);
  EXPECT_LE(x + w, 1024);
  EXPECT_LE(y + h, 768);
}

TEST_F(SmallItemsPlay, TheRemovalDialogsSidesShowTheirColoursAndTheModJustMadeIsChosen) {
  MakeMod("alpha", "Alpha");
  MakeMod("beta", "Beta");
  MakeMod("gamma", "Gamma");
  std::string lines = "await ModBox\nclick CreateModButton\nawait ModNameEdit\nset ModNameEdit Small\nset DirEdit small\n"
                      "click Button1\nawait LaunchButton\ntree mods.txt\nclick LaunchButton\n"
                      "await-text FEdMain Skirmish]\nset PageControl Unit List\nclick BtnDelAll\nawait CBSide\n";
  for (int item = 0; item <= 9; ++item)
    lines += "set CBSide " + std::to_string(item) + "\nshot side" + std::to_string(item) + ".png CBSide\n";
  lines += "click BtnCancel\n";
  int code = 0;
  const std::string out = Play(lines, code, "MAP=Skirmish");
  ASSERT_EQ(code, 0) << out;
  EXPECT_NE(Line(Read("mods.txt"), "ModBox").find("\"Small\""), std::string::npos) << Line(Read("mods.txt"), "ModBox");
  // Each side's item: a block of its own colour, one that "all sides" does not show.
  auto colours = [this](int item) {
    const QImage image = QImage(QString::fromStdString((dir_ / ("side" + std::to_string(item) + ".png")).string()))
                             .convertToFormat(QImage::Format_RGB32);
    std::map<QRgb, int> count;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) ++count[image.pixel(x, y)];
    return count;
  };
  // (a side drawn in the window's own colour shows no block of its own: one side may.)
  const std::map<QRgb, int> all = colours(0);
  std::set<QRgb> seen;
  for (int item = 1; item <= 9; ++item) {
    QRgb most = 0;
    int n = 0;
    for (const auto& [c, k] : colours(item))
      if (!all.count(c) && k > n) most = c, n = k;
    if (n >= 200) seen.insert(most);
  }
  EXPECT_GE(seen.size(), 8u) << "sides shown in colours of their own";
}

TEST_F(SmallItemsPlay, GroundAnimationsActAtOnceAndCancelKeepsThem) {
  int code = 0;
  const std::string out = Play(
      std::string(kNewMod) +
          "await-text FEdMain Skirmish]\n"
          // The sample map's one animation (slot 0) gets 4 frames and a second one comes; Cancel.
          "menu Files|Map  Preferences\nawait FMapOpt\nset PageControl Ground Animations\n"
          "click-item GA_list 0\nset GA_frames 4\nclick GA_new\nclick ButCancel\nawait-gone FMapOpt\n"
          // Both stay; the new one deleted, Cancel again.
          "menu Files|Map  Preferences\nawait FMapOpt\nset PageControl Ground Animations\n"
          "click-item GA_list 0\ntree kept.txt\nclick-item GA_list 1\nclick GA_del\nclick ButCancel\nawait-gone FMapOpt\n"
          "menu Files|Map  Preferences\nawait FMapOpt\ntree gone.txt\nclick ButCancel\nawait-gone FMapOpt\n",
      code, "MAP=Skirmish");
  ASSERT_EQ(code, 0) << out;
  EXPECT_NE(Line(Read("kept.txt"), "GA_list").find("\"0\\n1\""), std::string::npos) << Line(Read("kept.txt"), "GA_list");
  EXPECT_NE(Line(Read("kept.txt"), "GA_frames").find("\"4\""), std::string::npos) << Line(Read("kept.txt"), "GA_frames");
  EXPECT_TRUE(Line(Read("gone.txt"), "GA_list").ends_with(" \"0\"")) << Line(Read("gone.txt"), "GA_list");
}

}  // namespace
}  // namespace zk::test
