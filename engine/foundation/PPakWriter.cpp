/*
 * Builds a new archive or updates an old one. Builder::Run first plans the content, deciding for
 * each file whether its old record can be kept, and stops there if nothing has changed. Write then
 * encodes the remaining files into a temporary file, adds directory, trailer and tag, and renames
 * it over the archive, so a failure before that leaves the old one in place. An update copies the
 * old data area unchanged to the front, which keeps old offsets valid but also carries along data
 * that no record names any more.
 */
#include "engine/foundation/PPakWriter.h"

#include "engine/foundation/PPak.h"
#include "platform/fs/FileSystem.h"

#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <map>
#include <set>
#include <random>

namespace zk {

// When set, AddFileToArchive leaves out files whose path contains PLOCHA_C.WAV in upper or lower
// case.
bool SkipPlochaSwitch = false;

PakBuildLists& GlobalPakBuildLists() {
  static PakBuildLists lists;
  return lists;
}

PakBuildDefaults& GlobalPakBuildDefaults() {
  static PakBuildDefaults defaults;
  return defaults;
}

namespace {

// The steady clock is good for intervals only; a change of the system time does not disturb the
// progress interval.
int64_t WriterNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Entry names are compared in this form, so "snd/a.wav" and "SND\A.WAV" count as the same entry.
std::string EntryKey(const std::string& name) {
  std::string key = fs::UpperCase(name);
  for (char& c : key)
    if (c == '/') c = '\\';
  return key;
}

// Compares the fields that are stored in the file; LinkedPak and PlainFile exist in memory only
// and are left out.
bool SameRecord(const TPakEntry& a, const TPakEntry& b) {
  return a.Name == b.Name && a.Kind == b.Kind && a.Date == b.Date && a.StoredSize == b.StoredSize &&
         a.FullSize == b.FullSize && a.Offset == b.Offset && a.Marker == b.Marker;
}

// One file that goes into the new archive: either an old record kept as it is, or a file to read.
struct Planned {
  TPakEntry record;
  std::string path;
  bool reuse = false;
};

// Serves a single Run, since plan, names and result collect in its members. It holds the settings
// by reference, so they must outlive it.
class Builder {
 public:
  Builder(const TPakBuildSettings& settings, bool update) : s_(settings), update_(update) {}

  TPakBuildResult Run() {
    // Used both to keep the archive from being packed into itself and as the target of the final
    // rename.
    archiveNative_ = fs::NativePath(s_.ArchivePath);
    PakDirectory old;
    if (update_) {
      fs::File oldFile;
      if (oldFile.Open(s_.ArchivePath, fs::File::ReadOnly)) {
        old = ReadDirectory(s_.ArchivePath, oldFile.Size(),
                            [](void* c, int64_t p, void* b, int64_t n) { return static_cast<fs::File*>(c)->ReadAt(p, b, n); },
                            &oldFile);
        // If two old entries share a key, the later one is the one found.
        for (size_t i = 0; i < old.Entries.size(); ++i) oldByName_[EntryKey(old.Entries[i].Name)] = i;
      } else {
        // Without an old archive to open, the update goes on as a fresh build.
        update_ = false;
      }
    }
    oldEntries_ = &old.Entries;

    // Which files go in, and which of them keep their old data.
    if (fs::SameFileName(s_.BaseFolder, kPakListMarker)) {
      // Each listed folder or file brings its own base, the part cut from its path to form the
      // entry name, so base_ must be set before each call.
      for (const auto& [folder, base] : s_.Lists.Folders) {
        base_ = Folder(base);
        AddFolderToArchive(Folder(folder));
      }
      for (const auto& [file, base] : s_.Lists.Files) {
        fs::FileInfo info;
        if (!fs::GetInfo(file, info) || info.isDir) continue;
        base_ = Folder(base);
        AddFileToArchive(fs::ExpandPath(file), info.dosDate, info.size);
      }
    } else if (s_.BaseFolder != "\\") {
      // A base folder of just a backslash adds no files; an update can then still change the label
      // or keep the old entries.
      base_ = Folder(s_.BaseFolder);
      AddFolderToArchive(base_);
    }

    // The entries the build does not name stay, with their data.
    if (update_ && s_.KeepOtherEntries)
      for (size_t i = 0; i < old.Entries.size(); ++i)
        if (!named_.count(EntryKey(old.Entries[i].Name))) {
          Planned p;
          p.record = old.Entries[i];
          p.reuse = true;
          plan_.push_back(std::move(p));
        }

    // A label that is not set is taken over from the old archive, or is empty in a fresh build.
    const std::string label = (s_.Label ? *s_.Label : old.Label).substr(0, kPakMaxLabel);
    const uint8_t official = s_.OfficialMod ? *s_.OfficialMod : old.OfficialMod;

    // Nothing changed: the archive stays as it is.
    if (update_ && label == old.Label && official == old.OfficialMod && plan_.size() == old.Entries.size()) {
      // Records are compared place by place, so a different order alone is enough to have the
      // archive written again.
      bool same = true;
      for (size_t i = 0; i < plan_.size() && same; ++i)
        same = plan_[i].reuse && SameRecord(plan_[i].record, old.Entries[i]);
      if (same) {
        result_.Reused = static_cast<int>(plan_.size());
        return result_;
      }
    }

    if (!Write(old, label, official)) {
      result_.Failed = true;
      return result_;
    }
    result_.Written = true;
    return result_;
  }

