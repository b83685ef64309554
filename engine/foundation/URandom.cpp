/*
 * Draws from numbered streams by lending a stream's seed to the one shared generator and storing
 * the advanced seed back. RuntimeOwner records whose seed the generator holds, and the save step
 * relies on it. A stream draw leaves CurrentStream alone, so owner and current stream can differ
 * until a restore brings them together.
 */
#include "engine/foundation/URandom.h"

#include <stdexcept>
#include <string>

namespace zk {

TRuntimeRandom RuntimeRandom;
int32_t RandomSeeds[RandomStreamCount + 1] = {};
int CurrentStream = 1;

namespace {

// The stream whose seed the shared generator last took (0: none, e.g. set directly).
int RuntimeOwner = 1;

// Index 0 is refused although the seed array has that element.
void CheckIndex(int index) {
  if (index < 1 || index > RandomStreamCount)
    throw std::out_of_range("Random stream index out of range: " + std::to_string(index));
}

}  // namespace

int32_t RandomStream(int index, int32_t n) {
  CheckIndex(index);
  RuntimeRandom.Seed = static_cast<uint32_t>(RandomSeeds[index]);
  const int32_t r = RuntimeRandom.Random(n);
  // The same 32 bits are kept; a negative stored value converts back to the same unsigned seed.
  RandomSeeds[index] = static_cast<int32_t>(RuntimeRandom.Seed);
  RuntimeOwner = index;
  return r;
}

#define ZK_RANDOM_STREAM(k) \
  int32_t RandomStream##k(int32_t n) { return RandomStream(k, n); }
ZK_RANDOM_STREAM(1) ZK_RANDOM_STREAM(2) ZK_RANDOM_STREAM(3) ZK_RANDOM_STREAM(4)
ZK_RANDOM_STREAM(5) ZK_RANDOM_STREAM(6) ZK_RANDOM_STREAM(7) ZK_RANDOM_STREAM(8)
ZK_RANDOM_STREAM(9) ZK_RANDOM_STREAM(10) ZK_RANDOM_STREAM(11) ZK_RANDOM_STREAM(12)
ZK_RANDOM_STREAM(13) ZK_RANDOM_STREAM(14) ZK_RANDOM_STREAM(15) ZK_RANDOM_STREAM(16)
ZK_RANDOM_STREAM(17) ZK_RANDOM_STREAM(18) ZK_RANDOM_STREAM(19) ZK_RANDOM_STREAM(20)
ZK_RANDOM_STREAM(21) ZK_RANDOM_STREAM(22)
#undef ZK_RANDOM_STREAM

void SeedRandomStreams(uint32_t master) {
  RuntimeRandom.Seed = master;
  // Seeds are drawn in stream order, each from 0 to 2147483646. A master of 0 gives stream 1 the
  // seed 0 and stream 2 the seed 67387906.
  for (int i = 1; i <= RandomStreamCount; ++i) RandomSeeds[i] = RuntimeRandom.Random(2147483647);
  CurrentStream = 1;
  RuntimeRandom.Seed = static_cast<uint32_t>(RandomSeeds[1]);
  RuntimeOwner = 1;
}

void SaveCurrentRandSeed() {
  CheckIndex(CurrentStream);
  if (RuntimeOwner == CurrentStream)
    RandomSeeds[CurrentStream] = static_cast<int32_t>(RuntimeRandom.Seed);
}

void RestoreCurrentRandSeed() {
  CheckIndex(CurrentStream);
  RuntimeRandom.Seed = static_cast<uint32_t>(RandomSeeds[CurrentStream]);
  RuntimeOwner = CurrentStream;
}

void SetRandomStreamSeed(int index, int32_t seed) {
  CheckIndex(index);
  RandomSeeds[index] = seed;
  // The shared generator no longer carries this stream's seed.
  if (index == RuntimeOwner) RuntimeOwner = 0;
}

void ResetRandomStreams() {
  for (auto& s : RandomSeeds) s = 0;
  RuntimeRandom.Seed = 0;
  CurrentStream = 1;
  RuntimeOwner = 1;
}

}  // namespace zk
