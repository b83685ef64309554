#include "engine/foundation/SCrc32.h"

#include "platform/fs/FileSystem.h"

#include <libdeflate.h>

#include <fstream>
#include <vector>

namespace zk {

uint32_t Crc32Update(uint32_t running, const void* buffer, size_t length) {
  // libdeflate (the same CRC as zlib's, several times faster on long buffers) inverts on the way in
  // and out; undo both so callers can chain raw values.
  if (length == 0) return running;
  return ~libdeflate_crc32(~running, buffer, length);
}

uint32_t BufferCrc32(const void* buffer, size_t length) {
  return ~Crc32Update(0xFFFFFFFFu, buffer, length);
}

bool FileCrc32(const std::string& fileName, uint32_t& value) {
  std::string data, why;
  if (!fs::ReadRegularFile(fileName, SIZE_MAX, data, why)) return false;
  if (!data.empty()) value = BufferCrc32(data.data(), data.size());
  return true;
}

}  // namespace zk
