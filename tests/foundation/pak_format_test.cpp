// The byte layout of archives: records, trailer, tags, the kinds' encodings and the directory
// reader's checks of damaged archives.
#include "engine/foundation/PPakFormat.h"
#include "engine/foundation/SCrc32.h"
#include "tests/foundation/PakTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zk {
namespace {

using test::AssembleArchive;
using test::ReadBytes;
using test::StoredEntry;

// Reads four bytes as a little-endian number, whatever the machine's byte order. The top byte is
// widened to unsigned first, since shifting a value of 0x80 or more by 24 would not fit an int.
uint32_t Word(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

TEST(PakFormat, EntryRecordIs152BytesWithFieldsInPlace) {
  TPakEntry e;
  e.Marker = kPakMarker;
  e.Kind = PakScrambled;
  e.Date = 0x11223344;
  e.StoredSize = 1000;
  e.FullSize = 2000;
  e.Offset = 3000;
  e.Name = "Texts\\a.txt";
  uint8_t raw[kPakEntrySize];
  // Filled with a non-zero pattern so that the zeros expected below must have been written by
  // PackEntryRecord.
  std::memset(raw, 0xEE, sizeof raw);
  PackEntryRecord(e, raw);
  EXPECT_EQ(raw[0], 0x0D);
  EXPECT_EQ(raw[1], 0x0A);
  EXPECT_EQ(raw[2], 3);
  EXPECT_EQ(raw[3], 0);
  EXPECT_EQ(Word(raw + 4), 0x11223344u);
  EXPECT_EQ(Word(raw + 8), 1000u);
  EXPECT_EQ(Word(raw + 12), 2000u);
  EXPECT_EQ(Word(raw + 16), 3000u);
  EXPECT_EQ(Word(raw + 20), 0u);  // LinkedPak is never written
  // The name is a length byte at 24 followed by its characters, with zeros up to the end of the
  // record.
  EXPECT_EQ(raw[24], e.Name.size());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(raw + 25), e.Name.size()), e.Name);
  for (size_t i = 25 + e.Name.size(); i < kPakEntrySize; ++i) ASSERT_EQ(raw[i], 0) << i;

  TPakEntry back;
  ASSERT_TRUE(UnpackEntryRecord(raw, back));
  EXPECT_EQ(back.Name, e.Name);
  EXPECT_EQ(back.Offset, 3000);
  // The record has 152 - 25 = 127 bytes for the name, so 128 is the first length that cannot fit.
  raw[24] = 128;  // longer than the field allows
  EXPECT_FALSE(UnpackEntryRecord(raw, back));
}

TEST(PakFormat, TrailerIs20Bytes) {
  DirectoryTrailer t;
  t.PackedSize = 7;
  // Two entries of 152 bytes each.
  t.UnpackedSize = 304;
  t.EntryCount = 2;
  uint8_t raw[kPakTrailerSize];
  PackTrailer(t, raw);
  EXPECT_EQ(Word(raw), 7u);
  EXPECT_EQ(Word(raw + 4), 304u);
  // The test does not set this word: 5 is the version a new trailer carries. The reader treats
  // other versions differently, as the test of odd trailers shows.
  EXPECT_EQ(Word(raw + 8), 5u);
  EXPECT_EQ(Word(raw + 12), 2u);
  EXPECT_EQ(Word(raw + 16), 0u);
}

TEST(PakFormat, CurrentTagLayout) {
  const std::vector<uint8_t> tag = MakeTag("Mod", 1, 2, 4);
  // Fixed parts take 15 bytes and the label 3. The last byte is the official flag, the second
  // argument of MakeTag; bytes 10 and 11 hold the two label parameters, and the label's length
  // starts at 12.
  ASSERT_EQ(tag.size(), 15u + 3u);
  EXPECT_EQ(std::string(tag.begin(), tag.begin() + 4), "ZKP3");
  EXPECT_EQ(tag[4], 1);
  EXPECT_EQ(tag[5], 0);
  EXPECT_EQ(std::string(tag.begin() + 6, tag.begin() + 10), "EIH2");
  EXPECT_EQ(tag[10], 2);
  EXPECT_EQ(tag[11], 4);
  EXPECT_EQ(tag[12], 3);
  EXPECT_EQ(tag[13], 0);
  EXPECT_EQ(tag.back(), 1);
}

