// The writer of the compiled script file code.bin (its layout is described beside the game's
// reader, engine/script/SCodeBin.h): the editor's compile writes it after a successful compile and
// link, when the scope sizes are the variable counts and the script is prepared to run.
#pragma once
#include "engine/script/SScriptVM.h"

#include <string>

namespace zk {

// The file image of the run time's script.
std::string WriteCodeBinBytes(const TScriptRuntime& rt);

// The compile driver's editor build writes code.bin through this writer from now on.
void InstallCodeBinWriter();

}  // namespace zk
