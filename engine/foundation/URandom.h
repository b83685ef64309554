// The 22 numbered random streams. Every stream keeps its own 32-bit seed and draws through the
// one shared generator, so the simulation replays identically on every peer and after a load,
// while drawing code, sounds and menus use streams of their own.
#pragma once
#include <cstdint>

namespace zk {

constexpr int RandomStreamCount = 22;

// The shared linear congruential generator. Its step is bit-exact: peers and saved games rely on it.
struct TRuntimeRandom {
  uint32_t Seed = 0;
  // seed := seed * 134775813 + 1 (mod 2^32); the result is the upper half of seed * n.
  int32_t Random(int32_t n) {
    Seed = Seed * 134775813u + 1u;
    return static_cast<int32_t>((static_cast<uint64_t>(Seed) * static_cast<uint32_t>(n)) >> 32);
  }
};

extern TRuntimeRandom RuntimeRandom;
// Seeds of the streams 1 to 22 (element 0 is unused). Saved and restored with a game.
extern int32_t RandomSeeds[RandomStreamCount + 1];
// The stream that SaveCurrentRandSeed and RestoreCurrentRandSeed work on.
extern int CurrentStream;

// Draw from stream `index` (1 to 22) with the bound n: a number 0 to n - 1.
int32_t RandomStream(int index, int32_t n);

int32_t RandomStream1(int32_t n);
int32_t RandomStream2(int32_t n);
int32_t RandomStream3(int32_t n);
int32_t RandomStream4(int32_t n);
int32_t RandomStream5(int32_t n);
int32_t RandomStream6(int32_t n);
int32_t RandomStream7(int32_t n);
int32_t RandomStream8(int32_t n);
int32_t RandomStream9(int32_t n);
int32_t RandomStream10(int32_t n);
int32_t RandomStream11(int32_t n);
int32_t RandomStream12(int32_t n);
int32_t RandomStream13(int32_t n);
int32_t RandomStream14(int32_t n);
int32_t RandomStream15(int32_t n);
int32_t RandomStream16(int32_t n);
int32_t RandomStream17(int32_t n);
int32_t RandomStream18(int32_t n);
int32_t RandomStream19(int32_t n);
int32_t RandomStream20(int32_t n);
int32_t RandomStream21(int32_t n);
int32_t RandomStream22(int32_t n);

// Derive all 22 seeds from one master seed; CurrentStream becomes 1.
void SeedRandomStreams(uint32_t master);
// Before a save: fold direct draws of the shared generator back into CurrentStream's seed.
// This only happens while the shared generator still carries CurrentStream's seed; a seed that
// another stream left behind is never copied over, so saving never changes a live stream.
void SaveCurrentRandSeed();
// After a load: the shared generator takes CurrentStream's seed.
void RestoreCurrentRandSeed();
// Set one stream's seed (index 1 to 22; std::out_of_range otherwise).
void SetRandomStreamSeed(int index, int32_t seed);
// The start state: all seeds 0, CurrentStream 1 (tests and a fresh world).
void ResetRandomStreams();

}  // namespace zk
