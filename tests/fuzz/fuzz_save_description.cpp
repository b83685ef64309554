// Random texts to the reader of saved-game descriptions: reading never crashes, a damaged or
// unsafe description is refused with EReadException, and what is read is written and read again
// to the same description.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/foundation/EReadException.h"
#include "engine/session/USavedGames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  zk::TSaveDescription d;
  try {
    d = zk::ParseSaveDescription(text, "description.txt");
  } catch (const zk::EReadException&) {
    return 0;
  }
  const std::string written = zk::SaveDescriptionText(d);
  if (zk::SaveDescriptionText(zk::ParseSaveDescription(written, "description.txt")) != written) abort();
  return 0;
}