TEST(PakFormat, LabelScrambler) {
  // sin 2 = 0.909297426825682 gives key A "99297426825682"; cos 4 = -0.653643620863612 gives key B
  // "65364362863612": "A" + 9 = "J", then + 6 = "P".
  TDalvEncryptionType s;
  s.LabelParam1 = 2;
  s.LabelParam2 = 4;
  EXPECT_EQ(s.Encode("A"), "P");
  EXPECT_EQ(s.Decode("P"), "A");
  EXPECT_EQ(s.Encode(""), "");
  // The third text needs its explicit length, as its zero byte would otherwise end it. The
  // 300-character text is longer than the 14-digit keys above, so the key digits have to be
  // reused.
  const std::string texts[] = {"savepak", "Official Mod 1.0", std::string("\xff\x00\x01", 3), std::string(300, 'z')};
  // Runs 25 parameter pairs, each giving its own two keys, over all four texts.
  for (int p1 = 2; p1 <= 6; ++p1) {
    for (int p2 = 2; p2 <= 6; ++p2) {
      s.LabelParam1 = static_cast<uint8_t>(p1);
      s.LabelParam2 = static_cast<uint8_t>(p2);
      for (const auto& t : texts) EXPECT_EQ(s.Decode(s.Encode(t)), t) << p1 << " " << p2;
    }
  }
  s.LabelParam1 = 0;  // no digit 1 to 9: the text is left as it is
  // sin 0 is 0, so key A has no digits to work with.
  EXPECT_EQ(s.Decode(s.Encode("abc")), "abc");
}

TEST(PakFormat, MixChecksumXorsTheFirstWordWithTheCrcOfTheRest) {
  std::vector<uint8_t> data = {1, 2, 3, 4, 'h', 'e', 'l', 'l', 'o'};
  const std::vector<uint8_t> original = data;
  MixChecksum(data.data(), data.size());
  // The CRC covers "hello", the 5 bytes after the first word.
  EXPECT_EQ(Word(data.data()), Word(original.data()) ^ BufferCrc32(original.data() + 4, 5));
  // Mixing is its own inverse: the bytes under the CRC are not changed, so the second call
  // computes the same value and the XOR cancels out.
  MixChecksum(data.data(), data.size());
  EXPECT_EQ(data, original);
  // With four bytes there is nothing after the first word, and the data stays as it is.
  std::vector<uint8_t> small = {9, 8, 7, 6};
  MixChecksum(small.data(), small.size());
  EXPECT_EQ(small, (std::vector<uint8_t>{9, 8, 7, 6}));
}

TEST(PakFormat, ScrambleTableRestartsEvery5789Bytes) {
  const uint8_t* table = EntryScrambleTable();
  for (size_t i = 0; i < kScramblePeriod; ++i) ASSERT_LT(table[i], 255);
  // Scrambling zeros yields the table itself. Two full periods and 10 bytes cross the restart
  // twice.
  std::vector<uint8_t> zeros(kScramblePeriod * 2 + 10, 0);
  std::vector<uint8_t> out(zeros.size());
  ScrambleBlock(zeros.data(), out.data(), zeros.size());
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], table[i % kScramblePeriod]) << i;
  // Compares the output with itself shifted by one byte; the two would match if every table byte
  // were the same.
  EXPECT_NE(std::memcmp(out.data(), out.data() + 1, 64), 0);  // not a constant
  // Scrambling a second time restores the input, here with source and target being the same
  // buffer, a use that DecodeEntry's test relies on too.
  ScrambleBlock(out.data(), out.data(), out.size());
  EXPECT_EQ(out, zeros);
}