 private:
  // The separator at the end keeps prefix tests to whole folder names: "Snd\" does not match
  // "Snd2\".
  static std::string Folder(const std::string& folder) { return fs::ExpandPath(fs::AddBackslash(folder)); }

  void Progress(const std::string& text) {
    if (s_.Progress) s_.Progress(text);
  }

  void AddFolderToArchive(const std::string& folder) {
    // A '^' anywhere in the path leaves out the folder with all its subfolders.
    if (folder.find('^') != std::string::npos) return;
    for (const std::string& skip : s_.SkipFolders)
      if (fs::FileNameStartsWith(folder, Folder(skip))) return;
    const int64_t now = WriterNowMs();
    // Folders are reported at most once in 100 ms, which keeps a large tree from flooding the
    // callback.
    if (now - lastProgress_ > 100) {
      Progress("Processing directory: " + folder);
      lastProgress_ = now;
    }
    std::vector<fs::DirItem> items;
    if (!fs::ListDir(folder, items)) return;
    // Subfolders wait until the files of this folder are planned, so a folder's own files come
    // before those below it.
    std::vector<std::string> subfolders;
    for (const auto& item : items) {
      if (item.info.isDir)
        subfolders.push_back(item.name);
      else
        AddFileToArchive(folder + item.name, item.info.dosDate, item.info.size);
    }
    for (const auto& sub : subfolders) AddFolderToArchive(folder + sub + "\\");
  }

  void AddFileToArchive(const std::string& path, uint32_t date, int64_t size) {
    if (fs::NativePath(path) == archiveNative_) return;
    if (SkipPlochaSwitch && fs::UpperCase(path).find("PLOCHA_C.WAV") != std::string::npos) return;
    if (size > INT32_MAX) return;  // cannot be described by a record
    std::string name;
    // With the base "C:\Game\", the file "C:\Game\Snd\a.wav" becomes "Snd\a.wav"; a file outside
    // the base keeps its path, cut to 255 characters.
    if (fs::FileNameStartsWith(path, base_)) name = path.substr(base_.size());
    else name = path.substr(0, 255);
    for (char& c : name)
      if (c == '/') c = '\\';
    Planned p;
    p.path = path;
    if (update_) {
      // Noted even if the file has changed; otherwise KeepOtherEntries would bring the old record
      // back beside the new one.
      named_.insert(EntryKey(name));
      auto it = oldByName_.find(EntryKey(name));
      if (it != oldByName_.end()) {
        const TPakEntry& o = (*oldEntries_)[it->second];
        // The size is compared first, so SameContents is asked only about files of equal size.
        // Where it is set, the date plays no part.
        const bool same = s_.SameContents ? o.FullSize == size && s_.SameContents(o, path)
                                          : o.FullSize == size && o.Date == date;
        if (same) {
          p.record = o;
          p.reuse = true;
          plan_.push_back(std::move(p));
          return;
        }
      }
    }
    // This comes after the reuse test, so in an update a file with '^' in its path keeps its
    // unchanged entry, while a new or changed one is left out.
    if (path.find('^') != std::string::npos) return;
    // Kind, sizes and offset are filled in by Write, as they are known only after encoding.
    p.record.Marker = kPakMarker;
    p.record.Name = name;
    p.record.Date = date;
    plan_.push_back(std::move(p));
  }

