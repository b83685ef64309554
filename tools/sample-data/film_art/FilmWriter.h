// Writers of the game's own film files, for the sample films, the tests and the benchmarks:
// ".klx" frame films (frames given as type and data) and ".frm" ASCII films (cells run-coded).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zk::film_art {

inline void PutU16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
inline void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

struct TKlxFrameSpec {
  uint16_t type = 0;
  uint32_t count = 0;
  std::vector<uint8_t> data;
};

// palette: 256 RGB triples (768 bytes; shorter is padded with black).
inline std::vector<uint8_t> WriteKlx(int width, int height, const std::vector<uint8_t>& palette,
                                     const std::vector<TKlxFrameSpec>& frames) {
  std::vector<uint8_t> out;
  PutU32(out, uint32_t(frames.size()));
  for (size_t i = 0; i < 256; ++i) {
    for (size_t k = 0; k < 3; ++k) out.push_back(3 * i + k < palette.size() ? palette[3 * i + k] : 0);
    out.push_back(0);
  }
  for (const auto& f : frames) {
    PutU32(out, uint32_t(20 + f.data.size()));
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, uint32_t(width));
    PutU16(out, uint32_t(height));
    PutU16(out, f.type);
    PutU16(out, 0);
    PutU32(out, f.count);
    PutU32(out, uint32_t(f.data.size()));
    out.insert(out.end(), f.data.begin(), f.data.end());
  }
  PutU32(out, 12345678);
  return out;
}

// A run frame (type 9) from the changed spans of two pictures of width x height.
inline TKlxFrameSpec KlxRunsBetween(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after, int width,
                                    int height) {
  TKlxFrameSpec f;
  f.type = 9;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width;) {
      const size_t at = size_t(y) * width + x;
      if (before[at] == after[at]) {
        ++x;
        continue;
      }
      int end = x;
      while (end < width && end - x < 65535 && before[size_t(y) * width + end] != after[size_t(y) * width + end]) ++end;
      PutU16(f.data, uint32_t(y));
      PutU16(f.data, uint32_t(x));
      PutU16(f.data, uint32_t(end - x));
      f.data.insert(f.data.end(), after.begin() + long(at), after.begin() + long(size_t(y) * width + end));
      ++f.count;
      x = end;
    }
  return f;
}

inline std::vector<uint8_t> RunCodeCells(const std::vector<uint8_t>& cells) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < cells.size();) {
    size_t k = 1;
    while (i + k < cells.size() && k < 255 && cells[i + k] == cells[i]) ++k;
    if (k >= 4 || cells[i] == 255) {
      out.insert(out.end(), {255, uint8_t(k), cells[i]});
    } else {
      out.insert(out.end(), cells.begin() + long(i), cells.begin() + long(i + k));
    }
    i += k;
  }
  return out;
}

struct TFrmFrameSpec {
  uint16_t columns = 0, rows = 0;
  std::vector<uint8_t> cells;  // columns x rows codes, row by row
};

inline std::vector<uint8_t> WriteFrm(const std::vector<TFrmFrameSpec>& frames) {
  std::vector<uint8_t> out;
  PutU32(out, uint32_t(frames.size()));
  for (size_t i = 0; i < frames.size(); ++i) {
    const auto data = RunCodeCells(frames[i].cells);
    PutU32(out, uint32_t(i));
    out.push_back(0);
    PutU16(out, frames[i].columns);
    PutU16(out, frames[i].rows);
    PutU32(out, uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    PutU32(out, 1234);
  }
  PutU32(out, 5678);
  return out;
}

}  // namespace zk::film_art
