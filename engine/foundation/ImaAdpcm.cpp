/*
 * Codes 16-bit samples as 4-bit differences from a running predictor, with a step size that
 * follows the signal, and decodes them again. Encoder and decoder both change a channel's state
 * through Apply, so they stay in step as long as blocks are decoded in the order they were coded,
 * from the same starting state. Stereo is handled as two single-channel passes over the
 * interleaved samples.
 */
#include "engine/foundation/ImaAdpcm.h"

namespace zk {

namespace {

const int kStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Indexed by the whole code: the sign bit 8 makes no difference, magnitudes 0 to 3 lower the index
// by one and 4 to 7 raise it by 2 to 8.
const int kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Applies one code to the state: the decoder's step, which the encoder repeats after coding.
void Apply(AdpcmChannelState& s, int code) {
  const int step = kStepTable[s.Index];
  // This base is added whatever the bits are. With step 16, code 5 gives 2 + 16 + 4 = 22.
  int delta = step >> 3;
  if (code & 4) delta += step;
  if (code & 2) delta += step >> 1;
  if (code & 1) delta += step >> 2;
  // Worked out in int, so that a sum beyond 16 bits reaches the clamp instead of wrapping round.
  const int predictor = (code & 8) ? s.Predictor - delta : s.Predictor + delta;
  s.Predictor = static_cast<int16_t>(Clamp(predictor, -32768, 32767));
  s.Index = static_cast<uint8_t>(Clamp(s.Index + kIndexTable[code], 0, 88));
}

int EncodeOne(AdpcmChannelState& s, int sample) {
  int diff = sample - s.Predictor;
  int code = 0;
  if (diff < 0) {
    code = 8;
    diff = -diff;
  }
  // The step, its half and its quarter are tried on the difference in turn. From a fresh state,
  // sample 10 meets step 7: 10 - 7 = 3, then 3 - 3 = 0, so the code is 6, and Apply moves the
  // predictor to 10 and the index to 6.
  int step = kStepTable[s.Index];
  if (diff >= step) {
    code |= 4;
    diff -= step;
  }
  step >>= 1;
  if (diff >= step) {
    code |= 2;
    diff -= step;
  }
  step >>= 1;
  if (diff >= step) code |= 1;
  Apply(s, code);
  return code;
}

// One channel: count samples at samples[0], samples[stride], ... into codes.
void EncodeChannel(const int16_t* samples, size_t stride, size_t count, uint8_t* codes,
                   AdpcmChannelState& s) {
  for (size_t i = 0; i < count; ++i) {
    const int code = EncodeOne(s, samples[i * stride]);
    // The even sample sets the whole byte, clearing old contents before the odd one is merged in;
    // an odd count leaves the last low nibble 0.
    if (i % 2 == 0)
      codes[i / 2] = static_cast<uint8_t>(code << 4);
    else
      codes[i / 2] = static_cast<uint8_t>(codes[i / 2] | code);
  }
}

void DecodeChannel(const uint8_t* codes, int16_t* samples, size_t stride, size_t count,
                   AdpcmChannelState& s) {
  for (size_t i = 0; i < count; ++i) {
    const int code = i % 2 == 0 ? codes[i / 2] >> 4 : codes[i / 2] & 15;
    Apply(s, code);
    samples[i * stride] = s.Predictor;
  }
}

}  // namespace

void StoreAdpcmState(const AdpcmState& state, uint8_t* b) {
  // Unsigned, so the bytes are the plain two's-complement ones: -2 is stored as FE FF.
  const auto l = static_cast<uint16_t>(state.Left.Predictor);
  const auto r = static_cast<uint16_t>(state.Right.Predictor);
  b[0] = static_cast<uint8_t>(l);
  b[1] = static_cast<uint8_t>(l >> 8);
  b[2] = state.Left.Index;
  b[3] = static_cast<uint8_t>(r);
  b[4] = static_cast<uint8_t>(r >> 8);
  b[5] = state.Right.Index;
}

AdpcmState LoadAdpcmState(const uint8_t* b) {
  AdpcmState s;
  s.Left.Predictor = static_cast<int16_t>(b[0] | (b[1] << 8));
  s.Left.Index = b[2] > 88 ? 88 : b[2];
  s.Right.Predictor = static_cast<int16_t>(b[3] | (b[4] << 8));
  s.Right.Index = b[5] > 88 ? 88 : b[5];
  return s;
}

size_t AdpcmCodeBytes(size_t sampleCount, bool stereo) {
  if (!stereo) return (sampleCount + 1) / 2;
  // Each channel rounds up to whole bytes: 6 stereo samples are 3 per channel, 2 bytes each, 4 in
  // all.
  return 2 * ((sampleCount / 2 + 1) / 2);
}

void EncodeAdpcm(const int16_t* samples, uint8_t* codes, size_t sampleCount, bool stereo,
                 AdpcmState& state) {
  if (!stereo) {
    EncodeChannel(samples, 1, sampleCount, codes, state.Left);
    return;
  }
  const size_t perChannel = sampleCount / 2;
  // Must round as AdpcmCodeBytes does, since the right channel's codes start at this offset.
  const size_t half = (perChannel + 1) / 2;
  EncodeChannel(samples, 2, perChannel, codes, state.Left);
  EncodeChannel(samples + 1, 2, perChannel, codes + half, state.Right);
}

void DecodeAdpcm(const uint8_t* codes, int16_t* samples, size_t sampleCount, bool stereo,
                 AdpcmState& state) {
  if (!stereo) {
    DecodeChannel(codes, samples, 1, sampleCount, state.Left);
    return;
  }
  const size_t perChannel = sampleCount / 2;
  const size_t half = (perChannel + 1) / 2;
  DecodeChannel(codes, samples, 2, perChannel, state.Left);
  DecodeChannel(codes + half, samples + 1, 2, perChannel, state.Right);
}

}  // namespace zk
