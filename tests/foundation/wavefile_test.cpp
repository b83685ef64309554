/*
 * Builds small wave files in memory and takes them through the ADPCM coder, the import into
 * archive entries and the readers. MakeWave turns a WaveSpec into file bytes, EncodeWaveEntry or
 * ImportWave packs those into an entry, and OpenWav or OpenArchiveWav gives a TWavFile to read the
 * sound from. Compressed entries consist of blocks, each followed by the coder state at its end.
 * Sounds with 8 bits, with cue points or from the effects folder are stored as they are, and files
 * the import does not accept are kept unchanged.
 */
#include "engine/foundation/WaveFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace zk {
namespace {

// Low byte first, as RIFF files want it. The casts drop higher bits, so only the lower 16 of x are
// written.
void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}
void PutId(std::vector<uint8_t>& v, const char* id) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(id[i]));
}

struct WaveSpec {
  uint16_t channels = 1;
  uint16_t bits = 16;
  uint32_t rate = 22050;
  // 16 is the size of the fields MakeWave writes; anything above it is filled with zeros.
  uint32_t fmtSize = 16;
  std::vector<uint8_t> pcm;
  std::vector<uint32_t> cues;  // positions in sample frames
  bool listChunkBeforeData = false;
};

std::vector<uint8_t> MakeWave(const WaveSpec& s) {
  std::vector<uint8_t> v;
  PutId(v, "RIFF");
  // The total size is not known yet, so 0 holds its place until the end of the function.
  Put32(v, 0);
  PutId(v, "WAVE");
  PutId(v, "fmt ");
  Put32(v, s.fmtSize);
  // Bytes in one sample frame: 2 channels of 16 bits give 4.
  const uint16_t align = static_cast<uint16_t>(s.channels * s.bits / 8);
  Put16(v, 1);
  Put16(v, s.channels);
  Put32(v, s.rate);
  Put32(v, s.rate * align);
  Put16(v, align);
  Put16(v, s.bits);
  for (uint32_t i = 16; i < s.fmtSize; ++i) v.push_back(0);
  if (s.listChunkBeforeData) {
    PutId(v, "LIST");
    // Three bytes without padding, so the next chunk starts right after them and a reader has to
    // step by exactly this size.
    Put32(v, 3);
    v.insert(v.end(), {'a', 'b', 'c'});
  }
  PutId(v, "data");
  Put32(v, static_cast<uint32_t>(s.pcm.size()));
  v.insert(v.end(), s.pcm.begin(), s.pcm.end());
  if (!s.cues.empty()) {
    PutId(v, "cue ");
    // The chunk holds a count of 4 bytes and, for each point, six fields of 4 bytes, which makes
    // 24.
    Put32(v, 4 + 24 * static_cast<uint32_t>(s.cues.size()));
    Put32(v, static_cast<uint32_t>(s.cues.size()));
    for (size_t i = 0; i < s.cues.size(); ++i) {
      Put32(v, static_cast<uint32_t>(i));
      Put32(v, s.cues[i]);
      PutId(v, "data");
      Put32(v, 0);
      Put32(v, 0);
      Put32(v, s.cues[i]);
    }
  }
  // The size leaves out the first 8 bytes, which are the RIFF id and the size field itself.
  const uint32_t riff = static_cast<uint32_t>(v.size() - 8);
  std::memcpy(v.data() + 4, &riff, 4);
  return v;
}

// A sine of 16-bit samples; stereo puts a different tone on the right channel.
std::vector<uint8_t> Tone(size_t bytes, int channels) {
  std::vector<uint8_t> pcm;
  // i counts samples across both channels, so stereo samples alternate left and right, and i
  // divided by the channel count is the time.
  for (size_t i = 0; pcm.size() + 2 <= bytes; ++i) {
    const int ch = static_cast<int>(i % static_cast<size_t>(channels));
    const double t = static_cast<double>(i / static_cast<size_t>(channels));
    const double v = ch == 0 ? 12000 * std::sin(t / 9.0) : -7000 * std::sin(t / 23.0);
    Put16(pcm, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v))));
  }
  // Fills an odd last byte with zero: 2049 bytes are 1024 samples and one extra byte.
  pcm.resize(bytes, 0);
  return pcm;
}

