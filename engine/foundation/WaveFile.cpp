/*
 * Converts sounds between RIFF wave files and stored entries, and streams either kind as sample
 * data. On import the header and cue points are parsed into a SourceWave, and the samples go
 * behind a packed entry header, either ADPCM-coded in blocks or copied as they are. TWavFile::Open
 * bounds the stored size by what the source holds, and Read then moves forward with its own
 * counters, decoding a block when the previous one is used up. Each block ends with the coder
 * state for the next, so compressed data has to be read in order. DecodeWaveEntry rebuilds a wave
 * file through that same reading path.
 */
#include "engine/foundation/WaveFile.h"

#include <algorithm>
#include <cstring>

namespace zk {

namespace {

uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void Append32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void AppendId(std::vector<uint8_t>& out, const char* id) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(id[i]));
}

// A short read counts as failure, so callers never parse a partly filled buffer.
bool ReadExact(const WaveByteSource& f, uint64_t pos, void* buf, size_t n) {
  return pos <= f.Size() && f.ReadAt(pos, buf, n) == n;
}

size_t CopyAt(const uint8_t* data, size_t size, uint64_t pos, void* buffer, size_t count) {
  // Returning here also keeps size - pos below from wrapping around.
  if (pos >= size) return 0;
  const size_t n = std::min<uint64_t>(count, size - pos);
  std::memcpy(buffer, data + pos, n);
  return n;
}

// A view of bytes owned elsewhere.
class ViewSource final : public WaveByteSource {
 public:
  // Nothing is copied, so the bytes must outlive the view. ImportWave meets this by using it only
  // while its source argument exists.
  ViewSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint64_t Size() const override { return size_; }
  size_t ReadAt(uint64_t pos, void* buffer, size_t count) const override {
    return CopyAt(data_, size_, pos, buffer, count);
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

int32_t ClampLoopPoint(uint64_t bytes, uint32_t dataSize) {
  // Limiting to INT32_MAX keeps the result from turning negative, so a real loop point can't be
  // mistaken for -1, the mark for none.
  return static_cast<int32_t>(std::min<uint64_t>(bytes, std::min<uint32_t>(dataSize, INT32_MAX)));
}

const char kInvalidTail[] =
    " is invalid, run MAKE_SOUND. (Napred nezapomen najit a smazat ten ZKP soubor ve kterem se "
    "nachazi)";

}  // namespace

size_t MemoryWaveSource::ReadAt(uint64_t pos, void* buffer, size_t count) const {
  return CopyAt(bytes_.data(), bytes_.size(), pos, buffer, count);
}

uint32_t SourceWave::SampleRate() const { return Get32(Format + 4); }
uint32_t SourceWave::ByteRate() const { return Get32(Format + 8); }

void WaveEntryHeader::Store(uint8_t* b) const {
  // The fields are packed without padding into 58 bytes, with numbers at odd offsets such as 45
  // and 49. They are therefore written byte by byte instead of copying the struct. Load must use
  // the same offsets.
  std::memcpy(b, Head, 36);
  std::memcpy(b + 36, "data", 4);
  Put32(b + 40, DataSize);
  b[44] = IsCompressed ? 1 : 0;
  Put32(b + 45, static_cast<uint32_t>(LoopStart));
  Put32(b + 49, static_cast<uint32_t>(LoopEnd));
  b[53] = LoopToEnd ? 1 : 0;
  Put32(b + 54, PackedDataSize);
}

WaveEntryHeader WaveEntryHeader::Load(const uint8_t* b) {
  WaveEntryHeader h;
  std::memcpy(h.Head, b, 36);
  h.DataSize = Get32(b + 40);
  h.IsCompressed = b[44] == 1;
  h.LoopStart = static_cast<int32_t>(Get32(b + 45));
  h.LoopEnd = static_cast<int32_t>(Get32(b + 49));
  h.LoopToEnd = b[53] == 1;
  h.PackedDataSize = Get32(b + 54);
  return h;
}

// ---- source wave files -----------------------------------------------------------------------

bool ReadSourceWaveHeader(const WaveByteSource& f, SourceWave& w) {
  uint8_t head[36];
  if (!ReadExact(f, 0, head, sizeof head)) return false;
  if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0 ||
      std::memcmp(head + 12, "fmt ", 4) != 0)
    return false;
  w.FmtSize = Get32(head + 16);
  std::memcpy(w.Format, head + 20, 16);
  // The format data starts at byte 20 and at least 16 bytes of it were read, so the chunk search
  // starts no earlier than byte 36. A format size of 18 moves it to 38.
  uint64_t pos = 20 + static_cast<uint64_t>(std::max<uint32_t>(w.FmtSize, 16));
  uint8_t chunk[8];
  while (ReadExact(f, pos, chunk, sizeof chunk)) {
    const uint32_t size = Get32(chunk + 4);
    if (std::memcmp(chunk, "data", 4) == 0) {
      w.HasData = true;
      w.DataOffset = pos + 8;
      const uint64_t available = f.Size() - w.DataOffset;
      // A chunk may claim more bytes than the file has; cutting the size here lets later code read
      // DataSize bytes from DataOffset without leaving the file.
      w.DataSize = static_cast<uint32_t>(std::min<uint64_t>(size, available));
      return true;
    }
    pos += 8 + static_cast<uint64_t>(size);
  }
  // Reaching the end without a data chunk still counts as a readable header, so callers have to
  // test HasData themselves.
  return true;
}

