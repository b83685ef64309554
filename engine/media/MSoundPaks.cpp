/*
 * Keeps the sound archives open in pairs, one for the calling side and one for the mixing pass,
 * and hooks them to the sound object through its opener and dialogueDuration callbacks.
 * InitSoundPaks has to come before a mission's archive is linked, because SwitchSoundPak does
 * nothing while a main archive is absent. Opening, linking and freeing raise a generation counter,
 * and the cache of sound lengths compares it before it trusts a stored value. Names the mixing
 * look-up can't find go into a list under its own mutex, since the pass may run on another thread.
 */
#include "engine/media/MSoundPaks.h"

#include "engine/foundation/Global.h"
#include "engine/foundation/PPakLink.h"
#include "engine/foundation/SRound.h"
#include "engine/foundation/SoundDatabase.h"
#include "engine/foundation/URegTree.h"
#include "engine/foundation/ULog.h"
#include "engine/media/MSoundSystem.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace zk {

namespace {

// Held by pointer so that FinishSoundPaks can destroy the object; a later SoundSystem call then
// makes a new one.
std::unique_ptr<TSoundSystem>& SoundObject() {
  static std::unique_ptr<TSoundSystem> object;
  return object;
}

// Guards both the list and its keys, which the mixing pass fills while another thread may read
// them.
std::mutex MissingMutex;
std::vector<std::string> Missing;
std::set<std::string> MissingKeys;

// The upper-cased key makes "a.wav" and "A.WAV" one entry, while the list and the log keep the
// spelling that was asked for first.
void NoteMissing(const std::string& name) {
  std::string key = name;
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::lock_guard lock(MissingMutex);
  if (!MissingKeys.insert(key).second) return;
  Missing.push_back(name);
  LogWrite(LogUsedFiles, "Missing sound: " + name);
}

void MakeExtraPaks(TSoundArchives& a) {
  if (ModActive) {
    // The packed archive wins over the mod's sound folder. The test names the file with its
    // extension, the TPak gets the path without it.
    if (fs::FileExists(fs::NativePath(fs::GameFolder() + "mods\\" + ModDir + "\\mod.zkp"))) {
      a.extra = std::make_unique<TPak>("SoundPak", "", "|" + fs::NativePath(fs::GameFolder() + "mods\\" + ModDir + "\\mod"));
      a.extraT = std::make_unique<TPak>("SoundPak", "", "|" + fs::NativePath(fs::GameFolder() + "mods\\" + ModDir + "\\mod"));
      return;
    }
    a.extra = std::make_unique<TPak>("SoundPak", fs::NativePath(fs::GameFolder() + "mods\\" + ModDir + "\\sound\\"), "");
    a.extraT = std::make_unique<TPak>("SoundPak", fs::NativePath(fs::GameFolder() + "mods\\" + ModDir + "\\sound\\"), "");
    return;
  }
  a.extra = std::make_unique<TPak>("SoundPak", fs::NativePath(fs::GameFolder() + "sound\\"), "");
  a.extraT = std::make_unique<TPak>("SoundPak", fs::NativePath(fs::GameFolder() + "sound\\"), "");
}

uint32_t ArchivesGeneration = 0;

}  // namespace

uint32_t SoundArchivesGeneration() { return ArchivesGeneration; }

void NoteMissingSound(const std::string& name) { NoteMissing(name); }

// The new generation makes the stored lengths stale even if a new TPak lands at the address of a
// freed one.
void ReopenExtraSoundPaks() {
  ++ArchivesGeneration;
  TSoundArchives& a = SoundArchives();
  a.extra.reset();
  a.extraT.reset();
  MakeExtraPaks(a);
}

namespace {

// The pass may run on a thread of its own: the thread-side archives follow it.
TPak* ForThisThread(const std::unique_ptr<TPak>& pak) {
  if (!pak) return nullptr;
  // Ownership moves at the time of the look-up, so an archive that was opened or linked on another
  // thread is taken over at the next sound the pass opens.
  if (pak->OwnerThread() != std::this_thread::get_id()) pak->AdoptCurrentThread();
  return pak.get();
}

}  // namespace

TSoundArchives& SoundArchives() {
  static TSoundArchives archives;
  return archives;
}

TSoundSystem& SoundSystem() {
  auto& object = SoundObject();
  if (!object) object = std::make_unique<TSoundSystem>();
  return *object;
}

bool SoundArchivesOptional = false;

void InitSoundPaks() {
  ++ArchivesGeneration;
  TSoundArchives& a = SoundArchives();
  try {
    a.main = std::make_unique<TPak>("SoundPak", "", "Data2");
    a.mainT = std::make_unique<TPak>("SoundPak", "", "Data2");
  } catch (const EPakFatal& e) {
    // Both are dropped together: if the second open throws, the first is already stored, and a
    // half-open pair must not remain.
    a.main.reset();
    a.mainT.reset();
    if (!SoundArchivesOptional) throw;
    LogWrite(LogEngine, std::string("No sounds: ") + e.what());
  }
  MakeExtraPaks(a);
  // Reads from the main archive, so it has to follow the opening above.
  LoadSoundDatabase();
  TSoundSystem& s = SoundSystem();
  s.wholeBufferLimit = kWholeBufferLimit;
  s.opener = OpenSoundForMixing;
  s.dialogueDuration = SoundFileDurationMs;
  SwitchSoundPak("data5", true);
  s.fadeStep = kDefaultFadeStep;
}

void FinishSoundPaks() {
  ++ArchivesGeneration;
  // The sound object goes first: its destructor joins the mixing thread, which reads from mainT
  // and extraT.
  SoundObject().reset();
  TSoundArchives& a = SoundArchives();
  a.main.reset();
  a.mainT.reset();
  a.extra.reset();
  a.extraT.reset();
}

