/*
 * Turns the messages of the multiplayer protocol into datagram payloads and back, and makes the
 * keys, proofs and signatures that go with them. Each Write starts the record through
 * TPayloadWriter and appends its fields; the matching Read takes them in the same order through
 * TPayloadReader, so the two must be changed together. Numbers travel low byte first. A failed
 * read sets a flag that stays set and makes later reads give zeros, which lets a Read fetch its
 * fields first and judge them at the end. The second half creates a player's key pairs, derives a
 * common key from two of them, and signs and checks ticks and orders.
 */
#include "engine/multiplayer/MProtocol.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>

namespace zk::mp {

// Types not listed here give false, so a new message type does not count as open until it is
// added.
bool IsOpenRequest(uint8_t type) {
  return type == mtDiscovery || type == mtJoin || type == mtNamesQuery || type == mtStatusQuery;
}

// ---- writer ------------------------------------------------------------------------------------

TPayloadWriter::TPayloadWriter(PacketRecord& record, uint8_t type) : record_(record) { NetPacketBegin(record, type); }

// The other writer methods all end here. A refused write sets overflow, which no later write
// clears, so one check after the last field covers the whole payload.
void TPayloadWriter::Bytes(const void* data, size_t n) {
  if (!NetPacketWrite(record_, data, n)) overflow = true;
}
void TPayloadWriter::Zero(size_t n) {
  static const uint8_t zeros[PacketMaxPayload] = {};
  // The count is capped at the size of the zero table, which is as long as the largest payload.
  Bytes(zeros, std::min<size_t>(n, sizeof zeros));
}
void TPayloadWriter::U8(uint32_t v) {
  // Keeps the low 8 bits only: 300 is written as 44.
  const uint8_t b = static_cast<uint8_t>(v);
  Bytes(&b, 1);
}
void TPayloadWriter::I16(int32_t v) {
  // The bytes are taken by shifts, so the order does not depend on the machine: -2 becomes FE FF.
  const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  Bytes(b, 2);
}
void TPayloadWriter::U32(uint32_t v) {
  const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 24)};
  Bytes(b, 4);
}
void TPayloadWriter::I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
void TPayloadWriter::F32(float v) {
  uint32_t bits;
  // Copies the bit pattern instead of converting the number: 1.0 is 3F800000 and goes out as 00 00
  // 80 3F.
  std::memcpy(&bits, &v, 4);
  U32(bits);
}
// Takes n + 1 bytes whatever the text, so the fields behind it keep their places. "Bob" with n =
// 20 is the length 3, three characters and 17 zeros. A longer text is cut at n.
void TPayloadWriter::Str(const std::string& text, size_t n) {
  const size_t length = std::min(text.size(), n);
  U8(static_cast<uint32_t>(length));
  Bytes(text.data(), length);
  Zero(n - length);
}
// Unlike Str it takes only the bytes it needs: an empty text is the single byte 0. The one-byte
// length sets the limit of 255.
void TPayloadWriter::Text(const std::string& text) {
  const size_t length = std::min<size_t>(text.size(), 255);
  U8(static_cast<uint32_t>(length));
  Bytes(text.data(), length);
}
void TPayloadWriter::Addr(const TSockAddr& a) { Bytes(a.bytes, 16); }

// ---- reader ------------------------------------------------------------------------------------

bool TPayloadReader::Need(size_t n) {
  // Compares with what is left instead of adding to the position, so a huge n cannot wrap round. A
  // failed request does not move the position.
  if (bad || size_ - pos_ < n) {
    bad = true;
    return false;
  }
  return true;
}
uint32_t TPayloadReader::U8() { return Need(1) ? data_[pos_++] : 0; }
int32_t TPayloadReader::I16() {
  if (!Need(2)) return 0;
  // The cast to 16 bits brings the sign back: FE FF reads as -2, not 65534.
  const int16_t v = static_cast<int16_t>(data_[pos_] | data_[pos_ + 1] << 8);
  pos_ += 2;
  return v;
}
uint32_t TPayloadReader::U32() {
  if (!Need(4)) return 0;
  // Each byte is widened before its shift, because a high byte of 128 or more moved by 24 does not
  // fit a signed int.
  const uint32_t v = static_cast<uint32_t>(data_[pos_]) | static_cast<uint32_t>(data_[pos_ + 1]) << 8 |
                     static_cast<uint32_t>(data_[pos_ + 2]) << 16 | static_cast<uint32_t>(data_[pos_ + 3]) << 24;
  pos_ += 4;
  return v;
}
int32_t TPayloadReader::I32() { return static_cast<int32_t>(U32()); }
float TPayloadReader::F32() {
  const uint32_t bits = U32();
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}
std::string TPayloadReader::Str(size_t n) {
  // Asks for the whole field, length byte and padding included, before it looks at the length.
  if (!Need(n + 1)) return {};
  const size_t length = data_[pos_];
  if (length > n) {
    bad = true;
    return {};
  }
  std::string text(reinterpret_cast<const char*>(data_ + pos_ + 1), length);
  // Steps over the full field, not just the text. The content of the padding is not looked at.
  pos_ += n + 1;
  return text;
}
std::string TPayloadReader::Text(size_t max) {
  if (!Need(1)) return {};
  const size_t length = data_[pos_];
  // The position still stands on the length byte, hence length + 1. A text above the caller's
  // maximum spoils the whole payload instead of being cut.
  if (length > max || !Need(length + 1)) {
    bad = true;
    return {};
  }
  std::string text(reinterpret_cast<const char*>(data_ + pos_ + 1), length);
  pos_ += length + 1;
  return text;
}
TSockAddr TPayloadReader::Addr() {
  TSockAddr a;
  if (!Need(16)) return a;
  // An address that ReadSockAddr refuses marks the payload bad, though its 16 bytes are there and
  // are stepped over.
  if (!net::ReadSockAddr(data_ + pos_, a)) bad = true;
  pos_ += 16;
  return a;
}
void TPayloadReader::Bytes(void* out, size_t n) {
  if (!Need(n)) {
    // The target is cleared on failure, so the caller's array holds zeros and not what was there
    // before.
    std::memset(out, 0, n);
    return;
  }
  std::memcpy(out, data_ + pos_, n);
  pos_ += n;
}
void TPayloadReader::Skip(size_t n) {
  if (Need(n)) pos_ += n;
}

