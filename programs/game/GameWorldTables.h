// Answers of the world's own tables for the questions of unit behaviour, kept in a file of their
// own because the special-hex table and the behaviour's query of it share a name.
#pragma once
#include <cstdint>

namespace zk {

int32_t WorldTableSpecialHexCount();
// Entry `index` (0 .. count - 1) of the special-hex table.
bool WorldTableSpecialHex(int32_t index, int32_t& x, int32_t& y, int32_t& state, uint8_t (&known)[9]);
// The side counters of the unit table: 3 computer-controlled vehicles, 4 remote-controlled
// vehicles, 5 soldiers of the special classes 5, 8 and 9; living units only.
int32_t WorldTableSideCounter(int32_t side, int32_t counter);
// The charge of special-hex entry 1.. goes off at the next charge tick.
void WorldTableFireCharge(int32_t entry);
// The world's rule hooks that the special-hex table answers.
void InstallWorldTableJoins();

}  // namespace zk