TEST(PakFormat, EveryTagFormReadsTheSameEntries) {
  const std::vector<test::RawEntry> entries = {StoredEntry("a.txt", "alpha"), StoredEntry("b\\c.txt", "beta")};
  // The older tag form: the label read from it is "Ab1", the part before the dash.
  std::vector<uint8_t> zkp2 = {'Z', 'K', 'P', '2', 'A', 'b', '1', '-', 'x', 'y', 0, 0, 0};
  std::vector<uint8_t> eih1 = MakeTag("Old", 1, 3, 5);
  eih1.pop_back();  // an "EIH1" block has no flag byte
  // Byte 9 is the digit of the block name, so "EIH2" becomes "EIH1". The tag was made with the
  // official flag set, but without the flag byte it reads as 0.
  eih1[9] = '1';
  struct Case {
    const char* what;
    std::vector<uint8_t> tag;
    std::string label;
    uint8_t official;
  } cases[] = {
      {"none", {}, "", 0},
      {"ZKP2", zkp2, "Ab1", 0},
      {"ZKP3 EIH1", eih1, "Old", 0},
      {"ZKP3 EIH2", MakeTag("New", 1, 6, 2), "New", 1},
      {"ZKP3 EIH2 not official", MakeTag("", 0, 2, 2), "", 0},
  };
  for (const auto& c : cases) {
    const PakDirectory dir = ReadBytes(AssembleArchive(entries, c.tag));
    ASSERT_EQ(dir.Entries.size(), 2u) << c.what;
    EXPECT_EQ(dir.Entries[1].Name, "b\\c.txt") << c.what;
    // "alpha" takes bytes 0 to 4, so the second entry starts at 5, and "beta" ends the data at 9.
    EXPECT_EQ(dir.Entries[1].Offset, 5) << c.what;
    EXPECT_EQ(dir.DataEnd, 9) << c.what;
    EXPECT_EQ(dir.Label, c.label) << c.what;
    // An empty label counts as no label, even when the tag itself is present.
    EXPECT_EQ(dir.HasLabel, !c.label.empty()) << c.what;
    EXPECT_EQ(dir.OfficialMod, c.official) << c.what;
  }
}

TEST(PakFormat, OddTrailersAndEmptyArchives) {
  const std::vector<test::RawEntry> entries = {StoredEntry("a", "1"), StoredEntry("b", "2")};
  // A trailer of another version is read as holding one entry.
  EXPECT_EQ(ReadBytes(AssembleArchive(entries, {}, 4)).Entries.size(), 1u);
  // The directory holds two records but the trailer states one, and the trailer's count decides.
  EXPECT_EQ(ReadBytes(AssembleArchive(entries, {}, 5, 1)).Entries.size(), 1u);
  const PakDirectory empty = ReadBytes(AssembleArchive({}, MakeTag("", 0, 2, 2)));
  EXPECT_TRUE(empty.Entries.empty());
  EXPECT_EQ(empty.DataEnd, 0);
}

TEST(PakFormat, DamagedArchivesGiveTheCorruptedHeaderError) {
  const std::vector<uint8_t> good = AssembleArchive({StoredEntry("a.txt", "alpha")}, MakeTag("L", 0, 2, 3));
  // Expects both the exception type and the exact message, with the file name given to the reader.
  // Any other exception escapes and fails the test.
  auto expectCorrupted = [](const std::vector<uint8_t>& bytes, const char* what) {
    try {
      ReadBytes(bytes, "X.ZKP");
      ADD_FAILURE() << what;
    } catch (const EPakFatal& e) {
      EXPECT_STREQ(e.what(), "File X.ZKP has corrupted header.") << what;
    }
  };
  expectCorrupted({}, "empty file");
  // Ten bytes take away the 5 data bytes and the start of the packed directory, so the sizes no
  // longer fit the file.
  expectCorrupted(std::vector<uint8_t>(good.begin() + 10, good.end()), "front cut off");
  std::vector<uint8_t> bad = good;
  // The file ends with the trailer and then the tag, which is 15 bytes plus the one-letter label.
  const size_t trailer = good.size() - 16 - kPakTrailerSize;
  bad[trailer + 3] = 0x7F;  // PackedSize far beyond the file
  expectCorrupted(bad, "packed size");
  bad = good;
  bad[trailer + 4] += 1;  // UnpackedSize one more than the directory inflates to
  expectCorrupted(bad, "unpacked size");
  bad = good;
  // The packed directory ends right before the trailer, and its last four bytes are the zlib check
  // value, so this breaks the check and not the packed data.
  bad[trailer - 3] ^= 0xFF;  // damaged zlib stream
  expectCorrupted(bad, "stream");

  // Records pointing outside the data, or with a name length above 127.
  test::RawEntry far = StoredEntry("far", "x");
  std::vector<uint8_t> archive = AssembleArchive({far}, {});
  PakDirectory ok = ReadBytes(archive);
  ASSERT_EQ(ok.Entries.size(), 1u);
  // Builds an archive by hand around one record: a single data byte, the packed directory and the
  // trailer, without a tag. The container itself is valid, so a refusal can only come from the
  // record's values.
  auto withRecord = [](const TPakEntry& e) {
    uint8_t raw[kPakEntrySize];
    PackEntryRecord(e, raw);
    std::vector<uint8_t> out = {'x'};
    const std::vector<uint8_t> packed = CompressLevel9(raw, sizeof raw);
    out.insert(out.end(), packed.begin(), packed.end());
    DirectoryTrailer t;
    t.PackedSize = static_cast<int32_t>(packed.size());
    t.UnpackedSize = kPakEntrySize;
    t.EntryCount = 1;
    uint8_t tr[kPakTrailerSize];
    PackTrailer(t, tr);
    out.insert(out.end(), tr, tr + kPakTrailerSize);
    return out;
  };
  // Each case starts again from the entry that was read successfully, so a single field is wrong
  // at a time.
  TPakEntry e = ok.Entries[0];
  e.Offset = 1;  // one byte past the data
  expectCorrupted(withRecord(e), "offset");
  e = ok.Entries[0];
  e.StoredSize = -1;
  expectCorrupted(withRecord(e), "negative size");
  e = ok.Entries[0];
  e.StoredSize = 0x7FFFFFFF;
  expectCorrupted(withRecord(e), "size");
}

