// Sprite-set files, alias tables, palettes, pictures and their drawing entry points; sets as
// folders of PNG pictures.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "engine/foundation/SCrc32.h"
#include "engine/graphics/Colors.h"
#include "engine/graphics/GrFiles.h"
#include "engine/graphics/Layers.h"
#include "engine/graphics/SpriteFolders.h"
#include "engine/graphics/U_pic2.h"
#include "engine/graphics/U_pic_c.h"
#include "tests/graphics/GfxTestUtil.h"

namespace zk {
namespace {

// Files served to the graphics core from memory.
struct MemoryFiles {
  // Keys are matched as exact strings, backslashes included, and a name absent here is what a
  // missing file looks like to the graphics core.
  std::map<std::string, TFileBytes> files;
  std::vector<std::string> log;
  // Both hooks keep a pointer to this object, so it must stay in place while they are set. They
  // are global: of two instances alive at once the later takes them over, and whichever goes first
  // clears them for both.
  MemoryFiles() {
    GraphicsHooks.loadFile = [this](const std::string& name) -> std::optional<TFileBytes> {
      auto it = files.find(name);
      if (it == files.end()) return std::nullopt;
      return it->second;
    };
    GraphicsHooks.log = [this](int channel, const std::string& text) { log.push_back(std::to_string(channel) + " " + text); };
  }
  // Without this a later test could call into a dead object through the hooks.
  ~MemoryFiles() {
    GraphicsHooks.loadFile = nullptr;
    GraphicsHooks.log = nullptr;
  }
};

// Builds one encoded picture with every pixel present. For type T each pixel's value names the
// next pixel and the last wraps to the first, so a 2 x 3 picture gets 1, 2, 3, 4, 5, 0 and stays
// inside its own bounds. Other types get the same value everywhere, so a test can predict any
// covered pixel.
TSpriteRecord SetRecord(char type, uint16_t w, uint16_t h, std::vector<int16_t> extra, uint16_t value = 3) {
  TSpritePixels px;
  px.Resize(w, h);
  for (size_t i = 0; i < px.present.size(); ++i) {
    px.present[i] = 1;
    px.value[i] = type == 'T' ? uint16_t((i + 1) % px.present.size()) : value;
    px.aux[i] = 8;
  }
  return TSpriteRecord{std::move(extra), w, h, EncodeSpriteStream(type, px)};
}

// Picture i, counted from 0, is 2 + i wide, and its first two extra values, -i and -2, are its hot
// spot. GetPic counts from 1, so GetPic(4) is i = 3, with width 5 and hotX -3. The differing
// widths show which record a test was given.
TSpriteSetFile TestSpriteSet(char type, int count) {
  TSpriteSetFile s;
  s.name = "test";
  s.type = type;
  for (int i = 0; i < count; ++i) s.pictures.push_back(SetRecord(type, uint16_t(2 + i), 3, {int16_t(-i), -2, 7, 8, 9}));
  return s;
}

TEST(SpriteSetFiles, ReadPicturesAliasesAndHotSpots) {
  MemoryFiles mem;
  TSpriteSetFile s = TestSpriteSet('Z', 6);
  s.pictures[1] = TSpriteRecord{{}, 0, 5, {}};  // width 0: no pixel data
  auto bytes = WriteSpriteSetFile(s);
  bytes[6 + 4] = 'z';  // lower-case type letter
  mem.files["people\\a.gmz"] = bytes;
  // Entry k belongs to picture k + 1 and 0 means no alias, so the 3 at index 4 makes picture 5 the
  // same object as picture 3.
  mem.files["people\\a.fst"] = WriteAliasTable({0, 0, 0, 0, 3, 0});
  TPicSet set("people\\a.gmz", "people\\a.fst");
  ASSERT_TRUE(set.loaded) << set.error;
  EXPECT_EQ(set.type, 'Z');
  EXPECT_EQ(set.name, "people\\a.gmz");
  EXPECT_EQ(set.Count(), 6);
  EXPECT_EQ(set.GetPic(5), set.GetPic(3));
  EXPECT_EQ(set.GetPic(2)->width, 0);
  EXPECT_EQ(set.GetPic(2)->dataSize, 0);
  EXPECT_EQ(set.GetPic(4)->width, 5);  // the record after the empty one is read in its place
  EXPECT_EQ(set.GetPic(4)->hotX, -3);
  // A number past the last picture still yields a pointer that can be followed, to a picture that
  // is not loaded.
  EXPECT_FALSE(set.GetPic(7)->IsLoaded());
  TExtraCursor cur = TExtraCursor::Of(set.GetPic(4));
  int16_t a, b, c;
  // The extras of picture 4 are -3, -2, 7, 8, 9: the skip passes the hot spot and the triple uses
  // up the rest, so the next pair has nothing left to read.
  SkipExtraPair(cur);
  ReadExtraTriple(cur, a, b, c);
  EXPECT_EQ(std::vector<int16_t>({a, b, c}), std::vector<int16_t>({7, 8, 9}));
  ReadExtraPair(cur, a, b);
  EXPECT_EQ(a, 0);  // past the end: zeros
  TPic p;
  p.hotX = -10;
  p.hotY = -20;
  p.width = 30;
  p.height = 40;
  // The hot spot is added to the anchor, then the size to that corner: 100 - 10 = 90 and 90 + 30 =
  // 120 across, 80 and 120 down.
  EXPECT_EQ(p.GetRect(100, 100), (TRect{90, 80, 120, 120}));
}

TEST(SpriteSetFiles, OldDepthFormatWarnsAndMissingFilesStayEmpty) {
  MemoryFiles mem;
  TSpriteSetFile s = TestSpriteSet('Z', 1);
  s.dotFlag = false;
  mem.files["old.gmz"] = WriteSpriteSetFile(s);
  TPicSet old("old.gmz");
  EXPECT_TRUE(old.loaded);
  ASSERT_FALSE(mem.log.empty());
  EXPECT_EQ(mem.log.back(), "13 *** WARNING *** File \"old.gmz\" contains OLD ZBUFFER");
  // An absent file is not damage: the set stays empty with no error text, so a caller has to check
  // loaded to notice it.
  TPicSet missing("none.gmz");
  EXPECT_FALSE(missing.loaded);
  EXPECT_EQ(missing.name, "unknow");
  EXPECT_EQ(missing.Count(), 0);
  EXPECT_TRUE(missing.error.empty());
  EXPECT_TRUE(LoadPicPalette16("none.p16").empty());
}

TEST(SpriteSetFiles, DamagedFilesAreErrorsNamingTheFile) {
  MemoryFiles mem;
  const auto good = WriteSpriteSetFile(TestSpriteSet('X', 3));
  // every truncation is refused
  for (size_t cut = 0; cut < good.size(); ++cut) {
    // Cut 0 is an empty file that exists, which must give an error, unlike a missing one. The full
    // length is left out of the loop because that file is valid.
    mem.files["cut.gmx"] = TFileBytes(good.begin(), good.begin() + long(cut));
    TPicSet set("cut.gmx");
    EXPECT_FALSE(set.loaded) << cut;
    EXPECT_NE(set.error.find("sprite set \"cut.gmx\" is damaged"), std::string::npos) << set.error;
  }
  // a T token naming a pixel outside its picture
  TSpriteSetFile t = TestSpriteSet('T', 1);
  // A 2 x 3 picture has pixels 0 to 5, and 0x40 is 64. Drawing uses these values to pick
  // background pixels, so the set has to be refused at load.
  t.pictures[0].data[4 * 3] = 0x40;
  mem.files["bad.gmt"] = WriteSpriteSetFile(t);
  TPicSet badT("bad.gmt");
  EXPECT_FALSE(badT.loaded);
  EXPECT_NE(badT.error.find("token"), std::string::npos) << badT.error;
  // an alias naming a picture beyond the set
  mem.files["al.gmx"] = good;
  // Picture 2 is sent to picture 9 of a set of three. The message must name the set file, although
  // the alias table holds the bad number.
  mem.files["al.fst"] = WriteAliasTable({0, 9, 0});
  TPicSet badAlias("al.gmx", "al.fst");
  EXPECT_FALSE(badAlias.loaded);
  EXPECT_NE(badAlias.error.find("al.gmx"), std::string::npos);
}

TEST(SpriteSetFiles, ASetsTurn555OnlyInTheirColourWords) {
  MemoryFiles mem;
  TSpriteSetFile s;
  s.type = 'A';
  TSpritePixels px;
  px.Resize(3, 1);
  px.present = {0, 1, 1};
  px.value = {0, 0xFFFF, 0x8421};
  px.aux = {0, 8, 4};
  s.pictures.push_back({{}, 3, 1, EncodeSpriteStream('A', px)});
  mem.files["a.gma"] = WriteSpriteSetFile(s);
  // The conversion happens while a set is loaded, so the global flag must be set before each
  // constructor. It is restored before set555 is inspected, as the loaded data no longer depends
  // on it.
  const bool saved = IsDisplay565;
  IsDisplay565 = true;
  EXPECT_EQ(TPicSet("a.gma").GetPic(1)->data, s.pictures[0].data);
  IsDisplay565 = false;
  TPicSet set555("a.gma");
  IsDisplay565 = saved;
  const auto& d = set555.GetPic(1)->data;
  // The colour words sit at bytes 2-3 and 5-6, low byte first. The bytes d[0] and d[1] are not
  // colours and must come through unchanged.
  ASSERT_EQ(d.size(), 7u);
  EXPECT_EQ(d[0], 1);
  EXPECT_EQ(d[1], 0x88);
  EXPECT_EQ(uint16_t(d[2] | d[3] << 8), Color565To555(0xFFFF));
  EXPECT_EQ(uint16_t(d[5] | d[6] << 8), Color565To555(0x8421));
}

TEST(SpriteSetDrawing, EntryPointsPickTheBlitterOfTheType) {
  MemoryFiles mem;
  mem.files["z.gmz"] = WriteSpriteSetFile(TestSpriteSet('Z', 1));
  mem.files["x.gmx"] = WriteSpriteSetFile(TestSpriteSet('X', 1));
  mem.files["t.gmt"] = WriteSpriteSetFile(TestSpriteSet('T', 2));
  TPicSet z("z.gmz"), x("x.gmx"), t("t.gmt");
  // With one colour in every entry a drawn pixel is 0x0F0F whatever its index, while an untouched
  // one keeps the 1 from ClearLayer.
  std::vector<uint16_t> table(512, 0x0F0F);
  TLayer* layer = NewLayerZ(8, 8);
  ClearLayer(layer, 1);
  ClearLayerZBuffer(layer, 0xFF);
  // The hot spot (0, -2) puts the picture's top left corner at (2, 2), so the pixel read next
  // would change if anything were drawn.
  z.DrawPic(layer, 2, 4, 1, table.data());  // Z needs the depth entry point
  EXPECT_EQ(LayerGetPixel(layer, 2, 2), 1);
  x.DrawPicZ(layer, 2, 4, 1, table.data(), 5);  // X draws without a depth test
  EXPECT_EQ(LayerGetPixel(layer, 2, 2), 0x0F0F);
  // T: the background displaced, and nothing when the clipped area exceeds the scratch buffer
  for (int cx = 0; cx < 8; ++cx) LayerPutPixel(layer, cx, 0, uint16_t(100 + cx));
  ASSERT_EQ(t.scratch.size(), 9u);  // widest 3 x tallest 3
  draw_tr(t.GetPic(1), layer, 0, 2);  // 2 x 3 at (0, 0): pixel i shows background pixel i + 1
  EXPECT_EQ(LayerGetPixel(layer, 0, 0), 101);
  // The 2 x 3 picture needs 6 entries and now finds 4, so nothing is drawn; a draw would have
  // replaced the 7 with the neighbouring pixel.
  t.scratch.resize(4);
  LayerPutPixel(layer, 0, 0, 7);
  draw_tr(t.GetPic(1), layer, 0, 2);
  EXPECT_EQ(LayerGetPixel(layer, 0, 0), 7);
  FreeLayer(layer);
}

// Each type goes from PNG folder to set, to disk and back, to a new folder and to a set again. Set
// files are compared, not pictures, so the first encoding may round the soft edges as long as the
// second pass changes nothing more.
TEST(SpriteFolders, EncodeDumpEncodeGivesTheSameFiles) {
  const std::string dir = test::UniqueTempDir();
  for (char type : {'A', 'E', 'S', 'X', 'Z', 'T'}) {
    // pictures drawn in RGBA with soft edges
    const std::string src = dir + "/src" + type;
    std::filesystem::create_directories(src);
    std::string listing = std::string("set ") + type + "\nname \"round trip\"\n";
    for (int n = 1; n <= 3; ++n) {
      TRgbaImage img;
      img.width = 9 + n;
      img.height = 7;
      img.rgba.assign(size_t(img.width * img.height * 4), 0);
      for (int y = 0; y < img.height; ++y)
        for (int xx = 0; xx < img.width; ++xx) {
          uint8_t* p = &img.rgba[size_t(4 * (y * img.width + xx))];
          // Steps from the centre: up to 3 is opaque, 4 and 5 are half covered, more is
          // transparent. In the 10 x 7 picture the corner (0, 0) has 5 + 3 = 8. The largest
          // distance is 9, in the 12-wide picture, so blue goes no lower than 200 - 40 * 4 = 40
          // and cannot wrap.
          const int d = std::abs(xx - img.width / 2) + std::abs(y - 3);
          p[0] = uint8_t(type == 'T' ? 126 + xx % 3 : 40 * n);
          p[1] = uint8_t(type == 'T' ? 127 + y % 2 : 128);
          p[2] = uint8_t(200 - 40 * (d / 2));
          p[3] = uint8_t(d > 5 ? 0 : d > 3 ? 100 : 255);
        }
      std::string why;
      ASSERT_TRUE(WritePngFile(src + "/p" + std::to_string(n) + ".png", img, why)) << why;
      // The 4 after "extra" is the count of the values that follow it.
      listing += "picture p" + std::to_string(n) + ".png " + std::to_string(img.width) + " 7 extra 4 -5 -6 1 " +
                 std::to_string(n) + "\n";
    }
    listing += "alias 3 1\n";
    WriteDiskFile(src + "/sprites.txt", reinterpret_cast<const uint8_t*>(listing.data()), listing.size());
    TSpriteSetBundle first, again, back;
    std::string why;
    ASSERT_TRUE(EncodeSpriteSetFromFolder(src, 0, first, why)) << type << ": " << why;
    const std::string setPath = dir + "/set" + type + ".gm" + char(std::tolower(type));
    ASSERT_TRUE(WriteSpriteSetBundle(setPath, first, why)) << why;
    ASSERT_TRUE(ReadSpriteSetBundle(setPath, back, why)) << why;
    ASSERT_TRUE(DumpSpriteSetToFolder(back, dir + "/dump" + type, why)) << why;
    ASSERT_TRUE(EncodeSpriteSetFromFolder(dir + "/dump" + type, 0, again, why)) << why;
    EXPECT_EQ(WriteSpriteSetFile(again.set), WriteSpriteSetFile(first.set)) << type;
    EXPECT_EQ(again.aliases, first.aliases) << type;
    EXPECT_EQ(again.palette, first.palette) << type;
    EXPECT_EQ(first.aliases, (std::vector<int16_t>{0, 0, 1}));
    EXPECT_EQ(first.set.pictures[1].extra, (std::vector<int16_t>{-5, -6, 1, 2}));
  }
  // a listing that names a picture of the wrong size is refused with its line
  const std::string bad = dir + "/bad";
  std::filesystem::create_directories(bad);
  // The image is 2 x 2 while the second line of the listing claims 3 x 3.
  TRgbaImage img{2, 2, std::vector<uint8_t>(16, 255)};
  std::string why;
  WritePngFile(bad + "/a.png", img, why);
  const std::string listing = "set X\npicture a.png 3 3 extra 0\n";
  WriteDiskFile(bad + "/sprites.txt", reinterpret_cast<const uint8_t*>(listing.data()), listing.size());
  TSpriteSetBundle b;
  EXPECT_FALSE(EncodeSpriteSetFromFolder(bad, 0, b, why));
  EXPECT_NE(why.find("line 2"), std::string::npos) << why;
}

}  // namespace
}  // namespace zk

