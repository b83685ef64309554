/*
 * Turns calls such as Play and Stop into queued commands and carries them out in a mixing pass
 * that owns the channels. Queue wakes the pass; RunPass applies the commands in order, then runs
 * the fades, refills the ring buffers and removes finished channels. commandMutex_ guards the
 * queue, wakeMutex_ the wake-up flags and channelMutex_ changes to the channel and pending lists,
 * while the silent sounds have no lock and belong to the calling thread. Outside manual mode the
 * device must be given to Init before SetEnabled(true), because that call starts the thread.
 */
#include "engine/media/MSoundSystem.h"

#include "engine/foundation/SRound.h"
#include "platform/clock/Clock.h"
#include "platform/thread/Thread.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zk {

namespace {

std::string LowerName(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The wave format's fields are stored lowest byte first: rate bytes 34, 86, 0, 0 give 34 + 86 x
// 256 = 22050.
audio::TWaveFormat FormatOf(const TWavFile& w) {
  audio::TWaveFormat f;
  f.channels = static_cast<uint16_t>(w.Format[2] | (w.Format[3] << 8));
  f.rate = static_cast<uint32_t>(w.Format[4] | (w.Format[5] << 8) | (w.Format[6] << 16) | (w.Format[7] << 24));
  f.bits = static_cast<uint16_t>(w.Format[14] | (w.Format[15] << 8));
  return f;
}

// Reads up to count bytes; a damaged sound reads as its end.
size_t ReadWave(TWavFile& w, uint8_t* out, size_t count, bool& damaged) {
  try {
    return w.Read(out, count);
  } catch (const std::exception&) {
    damaged = true;
    return 0;
  }
}

}  // namespace

// A sound 3 right of and 4 below the listener is at distance 5, so it loses 100 and gets pan 150;
// at 20 to the right the pan of 1000 is cut to 800.
TChannelGain ChannelGain(bool positional, int32_t x, int32_t y, int32_t listenerX, int32_t listenerY,
                         int32_t volume, int32_t fade) {
  TChannelGain g;
  double d = 0;
  if (positional) {
    // Without a listener a positional sound is silent whatever its own volume, and its pan is left
    // alone.
    if (listenerX == kNoListener) {
      g.volume = audio::kSilentCentibels;
      return g;
    }
    const double dx = static_cast<double>(x) - listenerX, dy = static_cast<double>(y) - listenerY;
    d = std::sqrt(dx * dx + dy * dy);
    g.pan = std::clamp((x - listenerX) * 50, -800, 800);
    g.setPan = true;
  }
  g.volume = std::max(RoundHalfEven(-20.0 * d) + volume + fade, audio::kSilentCentibels);
  return g;
}

// The thread is joined first, so the channels are freed with no pass running. In manual mode this
// second call is what frees them.
TSoundSystem::~TSoundSystem() {
  SetEnabled(false);
  FreeAllChannels();
}

void TSoundSystem::Init(std::unique_ptr<audio::TAudioDevice> device) {
  // The first device stays for the life of the object; a later one is discarded.
  if (device_) return;
  device_ = std::move(device);
}

void TSoundSystem::SetEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  // Without a device or in manual mode only the flag changes; no thread is started or joined.
  if (!device_ || manual_) return;
  if (on) {
    {
      std::lock_guard lock(wakeMutex_);
      // Left set from the last stop, this would make the new thread end at once.
      quit_ = false;
    }
    thread_ = StartThread("zk sound", [this] { ThreadMain(); });
  } else if (thread_.joinable()) {
    {
      std::lock_guard lock(wakeMutex_);
      quit_ = true;
    }
    wake_.notify_all();
    // Waits for a pass in progress to finish; after this the caller may change what the pass
    // reads.
    thread_.join();
  }
}

void TSoundSystem::ThreadMain() {
  for (;;) {
    {
      std::unique_lock lock(wakeMutex_);
      // The 100 ms limit keeps fades and refills going when no command arrives. Half a ring buffer
      // lasts about half a second or more, so a refill comes in time.
      wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return quit_ || commandsQueued_; });
      if (quit_) break;
      // Cleared before the pass, so a command queued during it wakes the thread again.
      commandsQueued_ = false;
    }
    try {
      RunPass();
    } catch (const std::exception& e) {
      std::lock_guard lock(errorMutex_);
      // step_ tells which stage of the pass threw; the error ends the thread's loop.
      threadError_ = "ERROR CODE: " + std::to_string(step_) + " : " + e.what();
      break;
    }
  }
  FreeAllChannels();
}

