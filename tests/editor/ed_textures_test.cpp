// The terrain texture set and the two-colour patterns: damaged files are refused with an error
// naming the file, the shading of the patterns by step and side, the pattern slots.
#include "editor/map/EdTextures.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/foundation/tsoubor.h"
#include "engine/graphics/Colors.h"
#include "engine/world/RuleTables.h"

namespace zk::editor {
namespace {

// Makes small textures with predictable contents, which the tests encode, damage and parse back,
// or hand to the terrain texture set through a fake file loader. Palette entry i is red i, green
// 255 - i and blue i / 2, so a swapped channel shows up. Pixel values step by 7 and wrap at 256.
TTexture Texture(const std::string& name, uint16_t w, uint16_t h) {
  TTexture t;
  t.name = name;
  t.width = w;
  t.height = h;
  for (uint32_t i = 0; i < 256; ++i) t.palette[i] = i | (255 - i) << 8 | (i / 2) << 16;
  t.pixels.resize(size_t(w) * h);
  for (size_t i = 0; i < t.pixels.size(); ++i) t.pixels[i] = uint8_t(i * 7);
  return t;
}

TEST(TextureSet, ReadsBackWhatItWrites) {
  const std::string bytes = EncodeTextureSet({Texture("GRASS", 4, 3), Texture("sand", 2, 2)});
  std::vector<TTexture> read;
  std::string error;
  ASSERT_TRUE(ParseTextureSet(bytes, "textures\\textures.gmg", read, error)) << error;
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].name, "GRASS");
  EXPECT_EQ(read[0].pixels, Texture("GRASS", 4, 3).pixels);
  // Entry 10 of the helper's palette is 10, 245, 5. The 16-bit palette is not part of what the
  // helper fills in; it is derived when the set is parsed.
  EXPECT_EQ(read[1].palette16[10], PackColor16(10, 245, 5));
}

TEST(TextureSet, RefusesDamagedFilesNamingThem) {
  const std::string good = EncodeTextureSet({Texture("GRASS", 4, 3)});
  struct TCase {
    const char* what;
    std::string bytes;
  };
  std::string longName = good;
  // An 8-byte file header comes first, then the texture header, whose name field runs from byte 14
  // to 77. Filling all 64 bytes leaves no terminating zero.
  for (size_t i = 8 + 14; i < 8 + 78; ++i) longName[i] = 'x';
  std::string badPixels = good;
  badPixels[8 + 8] = 13;  // 13 pixel bytes for 4 x 3
  std::string badPalette = good;
  // The size is stored low byte first, so 0x10 and 0x04 read as 0x0410 = 1040, where 256 entries
  // of four bytes need 1024.
  badPalette[8 + 4] = 0x10;  // 1040 bytes of palette
  badPalette[8 + 5] = 0x04;
  std::string manyTextures = good;
  // The count now claims far more textures than the single one that follows.
  manyTextures[4] = char(0xFF);
  manyTextures[5] = char(0xFF);
  const TCase cases[] = {
      {"header", good.substr(0, 6)},       {"texture header", good.substr(0, 40)}, {"pixels", good.substr(0, good.size() - 1)},
      {"name", longName},                  {"pixel size", badPixels},             {"palette size", badPalette},
      {"texture count", manyTextures},
  };
  for (const TCase& c : cases) {
    std::vector<TTexture> read;
    std::string error;
    EXPECT_FALSE(ParseTextureSet(c.bytes, "textures\\textures.gmg", read, error)) << c.what;
    // The message must begin with the file's name, and a failed parse must hand over no textures,
    // not even those read before the damage.
    EXPECT_EQ(error.rfind("textures\\textures.gmg: ", 0), 0u) << c.what << ": " << error;
    EXPECT_TRUE(read.empty());
  }
}

TEST(DummyPatterns, RefusesAPatternRunningPastTheEnd) {
  std::vector<TTwoColourPattern> patterns(3, TTwoColourPattern{3, 2, std::vector<uint8_t>(6, 1)});
  const std::string bytes = EncodeDummyPatterns(patterns);
  std::vector<TTwoColourPattern> read;
  std::string error;
  EXPECT_TRUE(ParseDummyPatterns(bytes, "dummy.dat", 3, read, error)) << error;
  // Each pattern has 3 * 2 = 6 pixel bytes. With the last byte gone the first two are still whole,
  // so the error names the third, counting from 1.
  EXPECT_FALSE(ParseDummyPatterns(bytes.substr(0, bytes.size() - 1), "dummy.dat", 3, read, error));
  EXPECT_NE(error.find("dummy.dat: pattern 3"), std::string::npos) << error;
  EXPECT_FALSE(ParseDummyPatterns(bytes, "dummy.dat", 4, read, error));
  // The first call had filled the list, so a failed parse has to clear it.
  EXPECT_TRUE(read.empty());
}

class TexturePatterns : public testing::Test {
 protected:
  void SetUp() override {
    ResetDataFileHooks();
    // The loader looks names up in files, so a test adds, damages or removes a file by changing
    // the map. It captures this, which is why TearDown must reset the hooks before the fixture
    // goes away.
    GetDataFileHooks().LoadGameFile = [this](const std::string& name, std::string& bytes) {
      auto it = files.find(name);
      if (it == files.end()) return false;
      bytes = it->second;
      return true;
    };
    defgrounds = {};
    for (int k = 1; k <= 20; ++k) {
      defgrounds.grounds[k].name = "ground" + std::to_string(k);
      defgrounds.grounds[k].dummyColor = 144 | (112 << 8) | (80 << 16);
    }
    std::vector<TTwoColourPattern> p(kDummyPatternCount, TTwoColourPattern{4, 4, std::vector<uint8_t>(16, 0)});
    // One set pixel, at a place that moves with the index, tells neighbouring source pictures
    // apart.
    for (size_t i = 0; i < p.size(); ++i) p[i].pixels[i % 16] = 1;
    files["textures\\dummy.dat"] = EncodeDummyPatterns(p);
  }
  void TearDown() override {
    ResetDataFileHooks();
    // The texture set is a shared object, so its patterns are released before the next test loads
    // its own.
    TerrainTextures().FreeTextureSet();
    defgrounds = {};
  }
  std::map<std::string, std::string> files;
};

