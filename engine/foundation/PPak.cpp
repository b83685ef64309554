/*
 * Opens ZKP archives and serves their contents by name, with plain files on disk as a second
 * source. Constructing a TPak may run a build, then loads the directory into entries_, sorted by
 * upper-case key. LoadEntry and its callers go through the archive's TPakVFS, which finds the
 * record with FindFile, hands out a numbered handle and releases the name with UnFindFile on
 * closing, so every successful find needs one release. A record may point to a linked archive,
 * which then gets the call. Language values, log sink, wave hooks, byte total and registry are
 * shared by all archives.
 */
#include "engine/foundation/PPak.h"

#include "engine/foundation/PPakText.h"
#include "engine/foundation/PPakWriter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <utility>

namespace zk {
namespace {

PakLogSink g_logSink = nullptr;
PakWaveHooks g_waveHooks;
// Atomic because archives owned by different threads add to the same total.
std::atomic<int64_t> g_totalBytesRead{0};

struct Registry {
  // Guards live, since archives may be opened and closed on several threads.
  std::mutex mutex;
  std::vector<std::pair<const TPak*, std::string>> live;
};
Registry& ArchiveRegistry() {
  // Never destroyed: archive objects held by globals close after every function-level static.
  static Registry* registry = new Registry;
  return *registry;
}

// The look-up key of a name: upper case, with "\" as the only separator.
std::string PakKey(const std::string& name) {
  // For example "gfx/Ship.bmp" becomes "GFX\SHIP.BMP". Every search in entries_ and openNames_
  // must use this form, or equal names would not meet.
  std::string key = fs::UpperCase(name);
  for (char& c : key)
    if (c == '/') c = '\\';
  return key;
}

int64_t NowMs() {
  // The steady clock does not jump when the system time is changed, so the open and read times
  // summed from it cannot go negative.
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int64_t ReadThroughPak(void* context, int64_t position, void* buffer, int64_t count) {
  // The context is the archive's own file_, as passed by ReadArchiveDirectory.
  return static_cast<fs::File*>(context)->ReadAt(position, buffer, count);
}

const char* const kLanguageCodes[] = {"FRA", "GER", "ITA", "SPA", "CZE", "JAP", "POL", "RUS"};

// The code of "#XXX" (upper case) when it is one of the eight languages, else empty.
std::string LanguageCode(const std::string& upper) {
  if (upper.size() != 4 || upper[0] != '#') return "";
  for (const char* code : kLanguageCodes)
    if (upper.compare(1, 3, code) == 0) return code;
  return "";
}

}  // namespace

void SetPakLogSink(PakLogSink sink) { g_logSink = sink; }

void PakLog(const std::string& line) {
  if (g_logSink) g_logSink(line);
}

void SetPakWaveHooks(const PakWaveHooks& hooks) { g_waveHooks = hooks; }
const PakWaveHooks& GetPakWaveHooks() { return g_waveHooks; }

PakLanguage& PakLanguageValues() {
  // Built on the first call, so globals elsewhere can bind references to its members whatever the
  // order of initialization.
  static PakLanguage values;
  return values;
}

void PakModuleStart(const std::vector<std::string>& arguments) {
  EntryScrambleTable();
  PakLanguage& lang = PakLanguageValues();
  // Assigned in place: references already bound to the members stay valid and see the new values.
  lang = PakLanguage{};
  if (!arguments.empty()) {
    // Only the first argument is looked at. "#ger" gives the switch "#GER" and the folder suffix
    // ".GER\"; a code outside the table, such as "#ENG", leaves the defaults.
    const std::string upper = fs::UpperCase(arguments[0]);
    const std::string code = LanguageCode(upper);
    if (!code.empty()) {
      lang.LanguageFolderSuffix = "." + code + "\\";
      lang.LanguageSwitch = upper;
      lang.JapaneseFlag = code == "JAP";
    }
  }
  std::vector<uint8_t> params;
  if (fs::ReadWholeFile(fs::GameFolder() + "_make_params.txt", params)) {
    std::string first(params.begin(), params.end());
    // Only the first line counts. Without a line break the search gives npos, and substr keeps the
    // whole text.
    first = first.substr(0, first.find_first_of("\r\n"));
    const std::string code = LanguageCode(fs::UpperCase(first));
    if (!code.empty()) lang.BuildLanguageSuffix = "." + code + "\\";
  }
}

// Call this after the archives are closed, because whatever is still in the registry is reported
// as a leak.
void PakModuleFinish() {
  PakLog("Total: " + std::to_string(g_totalBytesRead.load()) + " bytes read.");
  for (const std::string& text : LiveArchives()) PakLog("WARNING: PAK file not closed:" + text);
  PakLog("PPAK shutdown.");
}

int64_t PakTotalBytesRead() { return g_totalBytesRead.load(); }

std::vector<std::string> LiveArchives() {
  Registry& r = ArchiveRegistry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // The texts are copied out, so the caller can log them after the lock is released.
  std::vector<std::string> texts;
  for (const auto& [pak, text] : r.live) texts.push_back(text);
  return texts;
}

// ---------------------------------------------------------------------------------------------
// TPak

TPak::TPak(const std::string& ownerName, const std::string& baseFolder, const std::string& archiveName,
           bool noCompression, bool noProgressDisplay, bool noScramble, PakProgress progress)
    : ownerName_(ownerName),
      noCompression_(noCompression),
      noScramble_(noScramble),
      noProgressDisplay_(noProgressDisplay),
      ownerThread_(std::this_thread::get_id()) {
  const std::string registryText = archiveName + " | " + baseFolder;
  PakLog("Opening: " + registryText);
  vfs_ = std::make_unique<TPakVFS>(*this);

  if (!baseFolder.empty()) {
    // A relative folder is taken from the game folder. The closing backslash lets FullPath append
    // a name directly and RelativeName cut the folder off by its length.
    std::string folder = fs::IsAbsolute(baseFolder) ? baseFolder : fs::GameFolder() + baseFolder;
    folder = fs::AddBackslash(folder);
    baseFolder_ = fs::SameFileName(folder, kPakListMarker) ? std::string(kPakListMarker) : fs::ExpandPath(folder);
  }
  if (!archiveName.empty()) {
    hasArchive_ = true;
    // A leading "|" means the rest is used as the path, so "|D:\mods\a" opens "D:\mods\a.ZKP",
    // while "a" opens "a.ZKP" in the game folder.
    archivePath_ = archiveName[0] == '|' ? archiveName.substr(1) + ".ZKP" : fs::GameFolder() + archiveName + ".ZKP";
    const bool exists = fs::FileExists(archivePath_);
    // With the base folder "\" no build is run, so the archive must already be there.
    if (!exists && baseFolder_ == "\\") throw EPakFatal("File not found: " + archivePath_);
    if (baseFolder_ != "\\") {
      TPakBuildSettings settings;
      settings.ArchivePath = archivePath_;
      settings.BaseFolder = baseFolder_;
      settings.NoCompression = noCompression_;
      settings.NoScramble = noScramble_;
      settings.NoProgressDisplay = noProgressDisplay_;
      settings.Lists = GlobalPakBuildLists();
      const PakBuildDefaults& defaults = GlobalPakBuildDefaults();
      settings.SkipFolders = defaults.SkipFolders;
      settings.OnProblem = defaults.OnProblem;
      settings.OnWarning = defaults.OnWarning;
      settings.Progress = std::move(progress);
      const TPakBuildResult result = BuildArchive(settings, exists);
      // A failed build is recorded, not thrown; the constructor goes on and reads whatever archive
      // the path now holds.
      buildFailed_ = result.Failed;
      buildError_ = result.Error;
    }
    ReadArchiveDirectory();
  }

  Registry& r = ArchiveRegistry();
  // Registered as the last step: a constructor that throws never reaches the destructor, so an
  // earlier entry would stay behind with a dangling pointer.
  std::lock_guard<std::mutex> lock(r.mutex);
  r.live.emplace_back(this, registryText);
}

TPak::~TPak() {
  for (const auto& [key, name] : openNames_) PakLog("NOT CLOSED: " + name);
  // The text is copied under the lock and logged after it, so a log sink that asks for
  // LiveArchives does not block on the registry mutex.
  std::string registryText;
  {
    Registry& r = ArchiveRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (auto it = r.live.begin(); it != r.live.end(); ++it) {
      if (it->first == this) {
        registryText = it->second;
        r.live.erase(it);
        break;
      }
    }
  }
  PakLog("Closing: " + registryText + " : TotalOpenTime:" + std::to_string(totalOpenTime_) +
         " TotalReadTime:" + std::to_string(totalReadTime_));
  // The handles go first, because their destructor still follows records into linked archives.
  // Clearing links_ before this would leave those calls without a target.
  vfs_.reset();
  file_.Close();
  links_.clear();
  orphans_.clear();
}

void TPak::ReadArchiveDirectory() {
  label_.clear();
  hasLabel_ = false;
  officialMod_ = 0;
  entries_.clear();
  // An archive that cannot be opened leaves an empty directory, and look-ups in it find nothing
  // until records are added.
  if (!file_.Open(archivePath_, fs::File::ReadOnly)) return;
  PakDirectory dir = ReadDirectory(archivePath_, file_.Size(), ReadThroughPak, &file_);
  label_ = std::move(dir.Label);
  hasLabel_ = dir.HasLabel;
  officialMod_ = dir.OfficialMod;
  dataEnd_ = dir.DataEnd;
  // Sorted by name; among equal names the record read later comes first, so it is the one found.
  std::vector<std::pair<size_t, Slot>> order;
  order.reserve(dir.Entries.size());
  for (size_t i = 0; i < dir.Entries.size(); ++i) {
    std::string key = PakKey(dir.Entries[i].Name);
    // Each record lives in its own allocation. Later insertions move the slots of entries_ but not
    // the records, so the pointers kept by open handles stay valid.
    order.push_back({i, Slot{std::move(key), std::make_unique<TPakEntry>(std::move(dir.Entries[i]))}});
  }
  // The original index breaks ties because std::sort does not keep the order of equal keys.
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    return a.second.key != b.second.key ? a.second.key < b.second.key : a.first > b.first;
  });
  entries_.reserve(order.size());
  for (auto& item : order) entries_.push_back(std::move(item.second));
}

