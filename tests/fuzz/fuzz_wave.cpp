// Wave reading on arbitrary bytes: as a plain file, as a wave entry, and through the import. Reads
// deliver at most the data size and never go past the bytes; damaged blocks raise the read error.
#include <cstdlib>

#include "engine/foundation/WaveFile.h"

namespace {

void Drain(zk::TWavFile& w) {
  uint8_t buf[1500];
  size_t total = 0;
  try {
    for (size_t n; (n = w.Read(buf, sizeof buf)) > 0;) {
      total += n;
      if (total > w.DataSize) abort();
    }
  } catch (const zk::EReadException&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  for (const bool entry : {false, true})
    for (const bool loops : {false, true})
      if (auto w = zk::OpenWav(bytes, "fuzz.wav", entry, loops)) Drain(*w);

  std::vector<uint8_t> stored;
  if (zk::ImportWave(bytes, "Sounds\\fuzz.wav", stored) == 1) {
    auto w = zk::OpenWav(stored, "fuzz.wav", true, true);
    if (!w) abort();
    Drain(*w);
    std::vector<uint8_t> back;
    zk::DecodeWaveEntry(stored, back);
  } else if (stored != bytes) {
    abort();
  }
  return 0;
}
