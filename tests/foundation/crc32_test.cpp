/*
 * Checks the CRC-32 of buffers, of chained pieces and of files against 0xCBF43926, the well-known
 * check value for "123456789".
 */
#include "engine/foundation/SCrc32.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace zk {
namespace {

TEST(Crc32, CheckValues) {
  EXPECT_EQ(BufferCrc32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(BufferCrc32("", 0), 0u);
  // Chaining raw updates gives the same result as one pass.
  uint32_t v = Crc32Update(0xFFFFFFFFu, "1234", 4);
  v = Crc32Update(v, "56789", 5);
  // Raw updates start from all ones and lack the final inversion, so the caller applies it.
  EXPECT_EQ(~v, 0xCBF43926u);
}

TEST(Crc32, Files) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("zk_crc32_Files_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  uint32_t value = 77;
  EXPECT_FALSE(FileCrc32((dir / "missing.bin").string(), value));
  // A missing file returns false and leaves the caller's value alone.
  EXPECT_EQ(value, 77u);
  { std::ofstream((dir / "empty.bin").string(), std::ios::binary); }
  EXPECT_TRUE(FileCrc32((dir / "empty.bin").string(), value));
  // An empty file succeeds but also keeps the 77, whereas BufferCrc32 gives 0 for an empty buffer.
  EXPECT_EQ(value, 77u);
  { std::ofstream((dir / "nine.bin").string(), std::ios::binary) << "123456789"; }
  EXPECT_TRUE(FileCrc32((dir / "nine.bin").string(), value));
  EXPECT_EQ(value, 0xCBF43926u);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zk
