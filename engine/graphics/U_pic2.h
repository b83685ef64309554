// Sprite sets and their pictures: a sprite-set file (".gma", ".gms", ".gmx", ".gmz", ".gmq",
// ".gmt") with its alias table (".fst") read into a TPicSet of TPic pictures, the 16-bit palettes
// (".p16"), and the drawing entry points that pick the blitter of a picture's set type.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/ULog.h"
#include "engine/graphics/Geometry.h"
#include "engine/graphics/Layers.h"

namespace zk {

class TPicSet;

// The checked picture operations of the editor: with the checks on, a picture number beyond a
// set's count, a missing or floating target layer, a target without a depth buffer or a set type
// the drawing does not know is an internal error. The operation then draws nothing (GetPic gives
// picture 0) and the error, naming this module and line, goes to the reporter once per distinct
// text, so that a picture drawn on every frame is not reported on every frame. The game leaves
// the checks off and is lenient.
void SetPictureChecks(bool on, std::function<void(const std::string&)> reporter = nullptr);
bool PictureChecksOn();

// A 512-entry palette of display colours: 0-255 the picture's colours, 256-511 their shaded half.
using TPalette16 = std::vector<uint16_t>;
constexpr int kPaletteEntries = 512;

struct TPic {
  bool loaded = false;
  uint16_t width = 0, height = 0;
  int16_t hotX = 0, hotY = 0;
  int32_t dataSize = 0;
  int16_t alias = 0;
  std::vector<uint8_t> extra;  // extra data bytes (16-bit values), starting with the hot spot
  std::vector<uint8_t> data;   // packed pixel stream
  std::vector<uint32_t> rowStarts;  // A pictures: where each row of the stream starts (ARowStarts)
  TPicSet* owner = nullptr;
  char type = 0;

  bool IsLoaded() const { return loaded; }
  const std::vector<uint8_t>& GetExtra() const { return extra; }
  TRect GetRect(int32_t x, int32_t y) const;

  void draw_pic(TLayer* layer, int32_t x, int32_t y, const uint16_t* table) const;
  void draw_picz(TLayer* layer, int32_t x, int32_t y, const uint16_t* table, int32_t depth) const;
  void draw_piczup(TLayer* layer, int32_t x, int32_t y, const uint16_t* table, int32_t depth, int32_t second,
                   int32_t mode) const;
  void draw_picz_v(TLayer* layer, int32_t x, int32_t y, const uint16_t* table, int32_t depth, int32_t& drawn,
                   int32_t& hidden) const;
  void draw_pichalf(TLayer* layer, int32_t x, int32_t y, const uint16_t* table) const;
};

// T pictures: the layer's own background, displaced.
void draw_tr(const TPic* pic, TLayer* layer, int32_t x, int32_t y);
// Any picture drawn as a Z picture on a floating layer (clears the Z variant flag first).
void DrawFloatZPic(const TPic* pic, TLayer* layer, int32_t x, int32_t y, const uint16_t* table, int32_t depth);
// The global Z variant flag: Z pictures drawn with a non-negative depth tint through water.
void SetZDrawVariant(uint8_t flag);
extern uint8_t ZDrawVariant;

class TPicSet {
 public:
  // Loads the alias table first when its name is given, then the set file.
  explicit TPicSet(const std::string& name, const std::string& aliasName = std::string());
  ~TPicSet();
  TPicSet(const TPicSet&) = delete;
  TPicSet& operator=(const TPicSet&) = delete;

  bool load_fstfile(const std::string& fileName);
  bool load_picfile(const std::string& fileName);

  TPic* GetPic(uint32_t n);
  int32_t Count() const { return int32_t(pictures_.size()) - 1; }
  // The bytes the set holds: its pictures' records, pixel streams, extra data and row tables.
  int64_t MemorySize() const;

  void DrawPic(TLayer* layer, int32_t x, int32_t y, uint32_t n, const uint16_t* table);
  void DrawPicZ(TLayer* layer, int32_t x, int32_t y, uint32_t n, const uint16_t* table, int32_t depth);
  void DrawPicMode(TLayer* layer, int32_t x, int32_t y, uint32_t n, const uint16_t* table, int32_t depth,
                   int32_t second, int32_t mode);
  void DrawPicZV(TLayer* layer, int32_t x, int32_t y, uint32_t n, const uint16_t* table, int32_t depth,
                 int32_t& drawn, int32_t& hidden);

  char type = 0;
  std::string creationName, fileName;
  std::vector<int16_t> aliases;  // entries 1..N at 0..N-1; empty: none
  bool hasAliases = false;
  std::vector<uint16_t> scratch;  // T sets
  bool dotFlag = false, gFlag = false;
  std::string name = "unknow";
  bool loaded = false;
  // Why the file could not be used (damaged or a damaged alias table), naming the file; empty
  // when it was read or is simply missing.
  std::string error;

 private:
  std::vector<std::unique_ptr<TPic>> pictures_;
};

// The registry of live sets; describes a set as "TPicSet: " and its name on log channel 9.
class TPSlog : public TObjLog {
 public:
  TPSlog();
  void Describe(const void* object) override;
};
TPSlog& PicSetLog();

// A ".p16" palette: up to 512 colours (565 in the file), converted to 555 on a 555 display and
// gamma-corrected (entries 0-255 only); empty when the file is missing.
TPalette16 LoadPicPalette16(const std::string& fileName);
uint16_t Color565To555(uint16_t colour);

// Readers of 16-bit values from a picture's extra data; a cursor of none reads zeros.
struct TExtraCursor {
  const uint8_t* p = nullptr;
  const uint8_t* end = nullptr;
  static TExtraCursor Of(const TPic* pic);
};
void ReadExtraPair(TExtraCursor& cursor, int16_t& a, int16_t& b);
void ReadExtraTriple(TExtraCursor& cursor, int16_t& a, int16_t& b, int16_t& c);
void SkipExtraPair(TExtraCursor& cursor);

}  // namespace zk
