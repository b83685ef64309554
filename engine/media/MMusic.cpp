/*
 * Picks the music that fits the state of the game and changes tracks without jumping at every
 * short event. UpdateMusic is called again and again: it finds the wanted mood, counts how long
 * this has differed from the playing one, and starts a new track when the count passes a limit.
 * MusicState holds the shared state; there a handle of 0 means no track, and a playingMood of 0
 * makes UpdateMusic choose one. Script variables can force the mood and the group.
 */
#include "engine/media/MMusic.h"

#include "engine/foundation/Global.h"
#include "engine/foundation/URegTree.h"
#include "engine/media/MSoundPaks.h"
#include "engine/media/MSoundSystem.h"
#include "engine/media/MSpeech.h"
#include "engine/media/MUnitSounds.h"
#include "engine/script/SGameVariables.h"
#include "engine/session/USessionState.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UBases.h"
#include "engine/world/UHexGeometry.h"
#include "engine/world/UMoveData.h"
#include "engine/world/USideContacts.h"
#include "engine/world/UWorldHooks.h"
#include "platform/clock/Clock.h"

#include <climits>

namespace zk {

namespace {

constexpr int32_t kMusicNatVariable = 71;
constexpr int32_t kMusicClassVariable = 72;
constexpr int32_t kMusicFadeStep = 200;

int32_t GameInt(int32_t n) { return ValueAsInteger(ReadGameVariable(n)); }

}  // namespace

// Both tables are indexed by mood and limit the number of updates in a row that wanted and playing
// mood may differ. Updates are at least 100 ms apart unless forced, so 100 is about ten seconds or
// more. A limit of 0 changes on the first differing update.
const int32_t kWantedMoodThreshold[6] = {100, 15, 1000, 1000, 0, 100};
const int32_t kPlayingMoodThreshold[6] = {50, 45, 2000, 2000, 10000, 100};

TMusicState& MusicState() {
  static TMusicState state;
  return state;
}

// A playing track is not stopped by this; StopMusic does that, and needs the handle that is
// cleared here.
void ResetMusicState() { MusicState() = TMusicState{}; }

void LoadSoundVolumes() {
  SoundSystem().SetEnabled(true);
  TSoundVolumes& v = SoundVolumes();
  // The options screen writes them into the profile's key: read them back from there.
  if (!ProfileKey) return;
  v.music = ProfileKey->ReadInt("VolumeMusic", -400);
  v.effects = ProfileKey->ReadInt("VolumeEffects", -500);
  v.speech = ProfileKey->ReadInt("VolumeSpeech", -100);
}

// An empty name just fades out the old track. The requested name makes IsMusicPlaying answer true
// until UpdateMusic gets through to its end, even if the track did not start.
void PlayMusicTrack(const std::string& name) {
  TMusicState& m = MusicState();
  m.requestedTrack = name;
  SoundSystem().StopFaded(m.handle);
  m.handle = 0;
  if (!name.empty()) m.handle = SoundSystem().PlaySound("hudba\\" + name, false, SoundVolumes().music, false);
  m.playingMood = kMoodMenu;
}

void StopMusic() {
  TMusicState& m = MusicState();
  SoundSystem().StopFaded(m.handle);
  m.handle = 0;
  m.playingMood = 0;
}

bool IsMusicPlaying() {
  const TMusicState& m = MusicState();
  return SoundSystem().IsPlaying(m.handle) || !m.requestedTrack.empty();
}

void ApplyMusicVolume() { SoundSystem().SetVolume(MusicState().handle, SoundVolumes().music); }

void StopAllSounds() { SoundSystem().StopAll(); }

// Group 0 draws from all six groups. An empty answer means that no track fits.
std::string ChooseMusicTrack(int32_t mood, int32_t group) {
  if (mood < 0 || mood > 5 || group < 0 || group > 5) return {};
  int32_t total = 0;
  if (group != 0) total = musicCounts[group][mood];
  else
    for (int g = 0; g <= 5; ++g) total += musicCounts[g][mood];
  if (total == 0) return {};
  int32_t n = SoundRandom().Random(total) + 1;
  for (int32_t i = 1; i <= std::min<int32_t>(musicCount, 60); ++i) {
    const tdefmusic& e = defmusic[i];
    // The counter goes down just on entries that match both group and mood, so n = 3 returns the
    // third match.
    if ((group == 0 || e.musicNation == group) && e.mood == mood && --n == 0) return e.wav;
  }
  return {};
}

int32_t ChooseMusicMood() {
  const int32_t local = RuleLocalSide();
  if (local >= 0 && local <= 8 && SideAtWarWithAny(local)) return kMoodCombat;
  // Once combat is over the mood falls back to recon; otherwise 0 means no opinion, and
  // UpdateMusic keeps the mood it had.
  int32_t answer = MusicState().mood == kMoodCombat ? kMoodRecon : 0;
  // Near one of the own depots the selected unit hears preparation music, elsewhere recon.
  if (const tclovek* selected = SoundInterfaceHooks().selectedUnit ? SoundInterfaceHooks().selectedUnit() : nullptr) {
    // 34 stands for no depot near: one at distance 33 gives preparation music, one at 34 does not.
    int32_t d = 34;
    for (int32_t b = 1; b <= BaseCount && b <= kMaxBases; ++b)
      if (Bases[b].side == local && Bases[b].depot) d = std::min(d, HexDistanceBetweenUnits(selected, Bases[b].depot));
    answer = d < 34 ? kMoodPrep : kMoodRecon;
  }
  return answer;
}

// A mood other than the menu's, or a menu mood outside the hold, is left as the script set it.
void LeaveMenuMusic() {
  if (GameSession().musicHold <= 0 || GameInt(kMusicClassVariable) != kMoodMenu) return;
  TScriptValue automatic;
  SetValueInteger(automatic, kMoodAuto);
  WriteGameVariable(kMusicClassVariable, automatic);
}

void UpdateMusic(bool force) {
  TMusicState& m = MusicState();
  TSoundSystem& s = SoundSystem();
  const uint32_t now = TickCountMs();
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x50 is 96
  // ms, still too early.
  if (!force && now - m.lastUpdate < 100) return;
  m.lastUpdate = now;
  if (!m.menuMusicSuspended && !s.IsPlaying(m.handle))
    PlayMusicTrack(ModActive && !ModMusic.empty() ? ModMusic + ".wav" : "Menu.wav");
  if (MapLoadingFlag || GameSession().musicHold > 0) {
    // Only the game's music ends here; the other sounds of the moment play on.
    if (m.handle != 0 && m.playingMood != kMoodMenu) {
      s.StopFaded(m.handle);
      m.handle = 0;
      m.playingMood = 0;
      m.mood = 0;
    }
    return;
  }
  const int32_t forced = GameInt(kMusicClassVariable);
  if (forced == 0) {
    const int32_t kept = m.mood;
    m.mood = ChooseMusicMood();
    if (m.mood == 0) m.mood = kept;
    // One update in which the moods agree sets the count back to 0, so short changes do not add
    // up.
    m.moodCounter = m.mood != m.playingMood ? m.moodCounter + 1 : 0;
  } else {
    m.mood = forced;
    // INT_MAX is above every limit in the tables, so a forced mood takes over in this same update.
    m.moodCounter = m.mood != m.playingMood ? INT_MAX : 0;
  }
  const auto threshold = [](const int32_t* table, int32_t mood) { return table[mood >= 0 && mood <= 5 ? mood : 0]; };
  // Either limit is enough. With mood 2 wanted (1000) while mood 1 plays (45), the track ends on
  // the 46th differing update.
  if (m.moodCounter > threshold(kWantedMoodThreshold, m.mood) ||
      m.moodCounter > threshold(kPlayingMoodThreshold, m.playingMood)) {
    s.StopFaded(m.handle);
    m.playingMood = 0;
    m.handle = 0;
  }
  if (m.playingMood > 0 && !s.IsPlaying(m.handle)) {
    m.playingMood = 0;
    m.handle = 0;
    // Victory music gives way to preparation when its track ends. The script variable is rewritten
    // too, or the next update would force victory again.
    if (GameInt(kMusicClassVariable) == kMoodVictory) {
      TScriptValue two;
      SetValueInteger(two, kMoodPrep);
      WriteGameVariable(kMusicClassVariable, two);
      m.mood = kMoodPrep;
    }
  }
  if (m.playingMood == 0) {
    if (m.mood == 0) m.mood = kMoodRecon;
    const std::string name = ChooseMusicTrack(m.mood, GameInt(kMusicNatVariable));
    if (!name.empty()) {
      m.handle = s.PlaySound("hudba\\" + name + ".wav", GameInt(kMusicClassVariable) == kMoodMenu, SoundVolumes().music,
                             false);
      s.SetFadeStep(m.handle, kMusicFadeStep);
    }
    // The mood is noted even when no track was found, and the count starts afresh.
    m.playingMood = m.mood;
    m.moodCounter = 0;
  }
  m.requestedTrack.clear();
}

}  // namespace zk