// The default chunk of 777 bytes is odd and fits no block size, so reads end in the middle of
// samples and cross block borders.
std::vector<uint8_t> ReadAll(TWavFile& w, size_t chunk = 777) {
  std::vector<uint8_t> out;
  std::vector<uint8_t> buf(chunk);
  for (size_t n; (n = w.Read(buf.data(), buf.size())) > 0;) out.insert(out.end(), buf.begin(), buf.begin() + n);
  return out;
}

// The bytes are joined as an unsigned number first, and the cast to int16_t then restores the
// sign.
int16_t Sample(const std::vector<uint8_t>& pcm, size_t i) {
  return static_cast<int16_t>(pcm[2 * i] | (pcm[2 * i + 1] << 8));
}

// A code holds only the change from the last prediction, so coder and decoder must go through the
// same states: a difference at one sample would carry on into those after it.
TEST(ImaAdpcm, DecodingRepeatsTheEncodersPredictions) {
  for (const bool stereo : {false, true}) {
    const auto pcm = Tone(2048, stereo ? 2 : 1);
    std::vector<int16_t> samples(1024);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = Sample(pcm, i);
    // Loud steps drive the index to both ends of its table.
    for (size_t i = 100; i < 140; ++i) samples[i] = (i % 2) ? 32767 : -32768;

    AdpcmState enc;
    // A code takes 4 bits, so 1024 samples of both channels together fit into 512 bytes.
    std::vector<uint8_t> codes(AdpcmCodeBytes(samples.size(), stereo));
    ASSERT_EQ(codes.size(), 512u);
    EncodeAdpcm(samples.data(), codes.data(), samples.size(), stereo, enc);

    // The encoder's own prediction after each sample, one channel at a time.
    std::vector<int16_t> predicted(samples.size());
    const int channels = stereo ? 2 : 1;
    for (int ch = 0; ch < channels; ++ch) {
      AdpcmState one;
      for (size_t i = static_cast<size_t>(ch); i < samples.size(); i += static_cast<size_t>(channels)) {
        uint8_t code = 0;
        // Coding one sample at a time as mono keeps the state in Left, even for samples of the
        // right channel, and shows the prediction after every step.
        EncodeAdpcm(&samples[i], &code, 1, false, one);
        predicted[i] = one.Left.Predictor;
      }
    }
    AdpcmState dec;
    std::vector<int16_t> decoded(samples.size());
    DecodeAdpcm(codes.data(), decoded.data(), decoded.size(), stereo, dec);
    // The coding loses detail, so the decoded sound is compared with the predictions and not with
    // the samples.
    EXPECT_EQ(decoded, predicted);
    EXPECT_EQ(dec.Left.Predictor, enc.Left.Predictor);
    EXPECT_EQ(dec.Left.Index, enc.Left.Index);
    EXPECT_EQ(dec.Right.Predictor, enc.Right.Predictor);
    EXPECT_EQ(dec.Right.Index, enc.Right.Index);

    // Each channel takes three bytes, with its index in the last one, at positions 2 and 5.
    uint8_t stored[6];
    StoreAdpcmState(enc, stored);
    const AdpcmState back = LoadAdpcmState(stored);
    EXPECT_EQ(back.Left.Predictor, enc.Left.Predictor);
    EXPECT_EQ(back.Right.Index, enc.Right.Index);
  }
  // Indexes of 200 and 255 lie beyond the step table, whose last index is 88. Loading limits them,
  // so a damaged file cannot lead to a read outside it.
  const uint8_t damaged[6] = {0, 0, 200, 0, 0, 255};
  EXPECT_EQ(LoadAdpcmState(damaged).Left.Index, 88);
  EXPECT_EQ(LoadAdpcmState(damaged).Right.Index, 88);
}

