// A small world for the map-state tests: the sample rule set loaded once, and a map-builder world
// that carries every kind of hex value, environment elements, areas, special hexes, battle flags,
// scheduled hits, random seeds and the wind.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/SaveStream.h"
#include "engine/session/SMapState.h"

namespace zk::map_state_test {

void LoadSampleRules();
void BuildEveryKindWorld();
// Dead bodies, fog images and effects in flight.
void AddEffects();
// The text form as a string.
std::string TextOf(const TMapImage& image);
// The same with plain line breaks.
std::string LinesOf(const TMapImage& image);
TMapImage TextImage(const std::string& text);
// Reads a text form and gives the load error's message ("" when it loads).
std::string LoadErrorOf(const std::string& text);

class MapStateTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace zk::map_state_test