namespace zk {
namespace {

// The tool's round trip on a set of the sample game: dumped to PNG and encoded again, byte for byte.
TEST(SpriteFolders, ZktoolDumpsAndEncodesASampleSet) {
  const std::string set = std::string(ZK_BINARY_DIR) + "/generated/Data1/people/am_soldier_m.gmz";
  ASSERT_TRUE(ReadDiskFile(set)) << "the sample game's sprite sets are not built";
  const std::string dir = test::UniqueTempDir();
  const std::string tool = ZK_TOOL_PATH;
  ASSERT_EQ(std::system((tool + " sprites dump " + set + " " + dir + "/pictures >/dev/null").c_str()), 0);
  EXPECT_TRUE(std::filesystem::exists(dir + "/pictures/0072.png"));
  ASSERT_EQ(std::system((tool + " sprites encode " + dir + "/pictures " + dir + "/again.gmz >/dev/null").c_str()), 0);
  EXPECT_EQ(ReadDiskFile(dir + "/again.gmz"), ReadDiskFile(set));
  // The palette lies beside the set under the same stem: the 4 characters of ".gmz" are dropped
  // and ".p16" is added.
  EXPECT_EQ(ReadDiskFile(dir + "/again.p16"), ReadDiskFile(set.substr(0, set.size() - 4) + ".p16"));
  EXPECT_NE(std::system((tool + " sprites dump " + dir + "/none.gmz " + dir + "/x 2>/dev/null").c_str()), 0);
}

}  // namespace
}  // namespace zk