TEST(PakFormat, LabelTooLongForTheTagSearch) {
  // The tag is looked for in the last 56 bytes only: a 42-byte label hides it.
  const std::vector<test::RawEntry> entries = {StoredEntry("a", "1")};
  // 15 + 41 is exactly 56, so the tag's first byte is still inside the searched part. With 42 it
  // falls one byte outside, and the archive is refused.
  EXPECT_EQ(ReadBytes(AssembleArchive(entries, MakeTag(std::string(41, 'L'), 0, 2, 2))).Label, std::string(41, 'L'));
  EXPECT_THROW(ReadBytes(AssembleArchive(entries, MakeTag(std::string(42, 'L'), 0, 2, 2))), EPakFatal);
}

TEST(PakFormat, DecodeEntryByKind) {
  const std::string text = "the quick brown fox jumps over the lazy dog, again and again and again";
  TPakEntry e;
  e.Name = "fox.txt";
  e.FullSize = static_cast<int32_t>(text.size());

  e.Kind = PakCompressed;
  std::vector<uint8_t> packed = CompressLevel9(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  // Compressed entries are packed first and mixed second; decoding undoes the two steps in reverse
  // order.
  MixChecksum(packed.data(), packed.size());
  // DecodeEntry replaces the buffer's contents, so the packed form is kept for the next case.
  std::vector<uint8_t> buffer = packed;
  DecodeEntry(e, buffer);
  EXPECT_EQ(test::AsString(buffer), text);

  // A wrong full size, or a stream that was not mixed, does not decode.
  e.FullSize -= 1;
  buffer = packed;
  try {
    DecodeEntry(e, buffer);
    ADD_FAILURE();
  } catch (const EPakError& err) {
    EXPECT_STREQ(err.what(), "Error decompressing fox.txt");
  }
  // Back to the true size, so that the missing mixing is the only thing wrong in the next case.
  e.FullSize += 1;
  buffer = CompressLevel9(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  EXPECT_THROW(DecodeEntry(e, buffer), EPakError);

  // A stream that gives all its bytes but lost its closing check value is still read; a wrong check
  // value is not.
  const std::vector<uint8_t> plain = CompressLevel9(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  buffer.assign(plain.begin(), plain.end() - 4);
  // Mixed after the cut, because the checksum covers every byte after the first four; mixing
  // earlier would leave a wrong first word, and the test would fail for another reason.
  MixChecksum(buffer.data(), buffer.size());
  DecodeEntry(e, buffer);
  EXPECT_EQ(test::AsString(buffer), text);
  buffer = plain;
  // Changes the check value at the end of the stream. As mixing comes afterwards, it undoes
  // cleanly and the error is left to zlib's own check.
  buffer.back() ^= 1;
  MixChecksum(buffer.data(), buffer.size());
  EXPECT_THROW(DecodeEntry(e, buffer), EPakError);

  e.Kind = PakScrambled;
  e.FullSize = static_cast<int32_t>(text.size());
  buffer.assign(text.begin(), text.end());
  ScrambleBlock(buffer.data(), buffer.data(), buffer.size());
  DecodeEntry(e, buffer);
  EXPECT_EQ(test::AsString(buffer), text);

  // These two kinds hold the bytes as they are, so decoding must leave the buffer unchanged.
  for (uint8_t kind : {PakStored, PakWave}) {
    e.Kind = kind;
    buffer.assign(text.begin(), text.end());
    DecodeEntry(e, buffer);
    EXPECT_EQ(test::AsString(buffer), text);
  }
}

}  // namespace
}  // namespace zk
