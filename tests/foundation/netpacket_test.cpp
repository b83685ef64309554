/*
 * Checks how network packets are built, sealed and verified, and how a process detects that
 * another copy is running. Packets go through begin, write and seal; the tests then damage bytes,
 * lengths or received sizes and expect the check to refuse them. The header takes 8 bytes: CRC in
 * 0 to 3, signed length in 4 and 5, version in 6 and type in 7, followed by up to 600 payload
 * bytes. The instance tests fork, because the answer depends on separate processes, and read the
 * result from the child's exit code.
 */
#include "engine/foundation/UNetPacket.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "engine/foundation/SAssert.h"

namespace zk {
namespace {

// Begin must come first, as it sets up the record for writing, and Seal last, once the payload is
// complete. EXPECT is used because ASSERT cannot be used in a function that returns a value.
PacketRecord Sealed(const std::string& payload, uint8_t type = 5) {
  PacketRecord r;
  NetPacketBegin(r, type);
  EXPECT_TRUE(NetPacketWrite(r, payload.data(), payload.size()));
  EXPECT_TRUE(NetPacketSeal(r));
  return r;
}

TEST(NetPacket, EmptyPayload) {
  PacketRecord r = Sealed("");
  EXPECT_EQ(r.Length(), 0);
  EXPECT_EQ(r.Version(), 1);
  EXPECT_EQ(r.Type(), 5);
  // The received size must be exactly 8 plus the length, so with an empty payload 7 and 9 both
  // fail.
  EXPECT_TRUE(NetPacketCheck(r, 8));
  EXPECT_FALSE(NetPacketCheck(r, 9));
  EXPECT_FALSE(NetPacketCheck(r, 7));
}

TEST(NetPacket, HeaderLayoutAndCrc) {
  PacketRecord r = Sealed("abc", 0x21);
  EXPECT_EQ(r.Bytes[4], 3);
  EXPECT_EQ(r.Bytes[5], 0);
  EXPECT_EQ(r.Bytes[6], 1);
  EXPECT_EQ(r.Bytes[7], 0x21);
  // The CRC starts after its own field: 4 remaining header bytes plus the 3 of "abc" make 7.
  EXPECT_EQ(r.Crc(), NetCrc32(r.Bytes + 4, 7));
  EXPECT_EQ(NetCrc32("123456789", 9), 0xCBF43926u);
  // The update form works on the raw running value, so the caller supplies the starting 0xFFFFFFFF
  // and inverts the result.
  EXPECT_EQ(~NetCrc32Update("123456789", 0xFFFFFFFFu, 9), 0xCBF43926u);
}

TEST(NetPacket, EveryChangedByteFails) {
  const std::string payload = "order text 17 \x01\x02\xff";
  const PacketRecord good = Sealed(payload);
  const int32_t size = 8 + static_cast<int32_t>(payload.size());
  ASSERT_TRUE(NetPacketCheck(good, size));
  EXPECT_FALSE(NetPacketCheck(good, size + 1));
  // The payload is 17 bytes, so all 25 bytes of the datagram are covered, the CRC field included.
  // Each flip starts from a fresh copy, so just one byte is wrong at a time.
  for (int32_t at = 0; at < size; ++at) {
    for (uint8_t flip : {0x01, 0x80, 0xFF}) {
      PacketRecord bad = good;
      bad.Bytes[at] ^= flip;
      EXPECT_FALSE(NetPacketCheck(bad, size)) << "byte " << at << " flip " << int(flip);
    }
  }
  // Bytes beyond the payload are not part of the datagram.
  PacketRecord tail = good;
  tail.Bytes[size] ^= 0x55;
  tail.Bytes[608] ^= 0x55;
  EXPECT_TRUE(NetPacketCheck(tail, size));
}

TEST(NetPacket, LyingLengthsFail) {
  // A 4-byte datagram whose length field says -4 would make the CRC cover nothing.
  PacketRecord r;
  NetPacketClear(r);
  const int16_t minusFour = -4;
  std::memcpy(r.Bytes + 4, &minusFour, 2);
  r.Bytes[6] = 1;
  const uint32_t emptyCrc = NetCrc32(r.Bytes + 4, 0);
  std::memcpy(r.Bytes, &emptyCrc, 4);
  // The size agrees, as 8 - 4 = 4, and so does the CRC over zero bytes. Only a range check on the
  // length can refuse this packet.
  EXPECT_FALSE(NetPacketCheck(r, 4));

  // A length past 600 with a matching received size and CRC is still refused.
  PacketRecord big;
  NetPacketClear(big);
  const int16_t tooLong = 601;
  std::memcpy(big.Bytes + 4, &tooLong, 2);
  big.Bytes[6] = 1;
  const uint32_t crc = NetCrc32(big.Bytes + 4, 601 + 4);  // the rest of the area
  std::memcpy(big.Bytes, &crc, 4);
  EXPECT_FALSE(NetPacketCheck(big, 609));

  for (int32_t received : {-1, 0, 7, 611, 100000}) EXPECT_FALSE(NetPacketCheck(Sealed("x"), received));
}

TEST(NetPacket, ReceiveChecksWholeDatagrams) {
  const PacketRecord sent = Sealed(std::string(600, 'p'));
  EXPECT_EQ(sent.Length(), 600);
  PacketRecord in;
  EXPECT_TRUE(NetPacketReceive(in, sent.Bytes, 608));
  EXPECT_EQ(std::memcmp(in.Payload(), sent.Payload(), 600), 0);
  EXPECT_FALSE(NetPacketReceive(in, sent.Bytes, 607));  // cut short
  EXPECT_FALSE(NetPacketReceive(in, sent.Bytes, 3));
  // Two bytes more than the sealed 608, copied into a vector so that the extra bytes really exist.
  std::vector<uint8_t> longer(sent.Bytes, sent.Bytes + 609);
  longer.push_back(0);
  EXPECT_FALSE(NetPacketReceive(in, longer.data(), longer.size()));
}

TEST(NetPacket, WritePositionIsBounded) {
  PacketRecord r;
  NetPacketBegin(r, 1);
  const std::string chunk(599, 'c');
  EXPECT_TRUE(NetPacketWrite(r, chunk.data(), chunk.size()));
  // 599 + 2 would pass 600. The refused write must leave the position alone, because one more byte
  // still fits afterwards.
  EXPECT_FALSE(NetPacketWrite(r, "ab", 2));
  EXPECT_TRUE(NetPacketWrite(r, "a", 1));
  EXPECT_FALSE(NetPacketWrite(r, "b", 1));
  EXPECT_TRUE(NetPacketSeal(r));

  NetPacketClear(r);
  EXPECT_THROW(NetPacketSeal(r), EAssertionFailed);  // unset
  r.WritePos = 4;                                      // inside the header
  EXPECT_THROW(NetPacketSeal(r), EAssertionFailed);
  // One past the highest valid position, 8 + 600 = 608.
  r.WritePos = 609;
  EXPECT_THROW(NetPacketSeal(r), EAssertionFailed);
}

class InstanceCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("zk_instance_" + std::string(info->name()) + "_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    SecondInstance = false;
    AlreadyRunningText.clear();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Runs the check in a new process; its exit code is 10 + existed + 2 * SecondInstance.
  int CheckInChild(const std::vector<std::string>& params) {
    // The child changes its own copy of the globals, so the exit code is the only way back. It
    // leaves through _exit, so it neither returns into the test runner nor runs its exit handlers.
    const pid_t child = fork();
    if (child == 0) {
      const bool existed = SingleInstanceCheck(params, dir_.string());
      // The text must be set exactly when another instance was found, unless this is an allowed
      // second instance. A mismatch gives exit code 1, which no test expects.
      const bool textOk = existed == !AlreadyRunningText.empty() || SecondInstance;
      _exit(textOk ? 10 + (existed ? 1 : 0) + (SecondInstance ? 2 : 0) : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal has no exit code; -1 cannot be mistaken for one.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::filesystem::path dir_;
};

TEST_F(InstanceCheck, SecondProcessSeesTheFirst) {
  EXPECT_EQ(CheckInChild({}), 10);  // alone
  // Run in the test process itself, which stays alive and so counts as the first instance for the
  // children below.
  EXPECT_FALSE(SingleInstanceCheck({"LOG"}, dir_.string()));
  EXPECT_FALSE(SecondInstance);
  EXPECT_EQ(CheckInChild({"LOG"}), 11);                // another runs, no MULTIZERK
  EXPECT_EQ(CheckInChild({"a", "b", "MultiZerk"}), 13);  // second instance for the lobby
  // MULTIZERK is the fifth parameter here and is ignored, so the result is 10 + 1, without the 2
  // for a second instance.
  EXPECT_EQ(CheckInChild({"a", "b", "c", "d", "MULTIZERK"}), 11);  // only four parameters count
}

}  // namespace
}  // namespace zk
