// The byte layout of pak archives (".ZKP"): entry records, the directory trailer, the tag with the
// scrambled label, the four storage kinds and their decoding.
//
//   entry data | packed directory (zlib, EntryCount x 152 bytes) | trailer (20) | tag (optional)
//
// All integers little-endian; sizes and offsets signed 32-bit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace zk {

class TPak;

// An error of the archive layer, in the system's own words.
class EPakError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// An error after which the system cannot go on (a missing game archive, a damaged directory);
// the start-up code turns it into the fatal exit.
class EPakFatal : public EPakError {
 public:
  using EPakError::EPakError;
};

enum TPakKind : uint8_t { PakStored = 0, PakWave = 1, PakCompressed = 2, PakScrambled = 3 };

constexpr uint16_t kPakMarker = 0x0A0D;
constexpr size_t kPakEntrySize = 152;
constexpr size_t kPakTrailerSize = 20;
constexpr size_t kPakNameField = 128;
constexpr size_t kPakMaxName = 127;
constexpr int32_t kPakVersion = 5;
constexpr size_t kScramblePeriod = 5789;
// The longest label whose tag the reader can still find (it searches the last 56 bytes).
constexpr size_t kPakMaxLabel = 41;

// One entry record; in memory LinkedPak names the archive the entry was taken over from.
struct TPakEntry {
  uint16_t Marker = 0;
  uint8_t Kind = PakStored;
  uint32_t Date = 0;
  int32_t StoredSize = 0;
  int32_t FullSize = 0;
  int32_t Offset = 0;
  TPak* LinkedPak = nullptr;
  std::string Name;
  // Memory only: the record stands for a plain file on disk, not for archive data.
  bool PlainFile = false;
};

// The 152-byte record of the file. Packing zeroes the bytes after the name; a name longer than
// 127 characters is cut. Unpacking fails on a name length above 127.
void PackEntryRecord(const TPakEntry& entry, uint8_t* out);
bool UnpackEntryRecord(const uint8_t* in, TPakEntry& entry);

struct DirectoryTrailer {
  int32_t PackedSize = 0;
  int32_t UnpackedSize = 0;
  int32_t Version = kPakVersion;
  int32_t EntryCount = 0;
  int32_t Reserved = 0;
};
void PackTrailer(const DirectoryTrailer& trailer, uint8_t* out);
DirectoryTrailer UnpackTrailer(const uint8_t* in);

// The label scrambler of the tag.
class TEncryptionType {
 public:
  virtual ~TEncryptionType() = default;
  virtual std::string Encode(const std::string& text) = 0;
  virtual std::string Decode(const std::string& text) = 0;
};

class TDalvEncryptionType : public TEncryptionType {
 public:
  uint8_t LabelParam1 = 3;
  uint8_t LabelParam2 = 4;
  std::string Encode(const std::string& text) override;
  std::string Decode(const std::string& text) override;
};

// The bytes of the current tag form: "ZKP3", version 1, an "EIH2" block with the label.
std::vector<uint8_t> MakeTag(const std::string& label, uint8_t officialMod, uint8_t param1, uint8_t param2);

// The kind 3 table: 5,789 bytes of 0 to 254.
const uint8_t* EntryScrambleTable();
// Kind 2: XORs the first 32-bit word with the CRC-32 of the rest (sizes above 4); its own inverse.
void MixChecksum(uint8_t* buffer, size_t size);
// Kind 3: XORs byte i with table entry i mod 5,789; its own inverse; source may equal target.
void ScrambleBlock(const uint8_t* source, uint8_t* target, size_t size);

// What a directory read gives.
struct PakDirectory {
  std::vector<TPakEntry> Entries;  // in file order
  std::string Label;
  bool HasLabel = false;
  uint8_t OfficialMod = 0;
  int32_t DataEnd = 0;  // where the packed directory starts
};

// Reads the tag, trailer and directory of an archive file of fileSize bytes through read (which
// returns the bytes read at a position). Everything is checked against the file: a directory that
// does not inflate to its size, or that names data outside the file, raises EPakFatal
// "File <path> has corrupted header.".
using PakReadAt = int64_t (*)(void* context, int64_t position, void* buffer, int64_t count);
PakDirectory ReadDirectory(const std::string& path, int64_t fileSize, PakReadAt read, void* context);

// Turns the stored bytes of an entry into the file's bytes (kind 2 inflates, kind 3 unscrambles,
// the rest stay). A kind 2 entry that does not inflate to FullSize raises EPakError
// "Error decompressing <name>".
void DecodeEntry(const TPakEntry& entry, std::vector<uint8_t>& buffer);

// Deflates at level 9 (zlib stream).
std::vector<uint8_t> CompressLevel9(const uint8_t* data, size_t size);

}  // namespace zk
