// Random texts to the reader of a saved game's unit identifier file (unit_idents.txt): reading
// never crashes, a damaged file is refused with EReadException, and what is read is written and
// read again to the same list.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/foundation/EReadException.h"
#include "engine/session/USaveLists.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  zk::TUnitIdentPairs pairs;
  try {
    pairs = zk::ParseUnitIdentifiers(text, "unit_idents.txt");
  } catch (const zk::EReadException&) {
    return 0;
  }
  if (zk::ParseUnitIdentifiers(zk::UnitIdentifiersText(pairs), "unit_idents.txt") != pairs) abort();
  return 0;
}
