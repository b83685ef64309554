// Environment sounds: short ambient sounds (water, swamp, grass, trees) sprinkled over the visible
// part of the map, as many per ten seconds as the map's block of "data\env_sounds.txt" says,
// each a weighted random file of the kind of hex it falls on. The draws come from the sound's
// own random stream.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace zk {

enum : int { kEnvWater = 1, kEnvSwamp = 2, kEnvGrass = 3, kEnvTree = 4 };

struct TEnvSoundKind {
  int32_t param = 0;
  int32_t count = 0;
  int32_t totalWeight = 0;
  std::array<std::string, 21> names;  // 1..20
  std::array<int32_t, 21> weights{};  // 1..20
};

struct TEnvSounds {
  int32_t perTenSeconds = 0;
  std::array<TEnvSoundKind, 5> kinds;  // 1..4
};
TEnvSounds& EnvSounds();

// Resets the table and reads the map's block of "data\env_sounds.txt" (none for an empty name).
void LoadEnvironmentSounds(const std::string& mapName);
// Reads the block of the map from the text of the file; a word that is no integer where one is
// due raises the data-file reader's error.
void ParseEnvironmentSounds(const std::string& text, const std::string& mapName, TEnvSounds& table);
void TickEnvironmentSounds();
std::string PickEnvironmentSound(int kind);
std::string EnvironmentKindOfHex(int col, int row);
bool PickVisibleEnvironmentHex(int& col, int& row, std::string& name);

}  // namespace zk
