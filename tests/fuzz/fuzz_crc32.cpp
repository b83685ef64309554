// Smoke target: checksums of arbitrary buffers, chained and whole, must agree.
#include "engine/foundation/SCrc32.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t half = size / 2;
  const uint32_t whole = zk::BufferCrc32(data, size);
  const uint32_t chained = ~zk::Crc32Update(zk::Crc32Update(0xFFFFFFFFu, data, half), data + half, size - half);
  if (whole != chained) abort();
  return 0;
}
