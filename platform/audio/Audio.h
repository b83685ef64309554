// The sound output: software voices (sound buffers) mixed by our own mixer into one 44.1 kHz
// stereo 16-bit stream, played by an SDL2 audio device or recorded by a null device that moves
// on the installed clock.
//
// A voice keeps the behaviour of a hardware sound buffer: a fixed number of bytes in its own
// format, locked to be written, a play cursor that moves while it plays (once or looping), a
// volume in hundredths of a decibel (0 full, -10000 silent) and a pan in the same unit
// (positive: the left side is lowered by that much, negative: the right side).
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace zk::audio {

constexpr uint32_t kOutputRate = 44100;
constexpr int32_t kSilentCentibels = -10000;

struct TWaveFormat {
  uint32_t rate = kOutputRate;
  uint16_t channels = 2;
  uint16_t bits = 16;  // 8 (unsigned) or 16 (signed, little-endian)
  uint16_t BlockAlign() const { return static_cast<uint16_t>(channels * (bits / 8)); }
  uint32_t BytesPerSecond() const { return rate * BlockAlign(); }
};

// The amplitude factor of a volume in hundredths of a decibel: 10^(cB / 2000); 0 at -10000.
double GainOfCentibels(int32_t centibels);
// The factors of the two sides for a pan (clamped to -10000..10000).
void PanGains(int32_t pan, double& left, double& right);

class TMixer;

class TVoice {
 public:
  uint32_t Size() const { return static_cast<uint32_t>(bytes_.size()); }
  const TWaveFormat& Format() const { return format_; }
  // The buffer's bytes from offset for writing; the mixer waits until Unlock.
  uint8_t* Lock(uint32_t offset, uint32_t count);
  void Unlock();
  void Play(bool looping);
  void Stop();
  bool Playing() const;
  bool Looping() const;
  uint32_t PlayCursor() const;  // byte offset of the next frame to be mixed
  void SetPlayCursor(uint32_t offset);
  void SetVolume(int32_t centibels);
  void SetPan(int32_t pan);
  int32_t Volume() const;
  int32_t Pan() const;

 private:
  friend class TMixer;
  TVoice(TMixer& mixer, const TWaveFormat& format, uint32_t size);
  void UpdateGains();
  // Adds this voice's frames to the accumulator (stereo pairs); the mixer lock is held.
  void MixInto(int32_t* acc, size_t frames);

  TMixer& mixer_;
  TWaveFormat format_;
  std::vector<uint8_t> bytes_;
  uint32_t frames_ = 0;
  uint64_t position_ = 0;  // in frames, 32.32 fixed point
  uint64_t step_ = 0;      // per output frame, 32.32
  bool playing_ = false, looping_ = false;
  int32_t volume_ = 0, pan_ = 0;
  int32_t gainLeft_ = 65536, gainRight_ = 65536;  // 16.16
};

class TMixer {
 public:
  std::shared_ptr<TVoice> CreateVoice(const TWaveFormat& format, uint32_t size);
  // Mixes the next frames of every playing voice into out (frames stereo pairs), clipped.
  void Mix(int16_t* out, size_t frames);
  size_t VoiceCount();

 private:
  friend class TVoice;
  std::recursive_mutex mutex_;
  std::vector<std::weak_ptr<TVoice>> voices_;
  std::vector<int32_t> acc_;
};

class TAudioDevice {
 public:
  virtual ~TAudioDevice() = default;
  TMixer& Mixer() { return mixer_; }
  // Brings the output up to the present (the null device mixes what is due; others do nothing).
  virtual void Pump() {}

 protected:
  TMixer mixer_;
};

// Mixes on Pump as many frames as the installed clock says have passed since it was made and
// keeps them when recording.
class TNullAudioDevice final : public TAudioDevice {
 public:
  explicit TNullAudioDevice(bool record = true);
  void Pump() override;
  const std::vector<int16_t>& Recorded() const { return recorded_; }
  uint64_t FramesMixed() const { return mixed_; }

 private:
  bool record_;
  uint64_t startMs_;
  uint64_t mixed_ = 0;
  std::vector<int16_t> recorded_, scratch_;
};

// The SDL2 device (44.1 kHz, stereo, 16-bit); null when there is no SDL audio or no device.
std::unique_ptr<TAudioDevice> OpenSdlAudioDevice();

}  // namespace zk::audio
