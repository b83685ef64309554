// The sound archives (each opened twice: for the main thread and for the mixing pass), the sound
// database, the sound start-up and the linking of a mission's own archive.
#pragma once
#include "engine/foundation/PPak.h"
#include "engine/foundation/WaveFile.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zk {

class TSoundSystem;

struct TSoundArchives {
  std::unique_ptr<TPak> main, mainT;    // "SoundPak" over "Data2"
  std::unique_ptr<TPak> extra, extraT;  // the mod's archive or sound folder, else the game's "sound\" folder
};
TSoundArchives& SoundArchives();
TSoundSystem& SoundSystem();

// Opens the archives, loads the sound database, makes the sound object and links "data5". A
// missing or damaged "Data2" is the archive layer's error (EPakFatal), unless the sounds are
// optional (a program that plays none): then the log says so and the game goes on without them.
void InitSoundPaks();
extern bool SoundArchivesOptional;
// The mod's sound archives in place of the open ones (the channels are purged first).
void ReopenExtraSoundPaks();
// Frees the sound object and the archives.
void FinishSoundPaks();
// Counts every change of the sound archives (opened, reopened for a mod, linked, freed): a
// name looked up in them before another generation must be looked up again.
uint32_t SoundArchivesGeneration();
// Reads "database.bin" of the main sound archive into the sound database (empty when missing).
void LoadSoundDatabase();
// Links (on) or unlinks the archive into both main sound archives while the mixing thread is off.
void SwitchSoundPak(const std::string& name, bool link);

// A sound of an archive opened for streaming; null when missing or unreadable.
std::unique_ptr<TWavFile> OpenSoundOf(TPak& pak, const std::string& name, bool wantLoops);
// The mixing pass's look-up: the mod's archive first when a mod is active, then the main one. A
// sound found in neither is listed once (MissingSounds) and skipped.
std::unique_ptr<TWavFile> OpenSoundForMixing(const std::string& name, bool wantLoops);
// The main thread's test whether a sound exists in the main or the extra archive.
bool SoundFileExists(const std::string& name);
// The duration in milliseconds of a sound of the main archives (the extra one when a mod is
// active) read from its header; -1 when it is not found.
int32_t SoundFileDurationMs(const std::string& name);
// The names of sounds that were asked for and not found, each once, in the order first asked.
std::vector<std::string> MissingSounds();
// Lists a sound the game asked for and found nowhere (once a name; the log says it once too).
void NoteMissingSound(const std::string& name);
void ClearMissingSounds();

}  // namespace zk