std::string TSoundSystem::ThreadError() {
  std::lock_guard lock(errorMutex_);
  return threadError_;
}

void TSoundSystem::FreeAllChannels() {
  std::lock_guard lock(channelMutex_);
  for (auto& k : channels_)
    if (k->buffer) k->buffer->Stop();
  channels_.clear();
  // Handles still waiting are dropped too, or IsPlaying would go on reporting them.
  pending_.clear();
}

// The command is in the queue before the flag is raised, so a pass woken by the flag finds it. The
// two locks are never held together.
void TSoundSystem::Queue(TSoundCommand command) {
  {
    std::lock_guard lock(commandMutex_);
    commands_.push_back(std::move(command));
  }
  {
    std::lock_guard lock(wakeMutex_);
    commandsQueued_ = true;
  }
  wake_.notify_all();
}

// Returns -1 for a position outside -1000..1000, 0 when nothing will play, otherwise a new handle.
// The sound itself is opened later by the pass, so a handle doesn't prove that the file exists.
int32_t TSoundSystem::Play(const std::string& name, bool positional, int32_t x, int32_t y, bool loop,
                           int32_t volume, bool fadeIn) {
  if (x < -kSoundPositionLimit || x > kSoundPositionLimit || y < -kSoundPositionLimit || y > kSoundPositionLimit)
    return -1;
  if (!Running()) {
    if (LowerName(name).find("dialogs\\") == std::string::npos || !dialogueDuration) return 0;
    const int32_t ms = dialogueDuration(name);
    if (ms < 0) return 0;
    const int32_t handle = AddSilentSound(ms);
    if (onPlay) onPlay(name, handle);
    return handle;
  }
  TSoundCommand c;
  c.code = kSoundPlay;
  c.fileName = name;
  c.positional = positional;
  c.x = x;
  c.y = y;
  c.loop = loop;
  c.volume = volume;
  c.fadeIn = fadeIn;
  c.handle = ++lastHandle_;
  {
    std::lock_guard lock(channelMutex_);
    // Entered before the command is queued: the other way round the pass could erase the handle
    // first, and it would then stay pending.
    pending_.push_back(c.handle);
  }
  // Copied out because the command is moved away on the next line.
  const int32_t handle = c.handle;
  Queue(std::move(c));
  if (onPlay) onPlay(name, handle);
  return handle;
}

