// The order built-ins of the script, ComMoveXY to ComBuildBehemoth and their Add twins: each
// writes the order text the in-game interface would write and hands it to the order queue, so
// script orders take the same lock-step road as a player's.
#pragma once

namespace zk {

// Registers built-ins 111 to 230 with the dispatcher.
void RegisterOrderBuiltins();

}  // namespace zk
