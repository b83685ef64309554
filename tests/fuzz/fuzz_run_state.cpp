// Random texts to the reader of a saved game's run state (run_state.txt): reading never crashes,
// a damaged file is refused with EReadException, and what is read is written and read again to
// the same state.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/foundation/EReadException.h"
#include "engine/session/USavedGames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  zk::TRunState r;
  try {
    r = zk::ParseRunState(text, "run_state.txt");
  } catch (const zk::EReadException&) {
    return 0;
  }
  const std::string written = zk::RunStateText(r);
  if (zk::RunStateText(zk::ParseRunState(written, "run_state.txt")) != written) abort();
  return 0;
}
