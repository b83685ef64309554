/*
 * Writes small values and length-prefixed strings to a descriptor, with -1 as the one failure
 * result, which also sticks in a running total.
 */
#include "editor/scripting/FileWriteHelpers.h"

#include <unistd.h>

#include <cerrno>

namespace zk::ed {

namespace {

// Repeats the write until all bytes are out, since a single call may take only part of them.
int64_t WriteAll(int fd, const uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    // A signal interrupted the call before anything was written, so the same bytes are tried
    // again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    done += size_t(n);
  }
  return int64_t(size);
}

}  // namespace

bool AddWriteResult(int64_t& total, int64_t result) {
  if (result == -1 || total == -1) total = -1;
  else total += result;
  return total == -1;
}

int64_t FileWriteWord(int fd, uint16_t value) {
  // Split by hand so the order does not depend on the machine: 0x1234 goes out as 34 12.
  const uint8_t bytes[2] = {uint8_t(value & 0xFF), uint8_t(value >> 8)};
  return WriteAll(fd, bytes, 2);
}

int64_t FileWriteByte(int fd, uint8_t value) { return WriteAll(fd, &value, 1); }

int64_t FileWriteString(int fd, const std::string& text) {
  int64_t total = 0;
  if (AddWriteResult(total, FileWriteWord(fd, uint16_t(text.size() & 0xFFFF)))) return -1;
  // The characters go out in one write; a failure counts as the first failed byte's.
  if (!text.empty() &&
      AddWriteResult(total, WriteAll(fd, reinterpret_cast<const uint8_t*>(text.data()), text.size())))
    return -1;
  return total;
}

}  // namespace zk::ed
