// The compiled script file code.bin: a mission's linked script (blocks, periodic procedures,
// event handlers, code words, string constants and the names of the GLOBAL, EXPORT and MODULE
// variables) so that the game need not compile the sources again. The editor writes it
// (editor/scripting/EdCodeBin); the game and the editor read it here. The file is outside input: every count and length is checked against the file and the
// tables, and the code passes the verifier before the script may run.
#pragma once
#include "engine/script/SScriptVM.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace zk {

struct ECodeBinError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Rebuilds the script of rt from a file image. On any error (ECodeBinError: "Unexpected end of
// file (VESK_load_bin)", a damaged count, or the verifier's "Damaged script code: ...") the
// script rt held before stays as it was.
void ReadCodeBinBytes(TScriptRuntime& rt, std::string_view bytes);
// The same for a file read through the game archive set; a missing file is an ECodeBinError, and
// every message starts with the file's path.
void LoadCodeBin(TScriptRuntime& rt, const std::string& path);

}  // namespace zk