const TPakEntry* TPak::AddEntry(std::unique_ptr<TPakEntry> record) {
  std::string key = PakKey(record->Name);
  // lower_bound gives the place before any equal key, so a record added later hides an older one
  // of the same name and the list stays sorted for Lookup.
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const Slot& s, const std::string& k) { return s.key < k; });
  const TPakEntry* result = record.get();
  entries_.insert(it, Slot{std::move(key), std::move(record)});
  return result;
}

const TPakEntry* TPak::Lookup(const std::string& key) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const Slot& s, const std::string& k) { return s.key < k; });
  return (it != entries_.end() && it->key == key) ? it->record.get() : nullptr;
}

void TPak::CheckThread(const std::string& name) const {
  // Called from FindFile, so opening and existence tests are tied to the owner thread; handle
  // reads and seeks do not check it.
  if (std::this_thread::get_id() != ownerThread_)
    throw EPakError("Invalid attempt to use " + ownerName_ + " from different thread. \r\n(File: " + name + ")");
}

const TPakEntry* TPak::FindFile(const std::string& name) {
  CheckThread(name);
  std::string path = name;
  // Without an archive, a name that is not already a record is taken as a file below the base
  // folder. With an archive, a relative name is searched in the directory only.
  if (!hasArchive_ && !Lookup(PakKey(path))) path = FullPath(path);

  if (fs::IsAbsolute(path)) {
    fs::FileInfo info;
    if (fs::GetInfo(path, info) && !info.isDir) {
      auto record = std::make_unique<TPakEntry>();
      record->PlainFile = true;
      record->Date = info.dosDate;
      // Sizes are 32-bit, so a 3 GB file is recorded as 2147483647 bytes.
      record->StoredSize = record->FullSize = static_cast<int32_t>(std::min<int64_t>(info.size, INT32_MAX));
      record->Name = path.substr(0, kPakMaxName);
      // Without an archive each find makes its own record, owned by plainRecords_ until UnFindFile
      // destroys it. Two opens of one file therefore do not share a record.
      if (!hasArchive_) {
        openNames_.emplace(PakKey(record->Name), record->Name);
        plainRecords_.push_back(std::move(record));
        return plainRecords_.back().get();
      }
      // One record per plain file: a repeated look-up refreshes the record made before.
      const std::string key = PakKey(path);
      auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                                 [](const Slot& s, const std::string& k) { return s.key < k; });
      // Only a plain record may be refreshed. An archive or linked record with the same key is
      // left alone, and the new one goes in front of it, where Lookup finds it first.
      if (it != entries_.end() && it->key == key && it->record->PlainFile && !it->record->LinkedPak) {
        it->record->Date = record->Date;
        it->record->StoredSize = record->StoredSize;
        it->record->FullSize = record->FullSize;
      } else {
        auto slotRecord = std::move(record);
        auto pos = entries_.insert(it, Slot{key, std::move(slotRecord)});
        (void)pos;
      }
    }
  }

  const TPakEntry* found = Lookup(PakKey(path));
  if (!found) {
    PakLog(existsQuery_ ? "NEGATIVE result for FileExists: " + path : "*********** WARNING *********: Cannot open: " + path);
    return nullptr;
  }
  openNames_.emplace(PakKey(found->Name), found->Name);
  return found;
}