// ---- payloads ----------------------------------------------------------------------------------

void TDiscoveryReply::Write(PacketRecord& r, uint8_t type) const {
  // The caller gives the type, so different messages can share this layout. It has 4 + 1 + 1 + 21
  // + 4 + 1 + 1 + 21 + 11 = 65 bytes, whatever the lengths of the texts.
  TPayloadWriter w(r, type);
  w.I32(version);
  w.U8(players);
  w.U8(capacity);
  w.Str(hostName, 20);
  w.I32(seed);
  w.U8(hasPassword);
  w.U8(dedicated);
  w.Str(modName, 20);
  w.Str(modVersion, 10);
}
bool TDiscoveryReply::Read(const uint8_t* p, size_t n) {
  TPayloadReader rd(p, n);
  version = rd.I32();
  players = static_cast<uint8_t>(rd.U8());
  capacity = static_cast<uint8_t>(rd.U8());
  hostName = rd.Str(20);
  seed = rd.I32();
  hasPassword = static_cast<uint8_t>(rd.U8());
  dedicated = static_cast<uint8_t>(rd.U8());
  modName = rd.Str(20);
  modVersion = rd.Str(10);
  // The fields are already overwritten when the check fails, so they may be used only after a true
  // result. The same holds for the other Read methods.
  return rd.Done() && players <= kMaxPlayers && capacity <= kMaxPlayers;
}

void TClientState::Write(PacketRecord& r) const {
  TPayloadWriter w(r, mtClientState);
  w.I32(playersVersion);
  w.I32(settingsVersion);
  w.I32(confirmedVersion);
  w.U8(loaded);
  w.U8(teamChoiceDone);
  w.U8(lostMode);
  w.I32(queueLength);
}
bool TClientState::Read(const uint8_t* p, size_t n) {
  TPayloadReader rd(p, n);
  playersVersion = rd.I32();
  settingsVersion = rd.I32();
  confirmedVersion = rd.I32();
  loaded = static_cast<uint8_t>(rd.U8());
  teamChoiceDone = static_cast<uint8_t>(rd.U8());
  lostMode = static_cast<uint8_t>(rd.U8());
  queueLength = rd.I32();
  // A negative queue length is refused here, so users of the state need no check of their own.
  return rd.Done() && queueLength >= 0;
}

void TServerState::Write(PacketRecord& r) const {
  TPayloadWriter w(r, mtServerState);
  if (!known) {
    // 29 is the length of the full form below: 2 single bytes, 3 numbers, 2 mask bytes, 3 numbers
    // and 1 byte. The reader thus needs no second layout and gets known = 0 with zeros behind it.
    // A new field has to change this number too.
    w.Zero(29);
    return;
  }
  w.U8(1);
  w.U8(state);
  w.I32(playersVersion);
  w.I32(settingsVersion);
  w.I32(tickInterval);
  // The 16 bits go out low byte first, and Read joins them again: 0x0A05 is sent as 05 0A.
  w.U8(activeMask & 0xFF);
  w.U8(activeMask >> 8);
  w.I32(lobbySequence);
  w.I32(messageCount);
  w.I32(nextGameMessage);
  w.U8(paused);
}
bool TServerState::Read(const uint8_t* p, size_t n) {
  TPayloadReader rd(p, n);
  known = static_cast<uint8_t>(rd.U8());
  state = static_cast<uint8_t>(rd.U8());
  playersVersion = rd.I32();
  settingsVersion = rd.I32();
  tickInterval = rd.I32();
  activeMask = static_cast<uint16_t>(rd.U8());
  activeMask = static_cast<uint16_t>(activeMask | rd.U8() << 8);
  lobbySequence = rd.I32();
  messageCount = rd.I32();
  nextGameMessage = rd.I32();
  paused = static_cast<uint8_t>(rd.U8());
  // Zero passes for the interval and both counters, which is what the form for an unknown state
  // carries.
  return rd.Done() && tickInterval >= 0 && messageCount >= 0 && nextGameMessage >= 0;
}

