// The code listing "output.txt" that the editor's debugger shows beside a running script: one line
// per instruction, "  12: NAME operands" (the address right-aligned in four characters, a colon and
// a blank, the instruction name from the seventh character), and before the code of each statement
// a source line: "/" and the statement's first line of text.
#pragma once
#include "engine/script/SScriptVM.h"

#include <string>

namespace zk {

std::string WriteCodeListing(const TScriptRuntime& rt);

}  // namespace zk