void TPak::UnFindFile(const TPakEntry* entry) {
  // Null is accepted so that ExistsLookup can release the result of a failed search without a
  // test.
  if (!entry) return;
  auto it = openNames_.find(PakKey(entry->Name));
  if (it == openNames_.end()) throw EPakError("TPak.UnFindFile failed. FileName=\"" + entry->Name + "\"");
  openNames_.erase(it);
  if (!hasArchive_ && !entry->LinkedPak) {
    // Compared by address, since several records may carry the same name. After this the caller's
    // entry pointer is dead.
    for (auto p = plainRecords_.begin(); p != plainRecords_.end(); ++p) {
      if (p->get() == entry) {
        plainRecords_.erase(p);
        break;
      }
    }
  }
}

bool TPak::IsOpenName(const std::string& name) const { return openNames_.count(PakKey(name)) > 0; }

std::string TPak::FullPath(const std::string& name) const {
  if (baseFolder_ == "\\" || fs::IsAbsolute(name)) return name;
  return baseFolder_ + name;
}

std::string TPak::RelativeName(const std::string& path) const {
  if (baseFolder_ != "\\" && fs::FileNameStartsWith(path, baseFolder_)) return path.substr(baseFolder_.size());
  return path.substr(0, 255);
}

int64_t TPak::ReadArchive(int64_t position, void* buffer, int64_t count) {
  return file_.ReadAt(position, buffer, count);
}