void TJoin::Write(PacketRecord& r) const {
  TPayloadWriter w(r, mtJoin);
  w.I32(version);
  w.Str(name, 20);
  w.Addr(hostAddress);
  w.U8(hosting);
  w.Str(modName, 20);
  w.F32(modVersion);
  w.U32(modCrc);
  w.U32(build);
  w.Str(proof, 25);
  w.U32(key);
}
bool TJoin::Read(const uint8_t* p, size_t n) {
  TPayloadReader rd(p, n);
  // The version has to stay the first field, as it is read before the rest of the layout is known
  // to match. After a true result the caller must look at it first: with another version the
  // remaining fields keep their earlier values.
  version = rd.I32();
  // A join of another protocol version is answered by its version alone.
  if (!rd.bad && version != kProtocolVersion) return true;
  name = rd.Str(20);
  hostAddress = rd.Addr();
  hosting = static_cast<uint8_t>(rd.U8());
  modName = rd.Str(20);
  modVersion = rd.F32();
  modCrc = rd.U32();
  build = rd.U32();
  proof = rd.Str(25);
  key = rd.U32();
  return rd.Done();
}

void TJoinResult::Write(PacketRecord& r) const {
  TPayloadWriter w(r, mtJoinResult);
  w.U8(code);
  w.Str(modName, 20);
}
bool TJoinResult::Read(const uint8_t* p, size_t n) {
  TPayloadReader rd(p, n);
  code = static_cast<uint8_t>(rd.U8());
  modName = rd.Str(20);
  // jrNoAnswer is refused by name although the range test might let it through, so a datagram
  // cannot deliver that code.
  return rd.Done() && code <= jrPassword && code != jrNoAnswer;
}

void TJoinChallenge::Write(PacketRecord& r) const {
  TPayloadWriter w(r, mtJoinChallenge);
  w.Bytes(nonce.data(), nonce.size());
}
bool TJoinChallenge::Read(const uint8_t* p, size_t n) {
  TPayloadReader rd(p, n);
  rd.Bytes(nonce.data(), nonce.size());
  return rd.Done();
}

void TPlayersMsg::Write(PacketRecord& r) const {
  TPayloadWriter w(r, mtPlayers);
  w.I32(version);
  // The count is capped like the loop below, so it does not announce more entries than are
  // written.
  w.U8(static_cast<uint32_t>(std::min<size_t>(players.size(), kMaxPlayers)));
  w.U8(ownIndex);
  for (size_t i = 0; i < kMaxPlayers; ++i) {
    if (i >= players.size()) {
      // An unused entry is as long as a used one: 16 for the address, 21 for the name, 2 for the
      // id, 6 small values and 3 flags make 48. The message has the same size for any number of
      // players.
      w.Zero(48);
      continue;
    }
    const TPlayerEntry& e = players[i];
    w.Addr(e.address);
    w.Str(e.name, 20);
    w.I16(e.id);
    // The signed values pass through uint8_t, so -1 travels as FF and the reader's cast to int8_t
    // makes it -1 again.
    for (int8_t v : {e.nation, e.team, e.sideSlot, e.position, e.colour, e.kind6}) w.U8(static_cast<uint8_t>(v));
    w.U8(e.sideClosed);
    w.U8(e.ready);
    w.U8(e.computer);
  }
}
bool TPlayersMsg::Read(const uint8_t* p, size_t n) {
  TPayloadReader rd(p, n);
  version = rd.I32();
  const uint32_t count = rd.U8();
  ownIndex = static_cast<uint8_t>(rd.U8());
  // With an empty list ownIndex is not checked, since no entry exists that it could point to.
  // Otherwise it must lie inside the list.
  if (count > kMaxPlayers || (count > 0 && ownIndex >= count)) return false;
  players.assign(count, {});
  for (uint32_t i = 0; i < kMaxPlayers; ++i) {
    TPlayerEntry e;
    e.address = rd.Addr();
    e.name = rd.Str(20);
    e.id = rd.I16();
    int8_t* values[] = {&e.nation, &e.team, &e.sideSlot, &e.position, &e.colour, &e.kind6};
    for (int8_t* v : values) *v = static_cast<int8_t>(rd.U8());
    e.sideClosed = static_cast<uint8_t>(rd.U8());
    e.ready = static_cast<uint8_t>(rd.U8());
    e.computer = static_cast<uint8_t>(rd.U8());
    // Entries behind the count are read too, to move the reader to the end of the table, and then
    // dropped.
    if (i < count) players[i] = e;
  }
  return rd.Done();
}

void TSettingsMsg::Write(PacketRecord& r) const {
  TPayloadWriter w(r, mtSettings);
  w.I32(version);
  w.Str(map, 128);
  w.I32(seed);
  w.I32(reserved1);
  w.I32(hostValue);
  w.U8(closed);
  // A fill byte without content. There is a second one behind the options; Read skips both, so
  // they must stay as long as the layout does.
  w.U8(0);
  w.Bytes(options.data(), options.size());
  w.U8(0);
  w.Bytes(teamDefs.data(), teamDefs.size());
  w.U8(ladder);
}
bool TSettingsMsg::Read(const uint8_t* p, size_t n) {
  TPayloadReader rd(p, n);
  version = rd.I32();
  map = rd.Str(128);
  seed = rd.I32();
  reserved1 = rd.I32();
  hostValue = rd.I32();
  closed = static_cast<uint8_t>(rd.U8());
  rd.Skip(1);
  rd.Bytes(options.data(), options.size());
  rd.Skip(1);
  rd.Bytes(teamDefs.data(), teamDefs.size());
  ladder = static_cast<uint8_t>(rd.U8());
  return rd.Done();
}

