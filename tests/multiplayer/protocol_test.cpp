// The message payloads: every one survives a write and a read, and a read refuses any payload
// whose size, text lengths, counts or addresses do not fit its type.
#include "engine/multiplayer/MLockstep.h"
#include "engine/multiplayer/MProtocol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace zk::mp {
namespace {

// The record is sealed in a copy, so the caller's stays as it was written, and the length is read
// only after the seal. The bytes come back in a vector of their own, which a test can bend,
// lengthen or cut before it reads them again.
std::vector<uint8_t> PayloadOf(const PacketRecord& r) {
  PacketRecord sealed = r;
  NetPacketSeal(sealed);
  return std::vector<uint8_t>(sealed.Payload(), sealed.Payload() + sealed.Length());
}

// The value is written, sealed and read back into a fresh object, which the caller compares field
// by field. expectedSize pins the layout on the wire: a field widened in both Write and Read would
// still read back, but not in the same number of bytes. Callers name T themselves, because it
// cannot be deduced from a braced value or from a lambda passed as the std::function.
template <typename T>
T RoundTrip(const T& in, size_t expectedSize, const std::function<void(const T&, PacketRecord&)>& write) {
  PacketRecord r;
  write(in, r);
  const auto bytes = PayloadOf(r);
  EXPECT_EQ(bytes.size(), expectedSize);
  T out;
  EXPECT_TRUE(out.Read(bytes.data(), bytes.size()));
  // One byte more or less is refused.
  std::vector<uint8_t> longer = bytes;
  longer.push_back(0);
  T again;
  EXPECT_FALSE(again.Read(longer.data(), longer.size()));
  // An empty payload has nothing to cut, and size() - 1 would wrap round to the largest size_t.
  if (!bytes.empty()) {
    EXPECT_FALSE(again.Read(bytes.data(), bytes.size() - 1));
  }
  return out;
}

// Fits the types whose Write takes only the record to RoundTrip. TDiscoveryReply also needs a
// message type there, so it brings a lambda of its own.
template <typename T>
void Plain(const T& in, PacketRecord& r) {
  in.Write(r);
}

// Negative numbers show a lost sign, and marks in the last element of an array show a copy that
// stops one short. The sizes are literal, so a change of the wire layout fails here even while
// Write and Read still agree with each other.
TEST(MultiplayerPayloads, EveryPayloadSurvivesAWriteAndARead) {
  TDiscoveryReply d;
  d.players = 3, d.capacity = 12, d.hostName = "Host", d.seed = -5, d.hasPassword = 1, d.modName = "mod";
  d.modVersion = "1.2";
  const auto d2 = RoundTrip<TDiscoveryReply>(d, 65, [](const TDiscoveryReply& x, PacketRecord& r) { x.Write(r, mtStatusReply); });
  EXPECT_EQ(d2.hostName, "Host");
  EXPECT_EQ(d2.seed, -5);
  EXPECT_EQ(d2.modVersion, "1.2");

  TClientState cs{7, 8, 7, 1, 0, 1, 52};
  const auto cs2 = RoundTrip<TClientState>(cs, 19, Plain<TClientState>);
  EXPECT_EQ(cs2.queueLength, 52);
  EXPECT_EQ(cs2.lostMode, 1);

  TServerState ss;
  ss.state = 4, ss.playersVersion = 9, ss.settingsVersion = 3, ss.tickInterval = 30, ss.activeMask = 0x0A05;
  ss.lobbySequence = 4, ss.messageCount = 6, ss.nextGameMessage = 2, ss.paused = 1;
  const auto ss2 = RoundTrip<TServerState>(ss, 29, Plain<TServerState>);
  EXPECT_EQ(ss2.activeMask, 0x0A05);
  EXPECT_EQ(ss2.nextGameMessage, 2);
  // A state with known at 0 fills the same 29 bytes as a full one, so the size does not tell the
  // two apart.
  TServerState shortForm;
  shortForm.known = 0;
  EXPECT_EQ(RoundTrip<TServerState>(shortForm, 29, Plain<TServerState>).known, 0);

  TJoin j;
  j.name = "Joiner", j.hostAddress = TSockAddr::Ipv4(10, 0, 0, 7, 27963), j.hosting = 1, j.modName = "m";
  j.modVersion = 1.5f, j.modCrc = 0xDEADBEEF, j.proof = std::string(24, 'x'), j.key = 0x01020304;
  const auto j2 = RoundTrip<TJoin>(j, 105, Plain<TJoin>);
  EXPECT_EQ(j2.hostAddress, j.hostAddress);
  EXPECT_EQ(j2.modVersion, 1.5f);
  EXPECT_EQ(j2.proof, j.proof);
  EXPECT_EQ(j2.key, 0x01020304u);

  EXPECT_EQ((RoundTrip<TJoinResult>({jrModName, "other"}, 22, Plain<TJoinResult>).modName), "other");
  TJoinChallenge ch;
  ch.nonce[15] = 9;
  EXPECT_EQ(RoundTrip<TJoinChallenge>(ch, 16, Plain<TJoinChallenge>).nonce[15], 9);

  TPlayersMsg pl;
  pl.version = 4, pl.ownIndex = 0;
  TPlayerEntry e;
  e.address = TSockAddr::Ipv4(192, 168, 0, 5, 3000), e.name = "One", e.id = 3, e.nation = -1, e.colour = 5;
  e.ready = 1;
  pl.players = {e};
  // Always the full 12 entries, also with one player.
  const auto pl2 = RoundTrip<TPlayersMsg>(pl, 582, Plain<TPlayersMsg>);
  // The 582 bytes are 6 ahead of the list and 12 entries of 48. Since unused entries travel too,
  // the reader has to go by the count to give back one player and not twelve.
  ASSERT_EQ(pl2.players.size(), 1u);
  EXPECT_EQ(pl2.players[0].nation, -1);
  EXPECT_EQ(pl2.players[0].address, e.address);

  TSettingsMsg st;
  st.version = 2, st.map = "Missions\\Skirmish", st.seed = 77, st.options[29] = 3, st.teamDefs[7] = 2, st.ladder = 1;
  const auto st2 = RoundTrip<TSettingsMsg>(st, 187, Plain<TSettingsMsg>);
  EXPECT_EQ(st2.map, st.map);
  EXPECT_EQ(st2.options[29], 3);
  EXPECT_EQ(st2.teamDefs[7], 2);

  TTickData td;
  td.first = 100;
  // Six bytes hold the count and the number of the first tick. A tick without commands takes 1
  // byte, its text length of 0; the one with "abc" takes 1 + 3 + 8 = 12, the 8 being tag and time.
  // That makes 20 bytes in all.
  td.ticks = {{}, {"abc", MakeTag(1, 4), 99, {}}, {}};
  const auto td2 = RoundTrip<TTickData>(td, 6 + 1 + 12 + 1, Plain<TTickData>);
  ASSERT_EQ(td2.ticks.size(), 3u);
  EXPECT_EQ(td2.ticks[1].tag, MakeTag(1, 4));
  EXPECT_EQ(td2.ticks[1].text, "abc");
  // With signatures: a count byte of them for each entry, then the entry's signatures.
  td.ticks[1].auth = {TOrderAuth{}};
  td.ticks[1].auth[0][63] = 5;
  // The signature of one entry adds a count byte to all three: 20 + 3 + 64 = 87 bytes. Entries
  // that have none must come back with an empty list and an unshifted text.
  const auto td3 = RoundTrip<TTickData>(td, 6 + 1 + 12 + 1 + 3 + 64, Plain<TTickData>);
  ASSERT_EQ(td3.ticks[1].auth.size(), 1u);
  EXPECT_EQ(td3.ticks[1].auth[0][63], 5);
  EXPECT_TRUE(td3.ticks[0].auth.empty());
  EXPECT_EQ(td3.ticks[1].text, "abc");
  TTickSealMsg ts{499, {}};
  ts.seal[0] = 9;
  EXPECT_EQ((RoundTrip<TTickSealMsg>(ts, 68, Plain<TTickSealMsg>).seal[0]), 9);

  TServerMessage sm{3, 0, 2, "hello", 1};
  const auto sm2 = RoundTrip<TServerMessage>(sm, 144, Plain<TServerMessage>);
  EXPECT_EQ(sm2.text, "hello");
  EXPECT_EQ(sm2.firstKept, 1);
  TPhaseFlags pf{4, {}};
  pf.flags[11] = 1;
  EXPECT_EQ((RoundTrip<TPhaseFlags>(pf, 13, Plain<TPhaseFlags>).flags[11]), 1);
  TLobbyCommand lc{10, 1, 2, 3, -1, "map"};
  EXPECT_EQ((RoundTrip<TLobbyCommand>(lc, 21, Plain<TLobbyCommand>).target), -1);
  TGameMessage gm{5, "#PAUSE#"};
  EXPECT_EQ((RoundTrip<TGameMessage>(gm, 132, Plain<TGameMessage>).text), "#PAUSE#");
  TCommandMsg cm{MakeTag(0, 1), 1234, "order"};
  EXPECT_EQ((RoundTrip<TCommandMsg>(cm, 14, Plain<TCommandMsg>).time), 1234);
  TMigrationAnswer ma{200, 3, 4, 2};
  EXPECT_EQ((RoundTrip<TMigrationAnswer>(ma, 16, Plain<TMigrationAnswer>).vote), 2);
  TMigrationOffer mo{2, 3, 500};
  EXPECT_EQ((RoundTrip<TMigrationOffer>(mo, 12, Plain<TMigrationOffer>).nextTick), 500);
  // The seal part travels only with sealed set: 12 bytes without it, 12 + 1 + 4 + 64 = 81 with it.
  // Read therefore has to accept two sizes for this type.
  mo.sealed = true, mo.sealer = 1, mo.sealTick = 499, mo.seal[63] = 7;
  const auto mo2 = RoundTrip<TMigrationOffer>(mo, 12 + 1 + 4 + 64, Plain<TMigrationOffer>);
  EXPECT_TRUE(mo2.sealed);
  EXPECT_EQ(mo2.sealer, 1);
  EXPECT_EQ(mo2.sealTick, 499);
  EXPECT_EQ(mo2.seal[63], 7);
  TPlayerValues pv;
  // One flag is set and the other left clear, so a reader that swaps or merges them fails.
  pv.agree[0] = 1, pv.sign[31] = 2, pv.knowsYouHoldMine = true;
  const auto pv2 = RoundTrip<TPlayerValues>(pv, 65, Plain<TPlayerValues>);
  EXPECT_EQ(pv2.agree, pv.agree);
  EXPECT_EQ(pv2.sign, pv.sign);
  EXPECT_FALSE(pv2.holdsYours);
  EXPECT_TRUE(pv2.knowsYouHoldMine);
  TLadderIds li;
  li.session[11] = std::string(32, 's'), li.user[11] = 8;
  EXPECT_EQ((RoundTrip<TLadderIds>(li, 449, Plain<TLadderIds>).session[11]), std::string(32, 's'));
  TAvatars av;
  av.values[3][15] = 1;
  EXPECT_EQ((RoundTrip<TAvatars>(av, 197, Plain<TAvatars>).values[3][15]), 1);
}

// Layouts that the sender controls and the old receivers trusted.
TEST(MultiplayerPayloads, ReadsRefuseCountsIndexesTextsAndAddressesThatDoNotFit) {
  // Gives the bytes of a payload as Write makes it. The cases below then break a copy or the bytes
  // themselves in one place, so that a refusal can be laid to that change.
  auto bytesOf = [](auto write) {
    PacketRecord r;
    write(r);
    return PayloadOf(r);
  };
  TPlayersMsg pl;
  pl.players.resize(2);
  auto players = bytesOf([&](PacketRecord& r) { pl.Write(r); });
  TPlayersMsg out;
  // The unchanged payload has to be accepted first; otherwise the refusals below would prove
  // nothing.
  ASSERT_TRUE(out.Read(players.data(), players.size()));
  struct TCase {
    const char* what;
    size_t offset;
    uint8_t value;
  };
  // The offsets follow the layout: the count at 4, the own index at 5, then the entries from 6 on,
  // each with a 16-byte address and the length of the name behind it, for the first entry at 6 +
  // 16 = 22. The list holds two players, so an own index of 2 is the first one outside it.
  const TCase playerCases[] = {
      {"13 players", 4, 13}, {"own index behind the list", 5, 2}, {"name longer than its field", 6 + 16, 21},
      {"unknown address family", 6, 9}, {"address with a tail", 6 + 10, 1},
  };
  for (const TCase& c : playerCases) {
    auto bad = players;
    bad[c.offset] = c.value;
    if (c.offset == 6 + 10) bad[6] = 2;  // an IPv4 address whose tail bytes are not zero
    EXPECT_FALSE(out.Read(bad.data(), bad.size())) << c.what;
  }

  TTickData td;
  td.first = 0;
  td.ticks = {{"ab", MakeTag(0, 1), 0, {}}};
  auto ticks = bytesOf([&](PacketRecord& r) { td.Write(r); });
  TTickData tout;
  auto more = ticks;
  // The count stands in bytes 0 and 1, low byte first, the first tick in bytes 2 to 5 and the
  // length of the first text in byte 6.
  more[0] = 2;  // two ticks announced, one there
  EXPECT_FALSE(tout.Read(more.data(), more.size()));
  auto longer = ticks;
  longer[6] = 200;  // a text longer than the datagram
  EXPECT_FALSE(tout.Read(longer.data(), longer.size()));
  auto negative = ticks;
  // All bits set in the four bytes read as first tick -1.
  negative[2] = negative[3] = negative[4] = negative[5] = 0xFF;
  EXPECT_FALSE(tout.Read(negative.data(), negative.size()));
  // 351 ticks of one zero byte each agree with the announced count, 351 being 0x015F and stored as
  // 0x5F, 0x01. Only the limit on the bytes of entries is broken.
  std::vector<uint8_t> tooMany(6 + 351, 0);
  tooMany[0] = static_cast<uint8_t>(351 & 0xFF);
  tooMany[1] = static_cast<uint8_t>(351 >> 8);
  EXPECT_FALSE(tout.Read(tooMany.data(), tooMany.size())) << "more than 350 bytes of entries";

  TCommandMsg cm{MakeTag(0, 1), 0, "x"};
  auto command = bytesOf([&](PacketRecord& r) { cm.Write(r); });
  // The length byte follows the 4 bytes of tag and 4 of time. Setting it to 0 and dropping the
  // single character keeps length and size in step, so the payload is refused for being empty and
  // not for a wrong size.
  command[8] = 0;
  command.pop_back();
  TCommandMsg cout;
  EXPECT_FALSE(cout.Read(command.data(), command.size())) << "an empty order";

  // Players are numbered 0 to 11, so 12 is the first candidate that names nobody, and 13 answers
  // are more than a game has players.
  TMigrationOffer mo{12, 0, 0};
  auto offer = bytesOf([&](PacketRecord& r) { mo.Write(r); });
  TMigrationOffer oout;
  EXPECT_FALSE(oout.Read(offer.data(), offer.size())) << "candidate 12";
  mo = {1, 13, 0};
  offer = bytesOf([&](PacketRecord& r) { mo.Write(r); });
  EXPECT_FALSE(oout.Read(offer.data(), offer.size())) << "13 answers";
}

// The header check of every received datagram.
TEST(MultiplayerPayloads, AcceptanceOfDatagrams) {
  PacketRecord r;
  WriteIntMessage(r, mtResendTicks, 5);
  // Sealing comes after the payload is written, because the CRC has to match the final bytes. The
  // datagram is then 8 bytes of header and 4 of the number.
  NetPacketSeal(r);
  std::vector<uint8_t> good(r.Bytes, r.Bytes + 8 + 4);
  PacketRecord in;
  EXPECT_TRUE(NetPacketReceive(in, good.data(), good.size()));
  PacketRecord empty;
  WriteEmptyMessage(empty, mtDiscovery);
  NetPacketSeal(empty);
  EXPECT_TRUE(NetPacketReceive(in, empty.Bytes, 8)) << "an empty payload is 8 bytes on the wire";

  auto refused = [&](std::vector<uint8_t> d) { return !NetPacketReceive(in, d.data(), d.size()); };
  auto flipped = good;
  // The payload starts at byte 8, so this turns one bit in its third byte and leaves the header as
  // sealed.
  flipped[10] ^= 0x04;
  EXPECT_TRUE(refused(flipped)) << "a bit flipped behind the CRC";
  auto version = good;
  version[6] = 2;
  EXPECT_TRUE(refused(version)) << "version 2";
  auto extra = good;
  extra.resize(8 + 4 + 7);
  EXPECT_TRUE(refused(extra)) << "more bytes than the length says";
  std::vector<uint8_t> huge(614, 0);
  EXPECT_TRUE(refused(huge)) << "614 bytes";
}

// The top four bits hold the player plus one, the lower 28 the number: MakeTag(11, 0x0FFFFFFF) is
// 12 << 28 with all number bits set, 0xCFFFFFFF. Zero in the top bits is thus no player, and 0xD
// and 0xF, beyond the twelfth, give -1 as well. Tags of players 7 to 11 are negative as int32_t,
// so a negative tag is not an error by itself.
TEST(MultiplayerLockstep, TagBitsNameThePlayerAndTheNumber) {
  EXPECT_EQ(MakeTag(0, 1), 0x10000001);
  EXPECT_EQ(MakeTag(11, 0x0FFFFFFF), static_cast<int32_t>(0xCFFFFFFFu));
  EXPECT_EQ(TagPlayer(MakeTag(11, 5)), 11);
  EXPECT_EQ(TagNumber(MakeTag(3, 77)), 77);
  EXPECT_EQ(TagPlayer(0), -1) << "no player";
  EXPECT_EQ(TagPlayer(static_cast<int32_t>(0xD0000001u)), -1) << "player 12";
  EXPECT_EQ(TagPlayer(static_cast<int32_t>(0xF0000001u)), -1) << "player 14";
}

TEST(MultiplayerLockstep, CommandsShareATickWhileTheyFit) {
  TTickHistory h;
  // A command that joins a tick costs 9 bytes beyond its text, and the joined text may reach 254
  // bytes. 236 characters fit exactly; with 237 further down the sum is 255, one too many.
  h.AddCommand({MakeTag(0, 1), 5, std::string(9, 'a')});
  h.AddCommand({MakeTag(1, 1), 6, std::string(236, 'b')});  // 9 + 9 + 236 = 254
  ASSERT_EQ(h.Count(), 1);
  std::vector<TTickCommand> pieces;
  ASSERT_TRUE(SplitTickText(h.At(0).tick, pieces));
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[1].tag, MakeTag(1, 1));
  EXPECT_EQ(pieces[1].time, 6);
  EXPECT_EQ(pieces[1].text, std::string(236, 'b'));

