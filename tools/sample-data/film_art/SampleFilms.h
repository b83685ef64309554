// The pictures of the sample films, made in code: a ".klx" film of a bright disc crossing a
// striped sky (a raw first frame, then the changed runs of each frame), and a ".frm" ASCII film
// of a line of text typed out cell by cell.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/sample-data/film_art/FilmWriter.h"

namespace zk::film_art {

inline std::vector<uint8_t> SamplePalette() {
  std::vector<uint8_t> p;
  for (int i = 0; i < 256; ++i) {
    if (i < 128)  // the sky: dark blue to orange
      p.insert(p.end(), {uint8_t(i * 2), uint8_t(40 + i), uint8_t(120 - i / 2)});
    else  // the disc: yellow to white
      p.insert(p.end(), {255, uint8_t(200 + (i - 128) * 55 / 127), uint8_t((i - 128) * 2)});
  }
  return p;
}

inline std::vector<uint8_t> SampleKlxPicture(int width, int height, int frame) {
  std::vector<uint8_t> px(size_t(width) * height);
  const int cx = width / 8 + frame * width * 3 / 4 / 50, cy = height / 2 - frame * height / 4 / 50;
  const int r = height / 8;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int dx = x - cx, dy = y - cy, d2 = dx * dx + dy * dy;
      px[size_t(y) * width + x] = d2 < r * r ? uint8_t(128 + 127 - d2 * 127 / (r * r)) : uint8_t(y * 127 / height);
    }
  return px;
}

// `first` is the disc's place at the film's first frame (0 at the left, 50 at the right).
inline std::vector<uint8_t> MakeSampleKlx(int width, int height, int frames, int first = 0) {
  std::vector<TKlxFrameSpec> specs;
  std::vector<uint8_t> before = SampleKlxPicture(width, height, first);
  specs.push_back({0, 0, before});
  for (int i = 1; i < frames; ++i) {
    auto after = SampleKlxPicture(width, height, first + i);
    specs.push_back(KlxRunsBetween(before, after, width, height));
    before = std::move(after);
  }
  return WriteKlx(width, height, SamplePalette(), specs);
}

inline std::vector<uint8_t> MakeSampleFrm(const std::string& text, int columns, int rows) {
  std::vector<TFrmFrameSpec> frames;
  for (size_t shown = 0; shown <= text.size(); ++shown) {
    TFrmFrameSpec f{uint16_t(columns), uint16_t(rows), std::vector<uint8_t>(size_t(columns) * rows, ' ')};
    for (size_t i = 0; i < shown && i < f.cells.size(); ++i) f.cells[size_t(columns) * (rows / 2) + 2 + i] = uint8_t(text[i]);
    frames.push_back(std::move(f));
  }
  return WriteFrm(frames);
}

}  // namespace zk::film_art