void ReadCuePoints(const WaveByteSource& f, SourceWave& w) {
  const uint32_t rate = w.SampleRate();
  if (w.HasData && rate != 0) {
    // Cue positions count sample frames while loop points count bytes. With a byte rate of 176400
    // and a sample rate of 44100 a frame is 4 bytes, so a cue at frame 1000 becomes byte 4000.
    const uint64_t bytesPerFrame = w.ByteRate() / rate;
    uint64_t pos = w.DataOffset + w.DataSize;
    uint8_t chunk[8];
    // Only chunks behind the sample data are searched, up to the end of the file or a chunk named
    // "xxxx".
    while (pos < f.Size() && ReadExact(f, pos, chunk, sizeof chunk) && std::memcmp(chunk, "xxxx", 4) != 0) {
      const uint32_t size = Get32(chunk + 4);
      uint8_t countBytes[4];
      if (std::memcmp(chunk, "cue ", 4) == 0 && ReadExact(f, pos + 8, countBytes, 4)) {
        const uint32_t count = Get32(countBytes);
        // The first two points become loop start and loop end; further ones are ignored. The
        // points follow the 4-byte count and take 24 bytes each, with the frame position at offset
        // 4.
        for (uint32_t i = 0; i < count && i < 2; ++i) {
          uint8_t point[24];
          if (!ReadExact(f, pos + 12 + 24 * static_cast<uint64_t>(i), point, sizeof point)) break;
          const int32_t at = ClampLoopPoint(bytesPerFrame * Get32(point + 4), w.DataSize);
          (i == 0 ? w.LoopStart : w.LoopEnd) = at;
        }
      }
      pos += 8 + static_cast<uint64_t>(size);
    }
  }
  // The pair is put in order here: no start means no loop, a start alone loops to the end of the
  // data, and a reversed pair is swapped.
  if (w.LoopStart == -1) {
    w.LoopEnd = -1;
  } else if (w.LoopEnd == -1) {
    w.LoopEnd = static_cast<int32_t>(std::min<uint32_t>(w.DataSize, INT32_MAX));
    w.LoopToEnd = true;
  } else if (w.LoopEnd < w.LoopStart) {
    std::swap(w.LoopStart, w.LoopEnd);
  }
}

// ---- import ----------------------------------------------------------------------------------

std::function<void(const std::string&)>& WaveImportLogHook() {
  // Being local to the function, the hook is built on first use and can be set at any point during
  // start-up. While it is empty, ImportWave skips its message.
  static std::function<void(const std::string&)> hook;
  return hook;
}