// The result says whether the handle is a silent sound, and playing is set only then. A sound of
// 1200 ms added at tick 5000 still plays at 6200 and is over at 6201, when the query that notices
// it removes the entry.
bool TSoundSystem::IsSilent(int32_t handle, bool& playing) {
  const auto it = std::find(silentHandles_.begin(), silentHandles_.end(), handle);
  if (it == silentHandles_.end()) return false;
  const size_t i = static_cast<size_t>(it - silentHandles_.begin());
  playing = silentEnds_[i] >= TickCountMs();
  if (!playing) {
    silentHandles_.erase(it);
    silentEnds_.erase(silentEnds_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return true;
}

void TSoundSystem::Stop(int32_t handle, bool soft) {
  const auto it = std::find(silentHandles_.begin(), silentHandles_.end(), handle);
  if (it != silentHandles_.end()) {
    // The end time is erased first, while the iterator still gives the index shared by the two
    // lists.
    silentEnds_.erase(silentEnds_.begin() + (it - silentHandles_.begin()));
    silentHandles_.erase(it);
    return;
  }
  if (!Running()) return;
  TSoundCommand c;
  c.code = soft ? kSoundSoftStop : kSoundStop;
  c.handle = handle;
  Queue(std::move(c));
}

void TSoundSystem::TogglePause(int32_t handle) {
  const auto it = std::find(silentHandles_.begin(), silentHandles_.end(), handle);
  if (it != silentHandles_.end()) {
    silentEnds_.erase(silentEnds_.begin() + (it - silentHandles_.begin()));
    silentHandles_.erase(it);
    return;
  }
  if (!Running()) return;
  TSoundCommand c;
  c.code = kSoundTogglePause;
  c.handle = handle;
  Queue(std::move(c));
}

void TSoundSystem::SetPosition(int32_t handle, int32_t x, int32_t y) {
  if (!Running()) return;
  TSoundCommand c;
  c.code = kSoundSetPosition;
  c.handle = handle;
  c.x = x;
  c.y = y;
  Queue(std::move(c));
}

void TSoundSystem::SetVolume(int32_t handle, int32_t volume) {
  if (!Running()) return;
  TSoundCommand c;
  c.code = kSoundSetVolume;
  c.handle = handle;
  c.volume = volume;
  Queue(std::move(c));
}

// Changes the channel's own step, which its fade-out uses; a fade-in follows the shared fadeStep.
void TSoundSystem::SetFadeStep(int32_t handle, int32_t step) {
  if (!Running()) return;
  TSoundCommand c;
  c.code = kSoundSetFadeStep;
  c.handle = handle;
  c.fadeStep = step;
  Queue(std::move(c));
}

void TSoundSystem::StopAll() {
  // Silent sounds are dropped here directly, since they exist even when no pass runs.
  silentHandles_.clear();
  silentEnds_.clear();
  if (!Running()) return;
  TSoundCommand c;
  c.code = kSoundStopAll;
  c.handle = -1;
  Queue(std::move(c));
}

void TSoundSystem::Purge() {
  if (!Running()) return;
  purgeRequested_ = true;
  // In manual mode the owner runs the next pass itself, so waiting here would never end.
  if (manual_) return;
  {
    std::lock_guard lock(wakeMutex_);
    commandsQueued_ = true;
  }
  wake_.notify_all();
  while (purgeRequested_ && thread_.joinable()) SleepMs(1);
}

int32_t TSoundSystem::AddSilentSound(int32_t milliseconds) {
  // Silent and real sounds draw on one counter, so their handles can't collide.
  const int32_t handle = ++lastHandle_;
  silentHandles_.push_back(handle);
  silentEnds_.push_back(TickCountMs() + static_cast<uint32_t>(std::max(milliseconds, 0)));
  return handle;
}

bool TSoundSystem::IsPlaying(int32_t handle) {
  bool playing = false;
  if (IsSilent(handle, playing)) return playing;
  // 0 and -1 are what Play returns when it starts nothing.
  if (!Running() || handle == 0 || handle == -1) return false;
  std::lock_guard lock(channelMutex_);
  // A sound still waiting to be opened counts as playing, so a caller can ask right after Play. A
  // paused channel counts too, as it stays in the list.
  if (std::find(pending_.begin(), pending_.end(), handle) != pending_.end()) return true;
  for (const auto& k : channels_)
    if (k->handle == handle) return true;
  return false;
}

// ---- the mixing pass ----

void TSoundSystem::RunPass() {
  step_ = 300;
  if (device_) device_->Pump();
  for (;;) {
    TSoundCommand c;
    {
      // The lock covers only the taking of one command, so callers can go on queueing while a
      // sound is being opened.
      std::lock_guard lock(commandMutex_);
      if (commands_.empty()) break;
      c = std::move(commands_.front());
      commands_.pop_front();
    }
    step_ = c.code == kSoundPlay ? 330 : 360;
    ApplyCommand(c);
  }
  step_ = 370;
  ServiceChannels();
  if (purgeRequested_) {
    FreeAllChannels();
    // Cleared last, because Purge waits for this flag as the sign that the channels are gone.
    purgeRequested_ = false;
  }
  step_ = 410;
}

void TSoundSystem::ApplyCommand(TSoundCommand& c) {
  if (c.code == kSoundPlay) {
    // Opened outside the lock, as reading a file may take long and IsPlaying needs the same mutex.
    std::unique_ptr<TKanal> k = OpenChannel(c);
    std::lock_guard lock(channelMutex_);
    if (k) channels_.push_back(std::move(k));
    // Done under the lock that added the channel, so IsPlaying never sees the handle in neither
    // list. It is also done when the opening failed, which is how the handle of a missing sound
    // stops playing.
    std::erase(pending_, c.handle);
    return;
  }
  if (c.code < kSoundStop || c.code > kSoundTogglePause) return;
  for (auto& kp : channels_) {
    TKanal& k = *kp;
    if (c.code == kSoundStopAll) {
      // Only a request: ServiceChannels stops the voice later in the same pass.
      k.stopRequest = true;
      k.paused = false;
      continue;
    }
    if (k.handle != c.handle) continue;
    switch (c.code) {
      case kSoundStop:
        k.stopRequest = true;
        k.paused = false;
        break;
      case kSoundSetPosition:
        k.x = c.x;
        k.y = c.y;
        break;
      case kSoundSoftStop:
        // A soft stop has two forms. A region loop that doesn't ask for a fade just stops looping
        // and plays on to the end of its data; the others fade out.
        if (k.fadeOnStop) k.fadingOut = true;
        else if (k.loopRegion) k.loopRegion = false;
        else k.fadingOut = true;
        break;
      case kSoundSetVolume:
        k.volume = c.volume;
        break;
      case kSoundSetFadeStep:
        k.fadeStep = c.fadeStep;
        break;
      case kSoundTogglePause:
        if (k.buffer->Playing()) {
          // The position and loop mode are kept because the voice is really stopped. The paused
          // flag is what saves it from being removed as finished.
          k.pausePlayPos = k.buffer->PlayCursor();
          k.pausedLooping = k.buffer->Looping();
          k.buffer->Stop();
          k.paused = true;
        } else if (k.paused) {
          k.buffer->SetPlayCursor(k.pausePlayPos);
          k.buffer->Play(k.pausedLooping);
          k.paused = false;
        }
        break;
      default:
        break;
    }
    break;
  }
}

// Chooses one of three layouts: the whole sound in one buffer, a ring streaming a loop region, or
// a ring of two seconds streaming the sound once. A requested loop without a region takes the
// first, whatever its size.
std::unique_ptr<TKanal> TSoundSystem::OpenChannel(TSoundCommand& c) {
  if (!opener || !device_) return nullptr;
  std::unique_ptr<TWavFile> wav = opener(c.fileName, c.loop);
  if (!wav) return nullptr;
  const audio::TWaveFormat format = FormatOf(*wav);
  const uint32_t bps = format.BytesPerSecond();
  const bool hasRegion = wav->LoopStart >= 0 && wav->LoopStart < wav->LoopEnd;
  const bool askedLoop = c.loop;
  bool streamRegion = false;
  if (c.loop && hasRegion) {
    c.loop = false;
    streamRegion = true;
  } else if (!c.loop && wav->DataSize <= wholeBufferLimit) {
    c.loop = true;  // from here on: the whole sound in one buffer
  }
  const bool whole = c.loop;
  // Rounded down to a multiple of 8 so the ring divides evenly into halves and quarters: 22050
  // becomes 22048, and the ring of two seconds has 44096 bytes.
  const uint32_t second = bps / 8 * 8;
  uint32_t size = 0;
  if (whole) size = wav->DataSize;
  else if (streamRegion) size = std::max(static_cast<uint32_t>(wav->LoopEnd - wav->LoopStart) / 8 * 8, second);
  else size = 2 * second;
  if (size == 0 || bps == 0) return nullptr;
  auto k = std::make_unique<TKanal>();
  k->buffer = device_->Mixer().CreateVoice(format, size);
  if (!k->buffer) return nullptr;
  k->handle = c.handle;
  k->name = c.fileName;
  k->x = c.x;
  k->y = c.y;
  k->volume = c.volume;
  k->fade = 0;
  k->positional = c.positional;
  k->loopStart = wav->LoopStart;
  k->loopEnd = wav->LoopEnd;
  k->loopRegion = streamRegion;
  k->fadeOnStop = streamRegion && wav->LoopToEnd;
  k->fadeStep = fadeStep.load();
  // The resting level of 8-bit samples lies in the middle of their range, that of wider ones at 0.
  k->silence = format.bits == 8 ? 127 : 0;
  k->bufferSize = size;
  k->dataSize = wav->DataSize;
  UpdateChannelVolume(*k);
  if (whole) {
    if (uint8_t* p = k->buffer->Lock(0, size)) {
      bool damaged = false;
      const size_t n = ReadWave(*wav, p, size, damaged);
      if (n < size) std::memset(p + n, k->silence, size - n);
      k->buffer->Unlock();
    }
    k->wholeBuffer = true;
    // Uses the caller's wish, since c.loop has by now come to mean the whole-buffer layout.
    k->buffer->Play(askedLoop);
    k->wav.reset();
  } else {
    k->wav = std::move(wav);
    k->readPos = 0;
    k->playingHalf = 0;
    // Starts in the second half while playingHalf says the first, so the first Refill sees a
    // crossing, fills the first half and starts the voice from 0. With 44096 bytes the cursor is
    // set to 33072.
    k->buffer->SetPlayCursor(size / 4 * 3);
  }
  k->endOfData = false;
  k->stopRequest = false;
  k->fadingOut = false;
  k->fadingIn = c.fadeIn;
  // With the default step the fade starts at -4000 and reaches 0 after four services, the first of
  // them in this same pass.
  if (c.fadeIn) k->fade = -4 * fadeStep.load();
  return k;
}

void TSoundSystem::UpdateChannelVolume(TKanal& k) {
  const TChannelGain g = ChannelGain(k.positional, k.x, k.y, listenerX.load(), listenerY.load(), k.volume, k.fade);
  if (g.setPan) k.buffer->SetPan(g.pan);
  k.buffer->SetVolume(g.volume);
}

// Works only when the cursor has crossed into the other half; the half it just left is then free
// to be overwritten.
void TSoundSystem::Refill(TKanal& k) {
  const uint32_t cursor = k.buffer->PlayCursor();
  const uint32_t half = k.bufferSize / 2;
  uint32_t offset = 0;
  if (cursor < half && k.playingHalf == 1) {
    k.playingHalf = 0;
    offset = half;
  } else if (cursor >= half && k.playingHalf == 0) {
    k.playingHalf = 1;
    offset = 0;
  } else {
    return;
  }
  // Reached one crossing after the data ran out, when the last filled half has been played in
  // full.
  if (k.endOfData) {
    k.buffer->Stop();
    k.paused = false;
    return;
  }
  uint8_t* p = k.buffer->Lock(offset, half);
  if (!p) return;
  // Covers whatever a short read leaves unfilled, so old sound is not heard again.
  std::memset(p, k.silence, half);
  bool damaged = false;
  if (k.loopRegion) {
    uint32_t filled = 0;
    while (filled < half && !damaged) {
      // With a region of 1000..5000, a read position of 4500 and a half of 2000, this takes 500
      // bytes, goes back to 1000 and takes 1500 more, ending at 2500.
      uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(k.loopEnd) - std::min<uint32_t>(k.readPos, k.loopEnd),
                                      half - filled);
      if (n == 0) {
        k.readPos = static_cast<uint32_t>(k.loopStart);
        try {
          k.wav->Seek(k.readPos);
        } catch (const std::exception&) {
          damaged = true;
          break;
        }
        continue;
      }
      const size_t got = ReadWave(*k.wav, p + filled, n, damaged);
      if (got == 0) {
        // Treated as damage because a read that yields nothing would keep this loop running
        // forever.
        damaged = true;
        break;
      }
      k.readPos += static_cast<uint32_t>(got);
      filled += static_cast<uint32_t>(got);
    }
  } else {
    // The inner minimum keeps the unsigned subtraction from wrapping should the position lie past
    // the end.
    const uint32_t n = std::min(k.dataSize - std::min(k.readPos, k.dataSize), half);
    if (n == 0) {
      // This half stays silent, and the voice stops when the cursor enters it.
      k.endOfData = true;
    } else {
      const size_t got = ReadWave(*k.wav, p, n, damaged);
      if (got == 0) k.readPos = k.dataSize;
      else k.readPos += static_cast<uint32_t>(got);
    }
  }
  k.buffer->Unlock();
  // A damaged sound ends where its readable data end: the filled half plays out, then it stops.
  if (damaged) {
    k.loopRegion = false;
    k.readPos = k.dataSize;
    k.endOfData = true;
  }
  // Starts a new stream after its first fill. The voice loops over the ring until Refill or a stop
  // request ends it.
  if (!k.buffer->Playing() && !k.paused) {
    k.buffer->SetPlayCursor(0);
    k.buffer->Play(true);
  }
}

void TSoundSystem::ServiceChannels() {
  for (auto& kp : channels_) {
    TKanal& k = *kp;
    // A fade-out takes precedence, so a sound stopped during its fade-in goes down from the level
    // it had reached.
    if (k.fadingOut) {
      k.fade -= k.fadeStep;
      // From 0 with a step of 1000 the fifth service gives -5000 and still plays; the sixth gives
      // -6000 and stops it.
      if (k.fade < -5000) k.stopRequest = true;
    } else if (k.fadingIn) {
      k.fade += fadeStep.load();
      if (k.fade >= 0) {
        k.fade = 0;
        k.fadingIn = false;
      }
    }
    if (k.stopRequest) {
      k.buffer->Stop();
      k.endOfData = true;
      k.paused = false;
      continue;
    }
    UpdateChannelVolume(k);
    if (!k.wholeBuffer) Refill(k);
  }
  step_ = 390;
  // Searches afresh after each removal, since erasing invalidates the iterator.
  for (;;) {
    auto it = std::find_if(channels_.begin(), channels_.end(),
                           [](const std::unique_ptr<TKanal>& k) { return !k->buffer->Playing() && !k->paused; });
    if (it == channels_.end()) break;
    // Declared outside the locked block, so the voice and its file are released after the mutex is
    // free.
    std::unique_ptr<TKanal> gone;
    {
      std::lock_guard lock(channelMutex_);
      gone = std::move(*it);
      channels_.erase(it);
    }
  }
}

}  // namespace zk
