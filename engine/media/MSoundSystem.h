// The one sound object: callers on the main thread queue commands and get a handle back at once;
// the mixing pass (on its own thread, or run by the owner in manual mode) opens the sounds, keeps
// one voice of the audio device per playing sound (a channel), streams long sounds through a
// two-half ring buffer, places positional sounds against the listener, runs the fade ramps and
// frees finished channels. Without a device, dialogue sounds still get a handle that plays
// silently for the sound's duration.
#pragma once
#include "engine/foundation/WaveFile.h"
#include "platform/audio/Audio.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zk {

constexpr int32_t kNoListener = -9999;
constexpr int32_t kDefaultFadeStep = 1000;
constexpr uint32_t kWholeBufferLimit = 325760;
constexpr int32_t kSoundPositionLimit = 1000;

enum TSoundCommandCode : int32_t {
  kSoundPlay = 0,
  kSoundStop = 1,
  kSoundSetPosition = 2,
  kSoundSoftStop = 3,
  kSoundStopAll = 4,
  kSoundSetVolume = 5,
  kSoundSetFadeStep = 6,
  kSoundTogglePause = 7,
};

struct TSoundCommand {
  std::string fileName;
  bool loop = false;
  int32_t code = 0;
  int32_t x = 0, y = 0;
  int32_t handle = -1;
  int32_t volume = 0;
  bool fadeIn = false;
  bool positional = false;
  int32_t fadeStep = 0;
};

// One playing sound, owned by the mixing pass.
struct TKanal {
  int32_t handle = 0;
  std::string name;
  uint32_t dataSize = 0;
  uint32_t readPos = 0;
  uint32_t bufferSize = 0;
  int32_t playingHalf = 0;
  int32_t x = 0, y = 0;
  std::shared_ptr<audio::TVoice> buffer;
  bool wholeBuffer = false;
  bool endOfData = false;
  bool stopRequest = false;
  int32_t volume = 0;
  int32_t fade = 0;
  uint8_t silence = 0;
  int32_t loopStart = -1, loopEnd = -1;
  bool loopRegion = false;
  bool fadeOnStop = false;
  bool positional = false;
  bool fadingIn = false, fadingOut = false;
  std::unique_ptr<TWavFile> wav;
  int32_t fadeStep = kDefaultFadeStep;
  uint32_t pausePlayPos = 0;
  bool pausedLooping = false;
  bool paused = false;
};

// Opens a sound by its archive name for the mixing pass; null when it is missing or unreadable.
using TSoundOpener = std::function<std::unique_ptr<TWavFile>(const std::string& name, bool wantLoops)>;

class TSoundSystem {
 public:
  TSoundSystem() = default;
  ~TSoundSystem();
  TSoundSystem(const TSoundSystem&) = delete;
  TSoundSystem& operator=(const TSoundSystem&) = delete;

  // Takes the output device; null leaves sound off (dialogue placeholders only).
  void Init(std::unique_ptr<audio::TAudioDevice> device);
  bool Initialised() const { return device_ != nullptr; }
  audio::TAudioDevice* Device() { return device_.get(); }
  // Starts or ends the mixing thread (in manual mode no thread runs; RunPass does its work).
  void SetEnabled(bool on);
  bool Enabled() const { return enabled_; }
  void SetManualPasses(bool manual) { manual_ = manual; }
  // One pass of the mixing loop: the queued commands, then every channel serviced.
  void RunPass();

  int32_t Play(const std::string& name, bool positional, int32_t x, int32_t y, bool loop, int32_t volume,
               bool fadeIn);
  int32_t PlaySound(const std::string& name, bool loop, int32_t volume, bool fadeIn) {
    return Play(name, false, 0, 0, loop, volume, fadeIn);
  }
  int32_t PlayAt(const std::string& name, int32_t x, int32_t y, bool loop, int32_t volume, bool fadeIn) {
    return Play(name, true, x, y, loop, volume, fadeIn);
  }
  void Stop(int32_t handle, bool soft);
  void StopFaded(int32_t handle) { Stop(handle, true); }
  void TogglePause(int32_t handle);
  void SetPosition(int32_t handle, int32_t x, int32_t y);
  void SetVolume(int32_t handle, int32_t volume);
  void SetFadeStep(int32_t handle, int32_t step);
  void StopAll();
  int32_t AddSilentSound(int32_t milliseconds);
  // Drops every channel and pending sound at the end of the next pass (the mod switch, before the
  // extra archives are replaced); waits for that pass while the mixing thread runs.
  void Purge();
  bool IsPlaying(int32_t handle);
  int32_t LastHandle() const { return lastHandle_; }

  // The listener point (-9999: none); written by the main thread, read by the pass.
  std::atomic<int32_t> listenerX{kNoListener}, listenerY{0};
  std::atomic<int32_t> fadeStep{kDefaultFadeStep};
  uint32_t wholeBufferLimit = kWholeBufferLimit;
  // The pass's look-up of sound files.
  TSoundOpener opener;
  // The main thread's duration of a dialogue sound in milliseconds, -1 when it is not found.
  std::function<int32_t(const std::string&)> dialogueDuration;
  // Told of every play request on the main thread (name and handle), in order.
  std::function<void(const std::string&, int32_t)> onPlay;
  // "ERROR CODE: ..." when the thread ended on an error; empty otherwise.
  std::string ThreadError();
  // For tests: the channels of the pass (only while no thread runs).
  const std::vector<std::unique_ptr<TKanal>>& Channels() const { return channels_; }

 private:
  bool Running() const { return enabled_ && device_ && (manual_ || thread_.joinable()); }
  void Queue(TSoundCommand command);
  void ThreadMain();
  void ApplyCommand(TSoundCommand& command);
  std::unique_ptr<TKanal> OpenChannel(TSoundCommand& command);
  void UpdateChannelVolume(TKanal& k);
  void Refill(TKanal& k);
  void ServiceChannels();
  void FreeAllChannels();
  bool IsSilent(int32_t handle, bool& playing);

  std::unique_ptr<audio::TAudioDevice> device_;
  bool enabled_ = false;
  bool manual_ = false;
  std::thread thread_;
  std::mutex wakeMutex_;
  std::condition_variable wake_;
  bool quit_ = false, commandsQueued_ = false;
  std::atomic<bool> purgeRequested_{false};
  std::mutex commandMutex_;
  std::deque<TSoundCommand> commands_;
  std::mutex channelMutex_;
  std::vector<std::unique_ptr<TKanal>> channels_;
  std::vector<int32_t> pending_;
  std::vector<int32_t> silentHandles_;
  std::vector<uint32_t> silentEnds_;
  int32_t lastHandle_ = 0;
  std::mutex errorMutex_;
  std::string threadError_;
  int32_t step_ = 0;  // where the pass is: 300 start, 330 opening, 360 a command, 370 servicing, 390 removing
};

// The volume of a positional channel: round(-20 x distance) + own volume + fade, at least -10000,
// and its pan, (x - listener x) x 50 clamped to -800..800. Non-positional: no distance, pan 0.
struct TChannelGain {
  int32_t volume = 0;
  int32_t pan = 0;
  bool setPan = false;
};
TChannelGain ChannelGain(bool positional, int32_t x, int32_t y, int32_t listenerX, int32_t listenerY,
                         int32_t volume, int32_t fade);

}  // namespace zk
