/*
 * Stores named values under backslash-separated keys, either in memory or in one text file per
 * key. Paths and names are folded to lower case before every lookup, so spelling in another case
 * finds the same entry. The file store caches nothing: a read parses the whole file, and a write
 * loads it, changes one entry and replaces the file. Each store guards its work with its own
 * mutex, while a separate mutex guards the process-wide store, which is made on first use.
 */
#include "platform/settings/settings.h"

#include "platform/fs/FileSystem.h"

#include <cstdint>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <unistd.h>

namespace zk::settings {
namespace {

// Folds ASCII letters only, whatever the locale; bytes from 0x80 up stay as they are, so accented
// letters still differ by case.
std::string Fold(const std::string& s) {
  std::string r = s;
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

// Empty elements are kept, so that IsValidKeyPath can refuse them: an empty path gives one empty
// element, and "A\" gives "A" and "".
std::vector<std::string> Elements(const std::string& keyPath) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : keyPath) {
    if (c == '\\') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  parts.push_back(cur);
  return parts;
}

// Names and data are written with %XX for every byte that would break the line format.
std::string Escape(const std::string& s, bool isName) {
  static const char* hex = "0123456789ABCDEF";
  std::string r;
  for (unsigned char c : s) {
    // The percent sign is escaped so that Unescape can reverse the result. "=" matters only in
    // names, because LoadFile splits a line at its first one: the name "a=b" is written "a%3Db".
    if (c < 0x20 || c == 0x7F || c == '%' || (isName && c == '=')) {
      r += '%';
      r += hex[c >> 4];
      r += hex[c & 15];
    } else {
      r += static_cast<char>(c);
    }
  }
  return r;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string Unescape(const std::string& s) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    // A percent sign without two hex digits behind it is kept as it stands. "%3D" gives 3 * 16 +
    // 13 = 61, which is "=".
    if (s[i] == '%' && i + 2 < s.size()) {
      const int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        r += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    r += s[i];
  }
  return r;
}

using ValueMap = std::map<std::string, std::pair<std::string, std::string>>;  // folded -> (name, data)

bool LoadFile(const std::string& file, ValueMap& values) {
  // Regular files only: a FIFO of that name would block the read.
  std::string text, why;
  if (!fs::ReadRegularFile(file, SIZE_MAX, text, why)) return false;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // Dropping a carriage return loses no data, since Escape writes one that belongs to a value as
    // %0D.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = Unescape(line.substr(0, eq));
    // The folded name is the map key and the name as written is kept beside it for saving. When a
    // name occurs twice, the later line wins.
    values[Fold(name)] = {name, Unescape(line.substr(eq + 1))};
  }
  return true;
}

bool SaveFile(const std::string& file, const ValueMap& values) {
  std::ostringstream out;
  for (const auto& [folded, nv] : values) out << Escape(nv.first, true) << '=' << Escape(nv.second, false) << '\n';
  // The temporary file lies in the same folder, so the rename stays within one file system and a
  // reader finds either the old file or the new one. The process id keeps two processes off each
  // other's temporary file.
  const std::string tmp = file + ".tmp" + std::to_string(getpid());
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    const std::string text = out.str();
    f.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Flushing brings a write error, such as a full disk, to light before the old file is
    // replaced.
    f.flush();
    if (!f) {
      f.close();
      std::remove(tmp.c_str());
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

std::mutex g_storeMutex;
std::unique_ptr<Store> g_store;

}  // namespace

bool IsValidKeyPath(const std::string& keyPath) {
  for (const auto& e : Elements(keyPath)) {
    // Elements become folder and file names below the root, so "..", "." or a slash could lead to
    // a place outside the key's own path.
    if (e.empty() || e == "." || e == ".." || e.find('/') != std::string::npos) return false;
    for (unsigned char c : e)
      if (c < 0x20) return false;
  }
  return true;
}

bool MemoryStore::CreateKey(const std::string& keyPath) {
  if (!IsValidKeyPath(keyPath)) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  // The lookup alone inserts an empty key when it is missing and leaves the values of an existing
  // one untouched.
  keys_[Fold(keyPath)];
  return true;
}

std::optional<std::string> MemoryStore::Read(const std::string& keyPath, const std::string& name) {
  // The path needs no check here: CreateKey and Write refuse bad ones, so a bad path is simply not
  // found.
  std::lock_guard<std::mutex> lock(mutex_);
  auto k = keys_.find(Fold(keyPath));
  if (k == keys_.end()) return std::nullopt;
  auto v = k->second.find(Fold(name));
  if (v == k->second.end()) return std::nullopt;
  return v->second;
}

bool MemoryStore::Write(const std::string& keyPath, const std::string& name, const std::string& data) {
  if (!IsValidKeyPath(keyPath)) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  keys_[Fold(keyPath)][Fold(name)] = data;
  return true;
}

FileStore::FileStore(std::string rootFolder) : root_(std::move(rootFolder)) {}

std::string FileStore::FileOf(const std::string& keyPath) const {
  // Each key is one file named by its folded path; its parent keys are folders.
  std::filesystem::path p(root_);
  // "A\B\C" becomes a/b/c.settings below the root. Key "A\B" has its values in a/b.settings, next
  // to the folder a/b that holds its subkeys. Callers check the path first.
  const auto parts = Elements(Fold(keyPath));
  for (size_t i = 0; i + 1 < parts.size(); ++i) p /= parts[i];
  p /= parts.back() + ".settings";
  return p.string();
}

bool FileStore::CreateKey(const std::string& keyPath) {
  if (!IsValidKeyPath(keyPath)) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string file = FileOf(keyPath);
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
  if (ec) return false;
  // An existing file must be left alone, because saving the empty map over it would drop its
  // values.
  if (std::filesystem::exists(file, ec)) return true;
  return SaveFile(file, {});
}

std::optional<std::string> FileStore::Read(const std::string& keyPath, const std::string& name) {
  if (!IsValidKeyPath(keyPath)) return std::nullopt;
  std::lock_guard<std::mutex> lock(mutex_);
  ValueMap values;
  if (!LoadFile(FileOf(keyPath), values)) return std::nullopt;
  auto v = values.find(Fold(name));
  if (v == values.end()) return std::nullopt;
  return v->second.second;
}

bool FileStore::Write(const std::string& keyPath, const std::string& name, const std::string& data) {
  if (!IsValidKeyPath(keyPath)) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string file = FileOf(keyPath);
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
  if (ec) return false;
  ValueMap values;
  LoadFile(file, values);
  auto& slot = values[Fold(name)];
  // The name is replaced along with the data, so the file shows the spelling of the latest write.
  slot = {name, data};
  return SaveFile(file, values);
}

std::string DefaultRoot() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A variable that is set but empty counts as unset. With neither variable, the settings go to
  // the system's temporary folder.
  if (xdg && *xdg) return (std::filesystem::path(xdg) / "zerk").string();
  const char* home = std::getenv("HOME");
  if (home && *home) return (std::filesystem::path(home) / ".config" / "zerk").string();
  return (std::filesystem::temp_directory_path() / "zerk-settings").string();
}

Store& CurrentStore() {
  std::lock_guard<std::mutex> lock(g_storeMutex);
  if (!g_store) g_store = std::make_unique<FileStore>(DefaultRoot());
  return *g_store;
}

void SetStore(std::unique_ptr<Store> store) {
  std::lock_guard<std::mutex> lock(g_storeMutex);
  // The old store is destroyed here, so references from CurrentStore must no longer be in use.
  // After a null store, the next CurrentStore makes the default file store again.
  g_store = std::move(store);
}

}  // namespace zk::settings
