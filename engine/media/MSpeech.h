// People talk: the dialogue lines of mission scripts, the radio messages, and the exclamations
// units shout when selected or ordered, when wounded or when enemies come into sight. A person
// has one voice at a time (its slot 1); the current speech is the line speaking now.
//
// The choice of an exclamation never touches the simulation: its random draws come from a
// stream only the sound uses (SoundRandom), seeded when a map's sounds start.
#pragma once
#include "engine/foundation/URandom.h"
#include "engine/world/UUnitTable.h"

#include <cstdint>
#include <string>

namespace zk {

struct TSpeechState {
  int32_t currentSpeech = -1;
  int32_t speaker = 0;
  std::u16string subtitle;
  bool faceMark = false;
  int32_t dialogueSpeaker = 0;
  // The current speech comes over the radio (the talking face shows radio noise).
  bool radio = false;
  // Set while units are set up after a load or the AI estimates damage: no exclamations.
  bool silentEvaluation = false;
  // Held by the explosions around a contamination wound: the cries of that wound count as the
  // damage model's wounded cries.
  bool reactionHeld = false;
};
TSpeechState& SpeechState();
void ResetSpeechState();

// The sound's own random stream (exclamations, environment sounds, music tracks).
TRuntimeRandom& SoundRandom();
void SeedSoundRandom(uint32_t seed);

// Resolves a dialogue name to its path in the sound archives (without extension); false and the
// name unchanged when no ".wav" of it exists.
bool FindDialogSound(std::string& name);
// The sound file an exclamation's path (folder and code, no extension) plays, "" when none is
// found: looked up in the archives once, then remembered until they, the mod or the language
// folders change.
const std::string& ExclamationSoundFile(const std::string& path);
void StripDialogMarkup(std::u16string& text);
// The length of a silent stand-in line: 70 ms a character plus 1000 ms.
int32_t SilentLineMs(const std::u16string& subtitle);

int32_t PlayDialogLine(tclovek* unit, std::string name, const std::u16string& subtitle, bool blocksExclamations,
                       bool radio = false);
void PlayRadioMessage(const std::string& name);

std::string VoiceGroupName(int32_t voice);
int32_t ChooseExclamationGroup(int32_t entry);
std::string ExclamationFileCode(int32_t& entry, int32_t voice);
void PlayUnitExclamationFile(tclovek* unit, const std::string& code, const std::u16string& subtitle, bool becomesCurrent);
void SayExclamation(int32_t entry, tclovek* unit, bool always);
// The situation entry point; `wounded`: the damage model's wounded cry, heard also during silent
// evaluation.
void PlayExclamation(int32_t type, tclovek* unit, int32_t kind, char orderCode, bool forced, bool wounded = false);
// Nation 1 and 2 "AM\Exclamations\", 3 "RU\Exclamations\", others "Nature\".
std::string ExclamationFolder(int32_t nation);

// The current speech still plays; stops it.
bool SpeechPlaying();
void StopSpeech();

}  // namespace zk
