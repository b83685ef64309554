/*
 * Reads a film of palette pictures from memory and draws it frame by frame. LoadBytes cuts the
 * bytes into frames and passes each through CheckKlxFrame before keeping it; ApplyKlxFrame later
 * writes pixels with no bounds tests of its own, so the two must compute every address in the same
 * way. A frame holds changes, not a whole picture, so DrawFrame keeps the result of frame
 * LastApplied in DecodeLayer and applies the frames after it in order.
 */
#include "engine/media/MKelVideo.h"

#include <algorithm>
#include <cstring>

#include "engine/foundation/Global.h"
#include "engine/graphics/Colors.h"

namespace zk {

namespace {

// Numbers are put together byte by byte, low byte first, so p needs no alignment: the bytes 34 12
// (hex) give 0x1234.
uint16_t KlxU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t KlxU24(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16); }
// The top byte is widened to unsigned before the shift, since shifting it as an int could reach
// the sign bit.
uint32_t KlxU32(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16) | uint32_t(p[3]) << 24; }

// The byte offset of a 4 x 4 block: the block row is multiplied by the pitch in 16 bits.
uint64_t Block4Offset(uint8_t bx, uint8_t by, int pitch) {
  // For a pitch of 800, block row 82 gives 65600, which wraps to 64, so the block starts at byte
  // 256 plus 4 * bx. Checking and drawing both call this function, so the address tested is the
  // address written.
  return 4ull * bx + 4ull * ((uint32_t(by) * uint32_t(pitch)) % 65536u);
}

// A rectangle's rows: from top to bottom - 1, at least one.
int RectangleRows(uint16_t top, uint16_t bottom) { return std::max(1, int(bottom) - int(top)); }

}  // namespace

// Offsets are tested with the width as the pitch, while ApplyKlxFrame uses the layer's own pitch;
// the result holds just for a layer where the two are equal.
std::string CheckKlxFrame(const TKlxFrame& f, int width, int height) {
  const uint64_t size = uint64_t(width) * uint64_t(height);  // the pitch is the width
  const uint64_t d = f.data.size(), c = f.count;
  const uint8_t* p = f.data.data();
  // The product is taken in 64 bits, so a huge 32-bit count cannot wrap round and pass.
  auto need = [&](uint64_t entry) -> std::string {
    if (c * entry > d) return "entry count " + std::to_string(c) + " needs more than its " + std::to_string(d) + " bytes";
    return {};
  };
  switch (f.type) {
    case kKlxRaw:
      // Whole groups of 4 bytes count, as in ApplyKlxFrame: 10 bytes of data write 8 pixels.
      if (d / 4 * 4 > size) return "a raw picture of " + std::to_string(d) + " bytes is larger than the frame";
      return {};
    case kKlxPixels: {
      if (auto e = need(4); !e.empty()) return e;
      // An entry keeps the pixel's offset in its upper 24 bits and the colour in its low byte:
      // 0x00012C07 is offset 300, colour 7.
      for (uint64_t i = 0; i < c; ++i)
        if (KlxU32(p + 4 * i) / 256 >= size) return "pixel " + std::to_string(i) + " lies outside the picture";
      return {};
    }
    case kKlxBlocks2: {
      if (auto e = need(7); !e.empty()) return e;
      // The block's last pixel is at offset + width + 1, so offset + width + 2 may at most equal
      // the size. In an 800 x 600 picture the last valid start is 479198.
      for (uint64_t i = 0; i < c; ++i)
        if (KlxU24(p + 7 * i) + uint64_t(width) + 2 > size)
          return "2 x 2 block " + std::to_string(i) + " lies outside the picture";
      return {};
    }
    case kKlxBlocks4: {
      if (auto e = need(18); !e.empty()) return e;
      for (uint64_t i = 0; i < c; ++i)
        if (Block4Offset(p[18 * i], p[18 * i + 1], width) + 3ull * width + 4 > size)
          return "4 x 4 block " + std::to_string(i) + " lies outside the picture";
      return {};
    }
    case kKlxRectangle: {
      // Without a count the frame changes nothing, and its data may then be shorter than the
      // corners.
      if (c == 0) return {};
      if (d < 8) return "a rectangle without its corners";
      const uint16_t left = KlxU16(p), top = KlxU16(p + 2), right = KlxU16(p + 4), bottom = KlxU16(p + 6);
      // The right edge is exclusive, and equal top and bottom still mean one row. Corners 10, 20,
      // 50, 30 give 40 columns by 10 rows, so 8 + 400 bytes are needed.
      const int rows = RectangleRows(top, bottom);
      if (right < left || right > width || top + rows > height) return "the rectangle lies outside the picture";
      if (8 + uint64_t(right - left) * rows > d) return "the rectangle needs more than its " + std::to_string(d) + " bytes";
      return {};
    }
    case kKlxRuns: {
      // Runs vary in length, so their places are found by walking. A step moves at least 6 bytes
      // on, so a count that is too large is caught at the end of the data.
      uint64_t at = 0;
      for (uint64_t i = 0; i < c; ++i) {
        if (at + 6 > d) return "run " + std::to_string(i) + " lies past the frame's data";
        const uint16_t row = KlxU16(p + at), column = KlxU16(p + at + 2), length = KlxU16(p + at + 4);
        at += 6;
        if (at + length > d) return "run " + std::to_string(i) + " lies past the frame's data";
        if (uint64_t(row) * width + column + length > size) return "run " + std::to_string(i) + " lies outside the picture";
        at += length;
      }
      return {};
    }
    default:
      return {};  // other types leave the picture as it was
  }
}