namespace zk {
namespace {

// A PNG file of a declared size and no pixels: the signature, the header and an empty data chunk.
std::vector<uint8_t> PngHeaderOnly(uint32_t width, uint32_t height) {
  // The header chunk starts with its length, 13, and has its type at offset 12. The 13 bytes are
  // the two 4-byte sizes, highest byte first, and the 5 bytes added after them.
  std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(v >> shift));
  for (uint8_t b : {8, 6, 0, 0, 0}) bytes.push_back(b);  // 8-bit RGBA, no interlace
  // Appends the checksum of everything from start to the end, so it must run as soon as a chunk's
  // data is complete. A PNG checksum covers the type and the data but not the length, so start is
  // the offset of the type field.
  auto endChunk = [&bytes](size_t start) {
    const uint32_t crc = BufferCrc32(bytes.data() + start, bytes.size() - start);
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(crc >> shift));
  };
  endChunk(12);
  // An empty data chunk: the reader looks at the header up to the first one.
  bytes.insert(bytes.end(), {0, 0, 0, 0, 'I', 'D', 'A', 'T'});
  endChunk(bytes.size() - 4);
  return bytes;
}

TEST(PngFiles, AHugeDeclaredSizeIsRefusedBeforeThePixelsAreMade) {
  const std::string dir = test::UniqueTempDir();
  // At 4 bytes a pixel this would need 40,000,000,000 bytes, so the size has to be judged from the
  // header alone.
  const std::vector<uint8_t> huge = PngHeaderOnly(100000, 100000);
  WriteDiskFile(dir + "/huge.png", huge.data(), huge.size());
  TRgbaImage image;
  std::string why;
  EXPECT_FALSE(ReadPngFile(dir + "/huge.png", image, why));
  EXPECT_NE(why.find("it is 100000 x 100000 pixels, more than a picture may have"), std::string::npos) << why;
  EXPECT_TRUE(image.rgba.empty());
}