bool TPak::LoadEntry(const std::string& name, std::vector<uint8_t>& data, TPakEntry* record) {
  if (record) *record = TPakEntry{};
  data.clear();
  const int32_t h = vfs_->FileOpen(name, true);
  if (h < 0) return false;
  // Closes the handle on every way out, including an exception from DecodeEntry. The entry pointer
  // is used only while the handle is open.
  struct Closer {
    TPakVFS& vfs;
    int32_t h;
    ~Closer() { vfs.FileClose(h); }
  } closer{*vfs_, h};
  const int32_t size = vfs_->FileSize(h);
  const TPakEntry* entry = vfs_->handles_.at(h).entry;
  // Filled before the size test, so callers can tell an empty entry from a missing one although
  // both return false.
  if (record) *record = *entry;
  if (size <= 0) return false;
  data.resize(static_cast<size_t>(size));
  const bool whole = vfs_->FileRead(h, data.data(), size) == size;
  if (!whole) {
    data.clear();
    data.shrink_to_fit();
    return false;
  }
  // The bytes read so far are in stored form; decoding works on them in place.
  DecodeEntry(*entry, data);
  return true;
}

bool TPak::LoadFileSize(const std::string& name, std::vector<uint8_t>& data, int32_t& size) {
  TPakEntry record;
  const bool loaded = LoadEntry(name, data, &record);
  // Gives the full size on success, -1 when the entry has a size but could not be loaded, and 0
  // when it is missing or empty.
  size = loaded ? record.FullSize : (record.FullSize > 0 || record.StoredSize > 0 ? -1 : 0);
  return loaded;
}

bool TPak::ExtractBytes(const std::string& name, std::vector<uint8_t>& data, TPakEntry* record) {
  TPakEntry found;
  // An empty entry gives no bytes but is still extracted.
  if (!LoadEntry(name, data, &found) && (found.Name.empty() || found.StoredSize != 0)) return false;
  // A wave is decoded only if a hook is installed and succeeds; otherwise the caller gets the
  // bytes as LoadEntry left them.
  if (found.Kind == PakWave && g_waveHooks.decode) {
    std::vector<uint8_t> wave;
    if (g_waveHooks.decode(data, wave)) data.swap(wave);
  }
  if (record) *record = found;
  return true;
}

