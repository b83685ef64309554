/*
 * Takes further archives into an open one and lets them go again. AddPakFile searches the folders
 * for the archive, opens it as a TPak of its own and merges copies of its records into the host's
 * sorted entry list; RemovePakFile undoes this when the last reference goes. The link owns the
 * opened archive, and the copied records point to it through LinkedPak, which is also how they are
 * picked out on removal. An archive found on the game disc normally passes through the copy cache,
 * whose list decides which copies are kept.
 */
#include "engine/foundation/PPakLink.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <mutex>

namespace zk {
namespace {

MissingArchiveHandler g_missingHandler = nullptr;

std::mutex& DiscMutex() {
  static std::mutex m;
  return m;
}
// Tells a list that was set to empty, which means no disc is searched for, from one never set,
// which means the default roots.
bool g_discRootsSet = false;
std::vector<std::string> g_discRoots;

std::vector<std::string> DefaultDiscRoots() {
  std::vector<std::string> bases;
  const char* user = std::getenv("USER");
  if (user && *user) {
    bases.push_back(std::string("/media/") + user + "/");
    bases.push_back(std::string("/run/media/") + user + "/");
  }
  bases.push_back("/media/");
  bases.push_back("/mnt/");
  std::vector<std::string> roots;
  for (const auto& base : bases) {
    std::vector<fs::DirItem> items;
    if (!fs::ListDir(base, items)) continue;
    for (const auto& item : items)
      if (item.info.isDir) roots.push_back(base + item.name + "/");
  }
  return roots;
}

// Brings the list of the copy cache up to date with name + ".ZKP" as the most recent archive, and
// deletes the files of the cache that the list no longer holds.
void UpdateCacheList(const std::string& name) {
  const std::string cache = fs::GameFolder() + kCDCacheFolder;
  const std::string listPath = cache + kCDCacheList;
  std::vector<std::string> lines;
  std::vector<uint8_t> raw;
  if (fs::ReadWholeFile(listPath, raw)) {
    std::string line;
    for (uint8_t c : raw) {
      // CR and LF each end a line and empty lines are dropped, so CR LF works as one break.
      if (c == '\r' || c == '\n') {
        if (!line.empty()) lines.push_back(line);
        line.clear();
      } else {
        line += static_cast<char>(c);
      }
    }
    if (!line.empty()) lines.push_back(line);
  }
  const std::string file = name + ".ZKP";
  // The new name counts towards kCDCacheSize, so at most five earlier ones stay: with A to F
  // listed and G added, G and A to E are kept and F is deleted below.
  std::vector<std::string> kept{file};
  for (const auto& l : lines)
    if (!fs::SameFileName(l, file) && fs::FileExists(cache + l) && kept.size() < kCDCacheSize) kept.push_back(l);
  // The list file is not among the kept names, so this pass deletes it too; it has to be written
  // after the loop.
  std::vector<fs::DirItem> items;
  if (fs::ListDir(cache, items)) {
    for (const auto& item : items) {
      if (item.info.isDir) continue;
      bool listed = false;
      for (const auto& k : kept) listed = listed || fs::SameFileName(k, item.name);
      if (!listed) fs::RemoveFile(cache + item.name);
    }
  }
  std::string text;
  for (const auto& k : kept) text += k + "\r\n";
  fs::WriteWholeFile(listPath, text.data(), text.size());
}

}  // namespace

void SetMissingArchiveHandler(MissingArchiveHandler handler) { g_missingHandler = handler; }

void SetDiscSearchRoots(const std::vector<std::string>& roots) {
  std::lock_guard<std::mutex> lock(DiscMutex());
  g_discRoots = roots;
  g_discRootsSet = true;
}

std::string FindDiscFolder() {
  std::vector<std::string> roots;
  {
    // The roots are copied so that the file checks below run without the lock.
    std::lock_guard<std::mutex> lock(DiscMutex());
    if (g_discRootsSet) roots = g_discRoots;
  }
  if (roots.empty() && !g_discRootsSet) roots = DefaultDiscRoots();
  for (const auto& root : roots) {
    std::string folder = fs::AddBackslash(root);
    if (fs::FileExists(folder + "am01.ZKP")) return folder;
  }
  return "";
}

bool AddPakFile(TPak& pak, const std::string& name, bool quiet) {
  auto link = std::find_if(pak.links_.begin(), pak.links_.end(),
                           [&](const TPak::Link& l) { return fs::SameFileName(l.name, name); });
  bool created = false;
  if (link == pak.links_.end()) {
    PakLog("\r\n" + pak.ownerName_ + "Link: Opening " + name + "\r\n");
    const std::string game = fs::GameFolder();
    const std::string cache = game + kCDCacheFolder;
    bool copyAllowed = true;
    std::string folder;
    // An absolute name is the archive's own path: it is looked for there only.
    const bool absolute = fs::IsAbsolute(name);
    if (absolute && !fs::FileExists(name + ".ZKP")) {
      if (quiet) return false;
      throw EPakFatal("File not found: " + name + ".ZKP");
    }
    // A pass that copies the archive from the disc starts another, which then finds the copy in
    // the cache. In a call that is not quiet, only success or an exception ends the search, so a
    // handler that wants to give up must throw.
    while (!absolute) {
      const std::string folders[4] = {game + "Disk2\\", game, cache, FindDiscFolder()};
      bool copied = false;
      for (int i = 0; i < 4 && folder.empty(); ++i) {
        if (folders[i].empty()) continue;  // no disc: nothing to look at
        if (!fs::FileExists(folders[i] + name + ".ZKP")) continue;
        // One copy is tried per call; after that, an archive found only on the disc is used from
        // there. DATA5 is always opened from the disc directly.
        if (i == 3 && copyAllowed && fs::UpperCase(name) != "DATA5") {
          copyAllowed = false;
          const std::string target = cache + name + ".ZKP";
          // The name may contain folders, so the folder is cut from the whole target path.
          const size_t cut = target.find_last_of("\\/");
          fs::ForceDirs(target.substr(0, cut));
          copied = fs::CopyFile(folders[i] + name + ".ZKP", target);
          continue;
        }
        if (i == 2) UpdateCacheList(name);
        folder = folders[i];
      }
      if (!folder.empty()) break;
      if (copied) continue;
      if (quiet) return false;
      if (!g_missingHandler) throw EPakFatal("File not found: " + game + name + ".ZKP");
      g_missingHandler(name);
    }

    auto linked = std::make_unique<TPak>("newpak in AddPakFile", "", "|" + folder + name);
    linked->SetOwnerThread(pak.ownerThread_);
    // The linked entries go before the entries of the same names, so they are the ones found.
    std::vector<TPak::Slot> added;
    added.reserve(linked->entries_.size());
    for (const auto& slot : linked->entries_) {
      // The copies leave the linked archive's own records untouched. The raw pointer stays valid
      // when the unique_ptr moves into links_, because the TPak itself does not move.
      auto copy = std::make_unique<TPakEntry>(*slot.record);
      copy->LinkedPak = linked.get();
      added.push_back(TPak::Slot{slot.key, std::move(copy)});
    }
    std::vector<TPak::Slot> merged;
    merged.reserve(added.size() + pak.entries_.size());
    // On equal keys std::merge takes from its first range first, so the argument order matters,
    // and both lists must be sorted by key. Linked B, C and host A, B give A, linked B, host B, C.
    std::merge(std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()),
               std::make_move_iterator(pak.entries_.begin()), std::make_move_iterator(pak.entries_.end()),
               std::back_inserter(merged), [](const TPak::Slot& a, const TPak::Slot& b) { return a.key < b.key; });
    pak.entries_.swap(merged);
    // The count starts at 0 because the common increment below raises it to 1.
    pak.links_.push_back(TPak::Link{name, 0, std::move(linked)});
    link = std::prev(pak.links_.end());
    created = true;
  }
  if (link->count > 0)
    PakLog("\r\n" + pak.ownerName_ + "Link: Increasing reference counter for " + name + "\r\n");
  ++link->count;
  return created;
}

void RemovePakFile(TPak& pak, const std::string& name) {
  auto link = std::find_if(pak.links_.begin(), pak.links_.end(),
                           [&](const TPak::Link& l) { return fs::SameFileName(l.name, name); });
  if (link == pak.links_.end()) return;
  if (link->count > 1) {
    --link->count;
    PakLog("\r\n" + pak.ownerName_ + "Unlink: Decreasing reference counter for " + name + "\r\n");
    return;
  }
  const TPak* linked = link->pak.get();
  // The check covers all records of the link before anything is changed, so the exception leaves
  // list and link whole.
  for (auto it = pak.entries_.rbegin(); it != pak.entries_.rend(); ++it)
    if (it->record->LinkedPak == linked && pak.IsOpenName(it->record->Name))
      throw EPakError("Cannot unlink pak file \"" + linked->ArchivePath() + "\" because one of its files (" +
                      it->record->Name + ") is currently in use");
  PakLog("\r\n" + pak.ownerName_ + "Unlink: Closing " + name + "\r\n");
  // The records must go first: erasing the link destroys the archive they point to.
  std::erase_if(pak.entries_, [&](const TPak::Slot& s) { return s.record->LinkedPak == linked; });
  pak.links_.erase(link);
}

}  // namespace zk