void TTickData::Write(PacketRecord& r) const {
  TPayloadWriter w(r, mtTickData);
  w.I16(static_cast<int32_t>(ticks.size()));
  w.I32(first);
  // Found out during the first pass, because the signatures stand behind the last entry and not
  // beside their ticks.
  bool anyAuth = false;
  for (const TTickEntry& t : ticks) {
    anyAuth = anyAuth || !t.auth.empty();
    w.Text(t.text);
    // An empty tick ends after its length byte. A tick with the text "abc" takes 1 + 3 + 4 + 4 =
    // 12 bytes.
    if (t.text.empty()) continue;
    w.I32(t.tag);
    w.I32(t.time);
  }
  // Without any signature the whole section is left out. With one, each tick gets a count byte,
  // also the ticks that have none, so that the reader can match them by order.
  if (!anyAuth) return;
  for (const TTickEntry& t : ticks) {
    w.U8(static_cast<uint32_t>(t.auth.size()));
    for (const TOrderAuth& a : t.auth) w.Bytes(a.data(), a.size());
  }
}
bool TTickData::Read(const uint8_t* p, size_t n) {
  TPayloadReader rd(p, n);
  const int32_t count = rd.I16();
  first = rd.I32();
  // An entry takes at least one byte, so a count above the byte limit for entries cannot be
  // honest. It is refused before the list is allocated.
  if (rd.bad || count < 0 || first < 0 || static_cast<size_t>(count) > kTickDataEntryBytes) return false;
  ticks.assign(static_cast<size_t>(count), {});
  for (TTickEntry& t : ticks) {
    t.text = rd.Text(255);
    // Has to mirror the writer: tag and time exist only behind a text. An empty tick keeps the
    // defaults of its entry.
    if (!t.text.empty()) {
      t.tag = rd.I32();
      t.time = rd.I32();
    }
  }
  // The 6 are the count (2) and the first tick (4), so the difference is what the entries alone
  // took up. It is taken here, before the signatures are read, because the limit does not include
  // them.
  if (rd.bad || n - 6 - rd.Left() > kTickDataEntryBytes) return false;
  if (rd.Left() == 0) return true;
  for (TTickEntry& t : ticks) {
    const uint32_t k = rd.U8();
    // Compared with the bytes present before the list is sized, so the count byte alone cannot
    // cause an allocation.
    if (k * kOrderAuthBytes > rd.Left()) return false;
    t.auth.assign(k, {});
    for (TOrderAuth& a : t.auth) rd.Bytes(a.data(), a.size());
  }
  return rd.Done();
}

void TTickSealMsg::Write(PacketRecord& r) const {
  TPayloadWriter w(r, mtTickSeal);
  w.I32(tick);
  w.Bytes(seal.data(), seal.size());
}
bool TTickSealMsg::Read(const uint8_t* p, size_t n) {
  TPayloadReader rd(p, n);
  tick = rd.I32();
  rd.Bytes(seal.data(), seal.size());
  // A negative tick is refused, so the seal covers tick 0 or a later one.
  return rd.Done() && tick >= 0;
}

void TServerMessage::Write(PacketRecord& r) const {
  TPayloadWriter w(r, mtServerMessage);
  w.I32(index);
  w.U8(kind);
  // Three fill bytes after the kind, skipped by Read.
  w.Zero(3);
  w.I32(sender);
  w.I32(firstKept);
  w.Str(text, 127);
}
bool TServerMessage::Read(const uint8_t* p, size_t n) {
  TPayloadReader rd(p, n);
  index = rd.I32();
  kind = static_cast<uint8_t>(rd.U8());
  rd.Skip(3);
  sender = rd.I32();
  firstKept = rd.I32();
  text = rd.Str(127);
  // Sender must be a valid player index, and firstKept may equal index but not lie behind it. A
  // message with firstKept 5 and index 4 is refused.
  return rd.Done() && index >= 0 && kind <= 6 && sender >= 0 && sender < kMaxPlayers && firstKept >= 0 &&
         firstKept <= index;
}

void TPhaseFlags::Write(PacketRecord& r) const {
  TPayloadWriter w(r, mtPhaseFlags);
  w.U8(kind);
  w.Bytes(flags.data(), flags.size());
}
bool TPhaseFlags::Read(const uint8_t* p, size_t n) {
  TPayloadReader rd(p, n);
  kind = static_cast<uint8_t>(rd.U8());
  rd.Bytes(flags.data(), flags.size());
  return rd.Done();
}

void TLobbyCommand::Write(PacketRecord& r) const {
  TPayloadWriter w(r, mtLobbyCommand);
  w.U8(kind);
  w.I32(sequence);
  w.I32(p1);
  w.I32(p2);
  w.I32(target);
  // The text has no fixed length and therefore stands last; the numbers before it keep their
  // places.
  w.Text(text);
}
bool TLobbyCommand::Read(const uint8_t* p, size_t n) {
  TPayloadReader rd(p, n);
  kind = static_cast<uint8_t>(rd.U8());
  sequence = rd.I32();
  p1 = rd.I32();
  p2 = rd.I32();
  target = rd.I32();
  text = rd.Text(255);
  return rd.Done();
}

