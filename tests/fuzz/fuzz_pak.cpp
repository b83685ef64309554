// Random archives: the directory reader and the entry decoder must refuse damaged input with
// their errors and never read outside the bytes they were given.
#include "engine/foundation/PPakFormat.h"

#include <cstring>
#include <vector>

namespace {

struct Input {
  const uint8_t* data;
  size_t size;
};

int64_t ReadInput(void* context, int64_t position, void* buffer, int64_t count) {
  const auto* in = static_cast<const Input*>(context);
  if (position < 0 || count < 0 || position + count > static_cast<int64_t>(in->size)) return -1;
  std::memcpy(buffer, in->data + position, static_cast<size_t>(count));
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  try {
    const zk::PakDirectory dir = zk::ReadDirectory("fuzz.zkp", static_cast<int64_t>(size), ReadInput, &in);
    for (const zk::TPakEntry& e : dir.Entries) {
      std::vector<uint8_t> stored(data + e.Offset, data + e.Offset + e.StoredSize);
      try {
        zk::DecodeEntry(e, stored);
      } catch (const zk::EPakError&) {
      }
    }
  } catch (const zk::EPakError&) {
  }
  return 0;
}