TEST(WaveEntry, BlockSizes) {
  struct Case {
    int channels;
    // A full block is 2048 bytes of sound, packed into 512 bytes of codes and 6 of state, 518 in
    // all. Sizes are first rounded down to a multiple of 4 for mono and 8 for stereo, so 3 bytes
    // leave nothing. packed does not include the entry header.
    size_t pcmBytes, dataSize, packed;
  } cases[] = {
      {1, 2049, 2048, 518},          // rounded down: one full block
      {1, 3000, 3000, 518 + 244},    // a short last block: 952 / 4 + 6
      {2, 4100, 4096, 2 * 518},      // stereo rounds to 8 bytes
      {2, 2054, 2048, 518},
      {1, 3, 0, 0},
  };
  for (const auto& c : cases) {
    WaveSpec s;
    s.channels = static_cast<uint16_t>(c.channels);
    s.pcm = Tone(c.pcmBytes, c.channels);
    std::vector<uint8_t> entry;
    ASSERT_TRUE(EncodeWaveEntry(MakeWave(s), entry)) << c.pcmBytes;
    const auto h = WaveEntryHeader::Load(entry.data());
    EXPECT_TRUE(h.IsCompressed);
    EXPECT_EQ(h.DataSize, c.dataSize);
    EXPECT_EQ(h.PackedDataSize, c.packed);
    EXPECT_EQ(entry.size(), WaveEntryHeaderSize + c.packed);
    EXPECT_EQ(std::memcmp(entry.data(), "RIFF", 4), 0);
    // The entry starts like a plain wave file: 12 bytes of RIFF header, 8 of chunk header and 16
    // of format put the data id at 36.
    EXPECT_EQ(std::memcmp(entry.data() + 36, "data", 4), 0);
    EXPECT_EQ(h.LoopStart, -1);
  }
}

TEST(WaveEntry, CompressedSoundsDecode) {
  for (const int channels : {1, 2}) {
    WaveSpec s;
    s.channels = static_cast<uint16_t>(channels);
    // 10000 divides by 4 and by 8, so nothing is rounded off and the result can be compared sample
    // by sample.
    s.pcm = Tone(10000, channels);
    std::vector<uint8_t> entry;
    ASSERT_TRUE(EncodeWaveEntry(MakeWave(s), "Sounds\\Music\\a.wav", entry));
    auto w = OpenWav(entry, "a.wav", true, false);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->IsCompressed);
    EXPECT_EQ(w->Format[16], 18);
    const auto pcm = ReadAll(*w);
    ASSERT_EQ(pcm.size(), w->DataSize);
    // The decoded sound follows the original closely on both channels, in the right order, once
    // the step size has grown from its start (the state carries over block borders).
    int worst = 0;
    for (size_t i = 128; i < pcm.size() / 2; ++i)
      worst = std::max(worst, std::abs(Sample(pcm, i) - Sample(s.pcm, i)));
    EXPECT_LT(worst, 1500) << channels;

    // Each block's stored state is the decoder's state at its end.
    AdpcmState dec;
    std::vector<int16_t> out(1024);
    // The first block starts right after the header: 512 bytes of codes for 1024 samples, then the
    // state to compare with.
    const uint8_t* block = entry.data() + WaveEntryHeaderSize;
    DecodeAdpcm(block, out.data(), 1024, channels == 2, dec);
    const AdpcmState stored = LoadAdpcmState(block + 512);
    EXPECT_EQ(stored.Left.Predictor, dec.Left.Predictor);
    EXPECT_EQ(stored.Right.Predictor, dec.Right.Predictor);
    // Decoding depends on everything before it, and a compressed sound refuses to jump, even to
    // its start.
    EXPECT_THROW(w->Seek(0), std::runtime_error);
  }
}