void TGameMessage::Write(PacketRecord& r) const {
  TPayloadWriter w(r, mtGameMessage);
  w.I32(index);
  w.Str(text, 127);
}
bool TGameMessage::Read(const uint8_t* p, size_t n) {
  TPayloadReader rd(p, n);
  index = rd.I32();
  text = rd.Str(127);
  return rd.Done() && index >= 0;
}

void TCommandMsg::Write(PacketRecord& r) const {
  TPayloadWriter w(r, mtCommand);
  w.I32(tag);
  w.I32(time);
  w.Text(text);
  // No flag announces the signature, so it has to stay the last field.
  if (hasAuth) w.Bytes(auth.data(), auth.size());
}
bool TCommandMsg::Read(const uint8_t* p, size_t n) {
  TPayloadReader rd(p, n);
  tag = rd.I32();
  time = rd.I32();
  text = rd.Text(255);
  // The signature is recognised by exactly its length being left over. Bytes of the connection key
  // must be taken off before this, or the length no longer fits.
  hasAuth = rd.Left() == kOrderAuthBytes;
  if (hasAuth) rd.Bytes(auth.data(), auth.size());
  // A command without text is refused. In tick data an empty text stands for a tick without a
  // command, so the two cannot be mixed up.
  return rd.Done() && !text.empty();
}

void TMigrationAnswer::Write(PacketRecord& r) const {
  TPayloadWriter w(r, mtMigrationAnswer);
  w.I32(lastTick);
  w.I32(gameMessages);
  w.I32(serverMessages);
  w.I32(vote);
}
bool TMigrationAnswer::Read(const uint8_t* p, size_t n) {
  TPayloadReader rd(p, n);
  lastTick = rd.I32();
  gameMessages = rd.I32();
  serverMessages = rd.I32();
  vote = rd.I32();
  // lastTick and vote may be -1, while the two counts start at 0.
  return rd.Done() && lastTick >= -1 && gameMessages >= 0 && serverMessages >= 0 && vote >= -1 && vote < kMaxPlayers;
}

void TMigrationOffer::Write(PacketRecord& r) const {
  TPayloadWriter w(r, mtMigrationOffer);
  w.I32(host);
  w.I32(confirmed);
  w.I32(nextTick);
  // The seal part is optional and, like the signature of a command, shows only in the length of
  // the payload.
  if (!sealed) return;
  w.U8(static_cast<uint32_t>(sealer));
  w.I32(sealTick);
  w.Bytes(seal.data(), seal.size());
}
bool TMigrationOffer::Read(const uint8_t* p, size_t n) {
  TPayloadReader rd(p, n);
  host = rd.I32();
  confirmed = rd.I32();
  nextTick = rd.I32();
  // Any byte behind the three numbers starts the seal part, so a field added here would be read as
  // its beginning.
  sealed = rd.Left() > 0;
  if (sealed) {
    sealer = static_cast<int32_t>(rd.U8());
    sealTick = rd.I32();
    rd.Bytes(seal.data(), seal.size());
  }
  // The sealer comes from an unsigned byte and needs only an upper bound. Without a seal part the
  // field keeps the value it had before the call, and that value is tested too.
  return rd.Done() && host >= 0 && host < kMaxPlayers && confirmed >= 0 && confirmed <= kMaxPlayers && nextTick >= -1 &&
         sealer < kMaxPlayers;
}

void TLadderIds::Write(PacketRecord& r) const {
  TPayloadWriter w(r, mtLadderIds);
  w.I32(version);
  w.U8(0);
  // Writes a slot for each possible player, used or not. One slot is 33 bytes of text field and 4
  // bytes of number, 37 together.
  for (size_t i = 0; i < kMaxPlayers; ++i) {
    w.Str(session[i], 32);
    w.I32(user[i]);
  }
}
bool TLadderIds::Read(const uint8_t* p, size_t n) {
  TPayloadReader rd(p, n);
  version = rd.I32();
  rd.Skip(1);
  for (size_t i = 0; i < kMaxPlayers; ++i) {
    session[i] = rd.Str(32);
    user[i] = rd.I32();
  }
  return rd.Done();
}

void TAvatars::Write(PacketRecord& r) const {
  TPayloadWriter w(r, mtAvatars);
  w.I32(version);
  w.U8(0);
  for (const auto& v : values) w.Bytes(v.data(), v.size());
}
bool TAvatars::Read(const uint8_t* p, size_t n) {
  TPayloadReader rd(p, n);
  version = rd.I32();
  rd.Skip(1);
  // The number and size of the values come from the arrays and are not sent, so both ends must
  // agree on them.
  for (auto& v : values) rd.Bytes(v.data(), v.size());
  return rd.Done();
}

void TPeerKeys::Write(PacketRecord& r) const {
  TPayloadWriter w(r, mtPeerKeys);
  for (uint32_t k : keys) w.U32(k);
}
bool TPeerKeys::Read(const uint8_t* p, size_t n) {
  TPayloadReader rd(p, n);
  for (uint32_t& k : keys) k = rd.U32();
  return rd.Done();
}

