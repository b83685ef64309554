// Random bytes to the reader of the dialogue log of a saved game (dialogs.bin): reading never
// crashes and never reserves more than the file can hold; a damaged file is refused with
// EReadException, and what is read is written and read again unchanged.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/foundation/EReadException.h"
#include "engine/session/USaveLists.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  std::vector<zk::TDialogLog> log;
  try {
    log = zk::ParseDialogLog(bytes, "dialogs.bin");
  } catch (const zk::EReadException&) {
    return 0;
  }
  const std::vector<uint8_t> written = zk::DialogLogBytes(log);
  if (zk::DialogLogBytes(zk::ParseDialogLog(written, "dialogs.bin")) != written) abort();
  return 0;
}
