// The SDL2 audio device on SDL's dummy driver: SDL asks for frames and the mixer plays a voice to
// its end.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/audio/Audio.h"

namespace zk {
namespace {

TEST(SdlAudio, TheDeviceMixesAVoiceToItsEnd) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto dev = audio::OpenSdlAudioDevice();
  if (!dev) GTEST_SKIP() << "no SDL audio driver";
  auto v = dev->Mixer().CreateVoice({22050, 1, 16}, 4410);  // 0.1 s
  v->Play(false);
  for (int i = 0; i < 300 && v->Playing(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(v->Playing());
  EXPECT_EQ(v->PlayCursor(), 4410u);
}

}  // namespace
}  // namespace zk