int ImportWave(const std::vector<uint8_t>& source, const std::string& path, std::vector<uint8_t>& stored) {
  const ViewSource file(source.data(), source.size());
  SourceWave w;
  if (!ReadSourceWaveHeader(file, w) || (w.FmtSize != 16 && w.FmtSize != 18) || !w.HasData ||
      w.DataSize == 0) {
    // Input that can't be imported is handed back unchanged, with 0 as the sign that stored has no
    // entry header.
    stored = source;
    return 0;
  }
  ReadCuePoints(file, w);

  const uint16_t channels = w.Channels();
  // The match is case-sensitive and needs a separator on both sides of the folder name. Such
  // sounds stay uncompressed, as do those with loop points, which leaves Seek usable on them.
  const bool inEffects = path.find("\\Effects\\") != std::string::npos ||
                         path.find("/Effects/") != std::string::npos;
  // ADPCM blocks hold one or two channels of 16-bit samples.
  const bool compress = w.BitsPerSample() == 16 && (channels == 1 || channels == 2) &&
                        w.LoopStart == -1 && w.LoopEnd == -1 && !inEffects;

  WaveEntryHeader h;
  std::memcpy(h.Head, source.data(), 36);
  h.LoopStart = w.LoopStart;
  h.LoopEnd = w.LoopEnd;
  h.LoopToEnd = w.LoopToEnd;
  h.IsCompressed = compress;
  const uint8_t* pcm = source.data() + w.DataOffset;
  if (compress) {
    const bool stereo = channels == 2;
    // Only whole groups are coded, 4 bytes for mono and 8 for stereo, and the rest is dropped:
    // 1003 mono bytes become 1000.
    h.DataSize = w.DataSize / (stereo ? 8 : 4) * (stereo ? 8 : 4);
    const size_t blocks = (h.DataSize + AdpcmPcmBlockBytes - 1) / AdpcmPcmBlockBytes;
    // Four PCM bytes shrink to one code byte, and each block adds 6 bytes of state. If 1000 bytes
    // fit in one block, they take 250 + 6 = 256.
    h.PackedDataSize = static_cast<uint32_t>((h.DataSize + 3) / 4 + 6 * blocks);
    stored.assign(WaveEntryHeaderSize + h.PackedDataSize, 0);
    // One state runs through all blocks and is not reset between them; the decoder depends on this
    // when it carries a block's closing state into the next.
    AdpcmState state;
    int16_t samples[AdpcmPcmBlockBytes / 2];
    for (size_t i = 0; i < blocks; ++i) {
      const size_t bytes = std::min<size_t>(h.DataSize - i * AdpcmPcmBlockBytes, AdpcmPcmBlockBytes);
      const uint8_t* in = pcm + i * AdpcmPcmBlockBytes;
      for (size_t k = 0; k < bytes / 2; ++k)
        samples[k] = static_cast<int16_t>(in[2 * k] | (in[2 * k + 1] << 8));
      uint8_t* out = stored.data() + WaveEntryHeaderSize + i * AdpcmBlockBytes;
      EncodeAdpcm(samples, out, bytes / 2, stereo, state);
      // The state goes directly behind the codes, also in a shorter last block, where Read finds
      // it by counting back from the block's end.
      StoreAdpcmState(state, out + bytes / 4);
    }
  } else {
    h.DataSize = w.DataSize;
    h.PackedDataSize = w.DataSize;
    stored.assign(WaveEntryHeaderSize + h.PackedDataSize, 0);
    std::memcpy(stored.data() + WaveEntryHeaderSize, pcm, w.DataSize);
    if (auto& log = WaveImportLogHook()) log("Stored without compression: " + path);
  }
  h.Store(stored.data());
  return 1;
}

bool EncodeWaveEntry(const std::vector<uint8_t>& waveFile, const std::string& path,
                     std::vector<uint8_t>& entry) {
  return ImportWave(waveFile, path, entry) == 1;
}

bool EncodeWaveEntry(const std::vector<uint8_t>& waveFile, std::vector<uint8_t>& entry) {
  return EncodeWaveEntry(waveFile, std::string(), entry);
}