// Pixels that the frame does not name stay as they are, so the layer must already hold the frame
// before it.
void ApplyKlxFrame(const TKlxFrame& f, TLayer256* layer) {
  uint8_t* px = layer->pixels;
  const int pitch = layer->pitch;
  const uint8_t* p = f.data.data();
  const uint32_t c = f.count;
  switch (f.type) {
    case kKlxRaw:
      if (f.data.size() >= 4) std::memcpy(px, p, f.data.size() / 4 * 4);
      break;
    case kKlxPixels:
      for (uint32_t i = 0; i < c; ++i) {
        const uint32_t v = KlxU32(p + 4 * i);
        px[v / 256] = uint8_t(v);
      }
      break;
    case kKlxBlocks2:
      // An entry is a 3-byte offset followed by four colours, the upper pair first.
      for (uint32_t i = 0; i < c; ++i, p += 7) {
        uint8_t* o = px + KlxU24(p);
        o[0] = p[3];
        o[1] = p[4];
        o[pitch] = p[5];
        o[pitch + 1] = p[6];
      }
      break;
    case kKlxBlocks4:
      for (uint32_t i = 0; i < c; ++i, p += 18) {
        uint8_t* o = px + Block4Offset(p[0], p[1], pitch);
        for (int r = 0; r < 4; ++r) std::memcpy(o + r * pitch, p + 2 + 4 * r, 4);
      }
      break;
    case kKlxRectangle: {
      // This must come before the corners are read, because a frame with a zero count passes the
      // check with no data.
      if (c == 0) break;
      const uint16_t left = KlxU16(p), top = KlxU16(p + 2), right = KlxU16(p + 4), bottom = KlxU16(p + 6);
      const int w = right - left, rows = RectangleRows(top, bottom);
      const uint8_t* s = p + 8;
      // The source rows are packed without padding, so s moves by the width w while the target
      // moves by the pitch.
      for (int r = 0; r < rows; ++r, s += w) std::memcpy(px + int64_t(top + r) * pitch + left, s, size_t(w));
      break;
    }
    case kKlxRuns:
      for (uint32_t i = 0; i < c; ++i) {
        const uint16_t row = KlxU16(p), column = KlxU16(p + 2), length = KlxU16(p + 4);
        std::memcpy(px + int64_t(row) * pitch + column, p + 6, length);
        p += 6 + length;
      }
      break;
    default:
      break;
  }
}

// The decoding layer belongs to this object, and Clear does not free it, so it is freed here.
TKelVideo::~TKelVideo() {
  Clear();
  FreeLayer256(DecodeLayer);
}

// Error is left alone, which lets the failure path of LoadBytes clear the film first and set its
// message afterwards.
void TKelVideo::Clear() {
  Frames.clear();
  Width = Height = 0;
  LastApplied = -1;
  Loaded = false;
}

bool TKelVideo::Load(const std::string& name) {
  Clear();
  Error.clear();
  std::vector<uint8_t> bytes;
  if (!GameReadFile(name, bytes)) return false;
  return LoadBytes(bytes, name);
}

