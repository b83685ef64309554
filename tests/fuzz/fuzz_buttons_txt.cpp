// Random texts as Buttons.txt: reading never crashes and refuses a line without its three numbers
// with EInOutError; every place it gives lies on the command panel's grid and every row keeps its
// code.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/foundation/EReadException.h"
#include "engine/ui/UButtonDefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zk::ResetButtonDefs();
  try {
    zk::ReadButtonsTxt(std::string(reinterpret_cast<const char*>(data), size), "Buttons.txt");
  } catch (const zk::EInOutError&) {
  }
  for (int i = 0; i < zk::kButtonDefCount; ++i) {
    const zk::TButtonDef& d = zk::ButtonDefs[size_t(i)];
    if (zk::FindButtonDef(d.code) != i) std::abort();
    if (d.iconState.state == 0 && (d.width != 0 || d.height != 0)) std::abort();
    if (d.iconState.state == 1 && (d.height != 36 || (d.width != 36 && d.width != 18))) std::abort();
  }
  return 0;
}