bool DecodeWaveEntry(const std::vector<uint8_t>& entry, std::vector<uint8_t>& waveFile) {
  auto wav = OpenWav(entry, "entry", true, true);
  if (!wav) return false;
  // Read in pieces: a damaged header may claim far more data than its blocks hold.
  std::vector<uint8_t> pcm;
  try {
    uint8_t piece[AdpcmPcmBlockBytes];
    for (size_t n; (n = wav->Read(piece, sizeof piece)) > 0;) pcm.insert(pcm.end(), piece, piece + n);
  } catch (const EReadException&) {
    return false;
  }
  // Fewer bytes than the header promises means a damaged entry. Up to the final move waveFile is
  // left untouched, so a failure keeps the caller's old content.
  if (pcm.size() != wav->DataSize) return false;
  const uint32_t rate = Get32(wav->Format + 4);
  // Bytes per frame, used to turn byte loop points back into the frame numbers that a cue chunk
  // holds: byte 4000 with 4-byte frames is frame 1000.
  const uint32_t frame = rate ? Get32(wav->Format + 8) / rate : 0;
  const bool cue = wav->LoopStart >= 0 && frame != 0;
  std::vector<uint8_t> out;
  // 44 bytes of headers, and up to 60 for the cue chunk: its 8-byte header, the count and two
  // points of 24.
  out.reserve(44 + pcm.size() + 60);
  AppendId(out, "RIFF");
  Append32(out, 0);
  AppendId(out, "WAVE");
  AppendId(out, "fmt ");
  Append32(out, 16);
  out.insert(out.end(), wav->Format, wav->Format + 16);
  AppendId(out, "data");
  Append32(out, static_cast<uint32_t>(pcm.size()));
  out.insert(out.end(), pcm.begin(), pcm.end());
  if (cue) {
    // A loop that runs to the end is written as a single point, which ReadCuePoints turns back
    // into the same kind of loop.
    const bool two = !wav->LoopToEnd;
    AppendId(out, "cue ");
    Append32(out, two ? 52 : 28);
    Append32(out, two ? 2 : 1);
    for (int i = 0; i < (two ? 2 : 1); ++i) {
      const uint32_t at = static_cast<uint32_t>(i == 0 ? wav->LoopStart : wav->LoopEnd) / frame;
      Append32(out, static_cast<uint32_t>(i + 1));
      Append32(out, at);
      AppendId(out, "data");
      Append32(out, 0);
      Append32(out, 0);
      Append32(out, at);
    }
  }
  // The RIFF size leaves out the first 8 bytes and is known only now, so it replaces the zero
  // written earlier.
  Put32(out.data() + 4, static_cast<uint32_t>(out.size() - 8));
  waveFile = std::move(out);
  return true;
}

// ---- TWavFile --------------------------------------------------------------------------------

std::unique_ptr<TWavFile> TWavFile::Open(std::unique_ptr<WaveByteSource> source, const std::string& name,
                                         bool isWaveEntry, bool wantLoops) {
  if (!source) return nullptr;
  std::unique_ptr<TWavFile> wav(new TWavFile());
  wav->Name = name;
  uint16_t channels = 0;
  if (isWaveEntry) {
    uint8_t bytes[WaveEntryHeaderSize];
    if (!ReadExact(*source, 0, bytes, sizeof bytes)) return nullptr;
    const WaveEntryHeader h = WaveEntryHeader::Load(bytes);
    std::memcpy(wav->Format, h.Head + 20, 16);
    wav->DataOffset = WaveEntryHeaderSize;
    // This can't wrap around, because the header was just read in full.
    const uint64_t stored = source->Size() - WaveEntryHeaderSize;
    wav->PackedDataSize = static_cast<uint32_t>(std::min<uint64_t>(h.PackedDataSize, stored));
    wav->IsCompressed = h.IsCompressed;
    // Uncompressed data is limited to the bytes present. For compressed data the header's size is
    // kept, and Read raises an error if the blocks run out before it is reached.
    wav->DataSize = wav->IsCompressed ? h.DataSize : std::min(h.DataSize, wav->PackedDataSize);
    wav->LoopStart = h.LoopStart;
    wav->LoopEnd = h.LoopEnd;
    wav->LoopToEnd = h.LoopToEnd;
    channels = h.Channels();
  } else {
    SourceWave w;
    if (!ReadSourceWaveHeader(*source, w) || (w.FmtSize != 16 && w.FmtSize != 18 && w.FmtSize != 30) ||
        !w.HasData || w.DataSize == 0)
      return nullptr;
    if (wantLoops) ReadCuePoints(*source, w);
    std::memcpy(wav->Format, w.Format, 16);
    wav->DataOffset = w.DataOffset;
    wav->DataSize = w.DataSize;
    wav->PackedDataSize = w.DataSize;
    wav->LoopStart = w.LoopStart;
    wav->LoopEnd = w.LoopEnd;
    wav->LoopToEnd = w.LoopToEnd;
    channels = w.Channels();
  }
  wav->Format[16] = 18;
  wav->Format[17] = 0;
  if (!wantLoops) wav->LoopToEnd = false;
  // Absent loop points are both -1, so this comparison also leaves sounds without a loop unlooped.
  wav->Looping = wantLoops && wav->LoopStart < wav->LoopEnd;
  wav->stereo_ = channels == 2;
  if (wav->IsCompressed) {
    wav->block_.resize(AdpcmBlockBytes);
    wav->pcm_.resize(AdpcmPcmBlockBytes);
  }
  wav->source_ = std::move(source);
  return wav;
}