bool TPak::ExtractFile(const std::string& name, const std::string& targetPath) {
  TPakEntry record;
  std::vector<uint8_t> data;
  if (!ExtractBytes(name, data, &record)) return false;
  fs::File out;
  if (!out.Open(targetPath, fs::File::Create)) return false;
  const bool whole = out.Write(data.data(), static_cast<int64_t>(data.size())) == static_cast<int64_t>(data.size());
  out.Close();
  if (!whole) {
    // A partly written file is removed, so a failed extraction leaves no truncated copy.
    fs::RemoveFile(targetPath);
    return false;
  }
  fs::SetFileDate(targetPath, record.Date);
  return true;
}

void TPak::ReadLines(std::vector<std::string>& lines, const std::string& name) {
  lines.clear();
  std::vector<uint8_t> data;
  if (!LoadEntry(name, data)) return;
  size_t position = 0;
  std::string line;
  while (NextTextLine(data, position, line)) lines.push_back(line);
}

std::vector<uint8_t> TPak::LoadBitmapBytes(const std::string& name) {
  std::vector<uint8_t> data;
  // An empty entry throws here as well, because LoadEntry returns false for it.
  if (!LoadEntry(name, data)) throw EPakError("Cannot load bitmap " + name);
  return data;
}

std::string TPak::LocalizedName(const std::string& fileName) {
  const PakLanguage& lang = PakLanguageValues();
  const size_t cut = fileName.find_last_of("\\/");
  const std::string folder = cut == std::string::npos ? "" : fileName.substr(0, cut + 1);
  const std::string file = cut == std::string::npos ? fileName : fileName.substr(cut + 1);
  // With the switch "#GER", "Pics\a.bmp" is tried as "Pics\#GER\a.bmp". Without a switch the plain
  // name is tried first, so the texts language matters only when that file is missing.
  const std::string first = lang.LanguageSwitch.empty() ? fileName : folder + lang.LanguageSwitch + "\\" + file;
  if (vfs_->FileExists(first)) return first;
  if (!lang.TextsLanguageSuffix.empty() && lang.TextsLanguageSuffix != lang.LanguageSwitch) {
    const std::string second = folder + lang.TextsLanguageSuffix + "\\" + file;
    if (vfs_->FileExists(second)) return second;
  }
  return fileName;
}

void TPak::AdoptCurrentThread() { SetOwnerThread(std::this_thread::get_id()); }

void TPak::SetOwnerThread(std::thread::id thread) {
  ownerThread_ = thread;
  // Linked archives check their own owner thread when a file is opened through them, so they must
  // change hands together with this one.
  for (auto& link : links_) link.pak->SetOwnerThread(thread);
}

// ---------------------------------------------------------------------------------------------
// TPakVFS

TPakVFS::~TPakVFS() {
  for (auto& [number, handle] : handles_) {
    if (handle.entry && handle.entry->LinkedPak && handle.inner > 0) handle.entry->LinkedPak->Vfs().FileClose(handle.inner);
  }
}

int32_t TPakVFS::FileOpen(const std::string& name, bool allowEncoded) {
  const TPakEntry* entry = owner_.FindFile(name);
  if (!entry) return -1;
  PakHandle handle;
  handle.entry = entry;
  try {
    if (entry->LinkedPak) {
      // The linked archive opens the name itself and returns a handle of its own. It is kept in
      // inner, and later reads, seeks and the close are passed on with it.
      handle.inner = entry->LinkedPak->Vfs().FileOpen(name, allowEncoded);
      if (handle.inner < 0) {
        owner_.UnFindFile(entry);
        return -1;
      }
    } else {
      PakLog("FileOpen: " + owner_.RelativeName(name));
      // FileRead returns stored bytes, which mean nothing to a caller that does not decode them.
      // LoadEntry passes true because it decodes afterwards.
      if (!allowEncoded && (entry->Kind == PakCompressed || entry->Kind == PakScrambled))
        throw EPakError("VFS.FileOpen not supported on compressed/crypted files (" + name + ")");
      if (entry->PlainFile) {
        const int64_t start = NowMs();
        const bool opened = handle.file.Open(owner_.FullPath(name), fs::File::ReadOnly);
        owner_.totalOpenTime_ += NowMs() - start;
        if (!opened) {
          owner_.UnFindFile(entry);
          return -1;
        }
      } else if (!owner_.file_.IsOpen()) {
        owner_.UnFindFile(entry);
        return -1;
      }
    }
  } catch (...) {
    // FindFile has already noted the name as open, so each failing path has to release it.
    owner_.UnFindFile(entry);
    throw;
  }
  const int32_t number = nextHandle_++;
  handles_.emplace(number, std::move(handle));
  return number;
}