  // Encodes one file by its extension.
  void Encode(const std::string& path, std::vector<uint8_t>& data, uint8_t& kind) {
    // WAV files go through the wave hooks and are stored as they are if that fails. For other
    // files compression comes before scrambling: by default the kind is 2, with NoCompression 3,
    // and with NoScramble as well 0.
    const std::string upper = fs::UpperCase(path);
    const bool wave = upper.size() >= 4 && upper.compare(upper.size() - 4, 4, ".WAV") == 0;
    if (wave) {
      const PakWaveHooks& hooks = GetPakWaveHooks();
      std::vector<uint8_t> entry;
      // encodeAt is preferred; if it is set and fails, encode is not tried.
      const bool ok = hooks.encodeAt ? hooks.encodeAt(data, path, entry) : hooks.encode ? hooks.encode(data, entry) : false;
      if (ok) {
        data.swap(entry);
        kind = PakWave;
      } else {
        kind = PakStored;
      }
    } else if (!s_.NoCompression) {
      data = CompressLevel9(data.data(), data.size());
      // The checksum is mixed into the deflated bytes, so a reader has to undo it before
      // inflating.
      MixChecksum(data.data(), data.size());
      kind = PakCompressed;
    } else if (!s_.NoScramble) {
      ScrambleBlock(data.data(), data.data(), data.size());
      kind = PakScrambled;
    } else {
      kind = PakStored;
    }
  }

  bool Fail(const std::string& message) {
    result_.Error = message;
    return false;
  }

