// The music driver: one track at a time from "hudba\" of the sound archives. In the front end the
// menu track repeats; in a game the driver picks a mood from the situation (or the one a script
// forces) and, once the wanted mood has differed from the playing one long enough, fades the
// track out and starts a random track of the new mood. Updates run at most every 100 ms of the
// installed clock.
#pragma once
#include <cstdint>
#include <string>

namespace zk {

enum : int32_t { kMoodAuto = 0, kMoodCombat = 1, kMoodPrep = 2, kMoodRecon = 3, kMoodVictory = 4, kMoodMenu = 5 };

struct TMusicState {
  int32_t handle = 0;
  int32_t playingMood = 0;
  int32_t mood = 0;
  int32_t moodCounter = 0;
  uint32_t lastUpdate = 0;
  std::string requestedTrack;
  bool menuMusicSuspended = true;
};
TMusicState& MusicState();
void ResetMusicState();

extern const int32_t kWantedMoodThreshold[6];
extern const int32_t kPlayingMoodThreshold[6];

// The menu track's name, the settings read and applied.
void LoadSoundVolumes();
void UpdateMusic(bool force);
void PlayMusicTrack(const std::string& name);
void StopMusic();
bool IsMusicPlaying();
void ApplyMusicVolume();
void StopAllSounds();
std::string ChooseMusicTrack(int32_t mood, int32_t group);
int32_t ChooseMusicMood();
// Leaving the menus for a mission: a forced menu mood, while the music is held for the next
// game, goes over to the automatic choice.
void LeaveMenuMusic();

}  // namespace zk