void TWavFile::RaiseInvalid() const { throw EReadException("File " + Name + kInvalidTail); }

size_t TWavFile::Read(void* buffer, size_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  if (!IsCompressed) {
    // delivered_ never exceeds DataSize, so the subtraction can't wrap; at the end of the data n
    // is 0.
    const size_t n = std::min<size_t>(count, DataSize - delivered_);
    const size_t got = source_->ReadAt(DataOffset + delivered_, out, n);
    delivered_ += static_cast<uint32_t>(got);
    return got;
  }
  size_t copied = 0;
  while (copied < count && delivered_ < DataSize) {
    if (pcmLeft_ == 0) {
      const size_t size = std::min<size_t>(PackedDataSize - consumed_, AdpcmBlockBytes);
      // This also catches packed data that is used up while DataSize still expects more, since
      // size is then 0.
      if (size < AdpcmStateSize) RaiseInvalid();
      if (source_->ReadAt(DataOffset + consumed_, block_.data(), size) != size) RaiseInvalid();
      consumed_ += static_cast<uint32_t>(size);
      const size_t codeBytes = size - AdpcmStateSize;
      // A code byte holds two samples, so 250 mono code bytes give 500 samples, or 1000 PCM bytes.
      // Stereo counts in pairs of code bytes, and an odd last one is ignored.
      const size_t samples = stereo_ ? 4 * (codeBytes / 2) : 2 * codeBytes;
      DecodeAdpcm(block_.data(), reinterpret_cast<int16_t*>(pcm_.data()), samples, stereo_, state_);
      // Loaded only after decoding: the current block needs the state from the end of the block
      // before it.
      state_ = LoadAdpcmState(block_.data() + codeBytes);
      // The samples are 16-bit little-endian on every platform we build for.
      pcmPos_ = 0;
      pcmLeft_ = samples * 2;
      continue;
    }
    // The third limit stops output at DataSize even if the last block decodes to more.
    const size_t n = std::min({count - copied, pcmLeft_, static_cast<size_t>(DataSize - delivered_)});
    std::memcpy(out + copied, pcm_.data() + pcmPos_, n);
    copied += n;
    pcmPos_ += n;
    pcmLeft_ -= n;
    delivered_ += static_cast<uint32_t>(n);
  }
  return copied;
}

uint32_t TWavFile::Seek(uint32_t position) {
  if (IsCompressed) throw std::runtime_error("Not implemented");
  // A position past the end is set to DataSize, and the position actually reached is returned.
  delivered_ = std::min(position, DataSize);
  return delivered_;
}

std::unique_ptr<TWavFile> OpenWav(std::vector<uint8_t> bytes, const std::string& name, bool isWaveEntry,
                                  bool wantLoops) {
  return TWavFile::Open(std::make_unique<MemoryWaveSource>(std::move(bytes)), name, isWaveEntry, wantLoops);
}

std::unique_ptr<TWavFile> OpenArchiveWav(std::vector<uint8_t> bytes, const std::string& name, int kind,
                                         bool wantLoops) {
  return OpenWav(std::move(bytes), name, kind == WaveStorageKind, wantLoops);
}

}  // namespace zk
