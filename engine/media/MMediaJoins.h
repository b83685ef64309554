// Joins the sound to the rest of the game: fills the hook slots of the world, behaviour, the
// session, the script and the display that ask for sounds, music and speech. Called once from the
// program's start-up; the device factory gives the audio output (null: sound off).
#pragma once
#include "platform/audio/Audio.h"

#include <functional>
#include <memory>

namespace zk {

using TAudioDeviceFactory = std::function<std::unique_ptr<audio::TAudioDevice>()>;

// manualPasses: no mixing thread; the caller runs the mixing passes (the headless runner's
// recording).
void InstallMediaHooks(TAudioDeviceFactory makeDevice, bool manualPasses = false);

// The sound start-up of the global start: the archives, the database, the sound object.
void StartSound();
// When the main window is made: the output device (unless "DisableSounds" is set), the mixing
// thread and the volumes.
void InitSoundForWindow();

}  // namespace zk
