// The script's side of the game session: the session's tick and life cycle reach the scheduler,
// the compile driver and the game variables through the session's hook tables, and the world's
// questions about stop_action, the game speed and the mission end code are answered here.
#pragma once

namespace zk {

// Fills the script's slots of the session's tables (GameTickHooks, SessionHooks) and the world's
// and the game variables' slots that the script owns. Called once from the program's start-up.
void InstallScriptSessionHooks();
// The message lines (display_strings, a lost synchronization in mission_result) and the frame work
// (interface_hidden, game_speed).
void InstallSessionScriptHooks();

}  // namespace zk