  bool Write(const PakDirectory& old, const std::string& label, uint8_t official) {
    // The temporary file lies beside the archive, so the rename at the end stays within one
    // folder.
    const std::string temp = archiveNative_ + ".~" + std::to_string(::getpid());
    fs::File out;
    for (;;) {
      if (out.OpenNative(temp, fs::File::Create)) break;
      const std::string message = "Unable to create file:\"" + s_.ArchivePath +
                                  "\", file may be in use or drive is write protected...";
      // Without a callback the answer is Abort, which throws; Ignore ends the build with a failed
      // result, and any other answer tries again.
      const PakProblemAnswer answer = s_.OnProblem ? s_.OnProblem(message) : PakProblemAnswer::Abort;
      if (answer == PakProblemAnswer::Abort) throw EPakFatal(message);
      if (answer == PakProblemAnswer::Ignore) return Fail(message);
    }
    // Deletes the temporary file on every way out, exceptions from hooks and callbacks included,
    // until keep is set.
    struct TempGuard {
      const std::string& path;
      bool keep = false;
      ~TempGuard() {
        if (!keep) ::unlink(path.c_str());
      }
    } guard{temp};

    const std::string diskFull = "\r\nThe archive has not been changed.";
    int64_t position = 0;
    if (update_ && old.DataEnd > 0) {
      // The data of the old archive up to its directory, so that kept records stay valid.
      fs::File in;
      if (!in.Open(s_.ArchivePath, fs::File::ReadOnly)) return Fail("Cannot open " + s_.ArchivePath);
      std::vector<uint8_t> chunk(1 << 20);
      while (position < old.DataEnd) {
        // The last piece is cut to what is left: for a DataEnd of 2,500,000, two pieces of
        // 1,048,576 bytes are followed by one of 402,848. The position then stands at the offset
        // of the first new file.
        const int64_t n = std::min<int64_t>(static_cast<int64_t>(chunk.size()), old.DataEnd - position);
        if (in.ReadAt(position, chunk.data(), n) != n) return Fail("Cannot open " + s_.ArchivePath);
        if (out.Write(chunk.data(), n) != n)
          return Fail("Disk full, cannot update " + s_.ArchivePath + diskFull);
        position += n;
      }
    }

    std::vector<TPakEntry> records;
    records.reserve(plan_.size());
    for (Planned& p : plan_) {
      if (p.reuse) {
        records.push_back(p.record);
        ++result_.Reused;
        continue;
      }
      std::vector<uint8_t> data;
      if (!fs::ReadWholeFile(p.path, data) || data.size() > INT32_MAX) continue;
      Progress("Adding: " + p.path);
      // Taken before Encode, which replaces the content with its stored form.
      const int32_t fullSize = static_cast<int32_t>(data.size());
      uint8_t kind = PakStored;
      Encode(p.path, data, kind);
      const int64_t stored = static_cast<int64_t>(data.size());
      const std::string cannotAdd = "Disk full, cannot add " + p.path + " to " + s_.ArchivePath + diskFull;
      // Offsets are signed 32-bit, so the end of the data is checked before anything is written.
      if (position + stored > INT32_MAX || out.Write(data.data(), stored) != stored) {
        if (s_.OnWarning) s_.OnWarning(cannotAdd);
        return Fail(cannotAdd);
      }
      p.record.Kind = kind;
      p.record.StoredSize = static_cast<int32_t>(stored);
      p.record.FullSize = fullSize;
      // The offset is the position before this entry's bytes: 300 bytes stored at 1,000 move the
      // next entry to 1,300.
      p.record.Offset = static_cast<int32_t>(position);
      position += stored;
      records.push_back(p.record);
      ++result_.Added;
    }

    // Directory, trailer and tag.
    std::vector<uint8_t> directory(records.size() * kPakEntrySize);
    // The records lie side by side: three of them take 456 bytes, and the third starts at 304.
    for (size_t i = 0; i < records.size(); ++i) PackEntryRecord(records[i], directory.data() + i * kPakEntrySize);
    const std::vector<uint8_t> packed = CompressLevel9(directory.data(), directory.size());
    DirectoryTrailer trailer;
    trailer.PackedSize = static_cast<int32_t>(packed.size());
    trailer.UnpackedSize = static_cast<int32_t>(directory.size());
    trailer.EntryCount = static_cast<int32_t>(records.size());
    uint8_t rawTrailer[kPakTrailerSize];
    PackTrailer(trailer, rawTrailer);
    std::random_device random;
    // Both ends are included, so each label parameter is drawn from 2 to 6.
    std::uniform_int_distribution<int> param(2, 6);
    const uint8_t p1 = static_cast<uint8_t>(param(random));
    const uint8_t p2 = static_cast<uint8_t>(param(random));
    const std::vector<uint8_t> tag = MakeTag(label, official, p1, p2);
    const std::string failed = "Disk full, cannot write " + s_.ArchivePath + diskFull;
    if (position + static_cast<int64_t>(packed.size()) > INT32_MAX) return Fail(failed);
    // The order is fixed by the format. Sync comes last, so the data is flushed before the rename
    // puts the file in the archive's place.
    if (out.Write(packed.data(), static_cast<int64_t>(packed.size())) != static_cast<int64_t>(packed.size()) ||
        out.Write(rawTrailer, kPakTrailerSize) != static_cast<int64_t>(kPakTrailerSize) ||
        out.Write(tag.data(), static_cast<int64_t>(tag.size())) != static_cast<int64_t>(tag.size()) || !out.Sync()) {
      if (s_.OnWarning) s_.OnWarning(failed);
      return Fail(failed);
    }
    out.Close();
    if (!fs::RenameReplace(temp, archiveNative_)) return Fail("Unable to create file:\"" + s_.ArchivePath + "\"");
    // The temporary name is gone after the rename, so the guard has nothing left to delete.
    guard.keep = true;
    return true;
  }

  const TPakBuildSettings& s_;
  bool update_;
  std::string archiveNative_;
  std::string base_;
  std::map<std::string, size_t> oldByName_;
  std::set<std::string> named_;  // the entry keys of the files the build takes
  // Points into the directory that is local to Run and is valid only while Run is active.
  const std::vector<TPakEntry>* oldEntries_ = nullptr;
  std::vector<Planned> plan_;
  // Far enough below zero that the first folder is reported at once.
  int64_t lastProgress_ = -1000;
  TPakBuildResult result_;
};

}  // namespace

TPakBuildResult BuildArchive(const TPakBuildSettings& settings, bool update) {
  Builder builder(settings, update);
  return builder.Run();
}

}  // namespace zk

namespace zk {

// Every slot of the table and whether it is filled.
THookSlots PakBuildDefaultSlots() {
  // SkipFolders is a list, so its slot counts as filled once it holds a folder.
  const auto& h = GlobalPakBuildDefaults();
  return {
      {"OnProblem", HookSet(h.OnProblem)},
      {"OnWarning", HookSet(h.OnWarning)},
      {"SkipFolders", !h.SkipFolders.empty()},
  };
}

}  // namespace zk
