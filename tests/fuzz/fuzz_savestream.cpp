// The binary save stream on arbitrary bytes: the first byte picks a sequence of reads; every read
// either gives a value or raises the stream's read error, and never goes past the data.
#include <cstdlib>

#include "engine/foundation/SaveStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  zk::SetSaveBinaryMode(true);
  zk::LoadStreamOpenBuffer(std::vector<uint8_t>(data + 1, data + size), "fuzz.bin");
  uint32_t plan = data[0] * 2654435761u;
  try {
    for (size_t step = 0; step < size + 1; ++step) {
      switch ((plan >> (step % 29)) % 9) {
        case 0: zk::LoadReadKeyword(); break;
        case 1: zk::LoadReadInt(); break;
        case 2: zk::LoadReadFloat(); break;
        case 3: zk::LoadReadBool(); break;
        case 4: zk::LoadReadStr(); break;
        case 5: zk::LoadReadChar(); break;
        case 6: zk::BinLoadReadWideStr(); break;
        case 7:
          zk::PackBufLoad();
          while (!zk::PackBufAtEnd()) zk::PackBufReadDigit();
          break;
        default: zk::LoadReadHex(); break;
      }
      plan = plan * 1103515245u + 12345u;
    }
  } catch (const zk::EReadException&) {
  }
  zk::LoadStreamClose();
  return 0;
}
