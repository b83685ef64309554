/*
 * Converts between archive bytes and records: entry records, the trailer behind the packed
 * directory, the label tag at the file's end, and the coding of entry contents. ReadDirectory
 * works from the end of the file backwards, through tag, trailer and packed directory, and returns
 * checked entries plus the offset where entry data ends. DecodeEntry then turns one entry's stored
 * bytes into its content according to the entry's kind. MixChecksum and ScrambleBlock are their
 * own inverses, so the same call serves writing and reading.
 */
#include "engine/foundation/PPakFormat.h"

#include "engine/foundation/SCrc32.h"

#include <libdeflate.h>
#include <zlib.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace zk {
namespace {

// Numbers are stored low byte first, one byte at a time, so host byte order and alignment do not
// matter: 0x01020304 becomes 04 03 02 01.
void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// zlib at its worst expands little and inflates at most about 1032 to 1.
constexpr int64_t kMaxInflateRatio = 1032;

// Inflates a zlib stream that must give exactly `size` bytes into `out` with libdeflate (much
// faster than zlib for a whole buffer). False for anything else; the caller then lets zlib judge
// the stream, so that what is accepted and how it fails stay as zlib decides.
bool InflateWholeStream(const uint8_t* in, size_t inSize, uint8_t* out, size_t size) {
  struct TDecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
  };
  // One per thread: a decompressor is not to be shared between threads.
  thread_local std::unique_ptr<libdeflate_decompressor, TDecompressorFree> decompressor{
      libdeflate_alloc_decompressor()};
  // With no pointer for the actual size, libdeflate reports a short result as an error, so success
  // means exactly `size` bytes came out.
  return decompressor && libdeflate_zlib_decompress(decompressor.get(), in, inSize, out, size, nullptr) ==
                             LIBDEFLATE_SUCCESS;
}

// The scramble table: the generator x := x * 134775813 + 1 (mod 2^32) from a fixed seed, each
// byte the high part of x * 255.
std::array<uint8_t, kScramblePeriod> MakeScrambleTable() {
  std::array<uint8_t, kScramblePeriod> table{};
  uint32_t x = 0x5A4B5031u;
  for (auto& b : table) {
    x = x * 134775813u + 1u;
    // The product needs 64 bits. Its high part runs from 0 to 254, so 255 never occurs in the
    // table. Any change to this arithmetic makes existing scrambled entries unreadable.
    b = static_cast<uint8_t>((static_cast<uint64_t>(x) * 255u) >> 32);
  }
  return table;
}

// The digits 1 to 9 of a number written with 15 significant digits.
std::string KeyDigits(long double value) {
  // Sign, decimal point and zeros are dropped: sin(1) prints as 0.841470984807897 and gives
  // "8414798487897". A value of 0 gives an empty key.
  char text[64];
  std::snprintf(text, sizeof text, "%.15Lg", value);
  std::string key;
  for (const char* p = text; *p; ++p)
    if (*p >= '1' && *p <= '9') key += *p;
  return key;
}

// Adds the key's digits to the bytes in turn, modulo 256. With reverse, the text is turned round
// first and the key follows output positions: key "12" and "ABC" give "DDB". An empty key must
// leave early, because the index is taken modulo the key's length.
std::string ShiftAdd(const std::string& key, const std::string& text, bool reverse) {
  std::string out(text.size(), '\0');
  if (key.empty()) return reverse ? std::string(text.rbegin(), text.rend()) : text;
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const uint8_t src = static_cast<uint8_t>(reverse ? text[n - 1 - i] : text[i]);
    out[i] = static_cast<char>(static_cast<uint8_t>(src + (key[i % key.size()] - '0')));
  }
  return out;
}

// Inverse of ShiftAdd for the same key and flag. The digit is taken off by input position and the
// byte then goes to its mirrored place: "DDB" with key "12" gives "ABC" again.
std::string ShiftSub(const std::string& key, const std::string& text, bool reverse) {
  std::string out(text.size(), '\0');
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const int digit = key.empty() ? 0 : key[i % key.size()] - '0';
    const char c = static_cast<char>(static_cast<uint8_t>(static_cast<uint8_t>(text[i]) - digit));
    out[reverse ? n - 1 - i : i] = c;
  }
  return out;
}

[[noreturn]] void Corrupted(const std::string& path) {
  throw EPakFatal("File " + path + " has corrupted header.");
}