void TPlayerValues::Write(PacketRecord& r) const {
  TPayloadWriter w(r, mtPlayerValues);
  w.Bytes(agree.data(), agree.size());
  w.Bytes(sign.data(), sign.size());
  // Two answers share one byte: bit 0 for holdsYours, bit 1 for knowsYouHoldMine. Both set give 3.
  w.U8((holdsYours ? 1u : 0u) | (knowsYouHoldMine ? 2u : 0u));
}
bool TPlayerValues::Read(const uint8_t* p, size_t n) {
  TPayloadReader rd(p, n);
  rd.Bytes(agree.data(), agree.size());
  rd.Bytes(sign.data(), sign.size());
  const uint32_t flags = rd.U8();
  holdsYours = flags & 1;
  knowsYouHoldMine = flags & 2;
  // A set bit above the two known ones makes the message invalid instead of being ignored.
  return rd.Done() && flags <= 3;
}

// Appends to a record that has already been begun, so it must be called after the message's own
// Write. The key then forms the last bytes of the datagram.
void WriteClosingKey(PacketRecord& r, uint32_t key) {
  uint8_t bytes[kConnectionKeySize];
  for (size_t i = 0; i < kConnectionKeySize; ++i) bytes[i] = static_cast<uint8_t>(key >> (8 * i));
  NetPacketWrite(r, bytes, sizeof bytes);
}

bool TakeClosingKey(const uint8_t* p, size_t& n, uint32_t& key) {
  if (n < kConnectionKeySize) return false;
  // Shortens the caller's size so that a Read afterwards sees the message alone. It has to run
  // first, because TCommandMsg and TMigrationOffer judge their optional parts by the bytes left.
  // When the data is too short, neither size nor key is changed.
  n -= kConnectionKeySize;
  key = 0;
  for (size_t i = 0; i < kConnectionKeySize; ++i) key |= static_cast<uint32_t>(p[n + i]) << (8 * i);
  return true;
}

// Serves the message types whose payload is a single byte; the type decides what it means.
// ReadByteMessage does not see the type, so the caller must have chosen by it already.
void WriteByteMessage(PacketRecord& r, uint8_t type, uint8_t value) {
  TPayloadWriter w(r, type);
  w.U8(value);
}
bool ReadByteMessage(const uint8_t* p, size_t n, uint8_t& value) {
  TPayloadReader rd(p, n);
  value = static_cast<uint8_t>(rd.U8());
  return rd.Done();
}
void WriteIntMessage(PacketRecord& r, uint8_t type, int32_t value) {
  TPayloadWriter w(r, type);
  w.I32(value);
}
bool ReadIntMessage(const uint8_t* p, size_t n, int32_t& value) {
  TPayloadReader rd(p, n);
  value = rd.I32();
  return rd.Done();
}
// Begins the record and adds nothing, so the type is the whole message.
void WriteEmptyMessage(PacketRecord& r, uint8_t type) { NetPacketBegin(r, type); }
void WriteNames(PacketRecord& r, const std::string& names) {
  TPayloadWriter w(r, mtNames);
  // A fixed field of 256 bytes; names beyond 255 characters are cut without a sign to the caller.
  w.Str(names, 255);
}
bool ReadNames(const uint8_t* p, size_t n, std::string& names) {
  TPayloadReader rd(p, n);
  names = rd.Str(255);
  return rd.Done();
}

// ---- secrets -----------------------------------------------------------------------------------

std::string PasswordProof(const std::string& password, const std::array<uint8_t, kChallengeSize>& nonce,
                          const std::string& name, uint32_t key) {
  // The password is the HMAC key and does not appear in the message. Nonce, name and connection
  // key are the signed part, so a proof made for one challenge, player or connection does not
  // match another.
  std::string message(reinterpret_cast<const char*>(nonce.data()), nonce.size());
  message += name;
  // Written byte by byte, low byte first, so both ends build the same message on any machine.
  for (int i = 0; i < 4; ++i) message += static_cast<char>(key >> (8 * i));
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), password.data(), static_cast<int>(password.size()),
       reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &length);
  return std::string(reinterpret_cast<const char*>(digest), std::min<size_t>(length, kPasswordProofSize));
}

std::string ShortCode(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  // Needs 8 bytes of the digest. A failed digest gives an empty code, which the caller can tell
  // from a real one.
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1 || size < 8) return {};
  static const char* const kHex = "0123456789ABCDEF";
  std::string code;
  for (unsigned int i = 0; i < 8; ++i) {
    // A dash before bytes 2, 4 and 6 makes four groups of four digits: bytes 01 23 45 67 89 AB CD
    // EF give "0123-4567-89AB-CDEF".
    if (i > 0 && i % 2 == 0) code += '-';
    code += kHex[digest[i] >> 4];
    code += kHex[digest[i] & 15];
  }
  return code;
}

namespace {

// One deleter with an overload for each OpenSSL handle used here. The owners built on it free
// their handle on every way out of a function, early returns included.
struct TPkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
  void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using TPkey = std::unique_ptr<EVP_PKEY, TPkeyFree>;
using TPkeyCtx = std::unique_ptr<EVP_PKEY_CTX, TPkeyFree>;
using TMdCtx = std::unique_ptr<EVP_MD_CTX, TPkeyFree>;

bool MakeKeyPair(int type, std::array<uint8_t, 32>& secret, TPublicValue& value) {
  TPkeyCtx ctx(EVP_PKEY_CTX_new_id(type, nullptr));
  EVP_PKEY* made = nullptr;
  if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &made) != 1) return false;
  // Takes ownership right after the key was made, so it is also freed when one of the exports
  // below fails.
  TPkey key(made);
  size_t secretSize = secret.size(), valueSize = value.size();
  // The size goes in as the room available and comes back as the length written. Both must match
  // the full array, because a shorter key would leave the rest of it unset.
  return EVP_PKEY_get_raw_private_key(key.get(), secret.data(), &secretSize) == 1 && secretSize == secret.size() &&
         EVP_PKEY_get_raw_public_key(key.get(), value.data(), &valueSize) == 1 && valueSize == value.size();
}

