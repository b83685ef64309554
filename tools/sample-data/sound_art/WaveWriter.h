// Plain RIFF wave files of PCM samples, with an optional "cue " chunk of one or two loop points
// (in frames) after the sample data.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zk::sound_art {

inline void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
// The four characters of a chunk tag (the tag's own bytes only, never its terminating zero).
inline void PutTag(std::vector<uint8_t>& b, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
}

inline std::vector<uint8_t> MakeWaveFile(uint32_t rate, uint16_t channels, uint16_t bits, const std::vector<uint8_t>& pcm,
                                         const std::vector<uint32_t>& cueFrames = {}) {
  std::vector<uint8_t> b;
  const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
  PutTag(b, "RIFF");
  Put32(b, 0);
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  Put32(b, 16);
  Put16(b, 1);
  Put16(b, channels);
  Put32(b, rate);
  Put32(b, rate * align);
  Put16(b, align);
  Put16(b, bits);
  PutTag(b, "data");
  Put32(b, static_cast<uint32_t>(pcm.size()));
  b.insert(b.end(), pcm.begin(), pcm.end());
  if (pcm.size() % 2) b.push_back(0);
  if (!cueFrames.empty()) {
    PutTag(b, "cue ");
    Put32(b, 4 + 24 * static_cast<uint32_t>(cueFrames.size()));
    Put32(b, static_cast<uint32_t>(cueFrames.size()));
    for (size_t i = 0; i < cueFrames.size(); ++i) {
      Put32(b, static_cast<uint32_t>(i + 1));
      Put32(b, cueFrames[i]);
      PutTag(b, "data");
      Put32(b, 0);
      Put32(b, 0);
      Put32(b, cueFrames[i]);
    }
  }
  const uint32_t riff = static_cast<uint32_t>(b.size() - 8);
  for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
  return b;
}

// 16-bit samples as little-endian bytes.
inline std::vector<uint8_t> PcmBytes(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> b;
  b.reserve(samples.size() * 2);
  for (int16_t s : samples) Put16(b, static_cast<uint16_t>(s));
  return b;
}

}  // namespace zk::sound_art