int32_t TPakVFS::FileRead(int32_t number, void* buffer, int32_t count) {
  if (count <= 0) return 0;
  auto it = handles_.find(number);
  if (it == handles_.end()) return 0;
  PakHandle& h = it->second;
  const int64_t start = NowMs();
  int64_t got = 0;
  if (h.entry->LinkedPak) {
    got = h.entry->LinkedPak->Vfs().FileRead(h.inner, buffer, count);
  } else if (h.file.IsOpen()) {
    got = h.file.Read(buffer, count);
  } else {
    const int64_t stored = h.entry->StoredSize;
    if (h.position < 0 || h.position >= stored) return 0;
    // Clipped to the entry, or a read would run on into whatever follows it in the archive. With
    // 100 stored bytes and position 90, a request for 50 gives 10.
    const int64_t n = std::min<int64_t>(count, stored - h.position);
    got = owner_.ReadArchive(static_cast<int64_t>(h.entry->Offset) + h.position, buffer, n);
  }
  if (got < 0) got = 0;
  // Plain files and linked handles keep their own positions; only entries read from this archive
  // advance here.
  if (!h.entry->LinkedPak && !h.file.IsOpen()) h.position += got;
  owner_.totalReadTime_ += NowMs() - start;
  g_totalBytesRead += got;
  return static_cast<int32_t>(got);
}

int32_t TPakVFS::FileSeek(int32_t number, int32_t offset, int origin) {
  auto it = handles_.find(number);
  if (it == handles_.end() || origin < 0 || origin > 2) return -1;
  PakHandle& h = it->second;
  if (h.entry->LinkedPak) return h.entry->LinkedPak->Vfs().FileSeek(h.inner, offset, origin);
  if (h.file.IsOpen()) return static_cast<int32_t>(h.file.Seek(offset, origin));
  const int64_t stored = h.entry->StoredSize;
  const int64_t base = origin == 0 ? 0 : origin == 1 ? h.position : stored;
  // Seeks outside the entry stop at its ends: with 100 stored bytes, offset -30 from the end gives
  // 70 and offset 10 gives 100.
  h.position = std::clamp<int64_t>(base + offset, 0, stored);
  return static_cast<int32_t>(h.position);
}

int32_t TPakVFS::FileSize(int32_t number) {
  auto it = handles_.find(number);
  // This is the stored size, so for a compressed entry it is the number of bytes FileRead can
  // deliver, not the decoded length.
  return it == handles_.end() ? -1 : it->second.entry->StoredSize;
}

void TPakVFS::FileClose(int32_t number) {
  auto it = handles_.find(number);
  if (it == handles_.end()) return;
  // Copied out before the handle is erased. The release comes last because it may destroy the
  // record.
  const TPakEntry* entry = it->second.entry;
  if (entry->LinkedPak) entry->LinkedPak->Vfs().FileClose(it->second.inner);
  handles_.erase(it);
  owner_.UnFindFile(entry);
}

int64_t TPakVFS::ExistsLookup(const std::string& name) {
  // Makes FindFile log a miss as a negative answer instead of a warning. It is reset on an
  // exception too, or later failed opens would be logged as mere queries.
  owner_.existsQuery_ = true;
  const TPakEntry* entry = nullptr;
  try {
    entry = owner_.FindFile(name);
  } catch (...) {
    owner_.existsQuery_ = false;
    throw;
  }
  owner_.existsQuery_ = false;
  // The date is read before the release, which may destroy the record.
  const int64_t date = entry ? static_cast<int64_t>(entry->Date) : -1;
  owner_.UnFindFile(entry);
  return date;
}

bool TPakVFS::FileExists(const std::string& name) { return ExistsLookup(name) >= 0; }

int32_t TPakVFS::FileAge(const std::string& name) {
  const int64_t date = ExistsLookup(name);
  return date < 0 ? -1 : static_cast<int32_t>(static_cast<uint32_t>(date));
}

}  // namespace zk

namespace zk {

// Every slot of the table and whether it is filled.
THookSlots PakWaveHookSlots() {
  const auto& h = GetPakWaveHooks();
  return {
      {"encode", HookSet(h.encode)},
      {"encodeAt", HookSet(h.encodeAt)},
      {"decode", HookSet(h.decode)},
  };
}

}  // namespace zk
