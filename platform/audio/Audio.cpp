/*
 * Mixes software voices into one 16-bit stereo stream. A device calls TMixer::Mix, which lets each
 * playing voice add its resampled frames to a 32-bit accumulator through MixInto and then clips
 * the sums. Voices and mixer share the mixer's one recursive mutex, so a change to a voice falls
 * between two mixes. The mixer holds only weak pointers; a voice lives as long as its creator
 * keeps it.
 */
#include "platform/audio/Audio.h"

#include "platform/clock/Clock.h"

#include <algorithm>
#include <cmath>

namespace zk::audio {

double GainOfCentibels(int32_t centibels) {
  // -2000 gives a factor of 0.1. Without this floor -10000 would still give 0.00001 instead of
  // true silence.
  if (centibels <= kSilentCentibels) return 0.0;
  if (centibels >= 0) return 1.0;
  return std::pow(10.0, centibels / 2000.0);
}

// One side is lowered and the other stays at 1.0: pan 2000 gives left 0.1 and right 1.0.
void PanGains(int32_t pan, double& left, double& right) {
  pan = std::clamp(pan, -10000, 10000);
  left = pan > 0 ? GainOfCentibels(-pan) : 1.0;
  right = pan < 0 ? GainOfCentibels(pan) : 1.0;
}

TVoice::TVoice(TMixer& mixer, const TWaveFormat& format, uint32_t size) : mixer_(mixer), format_(format) {
  const uint32_t align = std::max<uint32_t>(1, format_.BlockAlign());
  // Silence is 128 in unsigned 8-bit samples and 0 in signed 16-bit ones.
  bytes_.assign(size, format_.bits == 8 ? 128 : 0);
  frames_ = size / align;
  // Source frames per output frame: a 22050 Hz voice advances by half a frame, 2^31 in 32.32.
  step_ = (static_cast<uint64_t>(format_.rate) << 32) / kOutputRate;
}

// On success the mutex stays locked until Unlock, so the caller must pair the two calls on the
// same thread. On nullptr it is already released and Unlock must not be called.
uint8_t* TVoice::Lock(uint32_t offset, uint32_t count) {
  mixer_.mutex_.lock();
  // Testing offset first keeps the subtraction from wrapping, and no sum of offset and count can
  // overflow.
  if (offset > bytes_.size() || count > bytes_.size() - offset) {
    mixer_.mutex_.unlock();
    return nullptr;
  }
  return bytes_.data() + offset;
}

void TVoice::Unlock() { mixer_.mutex_.unlock(); }

void TVoice::Play(bool looping) {
  std::lock_guard lock(mixer_.mutex_);
  // A buffer without one whole frame never starts, since MixInto would have nothing to read.
  playing_ = frames_ > 0;
  looping_ = looping;
}

void TVoice::Stop() {
  std::lock_guard lock(mixer_.mutex_);
  playing_ = false;
}

bool TVoice::Playing() const {
  std::lock_guard lock(mixer_.mutex_);
  return playing_;
}

bool TVoice::Looping() const {
  std::lock_guard lock(mixer_.mutex_);
  return looping_;
}

uint32_t TVoice::PlayCursor() const {
  std::lock_guard lock(mixer_.mutex_);
  return static_cast<uint32_t>(position_ >> 32) * format_.BlockAlign();
}

void TVoice::SetPlayCursor(uint32_t offset) {
  std::lock_guard lock(mixer_.mutex_);
  const uint32_t frame = offset / std::max<uint32_t>(1, format_.BlockAlign());
  position_ = static_cast<uint64_t>(std::min(frame, frames_)) << 32;
}

void TVoice::SetVolume(int32_t centibels) {
  std::lock_guard lock(mixer_.mutex_);
  volume_ = std::clamp(centibels, kSilentCentibels, 0);
  UpdateGains();
}

void TVoice::SetPan(int32_t pan) {
  std::lock_guard lock(mixer_.mutex_);
  pan_ = std::clamp(pan, -10000, 10000);
  UpdateGains();
}

int32_t TVoice::Volume() const {
  std::lock_guard lock(mixer_.mutex_);
  return volume_;
}

int32_t TVoice::Pan() const {
  std::lock_guard lock(mixer_.mutex_);
  return pan_;
}

// Must run after each change of volume or pan, with the lock held, because MixInto reads only the
// gains. Volume -2000 with pan 2000 gives left 0.01 x 65536, rounded to 655, and right 6554.
void TVoice::UpdateGains() {
  double left = 0, right = 0;
  PanGains(pan_, left, right);
  const double g = GainOfCentibels(volume_);
  gainLeft_ = static_cast<int32_t>(std::lround(g * left * 65536.0));
  gainRight_ = static_cast<int32_t>(std::lround(g * right * 65536.0));
}

void TVoice::MixInto(int32_t* acc, size_t frames) {
  const uint8_t* data = bytes_.data();
  const bool stereo = format_.channels >= 2;
  const bool eight = format_.bits == 8;
  const uint32_t align = format_.BlockAlign();
  // One frame as 16-bit left and right values.
  auto frame = [&](uint32_t f, int32_t& l, int32_t& r) {
    const uint8_t* p = data + static_cast<size_t>(f) * align;
    if (eight) {
      // Moves unsigned 8-bit to the signed 16-bit range: 0 becomes -32768, 128 becomes 0 and 255
      // becomes 32512.
      l = (static_cast<int32_t>(p[0]) - 128) << 8;
      r = stereo ? (static_cast<int32_t>(p[1]) - 128) << 8 : l;
    } else {
      l = static_cast<int16_t>(p[0] | (p[1] << 8));
      r = stereo ? static_cast<int16_t>(p[2] | (p[3] << 8)) : l;
    }
  };
  for (size_t i = 0; i < frames && playing_; ++i) {
    // Between two frames of the voice the output takes the straight line from the one to the next
    // (the next of the last is the first again in a loop, else the last itself), which keeps the
    // images of a lower rate far below the sound itself.
    const uint32_t f = static_cast<uint32_t>(position_ >> 32);
    const uint32_t g = f + 1 < frames_ ? f + 1 : (looping_ ? 0 : f);
    // The top 16 bits of the fraction weigh the next frame: halfway, t is 32768, so 100 and 200
    // give 150. It is 64-bit because a full-scale difference times t overflows 32 bits.
    const int64_t t = static_cast<int64_t>((position_ >> 16) & 0xFFFF);
    int32_t l, r, nl, nr;
    frame(f, l, r);
    frame(g, nl, nr);
    l += static_cast<int32_t>(((nl - l) * t) >> 16);
    r += static_cast<int32_t>(((nr - r) * t) >> 16);
    acc[2 * i] += static_cast<int32_t>((static_cast<int64_t>(l) * gainLeft_) >> 16);
    acc[2 * i + 1] += static_cast<int32_t>((static_cast<int64_t>(r) * gainRight_) >> 16);
    position_ += step_;
    if ((position_ >> 32) >= frames_) {
      // Subtracting the length instead of setting zero keeps the fraction, so the loop point adds
      // no timing jump.
      if (looping_) position_ -= static_cast<uint64_t>(frames_) << 32;
      else {
        playing_ = false;
        position_ = static_cast<uint64_t>(frames_) << 32;
      }
    }
  }
}

std::shared_ptr<TVoice> TMixer::CreateVoice(const TWaveFormat& format, uint32_t size) {
  if (format.rate == 0 || (format.bits != 8 && format.bits != 16) || format.channels < 1 || format.channels > 2)
    return nullptr;
  // The constructor is private to TVoice and its friend TMixer, which rules out make_shared here.
  std::shared_ptr<TVoice> voice(new TVoice(*this, format, size));
  std::lock_guard lock(mutex_);
  std::erase_if(voices_, [](const std::weak_ptr<TVoice>& v) { return v.expired(); });
  voices_.push_back(voice);
  return voice;
}

size_t TMixer::VoiceCount() {
  std::lock_guard lock(mutex_);
  std::erase_if(voices_, [](const std::weak_ptr<TVoice>& v) { return v.expired(); });
  return voices_.size();
}

void TMixer::Mix(int16_t* out, size_t frames) {
  std::lock_guard lock(mutex_);
  acc_.assign(frames * 2, 0);
  for (const auto& weak : voices_)
    if (const auto v = weak.lock(); v && v->playing_) v->MixInto(acc_.data(), frames);
  // Clipping once after all voices are summed lets opposite peaks cancel: 30000 + 10000 - 20000
  // ends as 20000, not 12767.
  for (size_t i = 0; i < frames * 2; ++i) out[i] = static_cast<int16_t>(std::clamp(acc_[i], -32768, 32767));
}

TNullAudioDevice::TNullAudioDevice(bool record) : record_(record), startMs_(MonotonicMs()) {}

void TNullAudioDevice::Pump() {
  // The total is worked out from the start time, so rounding does not add up: ten pumps 1 ms apart
  // end at 441 frames, not ten times 44.
  const uint64_t due = (MonotonicMs() - startMs_) * kOutputRate / 1000;
  if (due <= mixed_) return;
  const size_t frames = static_cast<size_t>(due - mixed_);
  scratch_.resize(frames * 2);
  mixer_.Mix(scratch_.data(), frames);
  if (record_) recorded_.insert(recorded_.end(), scratch_.begin(), scratch_.end());
  mixed_ = due;
}

}  // namespace zk::audio
