// Writes of 16-bit lengths, bytes and length-prefixed strings to an open file, each giving the
// bytes written or -1, and the sum of such results.
#pragma once
#include <cstdint>
#include <string>

namespace zk::ed {

// A result of -1 makes the total -1; any other result is added to the total (a total of -1 stays
// -1). True when the total is -1.
bool AddWriteResult(int64_t& total, int64_t result);
// `fd` is a POSIX file descriptor open for writing.
int64_t FileWriteWord(int fd, uint16_t value);  // low byte first: 2 or -1
int64_t FileWriteByte(int fd, uint8_t value);   // 1 or -1
// The length modulo 65536 as a word, then each character as one byte; the total or -1, stopping
// at the first failed write.
int64_t FileWriteString(int fd, const std::string& text);

}  // namespace zk::ed