// Without a main archive the parser is given an empty byte vector.
void LoadSoundDatabase() {
  std::vector<uint8_t> bytes;
  int32_t size = 0;
  if (SoundArchives().main) SoundArchives().main->LoadFileSize("database.bin", bytes, size);
  SetSoundDatabase(ParseSoundDatabase(bytes));
}

void SwitchSoundPak(const std::string& name, bool link) {
  TSoundArchives& a = SoundArchives();
  if (!a.main || !a.mainT) return;
  ++ArchivesGeneration;
  TSoundSystem& s = SoundSystem();
  const bool was = s.Enabled();
  // Ends the mixing thread and with it the sounds it was playing, so nothing reads mainT while its
  // contents change.
  s.SetEnabled(false);
  // The linking is done on the calling thread, so that thread must own the archive; the pass takes
  // it back in ForThisThread.
  a.mainT->AdoptCurrentThread();
  if (link) {
    AddPakFile(*a.main, name, ModActive);
    AddPakFile(*a.mainT, name, ModActive);
  } else {
    RemovePakFile(*a.main, name);
    RemovePakFile(*a.mainT, name);
  }
  // Restores the earlier state, so sound that was off before the link stays off.
  s.SetEnabled(was);
}

// An empty entry counts as missing, and a sound that can't be parsed gives null instead of an
// exception. Plain files are passed on with kind 0 whatever their record says.
std::unique_ptr<TWavFile> OpenSoundOf(TPak& pak, const std::string& name, bool wantLoops) {
  std::vector<uint8_t> bytes;
  TPakEntry record;
  if (!pak.LoadEntry(name, bytes, &record) || bytes.empty()) return nullptr;
  try {
    return OpenArchiveWav(std::move(bytes), name, record.PlainFile ? 0 : record.Kind, wantLoops);
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::unique_ptr<TWavFile> OpenSoundForMixing(const std::string& name, bool wantLoops) {
  TSoundArchives& a = SoundArchives();
  std::unique_ptr<TWavFile> wav;
  if (ModActive)
    if (TPak* p = ForThisThread(a.extraT)) wav = OpenSoundOf(*p, name, wantLoops);
  if (!wav)
    if (TPak* p = ForThisThread(a.mainT)) wav = OpenSoundOf(*p, name, wantLoops);
  // Noted only after every look-up has failed, so a sound the mod lacks but the main archive has
  // is not listed.
  if (!wav) NoteMissing(name);
  return wav;
}

bool SoundFileExists(const std::string& name) {
  TSoundArchives& a = SoundArchives();
  return (a.main && a.main->Vfs().FileExists(name)) || (a.extra && a.extra->Vfs().FileExists(name));
}

namespace {

// The lengths found by SoundFileDurationMs, valid while the archives and the mod stay what they
// were: a game without a sound device times every spoken line by its file, a battle many a tick.
struct TSoundDurations {
  std::mutex mutex;
  uint32_t generation = 0;
  // The two pointers are only compared with the current archives, never followed, so they may
  // outlive what they point to.
  const TPak* main = nullptr;
  const TPak* extra = nullptr;
  bool modActive = false;
  std::unordered_map<std::string, int32_t> ms;
};

TSoundDurations& SoundDurations() {
  static TSoundDurations durations;
  return durations;
}

int32_t ReadSoundFileDuration(const std::string& name) {
  TSoundArchives& a = SoundArchives();
  std::unique_ptr<TWavFile> wav;
  if (a.main) wav = OpenSoundOf(*a.main, name, false);
  if (!wav && ModActive && a.extra) wav = OpenSoundOf(*a.extra, name, false);
  if (!wav) return -1;
  // Bytes 8 to 11 of the wave format hold the bytes per second, lowest byte first. The top byte is
  // made unsigned before its shift to keep it out of a sign bit.
  const uint32_t bps = static_cast<uint32_t>(wav->Format[8] | (wav->Format[9] << 8) | (wav->Format[10] << 16)) |
                       (static_cast<uint32_t>(wav->Format[11]) << 24);
  if (bps == 0) return -1;
  // For example 44100 bytes at 22050 bytes per second give 2.0 x 1000 = 2000 ms.
  return RoundHalfEven(static_cast<double>(wav->DataSize) / bps * 1000.0);
}

}  // namespace

int32_t SoundFileDurationMs(const std::string& name) {
  TSoundDurations& d = SoundDurations();
  const TSoundArchives& a = SoundArchives();
  std::lock_guard lock(d.mutex);
  // Any difference empties the whole cache, since a name may now lead to another file or to none.
  if (d.generation != ArchivesGeneration || d.main != a.main.get() || d.extra != a.extra.get() ||
      d.modActive != ModActive) {
    d.ms.clear();
    d.generation = ArchivesGeneration;
    d.main = a.main.get();
    d.extra = a.extra.get();
    d.modActive = ModActive;
  }
  if (const auto found = d.ms.find(name); found != d.ms.end()) return found->second;
  const int32_t ms = ReadSoundFileDuration(name);
  // A result of -1 is stored as well, so a missing sound is not searched for again until the
  // archives change.
  d.ms.emplace(name, ms);
  return ms;
}

std::vector<std::string> MissingSounds() {
  std::lock_guard lock(MissingMutex);
  return Missing;
}

void ClearMissingSounds() {
  std::lock_guard lock(MissingMutex);
  Missing.clear();
  // The keys must go with the list, or a name noted before would never be listed again.
  MissingKeys.clear();
}

}  // namespace zk
