// The script support menu: the map's buildings, characters, sources and base positions inserted
// as script text at the cursor of the active script editor.
#pragma once

namespace zk::ed {

class TFEdMain;
void InstallScriptSupportCommands(TFEdMain& main);

}  // namespace zk::ed
