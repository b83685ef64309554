// The map's ground image in the running editor: a mission just opened from the mission list, or
// just restarted, has its ground image, so Export Ground Bitmap writes the picture at once.
#include "tests/editor/EditorPlay.h"

#include <filesystem>

namespace zk::test {
namespace {

class GroundImagePlay : public TEditorPlayTest {};

TEST_F(GroundImagePlay, ExportGroundBitmapWorksRightAfterOpenAndRestart) {
  namespace sfs = std::filesystem;
  const auto exportTo = [](const std::string& folder) {
    return "menu Files|Export Ground Bitmap\nawait EdPath\nset EdPath " + folder + "\nclick BtnExport\nawait-gone EdPath\n";
  };
  int code = 0;
  const std::string out = Play(
      "await ModNameEdit\nset ModNameEdit Ground\nset DirEdit ground\nclick Button1\nawait LaunchButton\n"
      "click LaunchButton\nawait-text FEdMain No Map Loaded\n"
      "menu Files|Open\nawait LBMissions\nset LBMissions Skirmish\nclick ButOpen\nawait-text FEdMain Missions\\Skirmish]\n" +
          exportTo("opened") + "menu Files|Restart\nawait-text FEdMain Missions\\Skirmish]\n" + exportTo("restarted") +
          "tree after.txt\n",
      code);
  ASSERT_EQ(code, 0) << out;
  const sfs::path mod = game_ / "mods" / "ground";
  for (const char* folder : {"opened", "restarted"}) {
    const sfs::path picture = mod / folder / "Skirmish.bmp";
    ASSERT_TRUE(sfs::exists(picture)) << folder << "\n" << Read("after.txt").substr(0, 2000) << out;
    const std::string bytes = Read(picture.string());
    ASSERT_GT(bytes.size(), 1078u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(uint8_t(bytes[28]), 8) << "an 8-bit picture";
  }
}

}  // namespace
}  // namespace zk::test