  TTickHistory g;
  g.AddCommand({MakeTag(0, 1), 5, std::string(9, 'a')});
  g.AddCommand({MakeTag(1, 1), 6, std::string(237, 'b')});
  EXPECT_EQ(g.Count(), 2) << "237 characters open a new tick";

  // A sent tick takes no more commands.
  PackTicks(g, 0, 1);
  // By size "c" would fit into the second tick, 237 + 9 + 1 = 247, so the third tick arises only
  // because PackTicks marked the earlier ones as sent.
  g.AddCommand({MakeTag(2, 1), 7, "c"});
  EXPECT_EQ(g.Count(), 3);

  // A damaged text keeps what came before the damage.
  TTickEntry damaged{std::string("one\x01\x02\x00", 6), MakeTag(0, 1), 0, {}};
  // The text breaks off inside its second command. SplitTickText reports that with false but still
  // hands out the piece before it, and it replaces the two pieces left from the earlier call
  // instead of adding to them.
  EXPECT_FALSE(SplitTickText(damaged, pieces));
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].text, "one");
}

TEST(MultiplayerLockstep, TickDataCarriesAtMost350BytesOfEntries) {
  TTickHistory h;
  h.ExtendTo(5);
  // Both ends of the range count, so 0 to 4 means five ticks.
  auto five = PackTicks(h, 0, 4);
  ASSERT_EQ(five.size(), 1u);
  PacketRecord r;
  five[0].Write(r);
  EXPECT_EQ(PayloadOf(r).size(), 6u + 5u) << "five ticks without commands";

  TTickHistory big;
  for (int i = 0; i < 5; ++i) {
    big.AddCommand({MakeTag(0, i + 1), 0, std::string(200, 'x')});
    PackTicks(big, i, i);  // each in a tick of its own
  }
  // Ticks that were packed before can be packed again, as the history keeps them. Each takes 1 +
  // 200 + 8 = 209 bytes, and two would need 418, more than the 350 allowed.
  auto packed = PackTicks(big, 0, 4);
  ASSERT_EQ(packed.size(), 5u) << "209 bytes a tick: one tick a datagram";
  for (const TTickData& d : packed) {
    PacketRecord out;
    d.Write(out);
    EXPECT_LE(PayloadOf(out).size(), 6u + 350u);
  }
}

