// CRC-32 (the reflected standard polynomial of zlib and PNG) over buffers and whole files.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace zk {

// The running value after the bytes, without the initial and final inversion.
uint32_t Crc32Update(uint32_t running, const void* buffer, size_t length);
// The CRC-32 of the bytes.
uint32_t BufferCrc32(const void* buffer, size_t length);
// True when the file could be read whole; then value holds its CRC-32. An empty file leaves
// value unchanged and still returns true. On any failure value is unchanged.
bool FileCrc32(const std::string& fileName, uint32_t& value);

}  // namespace zk
