// The editor's terrain texture set ("textures\textures.gmg"), the two-colour patterns of
// "textures\dummy.dat" and the table of pattern slots the map view's plain ground drawing fetches
// its shaded terrain patterns from.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zk::editor {

// One texture of the named set.
struct TTexture {
  uint16_t width = 0, height = 0;
  std::array<uint32_t, 256> palette{};    // red, green, blue, unread byte (red lowest)
  std::array<uint16_t, 256> palette16{};  // the same packed into display colours
  uint8_t stored[2] = {0, 0};             // the two bytes kept with the texture
  std::string name;
  std::vector<uint8_t> pixels;            // width x height palette indices
};

// A pattern slot: the source picture repeated over (width + 20) x (height + 30) pixels, so that a
// hex span may start anywhere inside it.
struct TTexturePattern {
  uint16_t slot = 0;
  uint16_t width = 0, height = 0, pitch = 0;
  std::array<uint16_t, 256> palette16{};
  std::array<uint32_t, 256> palette{};
  std::vector<uint8_t> pixels;
};

constexpr int kTexturePatternSlots = 1024;  // slots 1 .. 1023; slot 0 is never used
constexpr int kMaxTextures = 1024;
constexpr int kDummyPatternCount = 37;

// The display colour of 8-bit channels: each limited to 0..255 when their sum is above 20.
uint16_t PackColor16(double r, double g, double b);

// The named texture set read from the bytes of a textures.gmg file. Every size is checked against
// the file: a damaged file gives false and an error naming the file, and leaves `out` empty.
bool ParseTextureSet(const std::string& bytes, const std::string& fileName, std::vector<TTexture>& out,
                     std::string& error);
std::string EncodeTextureSet(const std::vector<TTexture>& textures);

// The patterns of a dummy.dat file (from byte 2 on): false with an error naming the file when a
// pattern runs past its end or fewer than `count` patterns are stored.
struct TTwoColourPattern {
  uint16_t width = 0, height = 0;
  std::vector<uint8_t> pixels;
};
bool ParseDummyPatterns(const std::string& bytes, const std::string& fileName, int count,
                        std::vector<TTwoColourPattern>& out, std::string& error);
std::string EncodeDummyPatterns(const std::vector<TTwoColourPattern>& patterns);

// The pattern table and the named set.
class TTerrainTextures {
 public:
  // Frees every slot and the named set, then loads "textures\" + name through the archive set; a
  // file that cannot be opened leaves the set empty; a damaged one also sets LastError.
  void LoadTextureSet(const std::string& name);
  void FreeTextureSet();
  const TTexture* FindTextureByName(const std::string& name) const;  // case-insensitive
  int AddTexturePattern(const std::string& name);                     // -1 when no texture has it
  int StorePattern(const TTwoColourPattern& p);                       // the slot, 0 when all are used
  int CloneTexturePattern(int slot);
  // A copy of the pattern with entry 0 lit and entry 1 shaded for height step `step` (0..6) on
  // hex side `side` (0..5); colour with red in the low byte.
  int ShadeTexturePattern(int slot, int step, int side, uint32_t colour);
  const TTexturePattern* GetTexturePattern(int slot) const;
  void FreeTexturePattern(int slot);
  int UsedSlots() const;

  // The whole build: the named set "textures.gmg", then the shaded patterns of every ground type
  // from "textures\dummy.dat". False when dummy.dat is missing or damaged (LastError says why).
  bool LoadTerrainTextures();
  // Slot of the flat pattern of ground type k (1..20), or of its pattern for step s (1..6) and
  // side m (0..5); 0 when not built.
  int FlatPattern(int ground) const;
  int ShadedPattern(int ground, int step, int side) const;

  const std::vector<TTexture>& Textures() const { return textures_; }
  std::string LastError;

 private:
  std::vector<TTexture> textures_;
  std::array<std::unique_ptr<TTexturePattern>, kTexturePatternSlots> slots_{};
  std::array<int, 16 + 36 * 21 + 6 * 7 + 6> shaded_{};  // the shaded-pattern table
  int FreeSlot() const;
};

TTerrainTextures& TerrainTextures();

}  // namespace zk::editor
