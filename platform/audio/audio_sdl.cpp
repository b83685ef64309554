// The SDL2 audio device: SDL asks for frames on its own thread and the mixer fills them.
#include "platform/audio/Audio.h"

#include <SDL.h>

namespace zk::audio {

namespace {

// Hands SDL's audio callback to the inherited mixer. Fill runs on SDL's thread, and the mixer's
// mutex keeps it apart from the threads that control voices.
class TSdlAudioDevice final : public TAudioDevice {
 public:
  ~TSdlAudioDevice() override {
    // Closing the device ends the callbacks before the base class destroys the mixer they use.
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  bool Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{}, have{};
    want.freq = static_cast<int>(kOutputRate);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &TSdlAudioDevice::Fill;
    want.userdata = this;
    // The last 0 allows no format changes, so SDL converts if needed and Fill can count on 4 bytes
    // per stereo frame.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) return false;
    // SDL opens devices paused; this starts the callbacks.
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

 private:
  static void Fill(void* self, Uint8* stream, int len) {
    auto* dev = static_cast<TSdlAudioDevice*>(self);
    dev->mixer_.Mix(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(len) / 4);
  }
  SDL_AudioDeviceID device_ = 0;
};

}  // namespace

std::unique_ptr<TAudioDevice> OpenSdlAudioDevice() {
  auto dev = std::make_unique<TSdlAudioDevice>();
  if (!dev->Open()) return nullptr;
  return dev;
}

}  // namespace zk::audio