// What a seal signs: the purpose, the player it was sent to and the tick.
std::array<uint8_t, 20> SealedText(int32_t recipient, int32_t tick) {
  std::array<uint8_t, 20> text{};
  const char purpose[] = "zk tick seal";
  // Copies the 12 characters without the closing zero. With the two numbers of 4 bytes they fill
  // the 20 exactly, so a longer purpose needs a larger array and new offsets.
  std::memcpy(text.data(), purpose, 12);
  for (size_t i = 0; i < 4; ++i) text[12 + i] = static_cast<uint8_t>(static_cast<uint32_t>(recipient) >> (8 * i));
  for (size_t i = 0; i < 4; ++i) text[16 + i] = static_cast<uint8_t>(static_cast<uint32_t>(tick) >> (8 * i));
  return text;
}

// What an order's signature signs: the purpose, the command number and the text.
std::string SignedOrderText(int32_t number, const std::string& text) {
  // The 8 characters and the 4 number bytes have a fixed length, so the text can follow without a
  // length of its own. The start differs from that of a seal, which keeps a signature for one
  // purpose from holding for the other.
  std::string signedText = "zk order";
  for (size_t i = 0; i < 4; ++i) signedText += static_cast<char>(static_cast<uint32_t>(number) >> (8 * i));
  return signedText + text;
}

// Used both to build and to recognise an order that carries a public signing key, so the two
// cannot drift apart.
const char kKeyOrderPrefix[] = "#signing key ";

}  // namespace

// Makes two separate pairs, X25519 to agree on a key and Ed25519 to sign. If the second fails, the
// first is already stored, so the secrets may be used only after a true result.
bool MakePlayerSecrets(TPlayerSecrets& secrets) {
  return MakeKeyPair(EVP_PKEY_X25519, secrets.agreeSecret, secrets.agreePublic) &&
         MakeKeyPair(EVP_PKEY_ED25519, secrets.signSecret, secrets.signPublic);
}

bool AgreeOrderKey(const TPlayerSecrets& own, const TPublicValue& theirs, TOrderKey& key) {
  // Combines the own secret with the other side's public value. The other side does the reverse
  // and reaches the same shared bytes.
  TPkey mine(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, own.agreeSecret.data(), own.agreeSecret.size()));
  TPkey other(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, theirs.data(), theirs.size()));
  if (!mine || !other) return false;
  TPkeyCtx derive(EVP_PKEY_CTX_new(mine.get(), nullptr));
  std::array<uint8_t, 32> shared{};
  size_t sharedSize = shared.size();
  // OpenSSL refuses a result of all zeros (a public value of small order).
  if (!derive || EVP_PKEY_derive_init(derive.get()) != 1 || EVP_PKEY_derive_set_peer(derive.get(), other.get()) != 1 ||
      EVP_PKEY_derive(derive.get(), shared.data(), &sharedSize) != 1 || sharedSize != shared.size())
    return false;
  std::string info = "zk order key";
  // Both sides must feed the two public values in the same order, so the smaller one goes first.
  // If one starts with 10 and the other with 9F, the owner of 10 sees ownFirst true and the other
  // sees false, yet both append 10 before 9F.
  const bool ownFirst = std::lexicographical_compare(own.agreePublic.begin(), own.agreePublic.end(), theirs.begin(),
                                                     theirs.end());
  for (const TPublicValue* v : ownFirst ? std::array{&own.agreePublic, &theirs} : std::array{&theirs, &own.agreePublic})
    info.append(reinterpret_cast<const char*>(v->data()), v->size());
  TPkeyCtx kdf(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr));
  // Tells HKDF how many bytes to produce. The shared bytes are not used as a key directly: HKDF
  // with SHA-256 mixes them with the label and both public values.
  size_t keySize = key.size();
  const bool ok = kdf && EVP_PKEY_derive_init(kdf.get()) == 1 && EVP_PKEY_CTX_set_hkdf_md(kdf.get(), EVP_sha256()) == 1 &&
                  EVP_PKEY_CTX_set1_hkdf_key(kdf.get(), shared.data(), static_cast<int>(shared.size())) == 1 &&
                  EVP_PKEY_CTX_add1_hkdf_info(kdf.get(), reinterpret_cast<const unsigned char*>(info.data()),
                                              static_cast<int>(info.size())) == 1 &&
                  EVP_PKEY_derive(kdf.get(), key.data(), &keySize) == 1 && keySize == key.size();
  // Wipes the shared bytes whether or not the derivation worked. A plain memset before the return
  // could be optimised away.
  OPENSSL_cleanse(shared.data(), shared.size());
  return ok;
}

