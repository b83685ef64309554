// The datagram record of the multiplayer protocol: an 8-byte header (CRC-32, payload length,
// version, message type) and up to 600 payload bytes, sealed before sending and checked on
// receipt. Also the start-up check for another running instance of the game.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zk {

constexpr int32_t PacketHeaderSize = 8;
constexpr int32_t PacketMaxPayload = 600;
constexpr int32_t PacketAreaSize = 609;  // header and payload area
constexpr uint8_t PacketVersion = 1;

// Offsets of the header fields (little-endian numbers).
constexpr int32_t PacketCrcOffset = 0;
constexpr int32_t PacketLengthOffset = 4;
constexpr int32_t PacketVersionOffset = 6;
constexpr int32_t PacketTypeOffset = 7;

struct PacketRecord {
  // The first 8 + length bytes are the datagram.
  uint8_t Bytes[PacketAreaSize];
  // Offset of the next free payload byte (memory only, never sent); 0 when unset.
  int32_t WritePos;

  uint8_t* Payload() { return Bytes + PacketHeaderSize; }
  const uint8_t* Payload() const { return Bytes + PacketHeaderSize; }
  int16_t Length() const;
  uint8_t Version() const { return Bytes[PacketVersionOffset]; }
  uint8_t Type() const { return Bytes[PacketTypeOffset]; }
  void SetType(uint8_t type) { Bytes[PacketTypeOffset] = type; }
  uint32_t Crc() const;
};

// All bytes zero (the write position unset).
void NetPacketClear(PacketRecord& record);
// Start the payload: write position at the first payload byte.
void NetPacketBegin(PacketRecord& record, uint8_t type);
// Append bytes at the write position; false (and nothing written) when they do not fit.
bool NetPacketWrite(PacketRecord& record, const void* data, size_t count);
// Fill in length, version and CRC from the write position. A write position that is unset or
// does not lie within the payload area is a programming error (EAssertionFailed).
bool NetPacketSeal(PacketRecord& record);
// True when the record holds a whole, undamaged datagram of `received` bytes: the length field
// lies within 0 to 600, the received count is length + 8, the version is 1 and the CRC matches.
bool NetPacketCheck(const PacketRecord& record, int32_t received);
// Copy a received datagram into a cleared record (at most the record's area) and check it.
bool NetPacketReceive(PacketRecord& record, const void* datagram, size_t size);

// The standard CRC-32 (the one of zlib).
uint32_t NetCrc32(const void* buffer, size_t count);
// The table step without the initial and final inversion.
uint32_t NetCrc32Update(const void* buffer, uint32_t running, size_t count);

// Set when another instance was running and the command line asked for "MULTIZERK".
extern bool SecondInstance;
// The text prepared when another instance runs without "MULTIZERK" (the game starts anyway).
extern std::string AlreadyRunningText;
// The name of the instance lock.
extern const char* const InstanceName;

// Check for another running instance. `params` are the command-line parameters after the
// program name; `folder` overrides where the instance lock lives (tests). Returns whether
// another instance holds the lock. The lock is kept until the process ends.
bool SingleInstanceCheck(const std::vector<std::string>& params, const std::string& folder = "");

}  // namespace zk
