#include "engine/foundation/SCrc32.h"

#include <zlib.h>

#include <fstream>
#include <vector>

namespace zk {

uint32_t Crc32Update(uint32_t running, const void* buffer, size_t length) {
  // zlib inverts on the way in and out; undo both so callers can chain raw values.
  uLong c = ~running & 0xFFFFFFFFu;
  const auto* p = static_cast<const Bytef*>(buffer);
  while (length > 0) {
    const uInt chunk = length > 0x40000000u ? 0x40000000u : static_cast<uInt>(length);
    c = crc32(c, p, chunk);
    p += chunk;
    length -= chunk;
  }
  return ~static_cast<uint32_t>(c);
}

uint32_t BufferCrc32(const void* buffer, size_t length) {
  return ~Crc32Update(0xFFFFFFFFu, buffer, length);
}

bool FileCrc32(const std::string& fileName, uint32_t& value) {
  std::ifstream in(fileName, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  if (size == 0) return true;
  std::vector<char> data(static_cast<size_t>(size));
  in.seekg(0);
  if (!in.read(data.data(), size)) return false;
  value = BufferCrc32(data.data(), data.size());
  return true;
}

}  // namespace zk
