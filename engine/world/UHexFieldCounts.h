// How many hexes of the current map hold a time lapser's field (`lapserField` not 0) and how many
// a time-shift effect (`effectCount` not 0), so that a unit's slow-down needs no look at its hex
// while the map holds neither. The places that change the two values note every change of a hex
// of the map; a map made since the counts were taken is counted from its hexes when next asked.
#pragma once
#include <cstdint>

namespace zk {

void NoteLapserFieldChange(int16_t before, int16_t after);
void NoteEffectCountChange(uint8_t before, uint8_t after);
// After every lapser field of the map was set to 0.
void NoteLapserFieldsCleared();
bool AnyLapserFieldHex();
bool AnyEffectHex();

}  // namespace zk
