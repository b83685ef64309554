// The ".klx" cutscene film: a 256-colour palette and a list of frames, each a list of changes to an
// 8-bit picture (a raw picture, single pixels, 2 x 2 and 4 x 4 blocks, a rectangle, runs). The
// whole file is checked when it is read: every count, length and address of every frame must stay
// inside the file and inside the picture, or the film stays unloaded with an error naming it.
// Drawing replays the frames into an 8-bit decoding layer and converts it through the palette.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/Layers.h"

namespace zk {

enum : uint16_t {
  kKlxRaw = 0,
  kKlxPixels = 2,
  kKlxBlocks2 = 3,
  kKlxBlocks4 = 4,
  kKlxRectangle = 8,
  kKlxRuns = 9,
};
constexpr uint32_t kKlxTrailer = 12345678;
// The largest picture side a film may have (the game shows films of at most 800 x 600).
constexpr int kKlxMaxSide = 4096;

struct TKlxFrame {
  uint16_t spare1 = 0, spare2 = 0;
  uint16_t width = 0, height = 0;
  uint16_t type = 0;
  uint16_t spare3 = 0;
  uint32_t count = 0;
  std::vector<uint8_t> data;  // the data length is data.size()
};

class TKelVideo {
 public:
  TKelVideo() = default;
  ~TKelVideo();
  TKelVideo(const TKelVideo&) = delete;
  TKelVideo& operator=(const TKelVideo&) = delete;

  // Reads the film through the game archives. A missing file leaves Loaded false and Error empty;
  // a damaged one leaves Loaded false with Error naming the file and what is wrong.
  bool Load(const std::string& name);
  bool LoadBytes(const std::vector<uint8_t>& bytes, const std::string& name);
  void Clear();
  int FrameCount() const { return int(Frames.size()); }
  // Draws frame index into the target (nothing for an index outside the film).
  void DrawFrame(int index, TLayer* target);

  int32_t Width = 0, Height = 0;
  std::vector<TKlxFrame> Frames;
  bool Loaded = false;
  uint8_t Palette[1024] = {};
  uint16_t Colors[256] = {};
  TLayer256* DecodeLayer = nullptr;
  int32_t LastApplied = -1;
  std::string Error;
};

// Applies one frame's changes to an 8-bit layer of the frame's size (a checked frame only).
void ApplyKlxFrame(const TKlxFrame& frame, TLayer256* layer);
// Checks one frame against a picture of width x height; empty when sound, else what is wrong.
std::string CheckKlxFrame(const TKlxFrame& frame, int width, int height);

}  // namespace zk
