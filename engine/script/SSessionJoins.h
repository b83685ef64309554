// The session's questions about the mission script: the message lines read display_strings, a
// lost synchronization sets mission_result, and the frame work reads interface_hidden and
// game_speed. The program's start-up calls the installer once.
#pragma once

namespace zk {

void InstallSessionScriptHooks();

}  // namespace zk