TEST(WaveEntry, StoredUncompressed) {
  const auto base = Tone(4000, 1);
  struct Case {
    const char* name;
    uint16_t bits;
    std::vector<uint32_t> cues;
    const char* path;
  } cases[] = {
      {"8-bit", 8, {}, "Sounds\\a.wav"},
      {"looped", 16, {100, 400}, "Sounds\\b.wav"},
      {"effects", 16, {}, "Sounds\\Effects\\c.wav"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> logged;
    // The hook is global and refers to this pass's list, so each pass replaces it and it is
    // cleared after the loop, before anything could write to a list that is gone.
    WaveImportLogHook() = [&](const std::string& m) { logged.push_back(m); };
    WaveSpec s;
    s.bits = c.bits;
    s.pcm = base;
    s.cues = c.cues;
    std::vector<uint8_t> entry;
    // 1 means the wave was turned into an entry, compressed or not; 0 would mean that its bytes
    // were kept unchanged.
    ASSERT_EQ(ImportWave(MakeWave(s), c.path, entry), 1);
    const auto h = WaveEntryHeader::Load(entry.data());
    EXPECT_FALSE(h.IsCompressed);
    EXPECT_EQ(h.DataSize, base.size());
    EXPECT_EQ(h.PackedDataSize, base.size());
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], std::string("Stored without compression: ") + c.path);
    auto w = OpenWav(entry, c.path, true, true);
    ASSERT_TRUE(w);
    EXPECT_EQ(ReadAll(*w), base);
    // An uncompressed sound can go back to its start, and the next read must give its first bytes
    // again.
    EXPECT_EQ(w->Seek(0), 0u);
    uint8_t first[4];
    ASSERT_EQ(w->Read(first, 4), 4u);
    EXPECT_EQ(std::memcmp(first, base.data(), 4), 0);
  }
  WaveImportLogHook() = nullptr;
  EXPECT_FALSE(WaveImportLogHook());  // importing left no logging switched on
}

// Cue points count sample frames while the loop borders count bytes: with 16-bit mono, 100 and 500
// become 200 and 1000. With a single point the end is the size of the data, 2000.
TEST(WaveEntry, CuePoints) {
  struct Case {
    std::vector<uint32_t> cues;
    int32_t start, end;
    bool toEnd;
  } cases[] = {
      {{100}, 200, 2000, true},        // one point: loop to the end
      {{500, 100}, 200, 1000, false},  // two in reverse order: swapped
      {{100, 500}, 200, 1000, false},
  };
  for (const auto& c : cases) {
    WaveSpec s;
    s.pcm = Tone(2000, 1);
    s.cues = c.cues;
    const auto file = MakeWave(s);
    std::vector<uint8_t> entry;
    ImportWave(file, "x.wav", entry);
    const auto h = WaveEntryHeader::Load(entry.data());
    EXPECT_EQ(h.LoopStart, c.start);
    EXPECT_EQ(h.LoopEnd, c.end);
    EXPECT_EQ(h.LoopToEnd, c.toEnd);

    auto looped = OpenWav(file, "x.wav", false, true);  // a plain file
    ASSERT_TRUE(looped);
    EXPECT_EQ(looped->LoopStart, c.start);
    EXPECT_TRUE(looped->Looping);
    EXPECT_EQ(looped->LoopToEnd, c.toEnd);
    // Without the loop argument the cue points of the same file are ignored, and the start stays
    // at -1.
    auto plain = OpenWav(file, "x.wav", false, false);
    EXPECT_EQ(plain->LoopStart, -1);
    EXPECT_FALSE(plain->Looping);
    EXPECT_EQ(ReadAll(*plain), s.pcm);  // the cue chunk is not part of the sound
  }
}

