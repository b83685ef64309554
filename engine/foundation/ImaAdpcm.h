// IMA ADPCM: 16-bit samples as 4-bit codes, two per byte, the earlier sample in the high nibble.
// Stereo data keep all left-channel codes in the first half and all right-channel codes in the
// second half; the samples themselves are interleaved.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zk {

struct AdpcmChannelState {
  int16_t Predictor = 0;
  uint8_t Index = 0;  // 0 to 88
};

// The state after a block: left (or mono) channel, then right. Stored as 6 bytes: left predictor
// (16-bit signed), left index (8-bit), right predictor, right index.
struct AdpcmState {
  AdpcmChannelState Left, Right;
};

constexpr size_t AdpcmStateSize = 6;
void StoreAdpcmState(const AdpcmState& state, uint8_t* bytes);
// Indices out of 0 to 88 (damaged data) are clamped.
AdpcmState LoadAdpcmState(const uint8_t* bytes);

// The code bytes sampleCount samples take (sampleCount counts the samples of all channels).
size_t AdpcmCodeBytes(size_t sampleCount, bool stereo);

// Codes sampleCount samples into AdpcmCodeBytes(sampleCount, stereo) bytes, carrying the state on.
void EncodeAdpcm(const int16_t* samples, uint8_t* codes, size_t sampleCount, bool stereo,
                 AdpcmState& state);
// The reverse, with the same tables and clamps.
void DecodeAdpcm(const uint8_t* codes, int16_t* samples, size_t sampleCount, bool stereo,
                 AdpcmState& state);

}  // namespace zk
