// The map picture commands and the mission list in the running editor: the sample skirmish's
// bitmaps, map visual and ground environment exported, a water animation map imported, its depths
// computed and the water image written; then a mission made, duplicated and removed through the
// mission list. The list's shot stays beside the test program as map_pictures_list.png.
#include "tests/editor/EditorPlay.h"

#include <filesystem>

#include "editor/map/EdWaterImage.h"
#include "engine/render/UGroundImage.h"

namespace zk::test {
namespace {

class MapPicturesPlay : public TEditorPlayTest {
 protected:
  struct TBmpHeader {
    int width = 0, height = 0, bits = 0;
  };
  static TBmpHeader Header(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TBmpHeader h;
    if (b.size() < 30 || b[0] != 'B' || b[1] != 'M') return h;
    auto i32 = [&](size_t at) {
      return int(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 | uint32_t(uint8_t(b[at + 3])) << 24);
    };
    h.width = i32(18);
    h.height = std::abs(i32(22));
    h.bits = uint8_t(b[28]) | uint8_t(b[29]) << 8;
    return h;
  }
};

TEST_F(MapPicturesPlay, ExportsImportsAndTheMissionList) {
  namespace sfs = std::filesystem;
  // A water animation map of 600 x 400 pixels: water over the top half, the second mark below.
  std::vector<uint8_t> marks(600 * 400, 0);
  for (size_t i = 0; i < marks.size(); ++i) marks[i] = i < marks.size() / 2 ? 0x80 | 33 : 0x40 | 33;
  const std::vector<uint8_t> bmp = EncodeBmp8(600, 400, marks);
  std::ofstream(dir_ / "anim.bmp", std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));
  const sfs::path mod = game_ / "mods" / "pictures";
  const std::string anim = (dir_ / "anim.bmp").string(), wi = (dir_ / "water.wi").string(),
                    env = (dir_ / "env.bmp").string(), bad = (dir_ / "notes.bmp").string();
  std::ofstream(bad) << "these are notes, not a picture";
  int code = 0;
  const std::string out = Play(
      "await ModNameEdit\nset ModNameEdit Pictures\nset DirEdit pictures\nclick Button1\nawait LaunchButton\nclick LaunchButton\n"
      "await-text FEdMain Skirmish\n"
      "menu Files|Export Bitmaps\nawait EdPath\nset EdPath exports\nclick BtnExport\nawait-gone EdPath\n"
      "menu Files|Export map visual\nawait EdPath\nset EdPath exports\nclick BtnExport\nawait-gone EdPath\n"
      "menu Files|Export Ground Env\nanswer " + env + "\n"
      "shot before.png GameImage\n"
      // A file that is no picture is refused with its name and leaves the view as it was.
      "menu Files|Import Bitmaps\nanswer " + bad + "\nawait ErrorBox\ntree refused.txt\nanswer OK\nawait-gone ErrorBox\n"
      "shot refused.png GameImage\n"
      // The exported ground picture taken back as the map's ground: the view shows it again.
      "menu Files|Import Bitmaps\nanswer " + (mod / "exports" / "Skirmish.bmp").string() + "\n"
      "shot imported.png GameImage\n"
      "menu View|Dummy Ground Mode\nmenu View|Dummy Ground Mode\nmenu View|Render Terrain\n"
      "menu View|Disable GBI\ntree views.txt\n"
      "menu Files|Import Water Anim Map\nanswer " + anim + "\n"
      "menu Modify|Compute water zbuffer\n"
      "menu Files|Export Water Image as bin\nanswer " + wi + "\n"
      // The mission list: into the folder _test, a new mission there, which opens with its map.
      "menu Files|Save As\nawait BtnNewDir\nclick BtnNewDir\nanswer _test\nawait-text EdDir _test\nclick ButCancel\n"
      "menu Files|Open\nawait LBMissions\nset LBMissions _test\nclick ButOpen\nawait-text LBMissions ..\ntree list.txt\n"
      "shot list.png FOpenMission\nclick ButNew\nanswer my/new.1\nclick ButOK\n"
      "await-text FEdMain mynew1\n"
      // Duplicated as a name that the list has in another case: asked again; then removed.
      "menu Files|Open\nawait LBMissions\nset LBMissions mynew1\nclick ButDuplicate\nanswer MYNEW1\nanswer Copy\n"
      "await-text LBMissions Copy\n"
      // (the list shows the copy: it is chosen by its name)
      "set LBMissions Copy\nclick ButRemove\nanswer Yes\n"
      "click ButCancel\n",
      code, "MAP=Skirmish");
  ASSERT_EQ(code, 0) << out;
  // The sample mission has no folder part: its folder below the path is "default".
  const sfs::path exports = mod / "exports";
  EXPECT_TRUE(sfs::is_directory(exports / "default")) << out;
  const TBmpHeader ground = Header(exports / "Skirmish.bmp"), objects = Header(exports / "Skirmish_obj.bmp"),
                   info = Header(exports / "Skirmish_info.bmp"), all = Header(exports / "Skirmish_all_layers.bmp");
  EXPECT_EQ(ground.bits, 8) << out;
  EXPECT_GT(ground.width, 500);
  for (const TBmpHeader& h : {objects, info, all}) {
    EXPECT_EQ(h.bits, 24);
    EXPECT_EQ(h.width, ground.width);
    EXPECT_EQ(h.height, ground.height);
  }
  // The ground environment on blue in colour and its second pictures on white in 256 colours.
  const TBmpHeader coloured = Header(dir_ / "env_e.bmp"), second = Header(dir_ / "env_s.bmp");
  EXPECT_EQ(coloured.bits, 24);
  EXPECT_EQ(second.bits, 8);
  EXPECT_EQ(coloured.width, ground.width);
  EXPECT_EQ(second.height, ground.height);
  // The water image as written: the imported map's marks, their depths cleared over the dry map.
  std::ifstream in(wi, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  editor::TWaterImage water;
  std::string error;
  ASSERT_TRUE(editor::ParseWaterImageFile(written, wi, water, error)) << error << "\n" << out;
  EXPECT_EQ(water.rowBytes, 600);
  EXPECT_EQ(water.height, 400);
  EXPECT_EQ(water.bytes[150 * 600 + 300], 0x80);
  EXPECT_EQ(water.bytes[350 * 600 + 300], 0x40);

  EXPECT_EQ(Read("views.txt").find("ErrorBox"), std::string::npos) << Read("views.txt").substr(0, 3000);
  // The refusal names the file and leaves the view as it was, pixel for pixel; the exported ground
  // taken back is the view's ground again, the same picture (the map imports test shows that an
  // imported picture of other pixels is what the view then shows).
  EXPECT_NE(Read("refused.txt").find(bad), std::string::npos) << Read("refused.txt").substr(0, 2000);
  EXPECT_EQ(DifferingPixels("before.png", "refused.png"), 0);
  EXPECT_EQ(DifferingPixels("before.png", "imported.png"), 0);
  const std::string list = Read("list.txt");
  EXPECT_NE(list.find("\"Directory: _test\\\""), std::string::npos) << list.substr(0, 2000);
  const sfs::path made = mod / "Missions" / "_test" / "mynew1";
  for (const char* name : {"description.txt", "map.txt", "map.bin"}) EXPECT_TRUE(sfs::exists(made / name)) << name << "\n" << out;
  EXPECT_FALSE(sfs::exists(mod / "Missions" / "_test" / "Copy"));
  EXPECT_TRUE(sfs::exists(game_ / "mods" / "BackupData" / "Missions" / "_test" / "Copy" / "REMOVED" / "map.bin")) << out;
  sfs::copy_file(dir_ / "list.png", sfs::current_path() / "map_pictures_list.png", sfs::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace zk::test