TEST(WaveEntry, NotAcceptedFilesAndDamage) {
  WaveSpec s;
  s.pcm = Tone(1000, 1);
  s.listChunkBeforeData = true;
  s.fmtSize = 30;  // plain files may have it; the import stores such a file unchanged
  const auto file = MakeWave(s);
  std::vector<uint8_t> stored;
  // 0 tells the caller that the file was stored byte for byte. The same number later goes to
  // OpenArchiveWav, which uses it to choose between a plain wave and an entry with its header.
  EXPECT_EQ(ImportWave(file, "a.wav", stored), 0);
  EXPECT_EQ(stored, file);
  // An entry stored unchanged is read as the plain wave it is, not with the entry header.
  auto w = OpenArchiveWav(stored, "a.wav", 0, false);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->DataSize, 1000u);
  EXPECT_EQ(ReadAll(*w), s.pcm);
  std::vector<uint8_t> entry1;
  WaveSpec ok;
  ok.pcm = s.pcm;
  ASSERT_EQ(ImportWave(MakeWave(ok), "b.wav", entry1), WaveStorageKind);
  auto w1 = OpenArchiveWav(entry1, "b.wav", WaveStorageKind, false);
  ASSERT_TRUE(w1);
  EXPECT_EQ(w1->DataOffset, WaveEntryHeaderSize);
  EXPECT_EQ(w1->DataSize, 1000u);

  WaveSpec empty;
  EXPECT_EQ(ImportWave(MakeWave(empty), "e.wav", stored), 0);
  // A wave without sound data gives no reader at all, just like a file that is cut short.
  EXPECT_FALSE(OpenWav(MakeWave(empty), "e.wav", false, false));
  const std::vector<uint8_t> junk = {'R', 'I', 'F', 'F', 1, 2, 3};
  EXPECT_EQ(ImportWave(junk, "j.wav", stored), 0);
  EXPECT_FALSE(OpenWav(junk, "j.wav", false, false));
  EXPECT_FALSE(OpenWav(junk, "j.wav", true, false));  // shorter than an entry header

  // A compressed entry whose blocks run out before its data size.
  WaveSpec t;
  t.pcm = Tone(8192, 1);
  std::vector<uint8_t> entry;
  ASSERT_TRUE(EncodeWaveEntry(MakeWave(t), entry));
  // The sound has 8192 bytes and so four blocks; the first one is left whole and the second is cut
  // after 100 bytes.
  entry.resize(WaveEntryHeaderSize + 518 + 100);
  // Opening succeeds because the header is intact; the missing data only shows once reading gets
  // to it.
  auto cut = OpenWav(entry, "cut.wav", true, false);
  ASSERT_TRUE(cut);
  try {
    ReadAll(*cut);
    FAIL();
  } catch (const EReadException& e) {
    EXPECT_EQ(std::string(e.what()),
              "File cut.wav is invalid, run MAKE_SOUND. (Napred nezapomen najit a smazat ten ZKP soubor "
              "ve kterem se nachazi)");
  }
}

// With 8 bits the sound is stored uncompressed, so even the odd size of 3001 bytes comes back
// exactly. One frame is one byte here, so the cue points 10 and 900 are also the loop borders, and
// they have to survive both conversions.
TEST(WaveEntry, DecodeBackToAWaveFile) {
  WaveSpec s;
  s.bits = 8;
  s.pcm = Tone(3001, 1);
  s.cues = {10, 900};
  std::vector<uint8_t> entry, back;
  ASSERT_TRUE(EncodeWaveEntry(MakeWave(s), entry));
  ASSERT_TRUE(DecodeWaveEntry(entry, back));
  auto w = OpenWav(back, "back.wav", false, true);
  ASSERT_TRUE(w);
  EXPECT_EQ(ReadAll(*w), s.pcm);
  EXPECT_EQ(w->LoopStart, 10);
  EXPECT_EQ(w->LoopEnd, 900);
  // Ten bytes are less than an entry header, so decoding reports failure.
  EXPECT_FALSE(DecodeWaveEntry(std::vector<uint8_t>(10), back));
}

}  // namespace
}  // namespace zk
