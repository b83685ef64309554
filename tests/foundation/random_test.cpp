#include "engine/foundation/URandom.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <vector>

namespace zk {
namespace {

class RandomStreams : public ::testing::Test {
 protected:
  void SetUp() override { ResetRandomStreams(); }
  void TearDown() override { ResetRandomStreams(); }
};

TEST_F(RandomStreams, SeedingAndDrawsAreBitExact) {
  SeedRandomStreams(12345);
  EXPECT_EQ(RandomSeeds[1], 827533966);
  EXPECT_EQ(RandomSeeds[2], 621383883);
  EXPECT_EQ(RandomSeeds[3], 171229689);
  EXPECT_EQ(RandomSeeds[22], 111510201);
  EXPECT_EQ(CurrentStream, 1);
  EXPECT_EQ(RuntimeRandom.Seed, 827533966u);
  EXPECT_EQ(RandomStream1(100), 61);
  EXPECT_EQ(RandomStream1(100), 22);
  EXPECT_EQ(RandomStream1(100), 36);
  EXPECT_EQ(RandomStream7(1000), 8);
  EXPECT_EQ(RandomSeeds[7], 35551812);
  // The shared generator keeps the seed of the stream that ran last.
  EXPECT_EQ(RuntimeRandom.Seed, 35551812u);
}

TEST_F(RandomStreams, StreamsAreIndependent) {
  auto run = [](bool drawOthers) {
    SeedRandomStreams(987654321);
    std::vector<int32_t> out;
    for (int i = 0; i < 50; ++i) {
      out.push_back(RandomStream6(1000));
      if (drawOthers) {
        RandomStream2(7);
        RandomStream18(100000);
        RandomStream(i % 22 == 5 ? 4 : 1 + i % 22, 33);
      }
    }
    return out;
  };
  EXPECT_EQ(run(false), run(true));
}

TEST_F(RandomStreams, BoundsAndRange) {
  SeedRandomStreams(1);
  for (int i = 0; i < 1000; ++i) {
    EXPECT_EQ(RandomStream3(1), 0);
    const int32_t r = RandomStream4(6);
    EXPECT_GE(r, 0);
    EXPECT_LT(r, 6);
  }
  EXPECT_EQ(RandomStream5(0), 0);
  EXPECT_THROW(RandomStream(0, 5), std::out_of_range);
  EXPECT_THROW(RandomStream(23, 5), std::out_of_range);
  EXPECT_THROW(SetRandomStreamSeed(0, 1), std::out_of_range);
  EXPECT_THROW(SetRandomStreamSeed(23, 1), std::out_of_range);
  SetRandomStreamSeed(22, -5);
  EXPECT_EQ(RandomSeeds[22], -5);
}

// A game saved and loaded in the middle of a run continues exactly like the run that was not
// saved: saving never copies the seed another stream left in the shared generator into stream 1.
TEST_F(RandomStreams, SaveAndRestoreKeepTheRun) {
  auto play = [](bool saveAndLoad) {
    SeedRandomStreams(4242);
    std::vector<int32_t> out;
    for (int i = 0; i < 10; ++i) out.push_back(RandomStream1(500));
    out.push_back(RandomStream7(500));
    if (saveAndLoad) {
      SaveCurrentRandSeed();
      std::array<int32_t, RandomStreamCount + 1> saved{};
      for (int k = 1; k <= RandomStreamCount; ++k) saved[k] = RandomSeeds[k];
      SeedRandomStreams(1);  // something else ran in between
      RandomStream1(3);
      for (int k = 1; k <= RandomStreamCount; ++k) SetRandomStreamSeed(k, saved[k]);
      RestoreCurrentRandSeed();
    }
    for (int i = 0; i < 10; ++i) {
      out.push_back(RandomStream1(500));
      out.push_back(RandomStream7(500));
    }
    return out;
  };
  EXPECT_EQ(play(false), play(true));
}

TEST_F(RandomStreams, SaveFoldsDirectDrawsIntoTheCurrentStream) {
  SeedRandomStreams(77);
  const int32_t seven = RandomSeeds[7];
  RandomStream7(10);
  const int32_t one = RandomSeeds[1];
  SaveCurrentRandSeed();
  EXPECT_EQ(RandomSeeds[1], one);
  EXPECT_NE(RandomSeeds[7], seven);

  RestoreCurrentRandSeed();
  RuntimeRandom.Random(10);  // a direct draw shares stream 1's seed
  SaveCurrentRandSeed();
  EXPECT_EQ(static_cast<uint32_t>(RandomSeeds[1]), RuntimeRandom.Seed);
  EXPECT_NE(RandomSeeds[1], one);

  // Seeds given to every peer at a game start survive a save that follows at once.
  SetRandomStreamSeed(1, 555);
  SaveCurrentRandSeed();
  EXPECT_EQ(RandomSeeds[1], 555);
}

}  // namespace
}  // namespace zk