TSigningKey::TSigningKey(const std::array<uint8_t, 32>& secret) {
  EVP_PKEY* key = EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, secret.data(), secret.size());
  // The handle is kept as a void pointer, so the deleter has to cast it back. Copies of the object
  // share one key, which is freed with the last of them. A refused secret leaves the pointer
  // empty, and Sign tests for that.
  if (key) key_ = std::shared_ptr<void>(key, [](void* k) { EVP_PKEY_free(static_cast<EVP_PKEY*>(k)); });
}

TSeal TSigningKey::Sign(const uint8_t* text, size_t size) const {
  TSeal seal{};
  // Failure is not reported separately: without a key, or when OpenSSL fails, the result is a seal
  // of zeros.
  if (!key_) return seal;
  TMdCtx ctx(EVP_MD_CTX_new());
  size_t length = seal.size();
  // No digest is named because Ed25519 does its own hashing. For the same reason the text goes in
  // with a single call and not in pieces.
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, static_cast<EVP_PKEY*>(key_.get())) != 1 ||
      EVP_DigestSign(ctx.get(), seal.data(), &length, text, size) != 1)
    seal = {};
  return seal;
}

// Keeps the raw value beside the handle. A value that OpenSSL refuses leaves the handle empty, and
// Holds then answers false for any seal.
TVerifyingKey::TVerifyingKey(const TPublicValue& value) : value_(value) {
  EVP_PKEY* key = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, value.data(), value.size());
  if (key) key_ = std::shared_ptr<void>(key, [](void* k) { EVP_PKEY_free(static_cast<EVP_PKEY*>(k)); });
}

bool TVerifyingKey::Holds(const uint8_t* text, size_t size, const TSeal& seal) const {
  if (!key_) return false;
  TMdCtx ctx(EVP_MD_CTX_new());
  // Compares with 1 because OpenSSL reports a wrong signature as 0 and other errors possibly as a
  // negative number, which would count as true in a plain test.
  return ctx &&
         EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, static_cast<EVP_PKEY*>(key_.get())) == 1 &&
         EVP_DigestVerify(ctx.get(), seal.data(), seal.size(), text, size) == 1;
}

TSeal SealTicks(const TSigningKey& host, int32_t recipient, int32_t tick) {
  const auto text = SealedText(recipient, tick);
  return host.Sign(text.data(), text.size());
}

bool SealHolds(const TVerifyingKey& host, int32_t recipient, int32_t tick, const TSeal& seal) {
  // The signed bytes are built anew from the receiver's own values and are not taken from the
  // message. A seal made for player 2 therefore fails when player 3 checks it with his own index.
  const auto text = SealedText(recipient, tick);
  return host.Holds(text.data(), text.size(), seal);
}

// The number is part of what is signed, so the signature of order 7 does not hold for the same
// text sent as order 8.
TOrderAuth SignOrder(const TSigningKey& player, int32_t number, const std::string& text) {
  const std::string signedText = SignedOrderText(number, text);
  return player.Sign(reinterpret_cast<const uint8_t*>(signedText.data()), signedText.size());
}

bool OrderSignatureHolds(const TVerifyingKey& player, int32_t number, const std::string& text, const TOrderAuth& auth) {
  const std::string signedText = SignedOrderText(number, text);
  return player.Holds(reinterpret_cast<const uint8_t*>(signedText.data()), signedText.size(), auth);
}

std::string SigningKeyOrderText(const TPublicValue& value) {
  static const char digits[] = "0123456789abcdef";
  std::string text = kKeyOrderPrefix;
  for (uint8_t b : value) {
    // High half first, in lower-case digits: the byte A7 becomes "a7". ReadSigningKeyOrder accepts
    // no other form.
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

bool ReadSigningKeyOrder(const std::string& text, TPublicValue& value) {
  // The array includes a closing zero, which is taken off: 13 characters remain, followed by two
  // digits for each byte of the value.
  const size_t prefix = sizeof kKeyOrderPrefix - 1;
  if (text.size() != prefix + 2 * value.size() || text.compare(0, prefix, kKeyOrderPrefix) != 0) return false;
  // Capital letters give -1 like any other wrong character, so each value has just one accepted
  // text.
  auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
  for (size_t i = 0; i < value.size(); ++i) {
    const int hi = digit(text[prefix + 2 * i]), lo = digit(text[prefix + 2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    // Bytes are stored as they are read, so a wrong digit later on leaves the value partly
    // changed. Use it only after a true result.
    value[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  return true;
}

bool SameProof(const std::string& a, const std::string& b) {
  // The sizes are compared first, since CRYPTO_memcmp takes one length for both. It runs equally
  // long wherever the first difference lies. Two empty proofs do not count as equal.
  return a.size() == b.size() && !a.empty() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

void RandomBytes(void* out, size_t n) {
  // The loop below runs only when OpenSSL's generator fails. It then keeps the low 8 bits of one
  // std::random_device call per byte.
  if (RAND_bytes(static_cast<unsigned char*>(out), static_cast<int>(n)) == 1) return;
  std::random_device device;
  auto* bytes = static_cast<uint8_t*>(out);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(device());
}

// The result is never 0: a 0 is drawn again. The start value 0 makes the loop run at least once.
uint32_t RandomKey() {
  uint32_t key = 0;
  while (key == 0) RandomBytes(&key, sizeof key);
  return key;
}

}  // namespace zk::mp