TEST(MultiplayerSecrets, TheProofDependsOnPasswordChallengeNameAndKey) {
  std::array<uint8_t, kChallengeSize> nonce{};
  nonce[0] = 1;
  const std::string proof = PasswordProof("secret", nonce, "P1", 42);
  EXPECT_EQ(proof.size(), kPasswordProofSize);
  EXPECT_EQ(proof.find("secret"), std::string::npos);
  // The same four inputs give a matching proof again. Each refusal after it changes one input and
  // keeps the other three, so an input left out of the proof would show.
  EXPECT_TRUE(SameProof(proof, PasswordProof("secret", nonce, "P1", 42)));
  EXPECT_FALSE(SameProof(proof, PasswordProof("Secret", nonce, "P1", 42)));
  EXPECT_FALSE(SameProof(proof, PasswordProof("secret", nonce, "P2", 42)));
  EXPECT_FALSE(SameProof(proof, PasswordProof("secret", nonce, "P1", 43)));
  nonce[0] = 2;
  EXPECT_FALSE(SameProof(proof, PasswordProof("secret", nonce, "P1", 42)));
  // Two empty proofs are equal as strings and still do not match, so a missing proof does not pass
  // for a right one.
  EXPECT_FALSE(SameProof("", ""));
}

// Two players agree the same order key from each other's public values, and no third one can
// make it from what it sees; a seal holds only for the player and tick it was made for, under the
// key of the host that made it.
TEST(MultiplayerSecrets, PairsAgreeTheirOwnOrderKeyAndSealsHoldOnlyForWhatTheySeal) {
  TPlayerSecrets a, b, c;
  ASSERT_TRUE(MakePlayerSecrets(a) && MakePlayerSecrets(b) && MakePlayerSecrets(c));
  TOrderKey ab{}, ba{}, ca{}, cb{};
  // Each call joins the caller's own secrets with the other's public value, and both ends must
  // arrive at one key. The third player knows both public values but only its own secrets, so its
  // keys differ from theirs.
  ASSERT_TRUE(AgreeOrderKey(a, b.agreePublic, ab));
  ASSERT_TRUE(AgreeOrderKey(b, a.agreePublic, ba));
  ASSERT_TRUE(AgreeOrderKey(c, a.agreePublic, ca));
  ASSERT_TRUE(AgreeOrderKey(c, b.agreePublic, cb));
  EXPECT_EQ(ab, ba);
  EXPECT_NE(ab, ca);
  EXPECT_NE(ab, cb);
  TOrderKey none{};
  EXPECT_FALSE(AgreeOrderKey(a, TPublicValue{}, none)) << "a public value of small order agrees nothing";

  const TSigningKey signer(a.signSecret);
  const TVerifyingKey key(a.signPublic), other(b.signPublic);
  // SealHolds gets player and tick from its caller and checks the seal against them, so whoever
  // checks must already know which player and tick were sealed.
  const TSeal seal = SealTicks(signer, 2, 500);
  EXPECT_TRUE(SealHolds(key, 2, 500, seal));
  EXPECT_FALSE(SealHolds(key, 3, 500, seal)) << "another player";
  EXPECT_FALSE(SealHolds(key, 2, 650, seal)) << "more ticks";
  EXPECT_FALSE(SealHolds(other, 2, 500, seal)) << "another host";
  TSeal bent = seal;
  bent[10] ^= 1;
  EXPECT_FALSE(SealHolds(key, 2, 500, bent));

  // An order's signature holds for its number and text only; a seal is no order's signature.
  const TOrderAuth order = SignOrder(signer, 7, "+M0001:0042");
  EXPECT_TRUE(OrderSignatureHolds(key, 7, "+M0001:0042", order));
  EXPECT_FALSE(OrderSignatureHolds(key, 8, "+M0001:0042", order)) << "another number";
  EXPECT_FALSE(OrderSignatureHolds(key, 7, "+M0001:0043", order)) << "another text";
  EXPECT_FALSE(OrderSignatureHolds(other, 7, "+M0001:0042", order)) << "another player";
  EXPECT_FALSE(OrderSignatureHolds(TVerifyingKey(), 7, "+M0001:0042", order)) << "no key";

  // The signing key order gives the key back; any other text gives none.
  TPublicValue value{};
  ASSERT_TRUE(ReadSigningKeyOrder(SigningKeyOrderText(a.signPublic), value));
  EXPECT_EQ(value, a.signPublic);
  std::string upper = SigningKeyOrderText(a.signPublic);
  upper.back() = 'G';
  // Each text is wrong in its own way: the prefix without a key, a last character replaced while
  // the length stays right, one character too many, and an ordinary order.
  for (const std::string& text : {std::string("#signing key "), upper, SigningKeyOrderText(a.signPublic) + "0",
                                  std::string("+M0001:0042")})
    EXPECT_FALSE(ReadSigningKeyOrder(text, value)) << text;
}

}  // namespace
}  // namespace zk::mp