bool TKelVideo::LoadBytes(const std::vector<uint8_t>& bytes, const std::string& name) {
  Clear();
  Error.clear();
  auto fail = [&](const std::string& what) {
    Clear();
    Error = "The film \"" + name + "\" is damaged: " + what;
    return false;
  };
  const size_t size = bytes.size();
  const uint8_t* b = bytes.data();
  // This test must come first: the frame limit below subtracts the same 1032 bytes from an
  // unsigned size. A file of 10000 bytes can then hold at most 8968 / 24 = 373 frames.
  if (size < 1028 + 4) return fail("the file is too short for its header");
  const uint32_t n = KlxU32(b);
  // Every frame takes at least its size word and a 20-byte block header.
  if (n > (size - 1028 - 4) / 24) return fail("frame count " + std::to_string(n) + " is larger than the file holds");
  std::memcpy(Palette, b + 4, 1024);
  size_t at = 1028;
  Frames.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    const std::string frameName = "frame " + std::to_string(i) + ": ";
    if (at + 4 > size) return fail(frameName + "the file ends inside it");
    const uint32_t s = KlxU32(b + at);
    at += 4;
    // The lower limit also keeps s - 20 below from wrapping.
    if (s < 20 || s > size - at) return fail(frameName + "its size " + std::to_string(s) + " does not fit the file");
    const uint8_t* h = b + at;
    TKlxFrame f;
    f.spare1 = KlxU16(h);
    f.spare2 = KlxU16(h + 2);
    f.width = KlxU16(h + 4);
    f.height = KlxU16(h + 6);
    f.type = KlxU16(h + 8);
    f.spare3 = KlxU16(h + 10);
    f.count = KlxU32(h + 12);
    const uint32_t d = KlxU32(h + 16);
    if (d > s - 20) return fail(frameName + "its data length " + std::to_string(d) + " is larger than its block");
    // The first frame sets the film's size and the others must repeat it, because one decoding
    // layer serves them all.
    if (i == 0) {
      if (f.width == 0 || f.height == 0 || f.width % 4 != 0 || f.width > kKlxMaxSide || f.height > kKlxMaxSide)
        return fail(frameName + "the size " + std::to_string(f.width) + " x " + std::to_string(f.height) +
                    " is not a picture of whole 4-pixel columns up to 4096 pixels a side");
      Width = f.width;
      Height = f.height;
    } else if (f.width != Width || f.height != Height) {
      return fail(frameName + "its size differs from the first frame's");
    }
    f.data.assign(h + 20, h + 20 + d);
    if (auto e = CheckKlxFrame(f, Width, Height); !e.empty()) return fail(frameName + e);
    Frames.push_back(std::move(f));
    // The step is the block's size, not the data length: a block of 100 bytes with 60 bytes of
    // data has 20 more after it, which are skipped.
    at += s;
  }
  if (size - at < 4) return fail("the end mark is missing");
  // The colours are converted once here, so drawing does not repeat it. Palette entries are 4
  // bytes apart and the fourth byte is not used.
  for (int i = 0; i < 256; ++i) Colors[i] = RGBToColor16(Palette[4 * i], Palette[4 * i + 1], Palette[4 * i + 2]);
  Loaded = true;
  return true;
}

void TKelVideo::DrawFrame(int index, TLayer* target) {
  if (index < 0 || index >= FrameCount()) return;
  // The test below relies on FreeLayer256 having set the pointer to null.
  if (DecodeLayer && (DecodeLayer->width != Width || DecodeLayer->height != Height)) FreeLayer256(DecodeLayer);
  if (!DecodeLayer) {
    DecodeLayer = NewLayer256(Width, Height);
    LastApplied = -1;
  }
  // Changes cannot be undone, so going back replays from frame 0 on a zeroed layer. After frame
  // 10, asking for 12 applies 11 and 12, while asking for 3 applies 0 to 3.
  if (index < LastApplied) {
    LastApplied = -1;
    std::memset(DecodeLayer->pixels, 0, size_t(DecodeLayer->pitch) * DecodeLayer->height);
  }
  for (int i = LastApplied + 1; i <= index; ++i) ApplyKlxFrame(Frames[size_t(i)], DecodeLayer);
  LastApplied = index;
  if (target) PasteLayer256ToLayer(DecodeLayer, target, Colors);
}

}  // namespace zk
