// Random bytes to the reader of the compiled script file code.bin: reading never crashes; a
// damaged file is refused with ECodeBinError and leaves the script loaded before as it was. A file
// that is read passes the verifier, and writing it again and reading that gives the same image.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "engine/script/SBuiltins.h"
#include "editor/scripting/EdCodeBin.h"
#include "engine/script/SCodeBin.h"
#include "engine/script/SScriptNames.h"
#include "engine/script/SScriptVerify.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto loaded = std::make_unique<zk::TScriptRuntime>();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const int32_t before = loaded->code.Count();
  try {
    zk::ReadCodeBinBytes(*loaded, bytes);
  } catch (const zk::ECodeBinError&) {
    if (loaded->code.Count() != before) abort();
    return 0;
  }
  if (!zk::VerifyLoadedScript(*loaded, zk::kScriptGameVariableCount, zk::kBuiltinCount).ok) abort();
  loaded->memory.EnableAllProcedures();
  const std::string image = zk::WriteCodeBinBytes(*loaded);
  auto again = std::make_unique<zk::TScriptRuntime>();
  zk::ReadCodeBinBytes(*again, image);
  again->memory.EnableAllProcedures();
  if (zk::WriteCodeBinBytes(*again) != image) abort();
  return 0;
}
