// Archive objects and the virtual file layer.
//
// A TPak answers for the files of one archive file, of one plain folder (a "folder object"), and of
// the archives linked into it. Names are Windows-style relative paths ("data\gameinit\people.txt")
// found without regard to case; among entries of the same name the one added last wins; a plain file
// on disk is used in place of an entry only when it is asked for by an absolute path, or when the
// name is not an entry of a folder object.
//
// Loading a file's bytes:
//     zk::TPak pak("GamePak", "", "Data1");          // <game folder>/Data1.ZKP
//     std::vector<uint8_t> bytes;
//     if (pak.LoadFile("data\\gameinit\\people.txt", bytes)) { ... }
// Streaming (stored entries and plain files only):
//     int h = pak.Vfs().FileOpen(name, false); pak.Vfs().FileRead(h, buf, n); pak.Vfs().FileClose(h);
//
// Every object is used by one thread, the one that created it (or that AdoptCurrentThread /
// SetOwnerThread handed it to); a lookup from any other thread raises EPakError.
#pragma once
#include "engine/foundation/UHookSlots.h"
#include "engine/foundation/PPakFormat.h"
#include "platform/fs/FileSystem.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace zk {

class TPak;
class TFileList;

// Lines of the archive layer for the "UsedFiles" log channel. They go nowhere until a sink is set.
using PakLogSink = void (*)(const std::string& line);
void SetPakLogSink(PakLogSink sink);
void PakLog(const std::string& line);

// Wave entries (kind 1). The writer hands the bytes of every ".WAV" file to the encoder; true means
// entry holds a kind 1 entry, false stores the file unchanged as kind 0. When an encoder that also
// takes the file's path is set, it is used in place of the plain one. The decoder turns a kind 1
// entry back into a wave file (used when an entry is extracted to disk). Null: no wave entries.
using WaveEncodeHook = bool (*)(const std::vector<uint8_t>& waveFile, std::vector<uint8_t>& entry);
using WaveEncodeAtHook = bool (*)(const std::vector<uint8_t>& waveFile, const std::string& path,
                                  std::vector<uint8_t>& entry);
using WaveDecodeHook = bool (*)(const std::vector<uint8_t>& entry, std::vector<uint8_t>& waveFile);
struct PakWaveHooks {
  WaveEncodeHook encode = nullptr;
  WaveEncodeAtHook encodeAt = nullptr;
  WaveDecodeHook decode = nullptr;
};
void SetPakWaveHooks(const PakWaveHooks& hooks);
const PakWaveHooks& GetPakWaveHooks();

// Module values of the archive layer.
struct PakLanguage {
  std::string LanguageSwitch;              // "#GER" ..., empty without a switch
  std::string LanguageFolderSuffix = "\\";  // ".GER\" ...
  bool JapaneseFlag = false;
  std::string BuildLanguageSuffix = "\\";
  std::string TextsLanguageSuffix;         // the texts language found at start
};
PakLanguage& PakLanguageValues();
// Module start: reads the language switch from the first command-line argument and the
// builders' language from "_make_params.txt" in the game folder.
void PakModuleStart(const std::vector<std::string>& arguments);
// Module finish: reports the bytes read and every archive object still alive.
void PakModuleFinish();
int64_t PakTotalBytesRead();
// The registry texts of all live archive objects ("<archive> | <folder>").
std::vector<std::string> LiveArchives();

// The file layer of one archive object. Handle numbers start at 1,000,000 and are never reused.
class TPakVFS {
 public:
  explicit TPakVFS(TPak& owner) : owner_(owner) {}
  ~TPakVFS();
  TPakVFS(const TPakVFS&) = delete;
  TPakVFS& operator=(const TPakVFS&) = delete;

  // Opens a file or entry; -1 when missing. Compressed and scrambled entries need allowEncoded
  // (they are then read as stored); otherwise EPakError.
  int32_t FileOpen(const std::string& name, bool allowEncoded);
  int32_t FileRead(int32_t handle, void* buffer, int32_t count);
  // origin 0 start, 1 current, 2 end; the position is kept inside the entry.
  int32_t FileSeek(int32_t handle, int32_t offset, int origin);
  int32_t FileSize(int32_t handle);
  void FileClose(int32_t handle);
  bool FileExists(const std::string& name);
  int32_t FileAge(const std::string& name);  // the entry's DOS date, -1 when missing
  size_t OpenHandles() const { return handles_.size(); }

 private:
  friend class TPak;
  struct PakHandle {
    fs::File file;                 // plain files
    int32_t inner = 0;             // handle in the linked archive
    int64_t position = 0;
    const TPakEntry* entry = nullptr;
  };
  // The entry's date of an existence question, -1 when the name is missing.
  int64_t ExistsLookup(const std::string& name);
  TPak& owner_;
  std::unordered_map<int32_t, PakHandle> handles_;
  int32_t nextHandle_ = 1000000;
};

// Settings of the writer that are not on the command of a build.
using PakProgress = std::function<void(const std::string& text)>;

class TPak {
 public:
  // ownerName: for messages. baseFolder: the folder relative names refer to ("" for none); with an
  // archive name it is the folder the archive is built or updated from. archiveName: "" for a folder
  // object, "|<path>" for <path>.ZKP, else <game folder><name>.ZKP.
  TPak(const std::string& ownerName, const std::string& baseFolder, const std::string& archiveName,
       bool noCompression = false, bool noProgressDisplay = true, bool noScramble = false,
       PakProgress progress = nullptr);
  ~TPak();
  TPak(const TPak&) = delete;
  TPak& operator=(const TPak&) = delete;

