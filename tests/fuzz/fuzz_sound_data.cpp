// Random sound data for the sound's readers: the first byte chooses "database.bin" (0), a block
// of "data\env_sounds.txt" (1), or a wave file played through the sound object on a null device
// (2 once, 3 looping by its cue points), its channel serviced until it ends. Any input loads, is
// refused with an error, or plays and ends; nothing may crash or touch memory outside a buffer.
#include "engine/foundation/SoundDatabase.h"
#include "engine/media/MEnvSounds.h"
#include "engine/media/MSoundSystem.h"
#include "platform/audio/Audio.h"
#include "platform/clock/Clock.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::vector<uint8_t> bytes(data + 1, data + size);
  switch (data[0] % 4) {
    case 0:
      (void)zk::ParseSoundDatabase(bytes);
      break;
    case 1: {
      zk::TEnvSounds table;
      try {
        zk::ParseEnvironmentSounds(std::string(bytes.begin(), bytes.end()), "m", table);
      } catch (const std::exception&) {
      }
      break;
    }
    default: {
      static zk::TTestClock clock;
      zk::SetClock(&clock);
      zk::TSoundSystem s;
      s.Init(std::make_unique<zk::audio::TNullAudioDevice>(false));
      s.SetManualPasses(true);
      s.SetEnabled(true);
      s.wholeBufferLimit = 4096;  // small sounds stream too
      s.opener = [&bytes](const std::string& name, bool loops) { return zk::OpenWav(bytes, name, false, loops); };
      const int32_t h = s.PlaySound("x.wav", data[0] % 4 == 3, 0, false);
      for (int pass = 0; pass < 64 && s.IsPlaying(h); ++pass) {
        if (pass == 40) s.StopFaded(h);
        clock.Advance(250);
        s.RunPass();
      }
      zk::SetClock(nullptr);
      break;
    }
  }
  return 0;
}
