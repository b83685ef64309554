// Wave sounds: RIFF wave files, the wave entries of archives (a 58-byte header and the samples, raw
// or as IMA ADPCM blocks) and `TWavFile`, which streams PCM from either.
//
// A compressed wave entry holds one block per 2,048 PCM bytes: the codes (PCM bytes / 4) followed by
// the 6-byte ADPCM state after the block, 518 bytes for a full block.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/EReadException.h"
#include "engine/foundation/ImaAdpcm.h"

namespace zk {

constexpr size_t WaveEntryHeaderSize = 58;
constexpr size_t AdpcmPcmBlockBytes = 2048;
constexpr size_t AdpcmBlockBytes = 518;

// The header of a wave entry (little-endian on disk).
struct WaveEntryHeader {
  uint8_t Head[36] = {};  // "RIFF", RIFF size, "WAVE", "fmt ", fmt size and the 16 format bytes
  uint32_t DataSize = 0;  // PCM bytes of the sound
  bool IsCompressed = false;
  int32_t LoopStart = -1;  // byte offsets into the PCM data, -1 for none
  int32_t LoopEnd = -1;
  bool LoopToEnd = false;
  uint32_t PackedDataSize = 0;  // bytes stored after the header

  uint16_t Channels() const { return static_cast<uint16_t>(Head[22] | (Head[23] << 8)); }
  uint16_t BitsPerSample() const { return static_cast<uint16_t>(Head[34] | (Head[35] << 8)); }
  void Store(uint8_t* bytes) const;              // WaveEntryHeaderSize bytes
  static WaveEntryHeader Load(const uint8_t* bytes);
};

// The parts of a source wave file the system uses.
struct SourceWave {
  uint32_t FmtSize = 0;
  uint8_t Format[16] = {};  // tag, channels, rate, byte rate, alignment, bits
  uint64_t DataOffset = 0;  // where the "data" payload starts
  uint32_t DataSize = 0;    // its size, cut to the bytes the file holds
  bool HasData = false;     // a "data" chunk was found
  int32_t LoopStart = -1, LoopEnd = -1;
  bool LoopToEnd = false;

  uint16_t Channels() const { return static_cast<uint16_t>(Format[2] | (Format[3] << 8)); }
  uint32_t SampleRate() const;
  uint32_t ByteRate() const;
  uint16_t BitsPerSample() const { return static_cast<uint16_t>(Format[14] | (Format[15] << 8)); }
};

// Random access to the bytes of a wave file or entry.
class WaveByteSource {
 public:
  virtual ~WaveByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Up to count bytes at pos; the number of bytes read.
  virtual size_t ReadAt(uint64_t pos, void* buffer, size_t count) const = 0;
};

class MemoryWaveSource final : public WaveByteSource {
 public:
  explicit MemoryWaveSource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  uint64_t Size() const override { return bytes_.size(); }
  size_t ReadAt(uint64_t pos, void* buffer, size_t count) const override;

 private:
  std::vector<uint8_t> bytes_;
};

// Reads the header of a source wave: "RIFF", size, "WAVE", "fmt " with its size and format bytes,
// then the chunks up to "data". False when the file does not have that shape.
bool ReadSourceWaveHeader(const WaveByteSource& file, SourceWave& wave);
// Loop points from "cue " chunks after the "data" payload.
void ReadCuePoints(const WaveByteSource& file, SourceWave& wave);

// Called with "Stored without compression: " and the path for each wave the import keeps as PCM;
// the archive writer connects it to its log. Does nothing by default.
std::function<void(const std::string&)>& WaveImportLogHook();

// The import of a wave file into an archive: the stored bytes and the kind (1: wave entry; 0: the
// file was not accepted and is stored unchanged). Sounds of 16 bits per sample, one or two
// channels, no loop points and a path outside "\Effects\" are stored as ADPCM blocks.
int ImportWave(const std::vector<uint8_t>& source, const std::string& path, std::vector<uint8_t>& stored);
// The same for the archive writer's hook: true when entry holds a wave entry, false when the file
// is to be stored unchanged (entry then holds a copy of it).
bool EncodeWaveEntry(const std::vector<uint8_t>& waveFile, std::vector<uint8_t>& entry);
bool EncodeWaveEntry(const std::vector<uint8_t>& waveFile, const std::string& path,
                     std::vector<uint8_t>& entry);
// A wave entry back as a plain wave file of PCM samples (with a "cue " chunk when it has loop
// points). False when the entry is damaged.
bool DecodeWaveEntry(const std::vector<uint8_t>& entry, std::vector<uint8_t>& waveFile);

// A sound opened for streaming.
class TWavFile {
 public:
  // isWaveEntry: the bytes are an archive entry of the wave kind (58-byte header); otherwise they
  // are parsed as a plain wave file, which must have "RIFF", "WAVE", "fmt " of 16, 18 or 30 bytes
  // and a "data" chunk of more than 0 bytes. Null when the sound cannot be opened.
  static std::unique_ptr<TWavFile> Open(std::unique_ptr<WaveByteSource> source, const std::string& name,
                                        bool isWaveEntry, bool wantLoops);

  // Up to count PCM bytes (16-bit little-endian samples, channels interleaved); the bytes delivered.
  // A compressed sound whose blocks run out raises EReadException.
  size_t Read(void* buffer, size_t count);
  // Only for uncompressed sounds (std::runtime_error "Not implemented" otherwise); the new position.
  uint32_t Seek(uint32_t position);

  std::string Name;
  uint8_t Format[18] = {};  // the 16 format bytes followed by a 16-bit 18
  uint64_t DataOffset = 0;
  uint32_t DataSize = 0;
  uint32_t PackedDataSize = 0;
  int32_t LoopStart = -1, LoopEnd = -1;
  bool LoopToEnd = false;
  bool Looping = false;
  bool IsCompressed = false;

 private:
  TWavFile() = default;
  [[noreturn]] void RaiseInvalid() const;

  std::unique_ptr<WaveByteSource> source_;
  bool stereo_ = false;
  uint32_t consumed_ = 0;   // stored bytes consumed
  uint32_t delivered_ = 0;  // PCM bytes delivered (uncompressed: the read position)
  AdpcmState state_;
  std::vector<uint8_t> block_;
  std::vector<uint8_t> pcm_;
  size_t pcmPos_ = 0, pcmLeft_ = 0;
};

// Opens a sound from bytes already loaded (an archive entry or a plain file).
std::unique_ptr<TWavFile> OpenWav(std::vector<uint8_t> bytes, const std::string& name, bool isWaveEntry,
                                  bool wantLoops);

// Opens an archive entry by its storage kind: entries of the wave kind have the entry header; an
// entry of any other kind holds the wave file as it was (its header was not accepted at build time)
// and is parsed as a plain wave file.
constexpr int WaveStorageKind = 1;
std::unique_ptr<TWavFile> OpenArchiveWav(std::vector<uint8_t> bytes, const std::string& name, int kind,
                                         bool wantLoops);

}  // namespace zk