bool IsLetterOrDigit(uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

// Writes exactly kPakEntrySize bytes. Clearing them first leaves the unused bytes and the rest of
// the name field zero; a name longer than kPakMaxName is cut.
void PackEntryRecord(const TPakEntry& e, uint8_t* out) {
  std::memset(out, 0, kPakEntrySize);
  Put16(out, e.Marker);
  out[2] = e.Kind;
  Put32(out + 4, e.Date);
  Put32(out + 8, static_cast<uint32_t>(e.StoredSize));
  Put32(out + 12, static_cast<uint32_t>(e.FullSize));
  Put32(out + 16, static_cast<uint32_t>(e.Offset));
  const size_t len = e.Name.size() > kPakMaxName ? kPakMaxName : e.Name.size();
  out[24] = static_cast<uint8_t>(len);
  std::memcpy(out + 25, e.Name.data(), len);
}

// Fails only on an impossible name length; sizes and offset are taken as they are, and
// ReadDirectory checks them. LinkedPak is not restored from the record.
bool UnpackEntryRecord(const uint8_t* in, TPakEntry& e) {
  const size_t len = in[24];
  if (len > kPakMaxName) return false;
  e.Marker = Get16(in);
  e.Kind = in[2];
  e.Date = Get32(in + 4);
  e.StoredSize = static_cast<int32_t>(Get32(in + 8));
  e.FullSize = static_cast<int32_t>(Get32(in + 12));
  e.Offset = static_cast<int32_t>(Get32(in + 16));
  e.LinkedPak = nullptr;
  e.Name.assign(reinterpret_cast<const char*>(in + 25), len);
  return true;
}

void PackTrailer(const DirectoryTrailer& t, uint8_t* out) {
  Put32(out, static_cast<uint32_t>(t.PackedSize));
  Put32(out + 4, static_cast<uint32_t>(t.UnpackedSize));
  Put32(out + 8, static_cast<uint32_t>(t.Version));
  Put32(out + 12, static_cast<uint32_t>(t.EntryCount));
  Put32(out + 16, static_cast<uint32_t>(t.Reserved));
}

DirectoryTrailer UnpackTrailer(const uint8_t* in) {
  DirectoryTrailer t;
  t.PackedSize = static_cast<int32_t>(Get32(in));
  t.UnpackedSize = static_cast<int32_t>(Get32(in + 4));
  t.Version = static_cast<int32_t>(Get32(in + 8));
  t.EntryCount = static_cast<int32_t>(Get32(in + 12));
  t.Reserved = static_cast<int32_t>(Get32(in + 16));
  return t;
}

std::string TDalvEncryptionType::Encode(const std::string& text) {
  const std::string a = KeyDigits(sinl(static_cast<long double>(LabelParam1)));
  const std::string b = KeyDigits(cosl(static_cast<long double>(LabelParam2)));
  return ShiftAdd(b, ShiftAdd(a, text, false), true);
}

// Undoes Encode in opposite order: the cosine key with the reversal first, then the sine key.
std::string TDalvEncryptionType::Decode(const std::string& text) {
  const std::string a = KeyDigits(sinl(static_cast<long double>(LabelParam1)));
  const std::string b = KeyDigits(cosl(static_cast<long double>(LabelParam2)));
  return ShiftSub(a, ShiftSub(b, text, true), false);
}

// Layout: "ZKP3", the word 1, "EIH2", both parameters, the text length, the coded text and the mod
// byte. A five-byte label gives 20 bytes. ReadDirectory relies on these positions.
std::vector<uint8_t> MakeTag(const std::string& label, uint8_t officialMod, uint8_t param1, uint8_t param2) {
  TDalvEncryptionType scrambler;
  scrambler.LabelParam1 = param1;
  scrambler.LabelParam2 = param2;
  const std::string coded = scrambler.Encode(label.substr(0, 0xFFFF));
  std::vector<uint8_t> tag(15 + coded.size());
  std::memcpy(tag.data(), "ZKP3", 4);
  Put16(tag.data() + 4, 1);
  std::memcpy(tag.data() + 6, "EIH2", 4);
  tag[10] = param1;
  tag[11] = param2;
  Put16(tag.data() + 12, static_cast<uint16_t>(coded.size()));
  std::memcpy(tag.data() + 14, coded.data(), coded.size());
  tag[14 + coded.size()] = officialMod;
  return tag;
}

const uint8_t* EntryScrambleTable() {
  static const std::array<uint8_t, kScramblePeriod> table = MakeScrambleTable();
  return table.data();
}

// XORs the first four bytes with the CRC of the rest. The rest stays unchanged, so a second call
// computes the same CRC and restores the start. Buffers of four bytes or fewer are left alone.
void MixChecksum(uint8_t* buffer, size_t size) {
  if (size <= 4) return;
  const uint32_t crc = BufferCrc32(buffer + 4, size - 4);
  Put32(buffer, Get32(buffer) ^ crc);
}

// The table restarts every kScramblePeriod bytes, counted from the start of the block, so a block
// must be processed from its beginning. Source and target may be the same buffer.
void ScrambleBlock(const uint8_t* source, uint8_t* target, size_t size) {
  const uint8_t* table = EntryScrambleTable();
  for (size_t start = 0; start < size; start += kScramblePeriod) {
    const size_t n = size - start < kScramblePeriod ? size - start : kScramblePeriod;
    for (size_t i = 0; i < n; ++i) target[start + i] = source[start + i] ^ table[i];
  }
}

PakDirectory ReadDirectory(const std::string& path, int64_t fileSize, PakReadAt read, void* context) {
  PakDirectory dir;
  auto readAt = [&](int64_t pos, void* buf, int64_t count) {
    return pos >= 0 && pos + count <= fileSize && read(context, pos, buf, count) == count;
  };

  // The tail: an old "ZKP2" tag, a current "ZKP3" tag, or none.
  int64_t tail = 0;
  uint8_t probe[13];
  if (fileSize >= 13 && readAt(fileSize - 13, probe, 13) && std::memcmp(probe, "ZKP2", 4) == 0) {
    size_t n = 0;
    while (n < 9 && IsLetterOrDigit(probe[4 + n])) ++n;
    dir.Label.assign(reinterpret_cast<const char*>(probe + 4), n);
    tail = 13;
  } else {
    // i counts the bytes behind the six-byte "ZKP3" head. A tag from MakeTag with a five-byte
    // label is found at i = 14, which makes the tail 20 bytes.
    for (int64_t i = 0; i <= 50; ++i) {
      uint8_t six[6];
      if (!readAt(fileSize - 6 - i, six, 6)) break;
      if (std::memcmp(six, "ZKP3", 4) != 0) continue;
      if (i > 0) {
        uint8_t block[8];
        if (i >= 8 && readAt(fileSize - i, block, 8) &&
            (std::memcmp(block, "EIH1", 4) == 0 || std::memcmp(block, "EIH2", 4) == 0)) {
          const bool official = block[3] == '2';
          const size_t len = Get16(block + 6);
          std::string coded(len, '\0');
          // The coded text, and the mod byte of an "EIH2" block, must fit in the bytes behind the
          // head; otherwise the label stays empty.
          if (static_cast<int64_t>(8 + len + (official ? 1 : 0)) <= i &&
              (len == 0 || readAt(fileSize - i + 8, coded.data(), static_cast<int64_t>(len)))) {
            TDalvEncryptionType scrambler;
            scrambler.LabelParam1 = block[4];
            scrambler.LabelParam2 = block[5];
            dir.Label = scrambler.Decode(coded);
            uint8_t flag = 0;
            if (official && readAt(fileSize - i + 8 + static_cast<int64_t>(len), &flag, 1)) dir.OfficialMod = flag;
          }
        }
        // Set even when no label block was recognised, since the trailer is expected directly
        // before the head.
        tail = i + 6;
      }
      break;
    }
  }
  dir.HasLabel = !dir.Label.empty();

  uint8_t raw[kPakTrailerSize];
  const int64_t trailerPos = fileSize - tail - static_cast<int64_t>(kPakTrailerSize);
  if (trailerPos < 0 || !readAt(trailerPos, raw, kPakTrailerSize)) Corrupted(path);
  DirectoryTrailer trailer = UnpackTrailer(raw);
  // With another version or a nonzero reserved field, at most the first record is read.
  if (trailer.Version != kPakVersion || trailer.Reserved != 0) trailer.EntryCount = 1;

  // Every size is checked against the file before it is used.
  if (trailer.PackedSize < 0 || trailer.PackedSize > trailerPos || trailer.UnpackedSize < 0 ||
      trailer.EntryCount < 0 || trailer.UnpackedSize > (static_cast<int64_t>(trailer.PackedSize) + 64) * kMaxInflateRatio)
    Corrupted(path);
  // The packed directory ends where the trailer begins, so its start is also the end of the entry
  // data.
  dir.DataEnd = static_cast<int32_t>(trailerPos - trailer.PackedSize);

  std::vector<uint8_t> packed(static_cast<size_t>(trailer.PackedSize));
  if (!packed.empty() && !readAt(dir.DataEnd, packed.data(), trailer.PackedSize)) Corrupted(path);
  std::vector<uint8_t> records(static_cast<size_t>(trailer.UnpackedSize));
  if (!InflateWholeStream(packed.data(), packed.size(), records.data(), records.size())) {
    uLongf got = static_cast<uLongf>(records.size());
    // A buffer of one byte more tells a stream that inflates larger than it should.
    records.push_back(0);
    uLongf room = got + 1;
    const int rc = uncompress(records.data(), &room, packed.data(), static_cast<uLong>(packed.size()));
    // For 1000 expected bytes room starts at 1001; a longer stream fills the extra byte and is
    // rejected here.
    if ((rc != Z_OK && rc != Z_BUF_ERROR) || room != got) Corrupted(path);
    records.pop_back();
  }

  // The declared count is capped by the whole records present; a partial record at the end is
  // ignored.
  const size_t count = std::min<size_t>(static_cast<size_t>(trailer.EntryCount), records.size() / kPakEntrySize);
  dir.Entries.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    TPakEntry e;
    if (!UnpackEntryRecord(records.data() + i * kPakEntrySize, e)) Corrupted(path);
    // Values above the signed 32-bit range arrive negative and are rejected; the sum is taken in
    // 64 bits so that it cannot overflow.
    if (e.StoredSize < 0 || e.FullSize < 0 || e.Offset < 0 ||
        static_cast<int64_t>(e.Offset) + e.StoredSize > static_cast<int64_t>(dir.DataEnd))
      Corrupted(path);
    dir.Entries.push_back(std::move(e));
  }
  return dir;
}