// zktool sprites encode never writes onto the folder it reads, and a damaged companion picture is an
// error naming it, never passed over.
TEST(SpriteFolders, ZktoolEncodeRefusesItsInputsAndDamagedPictures) {
  const std::string dir = test::UniqueTempDir();
  const std::string src = dir + "/src";
  std::filesystem::create_directories(src);
  TRgbaImage img{2, 2, std::vector<uint8_t>(16, 255)};
  std::string why;
  ASSERT_TRUE(WritePngFile(src + "/a.png", img, why)) << why;
  const std::string listing = "set X\npicture a.png 2 2 extra 0\n";
  WriteDiskFile(src + "/sprites.txt", reinterpret_cast<const uint8_t*>(listing.data()), listing.size());
  const auto picture = ReadDiskFile(src + "/a.png");
  ASSERT_TRUE(picture);
  const std::string tool = ZK_TOOL_PATH;
  // Runs the tool and returns the status from pclose, 0 for success. Error output is merged into
  // the pipe so that out holds the messages, and the pipe is read to its end before it is closed
  // so the tool can finish writing.
  auto encode = [&](const std::string& set, std::string& out) {
    FILE* p = popen((tool + " sprites encode " + src + " " + set + " 2>&1").c_str(), "r");
    out.clear();
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    return pclose(p);
  };
  std::string out;
  // The third path is another spelling of a.png, so comparing the paths as text would not be
  // enough.
  for (const std::string& input : {src + "/sprites.txt", src + "/a.png", src + "/../src/a.png"}) {
    EXPECT_NE(encode(input, out), 0) << input;
    EXPECT_NE(out.find("is also an input"), std::string::npos) << out;
  }
  EXPECT_EQ(ReadDiskFile(src + "/sprites.txt"), TFileBytes(listing.begin(), listing.end()));
  EXPECT_EQ(ReadDiskFile(src + "/a.png"), picture);

  // The extension and the listing's set type must agree.
  EXPECT_NE(encode(dir + "/out.gma", out), 0);
  EXPECT_NE(out.find("sprites.txt line 1: the set type is X, but the set file's extension is for type A"), std::string::npos)
      << out;
  EXPECT_FALSE(std::filesystem::exists(dir + "/out.gma"));
  // The same folder encodes under the right extension, so the failures below come from the damaged
  // companions.
  ASSERT_EQ(encode(dir + "/out.gmx", out), 0) << out;

  // Damaged ".data.png" and ".depth.png" companions.
  TFileBytes cut(picture->begin(), picture->begin() + long(picture->size() / 2));
  TFileBytes badCrc = *picture;
  // 8 signature bytes, 4 of length, 4 of type and 13 of data put this checksum at byte 29.
  badCrc[29] ^= 0xFF;  // the header chunk's checksum
  const std::pair<std::string, TFileBytes> damaged[] = {
      {"a.data.png", cut}, {"a.data.png", badCrc}, {"a.data.png", {'n', 'o', 't', ' ', 'P', 'N', 'G'}}, {"a.depth.png", cut}};
  for (const auto& [name, bytes] : damaged) {
    std::filesystem::remove(src + "/a.data.png");
    WriteDiskFile(src + "/" + name, bytes.data(), bytes.size());
    EXPECT_NE(encode(dir + "/out2.gmx", out), 0) << name;
    EXPECT_NE(out.find("sprites.txt line 2: cannot read \"" + src + "/" + name + "\""), std::string::npos) << out;
    // Each case must leave no companion behind, or a bad a.data.png could be reported when
    // a.depth.png is the one being tested.
    std::filesystem::remove(src + "/" + name);
  }
  EXPECT_FALSE(std::filesystem::exists(dir + "/out2.gmx"));
}

}  // namespace
}  // namespace zk