  const std::string& OwnerName() const { return ownerName_; }
  bool HasArchive() const { return hasArchive_; }
  const std::string& ArchivePath() const { return archivePath_; }
  const std::string& BaseFolder() const { return baseFolder_; }
  const std::string& Label() const { return label_; }
  bool HasLabel() const { return hasLabel_; }
  uint8_t OfficialMod() const { return officialMod_; }
  int32_t DataEnd() const { return dataEnd_; }
  bool IsFolderObject() const { return !hasArchive_; }
  // The writer's result when creating the object built or updated the archive.
  bool BuildFailed() const { return buildFailed_; }
  const std::string& BuildError() const { return buildError_; }

  // The entry record of a name (nullptr when missing); a found name stays "open" until UnFindFile.
  const TPakEntry* FindFile(const std::string& name);
  void UnFindFile(const TPakEntry* entry);

  std::string FullPath(const std::string& name) const;
  std::string RelativeName(const std::string& path) const;

  // The decoded content of an entry. False when missing, empty or unreadable; record (optional)
  // receives the entry record whenever the entry was found.
  bool LoadEntry(const std::string& name, std::vector<uint8_t>& data, TPakEntry* record = nullptr);
  bool LoadFile(const std::string& name, std::vector<uint8_t>& data) { return LoadEntry(name, data); }
  bool ReadFile(const std::string& name, std::vector<uint8_t>& data) { return LoadEntry(name, data); }
  // size: FullSize when loaded, 0 when missing or empty, -1 when a non-empty entry could not be read.
  bool LoadFileSize(const std::string& name, std::vector<uint8_t>& data, int32_t& size);
  // Writes the decoded content to a new file dated as the entry (wave entries through the wave
  // decoder when one is set). False when nothing was written.
  bool ExtractFile(const std::string& name, const std::string& targetPath);
  // The bytes ExtractFile writes; false when the entry is missing or cannot be read.
  bool ExtractBytes(const std::string& name, std::vector<uint8_t>& data, TPakEntry* record = nullptr);
  // Every line of an entry (line breaks CR LF, LF or CR). An entry that cannot be loaded gives
  // no lines.
  void ReadLines(std::vector<std::string>& lines, const std::string& name);
  // The content of a picture; a missing entry raises "Cannot load bitmap <name>".
  std::vector<uint8_t> LoadBitmapBytes(const std::string& name);
  std::string LocalizedName(const std::string& fileName);

  void AdoptCurrentThread();
  void SetOwnerThread(std::thread::id thread);
  std::thread::id OwnerThread() const { return ownerThread_; }

  TPakVFS& Vfs() { return *vfs_; }

  // Lists a folder: a folder object lists the disk; an archive object the entries under
  // folder + "\\", then (with a folder mask) the names of the next-level subfolders, size 0.
  void ListFiles(const std::string& folder, const std::string& fileMask, const std::string& folderMask,
                 TFileList& list, bool create, const std::vector<std::string>* onlyNames = nullptr,
                 const std::vector<std::string>* exceptNames = nullptr);

  // Linked archives (see PPakLink.h).
  friend bool AddPakFile(TPak& pak, const std::string& name, bool quiet);
  friend void RemovePakFile(TPak& pak, const std::string& name);

  // For tests and tools: the records in look-up order.
  size_t EntryCount() const { return entries_.size(); }
  const TPakEntry& EntryAt(size_t i) const { return *entries_[i].record; }
  size_t OpenNameCount() const { return openNames_.size(); }

 private:
  friend class TPakVFS;
  struct Slot {
    std::string key;  // upper-case name
    std::unique_ptr<TPakEntry> record;
  };
  struct Link {
    std::string name;
    int32_t count = 0;
    std::unique_ptr<TPak> pak;
  };

  void CheckThread(const std::string& name) const;
  void ReadArchiveDirectory();
  // Inserts before the records of the same name, so that it is found first.
  const TPakEntry* AddEntry(std::unique_ptr<TPakEntry> record);
  const TPakEntry* Lookup(const std::string& key) const;
  bool IsOpenName(const std::string& name) const;
  int64_t ReadArchive(int64_t position, void* buffer, int64_t count);

  std::string ownerName_;
  bool hasArchive_ = false;
  std::string archivePath_;
  std::string baseFolder_ = "\\";
  std::vector<Slot> entries_;
  std::multimap<std::string, std::string> openNames_;  // upper-case name -> name
  std::vector<std::unique_ptr<TPakEntry>> plainRecords_;  // folder-object records handed out
  bool existsQuery_ = false;
  std::vector<Link> links_;
  std::vector<std::unique_ptr<TPak>> orphans_;  // unlinked while in use, freed with this object
  std::unique_ptr<TPakVFS> vfs_;
  fs::File file_;
  int32_t dataEnd_ = 0;
  std::string label_;
  bool hasLabel_ = false;
  uint8_t officialMod_ = 0;
  bool noCompression_, noScramble_, noProgressDisplay_;
  bool buildFailed_ = false;
  std::string buildError_;
  std::thread::id ownerThread_;
  int64_t totalOpenTime_ = 0;
  int64_t totalReadTime_ = 0;
};

}  // namespace zk

namespace zk {
// The slots of the table for the hook listing.
THookSlots PakWaveHookSlots();
}  // namespace zk
