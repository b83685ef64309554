// ASCII films (".frm"): frames of character cells, run-length coded, drawn with a bitmap font of
// 8 x 15-pixel glyphs ("intro\font.bmp", a 16 x 14 grid). Every count and length of the file is
// checked when it is read and every frame must hold its cells, or the film stays empty with an
// error naming it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/Layers.h"

namespace zk {

constexpr int kGlyphWidth = 8, kGlyphHeight = 15, kGlyphCount = 224;
constexpr uint8_t kCellTransparent = 254, kCellRun = 255;
constexpr uint32_t kFrmFrameMark = 1234, kFrmFileMark = 5678;
constexpr uint32_t kFrmMaxFrameData = 32768, kFrmMaxFrames = 100000;

struct TAsciiFrame {
  uint8_t mode = 0;
  uint16_t columns = 0, rows = 0;
  std::vector<uint8_t> data;
};

// Reads the cell codes of run-coded data: a byte other than 255 is one cell; 255, k, c stands for
// k cells of code c (a count of 0 gives one cell, as the decoder has always read it).
class TCellReader {
 public:
  TCellReader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  // False when the data end before the next cell.
  bool Next(uint8_t& code);

 private:
  const uint8_t* p_;
  const uint8_t* end_;
  int repeat_ = 0;
  uint8_t last_ = 0;
};

// A 24- or 32-bit uncompressed bitmap file into a 16-bit layer; null when it is not one.
TLayer* DecodeBitmapFile(const std::vector<uint8_t>& bytes);

class TAsciiPlayer {
 public:
  // Loads "intro\" + name; false (glyphs left blank) when missing or not a 128 x 210 bitmap.
  bool LoadFont(const std::string& name);
  void SetFont(const TLayer* bitmap);  // a 128 x 210 layer
  bool Load(const std::string& fileName);
  bool LoadBytes(const std::vector<uint8_t>& bytes, const std::string& fileName);
  int FrameCount() const { return int(Frames.size()); }
  void DrawFrame(int index, TLayer* target) const;
  void DrawGlyph(uint8_t code, int x, TLayer* target, int y) const;

  std::string FileName, FontName;
  std::vector<TAsciiFrame> Frames;
  uint16_t Glyphs[kGlyphCount][kGlyphHeight][kGlyphWidth] = {};
  std::string Error;
};

class TAsciiVideo {
 public:
  TAsciiVideo();
  bool Load(const std::string& fileName);
  void DrawFrame(int index, TLayer* target) const;
  int FrameCount() const { return Player.FrameCount(); }

  TAsciiPlayer Player;
  bool Loaded = false;
};

}  // namespace zk
