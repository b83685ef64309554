/*
 * Plays films made of character cells: a film is a list of frames, each a run-length packed grid
 * of glyph codes drawn with a bitmap font. Loading checks the whole file and unpacks every frame
 * once without keeping the cells; drawing unpacks the chosen frame again and copies glyphs into a
 * 16-bit layer. The font is loaded separately from the film, and its glyphs must be in place
 * before frames are drawn.
 */
#include "engine/media/MAsciiVideo.h"

#include <algorithm>
#include <cstring>

#include "engine/foundation/Global.h"
#include "engine/graphics/Colors.h"

namespace zk {

namespace {

uint16_t FrmU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// The top byte is widened before its shift so that it cannot overflow a signed int.
uint32_t FrmU32(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16) | uint32_t(p[3]) << 24; }

}  // namespace

// A plain byte is one cell; kCellRun is followed by a count and a code. A count of 3 returns the
// code now and leaves 2 repeats for later calls, while a count of 0 still yields one cell. A cell
// whose code equals kCellRun can only be written as a run.
bool TCellReader::Next(uint8_t& code) {
  if (repeat_ > 0) {
    --repeat_;
    code = last_;
    return true;
  }
  if (p_ >= end_) return false;
  const uint8_t b = *p_++;
  if (b != kCellRun) {
    code = b;
    return true;
  }
  if (end_ - p_ < 2) return false;
  repeat_ = p_[0];
  last_ = p_[1];
  p_ += 2;
  repeat_ = std::max(repeat_ - 1, 0);
  code = last_;
  return true;
}

// Accepts uncompressed 24 or 32 bit bitmaps and returns null for anything else. The caller must
// free the layer.
TLayer* DecodeBitmapFile(const std::vector<uint8_t>& b) {
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return nullptr;
  const uint32_t offset = FrmU32(&b[10]);
  const int32_t w = int32_t(FrmU32(&b[18]));
  int32_t h = int32_t(FrmU32(&b[22]));
  const uint16_t bits = FrmU16(&b[28]);
  const uint32_t compression = FrmU32(&b[30]);
  if ((bits != 24 && bits != 32) || compression != 0 || w <= 0 || w > 4096 || h == 0 || h < -4096 || h > 4096)
    return nullptr;
  const bool bottomUp = h > 0;
  h = std::abs(h);
  // Rows are padded to four bytes: 5 pixels of 24 bits take 15 bytes, stored as 16.
  const size_t rowBytes = (size_t(w) * (bits / 8) + 3) / 4 * 4;
  // The offset is tested first so that the unsigned subtraction cannot wrap.
  if (offset > b.size() || rowBytes * size_t(h) > b.size() - offset) return nullptr;
  TLayer* layer = NewImageLayer(w, h);
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = &b[offset + rowBytes * size_t(bottomUp ? h - 1 - y : y)];
    uint16_t* out = layer->Row(y);
    for (int x = 0; x < w; ++x, row += bits / 8) out[x] = RGBToColor16(row[2], row[1], row[0]);
  }
  return layer;
}

// Glyphs lie 16 to a row, so glyph 35 is in row 2, column 3. The bitmap's size is not tested here;
// LoadFont does that before calling.
void TAsciiPlayer::SetFont(const TLayer* bitmap) {
  for (int g = 0; g < kGlyphCount; ++g)
    for (int line = 0; line < kGlyphHeight; ++line)
      std::memcpy(Glyphs[g][line], bitmap->Row((g / 16) * kGlyphHeight + line) + (g % 16) * kGlyphWidth,
                  sizeof Glyphs[g][line]);
}

bool TAsciiPlayer::LoadFont(const std::string& name) {
  FontName = name;
  TLayer* bitmap = DecodeBitmapFile(GameLoadBitmap("intro\\" + name));
  const bool ok = bitmap && bitmap->width == 16 * kGlyphWidth && bitmap->height == 14 * kGlyphHeight;
  if (ok) SetFont(bitmap);
  FreeLayer(bitmap);
  return ok;
}

// When the file cannot be read, no frames remain and Error stays empty; a damaged film sets Error.
bool TAsciiPlayer::Load(const std::string& fileName) {
  Frames.clear();
  Error.clear();
  FileName = fileName;
  std::vector<uint8_t> bytes;
  if (!GameReadFile(fileName, bytes)) return false;
  return LoadBytes(bytes, fileName);
}

