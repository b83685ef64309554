// The dialogue log's jump: what a double click on a message log row does with its entry (a hint's
// text shown again, the view centred on the entry's unit or place, the unit selected).
#pragma once
#include <cstdint>

namespace zk {

// Acts on the entry at that 0-based index of the dialogue log; an index outside it does nothing.
// A hint entry (kind 1) shows its text after the first ":" in a one-button dialog first. Jump kind
// 1 or 3 goes to the placed unit whose identifier the entry's y holds (3 also selects it alone),
// jump kind 2 to the hex (x, y) when it lies on the map; the view is centred on the place.
void JumpToDialogLogEntry(int32_t index);

}  // namespace zk
