/*
 * Builds and checks datagrams in a fixed record, and looks for another running instance at
 * start-up. A sender calls NetPacketBegin, then NetPacketWrite for each piece, then NetPacketSeal,
 * and these steps hand on their progress through WritePos. Sealing ends in NetPacketCheck, the
 * same test that NetPacketReceive applies, so both ends follow one set of rules. The instance
 * check leaves its outcome in two globals besides its return value.
 */
#include "engine/foundation/UNetPacket.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "engine/foundation/SAssert.h"
#include "engine/foundation/SCrc32.h"
#include "platform/thread/Thread.h"

namespace zk {

bool SecondInstance = false;
std::string AlreadyRunningText;
const char* const InstanceName = "ZerkFull_Instance";

// The cast makes a length field of 0x8000 or more negative (bytes FF FF give -1), which is why
// NetPacketCheck tests the lower bound too.
int16_t PacketRecord::Length() const {
  return static_cast<int16_t>(Bytes[PacketLengthOffset] | (Bytes[PacketLengthOffset + 1] << 8));
}

uint32_t PacketRecord::Crc() const {
  return static_cast<uint32_t>(Bytes[0]) | static_cast<uint32_t>(Bytes[1]) << 8 |
         static_cast<uint32_t>(Bytes[2]) << 16 | static_cast<uint32_t>(Bytes[3]) << 24;
}

void NetPacketClear(PacketRecord& record) { std::memset(&record, 0, sizeof record); }

void NetPacketBegin(PacketRecord& record, uint8_t type) {
  NetPacketClear(record);
  record.SetType(type);
  // Set after the clear, which zeroes WritePos along with the bytes.
  record.WritePos = PacketHeaderSize;
}

bool NetPacketWrite(PacketRecord& record, const void* data, size_t count) {
  const int32_t pos = record.WritePos;
  if (pos < PacketHeaderSize || pos > PacketHeaderSize + PacketMaxPayload) return false;
  // Comparing with the room left avoids adding count to pos, which could overflow. At position 600
  // there are 8 bytes left, so 9 are refused.
  if (count > static_cast<size_t>(PacketHeaderSize + PacketMaxPayload - pos)) return false;
  if (count) std::memcpy(record.Bytes + pos, data, count);
  record.WritePos = pos + static_cast<int32_t>(count);
  return true;
}

bool NetPacketSeal(PacketRecord& record) {
  const int32_t pos = record.WritePos;
  ZK_ASSERT(pos >= PacketHeaderSize && pos <= PacketHeaderSize + PacketMaxPayload);
  const int32_t length = pos - PacketHeaderSize;
  // With 300 payload bytes WritePos is 308 and the length 0x012C, stored as 2C 01.
  record.Bytes[PacketLengthOffset] = static_cast<uint8_t>(length & 0xFF);
  record.Bytes[PacketLengthOffset + 1] = static_cast<uint8_t>(length >> 8);
  record.Bytes[PacketVersionOffset] = PacketVersion;
  // The sum covers length, version, type and payload but not its own four bytes, so those fields
  // must be in place first. For 300 payload bytes it runs over 304.
  const uint32_t crc = NetCrc32(record.Bytes + PacketLengthOffset, static_cast<size_t>(length) + 4);
  for (int i = 0; i < 4; ++i) record.Bytes[PacketCrcOffset + i] = static_cast<uint8_t>(crc >> (8 * i));
  return NetPacketCheck(record, length + PacketHeaderSize);
}

bool NetPacketCheck(const PacketRecord& record, int32_t received) {
  // The length comes from outside: bound it before it decides how much is read.
  const int32_t length = record.Length();
  if (length < 0 || length > PacketMaxPayload) return false;
  if (received != length + PacketHeaderSize) return false;
  if (record.Version() != PacketVersion) return false;
  return record.Crc() == NetCrc32(record.Bytes + PacketLengthOffset, static_cast<size_t>(length) + 4);
}

bool NetPacketReceive(PacketRecord& record, const void* datagram, size_t size) {
  NetPacketClear(record);
  if (size < static_cast<size_t>(PacketHeaderSize) || size > static_cast<size_t>(PacketAreaSize))
    return false;
  std::memcpy(record.Bytes, datagram, size);
  return NetPacketCheck(record, static_cast<int32_t>(size));
}

uint32_t NetCrc32(const void* buffer, size_t count) { return BufferCrc32(buffer, count); }

uint32_t NetCrc32Update(const void* buffer, uint32_t running, size_t count) {
  return Crc32Update(running, buffer, count);
}

bool SingleInstanceCheck(const std::vector<std::string>& params, const std::string& folder) {
  // The lock stays held until the process ends.
  static std::unique_ptr<TNamedInstance> held;
  held = std::make_unique<TNamedInstance>(InstanceName, folder);
  const bool existed = held->AlreadyExisted();

  std::string joined;
  // Only the first four parameters count. The quotes and space between them keep the marker from
  // being found across two neighbours, such as MULTI followed by ZERK.
  for (size_t i = 0; i < 4; ++i) {
    if (i) joined += "\" \"";
    if (i < params.size()) joined += params[i];
  }
  std::transform(joined.begin(), joined.end(), joined.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  const bool multi = joined.find("MULTIZERK") != std::string::npos;
  if (existed && multi) SecondInstance = true;
  if (existed && !multi)
    AlreadyRunningText =
        "Game is already running in the game folder " + (folder.empty() ? std::string(".") : folder) +
        ". If the previous game is not visible, end the program named \"ZerkFull\" with your desktop's "
        "system monitor, or in a terminal with: pkill -x ZerkFull (add MULTIZERK to the command line to "
        "run a second game in the same folder)";
  return existed;
}

}  // namespace zk