TEST_F(TexturePatterns, AMissingSetStillBuildsTheShadedPatterns) {
  TTerrainTextures& t = TerrainTextures();
  ASSERT_TRUE(t.LoadTerrainTextures()) << t.LastError;
  EXPECT_TRUE(t.Textures().empty());
  // That makes 777 slots; the 20 is the number of grounds named in SetUp.
  EXPECT_EQ(t.UsedSlots(), 1 + 20 * 37 + 36);
  // Step 0: both entries the dummy colour.
  const TTexturePattern* flat = t.GetTexturePattern(t.FlatPattern(3));
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(flat->palette[0], flat->palette[1]);
  // The dummy colour 144, 112, 80 with red in the lowest byte is 0x507090.
  EXPECT_EQ(flat->palette[0], 0x507090u);
  EXPECT_EQ(flat->pitch, 24);
  EXPECT_EQ(flat->pixels.size(), size_t(24) * 34);
  // The pattern repeats its source picture.
  EXPECT_EQ(flat->pixels[size_t(5) * 24 + 9], flat->pixels[size_t(1) * 24 + 1]);
  // Sides 0, 1, 5 are lighter than 2, 3, 4; the lit entry brightens and the shade darkens.
  const TTexturePattern* lit = t.GetTexturePattern(t.ShadedPattern(3, 4, 0));
  const TTexturePattern* dark = t.GetTexturePattern(t.ShadedPattern(3, 4, 3));
  ASSERT_TRUE(lit && dark);
  // Both patterns have ground 3 and step 4, so only the side can make the difference. 0x90 is the
  // red of the unshaded colour.
  EXPECT_GT(lit->palette[0] & 0xFF, dark->palette[0] & 0xFF);
  EXPECT_GT(lit->palette[0] & 0xFF, 0x90u);
  EXPECT_LT(lit->palette[1] & 0xFF, 0x90u);
}

TEST_F(TexturePatterns, ShadingLimitsEachChannel) {
  TTerrainTextures& t = TerrainTextures();
  ASSERT_TRUE(t.LoadTerrainTextures());
  const int slot = t.ShadeTexturePattern(t.FlatPattern(1), 6, 0, 200 | 10 << 8);
  const TTexturePattern* p = t.GetTexturePattern(slot);
  ASSERT_NE(p, nullptr);
  // Red 200 brightened by step 6 would pass 255 and is held there, without spilling into green.
  // Blue starts at 0 and stays 0.
  EXPECT_EQ(p->palette[0] & 0xFF, 255u);
  EXPECT_EQ(p->palette16[0], PackColor16(255, (p->palette[0] >> 8) & 0xFF, 0));
  // Past slot 1023 nothing more is stored.
  while (t.CloneTexturePattern(slot) != 0) {
  }
  EXPECT_EQ(t.UsedSlots(), kTexturePatternSlots - 1);
  // Zero means that no slot was left, and asking again gives the same answer without storing
  // anything.
  EXPECT_EQ(t.CloneTexturePattern(slot), 0);
}

TEST_F(TexturePatterns, FindsTexturesByNameIgnoringCase) {
  files["textures\\textures.gmg"] = EncodeTextureSet({Texture("GRASS", 4, 3)});
  TTerrainTextures& t = TerrainTextures();
  ASSERT_TRUE(t.LoadTerrainTextures());
  ASSERT_NE(t.FindTextureByName("Grass"), nullptr);
  EXPECT_EQ(t.FindTextureByName("rock"), nullptr);
  EXPECT_GT(t.AddTexturePattern("grass"), 0);
  // An unknown name gives -1, which is distinct from the positive slot numbers of patterns that
  // were added.
  EXPECT_EQ(t.AddTexturePattern("rock"), -1);
  // A damaged set leaves the set empty and says why; the patterns are built all the same.
  files["textures\\textures.gmg"].resize(30);
  // Thirty bytes end inside the first texture's header. Loading still succeeds because the
  // patterns come from dummy.dat; without that file, as below, it fails.
  EXPECT_TRUE(t.LoadTerrainTextures());
  EXPECT_TRUE(t.Textures().empty());
  EXPECT_NE(t.LastError.find("textures\\textures.gmg"), std::string::npos);
  files.erase("textures\\dummy.dat");
  EXPECT_FALSE(t.LoadTerrainTextures());
}

TEST(PackColor16, LimitsBrightColoursAndPacksByDisplay) {
  // The display format is a global, so it is put back at the end for the other tests.
  const bool was = IsDisplay565;
  IsDisplay565 = true;
  // Red is limited to 255 first, which gives 31 in the top five bits.
  EXPECT_EQ(PackColor16(300, 0, 0), uint16_t(31 * 2048));
  // Red and blue drop three bits and green only two, so 8 becomes 1, 2 and 1.
  EXPECT_EQ(PackColor16(8, 8, 8), uint16_t(2048 + 2 * 32 + 1));
  IsDisplay565 = false;
  // With five bits for each channel, white fills 15 bits and the top bit stays clear.
  EXPECT_EQ(PackColor16(255, 255, 255), uint16_t(0x7FFF));
  IsDisplay565 = was;
}

}  // namespace
}  // namespace zk::editor