// Replaces the stored bytes in buffer with the content; kinds other than compressed and scrambled
// pass unchanged. After an exception the buffer may already be altered, so it must be read again
// before a retry.
void DecodeEntry(const TPakEntry& entry, std::vector<uint8_t>& buffer) {
  if (entry.Kind == PakCompressed) {
    const int64_t full = entry.FullSize;
    // Checked before allocating, so a wrong FullSize cannot demand huge memory: 936 stored bytes
    // allow at most 1000 * 1032 = 1,032,000.
    if (full < 0 || full > (static_cast<int64_t>(buffer.size()) + 64) * kMaxInflateRatio)
      throw EPakError("Error decompressing " + entry.Name);
    MixChecksum(buffer.data(), buffer.size());
    std::vector<uint8_t> out(static_cast<size_t>(full));
    if (InflateWholeStream(buffer.data(), buffer.size(), out.data(), out.size())) {
      buffer.swap(out);
      return;
    }
    out.push_back(0);
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) throw EPakError("Error decompressing " + entry.Name);
    zs.next_in = buffer.data();
    zs.avail_in = static_cast<uInt>(buffer.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&zs, Z_FINISH);
    const uLong produced = zs.total_out;
    inflateEnd(&zs);
    // The byte count decides: a stream that stops before its end mark still passes if exactly
    // FullSize bytes came out, while the spare byte exposes a longer one.
    if ((rc != Z_STREAM_END && rc != Z_BUF_ERROR && rc != Z_OK) || produced != static_cast<uLong>(full))
      throw EPakError("Error decompressing " + entry.Name);
    out.resize(static_cast<size_t>(full));
    buffer.swap(out);
  } else if (entry.Kind == PakScrambled) {
    ScrambleBlock(buffer.data(), buffer.data(), buffer.size());
  }
}

// compressBound gives the worst-case size, and the buffer is then cut to the real one. The result
// is a plain zlib stream, as ReadDirectory expects; for a compressed entry DecodeEntry also
// expects MixChecksum to have been applied.
std::vector<uint8_t> CompressLevel9(const uint8_t* data, size_t size) {
  uLongf bound = compressBound(static_cast<uLong>(size));
  std::vector<uint8_t> out(bound);
  if (compress2(out.data(), &bound, data, static_cast<uLong>(size), 9) != Z_OK)
    throw EPakError("Error compressing");
  out.resize(bound);
  return out;
}

}  // namespace zk