// The layout is a frame count, the frames and a four-byte end mark. Each frame has a 13-byte
// header, its data and four trailing bytes. Loading is all or nothing: a failure drops the frames
// already read.
bool TAsciiPlayer::LoadBytes(const std::vector<uint8_t>& bytes, const std::string& fileName) {
  Frames.clear();
  Error.clear();
  FileName = fileName;
  auto fail = [&](const std::string& what) {
    Frames.clear();
    Error = "The film \"" + fileName + "\" is damaged: " + what;
    return false;
  };
  const size_t size = bytes.size();
  const uint8_t* b = bytes.data();
  if (size < 8) return fail("the file is too short for its header");
  const uint32_t n = FrmU32(b);
  // A frame takes at least 17 bytes besides its data.
  if (n > kFrmMaxFrames || n > (size - 8) / 17)
    return fail("frame count " + std::to_string(n) + " is larger than the file holds");
  size_t at = 4;
  Frames.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    const std::string frameName = "frame " + std::to_string(i) + ": ";
    if (size - at < 13) return fail(frameName + "the file ends inside it");
    TAsciiFrame f;
    f.mode = b[at + 4];
    f.columns = FrmU16(b + at + 5);
    f.rows = FrmU16(b + at + 7);
    const uint32_t length = FrmU32(b + at + 9);
    at += 13;
    // The order matters: once the length is known to fit, the last subtraction cannot wrap, and
    // four bytes must still follow the data.
    if (length > kFrmMaxFrameData || length > size - at || size - at - length < 4)
      return fail(frameName + "its data length " + std::to_string(length) + " does not fit the file");
    f.data.assign(b + at, b + at + length);
    at += length + 4;
    TCellReader cells(f.data.data(), f.data.size());
    uint8_t code = 0;
    // A trial unpacking proves that the data fill the grid; the product is taken in 64 bits
    // because both sides may reach 65535.
    for (uint64_t c = 0, total = uint64_t(f.columns) * f.rows; c < total; ++c)
      if (!cells.Next(code)) return fail(frameName + "its data end before its " + std::to_string(total) + " cells");
    Frames.push_back(std::move(f));
  }
  if (size - at < 4) return fail("the end mark is missing");
  return true;
}

// A glyph is drawn whole or not at all, so one that crosses the layer's edge is left out.
void TAsciiPlayer::DrawGlyph(uint8_t code, int x, TLayer* target, int y) const {
  // 254 is transparent; 224 to 253 name no glyph and draw nothing either.
  if (code >= kGlyphCount || x < 0 || y < 0) return;
  if (x + kGlyphWidth > target->width || y + kGlyphHeight > target->height) return;
  for (int line = 0; line < kGlyphHeight; ++line)
    std::memcpy(target->Row(y + line) + x, Glyphs[code][line], sizeof Glyphs[code][line]);
}

// An index out of range shows the nearest frame. Runs may continue from one row into the next, so
// a single reader serves the whole grid.
void TAsciiPlayer::DrawFrame(int index, TLayer* target) const {
  if (Frames.empty() || !target) return;
  const TAsciiFrame& f = Frames[size_t(std::clamp(index, 0, FrameCount() - 1))];
  TCellReader cells(f.data.data(), f.data.size());
  uint8_t code = 0;
  for (int row = 0; row < f.rows; ++row)
    for (int column = 0; column < f.columns; ++column) {
      if (!cells.Next(code)) return;
      // Cells past the layer's edge are skipped without drawing (only the glyph test would do).
      DrawGlyph(code, kGlyphWidth * column, target, kGlyphHeight * row);
    }
}

TAsciiVideo::TAsciiVideo() { Player.LoadFont("font.bmp"); }

bool TAsciiVideo::Load(const std::string& fileName) {
  Player.Load(fileName);
  // Judged by the frames held, so a well-formed film with no frames counts as not loaded.
  Loaded = Player.FrameCount() > 0;
  return Loaded;
}

// Without a film the target is cleared; with one, transparent cells keep what the target already
// showed.
void TAsciiVideo::DrawFrame(int index, TLayer* target) const {
  if (Loaded)
    Player.DrawFrame(index, target);
  else if (target)
    ClearLayer(target, 0);
}

}  // namespace zk
