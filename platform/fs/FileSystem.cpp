/*
 * Maps Windows-style names onto the native file system and does the file work behind them. A path
 * first passes ExpandPath, which puts a relative name under the game folder and folds dots, then
 * NativePath, which matches each element on disk without regard to case; the result goes to the
 * system call. ReadRegularFile and File::OpenNative skip that mapping and take a native path. The
 * game folder is state shared by the whole process, so a relative name resolved before
 * SetGameFolder refers to the earlier folder. File owns one descriptor, with -1 standing for
 * closed.
 */
#include "platform/fs/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <stdexcept>

namespace zk::fs {
namespace {

// A function-local static is built on first use, so the folder can be asked for even while other
// files' statics are being initialized.
std::mutex& FolderMutex() {
  static std::mutex m;
  return m;
}

// The empty text means that no folder has been set yet. Access it with FolderMutex held.
std::string& FolderValue() {
  static std::string folder;
  return folder;
}

std::string ProgramFolder() {
  char buffer[PATH_MAX];
  // readlink writes no terminating zero, so the text is built from the returned length.
  // "/opt/game/run" gives "/opt/game/", with the slash kept because ExpandPath appends names
  // directly.
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "./";
  std::string path(buffer, static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
// For comparing names: letters without case, and either separator.
char Fold(char c) { return c == '\\' ? '/' : Upper(c); }

// Empty elements are dropped: "a//b\" gives "a" and "b". The views point into the caller's text,
// which must outlive them.
void SplitElements(std::string_view path, std::vector<std::string_view>& parts) {
  size_t start = 0;
  // Running one step past the last character closes a final element that has no separator after
  // it.
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || IsSeparator(path[i])) {
      if (i > start) parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
}

// Folds "." and ".." of a list of elements; ".." at the root stays at the root.
std::vector<std::string_view> FoldDots(const std::vector<std::string_view>& parts) {
  // Serves as a stack: a, b, "..", c leaves a, c. This works on the text alone, so a symbolic link
  // before ".." is not followed.
  std::vector<std::string_view> out;
  for (auto p : parts) {
    if (p == ".") continue;
    if (p == "..") {
      if (!out.empty()) out.pop_back();
      continue;
    }
    out.push_back(p);
  }
  return out;
}

// stat follows symbolic links: a link to a folder counts as a folder, and a link whose target is
// gone counts as missing.
bool NativeStat(const std::string& native, struct stat& st) { return ::stat(native.c_str(), &st) == 0; }

FileInfo InfoFromStat(const struct stat& st) {
  FileInfo info;
  info.isDir = S_ISDIR(st.st_mode);
  info.size = static_cast<int64_t>(st.st_size);
  info.dosDate = DosDateFromTime(st.st_mtime);
  return info;
}

}  // namespace

const std::string& GameFolder() {
  std::lock_guard<std::mutex> lock(FolderMutex());
  std::string& folder = FolderValue();
  // The default is worked out only when nothing was set before the first call.
  if (folder.empty()) folder = ProgramFolder();
  return folder;
}

void SetGameFolder(const std::string& folder) {
  std::string value = folder.empty() ? std::string("./") : folder;
  for (char& c : value)
    if (c == '\\') c = '/';
  // back() needs a non-empty text, which the replacement of an empty folder above guarantees.
  if (value.back() != '/') value += '/';
  std::lock_guard<std::mutex> lock(FolderMutex());
  FolderValue() = value;
}

// The drive form needs its backslash: "C:\x" is absolute, while "C:x" and "C:/x" count as
// relative.
bool IsAbsolute(std::string_view path) {
  if (!path.empty() && path[0] == '/') return true;
  if (path.size() >= 3 && path[1] == ':' && path[2] == '\\') return true;
  return path.size() >= 2 && path[0] == '\\' && path[1] == '\\';
}

std::string AddBackslash(std::string_view path) {
  std::string out(path);
  if (out.empty() || !IsSeparator(out.back())) out += '\\';
  return out;
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Upper(c);
  return out;
}

bool FileNameStartsWith(std::string_view name, std::string_view prefix) {
  if (prefix.size() > name.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (Fold(name[i]) != Fold(prefix[i])) return false;
  return true;
}

bool SameFileName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && FileNameStartsWith(a, b);
}

// With the game folder "/opt/game/", "data\..\save\" becomes "/opt/game/save/". Nothing is looked
// up on disk, so the result need not exist.
std::string ExpandPath(std::string_view path) {
  std::string full;
  // Native paths are taken first because IsAbsolute accepts them too; what it accepts after this
  // test is a Windows form.
  if (!path.empty() && path[0] == '/') {
    full = std::string(path);
  } else if (IsAbsolute(path)) {
    return std::string(path);  // a Windows drive or share form: kept as written
  } else {
    full = GameFolder() + std::string(path);
  }
  std::vector<std::string_view> parts;
  SplitElements(full, parts);
  std::string out;
  for (auto p : FoldDots(parts)) {
    out += '/';
    out += p;
  }
  if (out.empty()) out = "/";
  // The split loses a trailing separator, so it is put back here, except at the root, which
  // already ends with one.
  if (!path.empty() && IsSeparator(path.back()) && out.back() != '/') out += '/';
  return out;
}

// Walks down from the root, settling one element at a time, since each folder must be known in its
// real case before it can be searched for the next.
std::string NativePath(std::string_view path) {
  if (IsAbsolute(path) && path[0] != '/') return std::string(path);  // names nothing here
  const std::string full = ExpandPath(path);
  std::vector<std::string_view> parts;
  SplitElements(full, parts);
  std::string out;
  bool searching = true;  // false once an element is missing: nothing below it can exist
  for (auto p : parts) {
    std::string candidate = out + "/" + std::string(p);
    struct stat st;
    // The name as written is tried first. This spares a folder scan in the usual case and lets an
    // exact match win when "Data" and "data" both exist; otherwise the first match readdir
    // delivers is taken.
    if (searching && !NativeStat(candidate, st)) {
      bool found = false;
      if (DIR* dir = ::opendir(out.empty() ? "/" : out.c_str())) {
        while (dirent* e = ::readdir(dir)) {
          if (SameFileName(e->d_name, p) && std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
            candidate = out + "/" + e->d_name;
            found = true;
            break;
          }
        }
        ::closedir(dir);
      }
      if (!found) searching = false;
    }
    out = std::move(candidate);
  }
  if (out.empty()) out = "/";
  if (full.size() > 1 && full.back() == '/' && out.back() != '/') out += '/';
  return out;
}

// On failure info keeps its previous content.
bool GetInfo(const std::string& path, FileInfo& info) {
  struct stat st;
  if (!NativeStat(NativePath(path), st)) return false;
  info = InfoFromStat(st);
  return true;
}

// Whatever is not a folder counts, devices and FIFOs included.
bool FileExists(const std::string& path) {
  FileInfo info;
  return GetInfo(path, info) && !info.isDir;
}

bool DirExists(const std::string& path) {
  FileInfo info;
  return GetInfo(path, info) && info.isDir;
}

bool ForceDirs(const std::string& path) {
  if (path.empty()) throw std::runtime_error("ForceDirectories failed");
  if (path.size() < 3 || DirExists(path)) return true;
  std::error_code ec;
  std::filesystem::create_directories(NativePath(path), ec);
  // The error code is not consulted: what counts is whether the folder is there now, so one made
  // by another process in the meantime is a success too.
  return DirExists(path);
}

bool ListDir(const std::string& path, std::vector<DirItem>& items) {
  items.clear();
  const std::string native = NativePath(path);
  DIR* dir = ::opendir(native.c_str());
  if (!dir) return false;
  while (dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    struct stat st;
    std::string full = native + (native.back() == '/' ? "" : "/") + e->d_name;
    // An entry that vanished since readdir, or a link without a target, is left out and does not
    // fail the listing.
    if (!NativeStat(full, st)) continue;
    items.push_back(DirItem{e->d_name, InfoFromStat(st)});
  }
  ::closedir(dir);
  // Names equal but for case, such as "a" and "A", are ordered by their exact bytes, so the order
  // does not hang on what readdir delivered.
  std::sort(items.begin(), items.end(), [](const DirItem& a, const DirItem& b) {
    const std::string ua = UpperCase(a.name), ub = UpperCase(b.name);
    return ua != ub ? ua < ub : a.name < b.name;
  });
  return true;
}

// Succeeds only if all bytes of the size seen at opening arrive; a file that shrinks in between
// gives false, whereas ReadRegularFile accepts the shorter content.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data) {
  File f;
  if (!f.Open(path, File::ReadOnly)) return false;
  const int64_t size = f.Size();
  if (size < 0) return false;
  data.resize(static_cast<size_t>(size));
  return size == 0 || f.ReadAt(0, data.data(), size) == size;
}

bool ReadRegularFile(const std::string& nativePath, size_t maxBytes, std::string& bytes, std::string& why,
                     bool* missing) {
  bytes.clear();
  if (missing) *missing = false;
  // O_NONBLOCK: opening a FIFO with no writer must not wait for one.
  const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (missing) *missing = errno == ENOENT;
    why = std::strerror(errno);
    return false;
  }
  // The open descriptor is examined, not the path, so the file checked is the one read even if the
  // name is replaced meanwhile.
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (!ok) why = std::strerror(errno);
  else if (!S_ISREG(st.st_mode)) ok = false, why = "it is not a regular file";
  else if (uint64_t(st.st_size) > maxBytes)
    ok = false, why = "it is larger than " + std::to_string(maxBytes) + " bytes";
  if (ok) {
    // Memory is taken only after the size has passed the limit.
    bytes.resize(size_t(st.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += size_t(n);
    }
    // A file that shrank while it was read is taken as it was read; one that grew is cut at
    // the size it had.
    bytes.resize(got);
  }
  ::close(fd);
  if (!ok) bytes.clear();
  return ok;
}

// True only when every byte was written. Create empties an existing file at opening, so its old
// content is gone even if the write then fails.
bool WriteWholeFile(const std::string& path, const void* data, size_t size) {
  File f;
  if (!f.Open(path, File::Create)) return false;
  return f.Write(data, static_cast<int64_t>(size)) == static_cast<int64_t>(size);
}

bool RemoveFile(const std::string& path) { return ::unlink(NativePath(path).c_str()) == 0; }

// Since the target is mapped too, renaming onto "Save.DAT" replaces an existing "save.dat" and
// does not put a second file beside it.
bool RenameReplace(const std::string& source, const std::string& target) {
  return ::rename(NativePath(source).c_str(), NativePath(target).c_str()) == 0;
}

bool CopyFile(const std::string& source, const std::string& target) {
  std::error_code ec;
  std::filesystem::copy_file(NativePath(source), NativePath(target),
                             std::filesystem::copy_options::overwrite_existing, ec);
  return !ec;
}

// Sets the access time along with the write time, both to whole seconds.
bool SetFileDate(const std::string& path, uint32_t dosDate) {
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = TimeFromDosDate(dosDate);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  return ::utimensat(AT_FDCWD, NativePath(path).c_str(), times, 0) == 0;
}

uint32_t DosDateFromTime(time_t t) {
  struct tm tm;
  if (!localtime_r(&t, &tm) || tm.tm_year < 80) return (1u << 5) | 1u;  // 1980-01-01, the first DOS date
  // The year field has 7 bits counted from 1980, so 2107 (207 - 80 = 127) is the last year that
  // fits.
  if (tm.tm_year > 207) tm.tm_year = 207;
  // Example: 2024-03-15 14:30:20 local time gives the date 44<<9 | 3<<5 | 15 = 0x586F and the time
  // 14<<11 | 30<<5 | 10 = 0x73CA, together 0x586F73CA. Seconds are stored halved, so an odd second
  // comes back as the even one below it.
  const uint32_t date = (static_cast<uint32_t>(tm.tm_year - 80) << 9) | (static_cast<uint32_t>(tm.tm_mon + 1) << 5) |
                        static_cast<uint32_t>(tm.tm_mday);
  const uint32_t time = (static_cast<uint32_t>(tm.tm_hour) << 11) | (static_cast<uint32_t>(tm.tm_min) << 5) |
                        static_cast<uint32_t>(tm.tm_sec / 2);
  return (date << 16) | time;
}

// Fields out of range are not refused, as mktime normalizes them: 0 has month 0 and day 0 and
// becomes 30 November 1979.
time_t TimeFromDosDate(uint32_t dosDate) {
  struct tm tm {};
  const uint32_t date = dosDate >> 16, time = dosDate & 0xFFFFu;
  tm.tm_year = static_cast<int>((date >> 9) & 0x7F) + 80;
  tm.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
  tm.tm_mday = static_cast<int>(date & 0x1F);
  tm.tm_hour = static_cast<int>((time >> 11) & 0x1F);
  tm.tm_min = static_cast<int>((time >> 5) & 0x3F);
  tm.tm_sec = static_cast<int>(time & 0x1F) * 2;
  // Lets mktime find out whether daylight saving time applied on that date.
  tm.tm_isdst = -1;
  return mktime(&tm);
}

File::~File() { Close(); }

// The source must give up the descriptor, or its destructor would close it under the new owner.
File::File(File&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

File& File::operator=(File&& other) noexcept {
  // Without this test a self-move would close the file and lose it.
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

bool File::Open(const std::string& path, Mode mode) { return OpenNative(NativePath(path), mode); }

bool File::OpenNative(const std::string& nativePath, Mode mode) {
  // A handle can be reused; the earlier file is closed even if the new one fails to open.
  Close();
  int flags = O_CLOEXEC;
  switch (mode) {
    case ReadOnly: flags |= O_RDONLY; break;
    case ReadWrite: flags |= O_RDWR; break;
    case Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
  }
  // A file opened for reading only is a regular file: a FIFO without a writer would wait for one,
  // so the open does not block and anything but a regular file is refused.
  const bool reading = mode == ReadOnly;
  // The permissions matter only when Create makes a new file, and the process umask narrows them
  // further.
  fd_ = ::open(nativePath.c_str(), flags | (reading ? O_NONBLOCK | O_NOCTTY : 0), 0644);
  if (fd_ < 0) return false;
  struct stat st;
  if (::fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode) || (reading && !S_ISREG(st.st_mode))) {
    Close();
    return false;
  }
  // Non-blocking mode was wanted for the open alone, so later reads run in the ordinary mode.
  if (reading) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  return true;
}

void File::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// One read may deliver less than asked or be interrupted by a signal, hence the loop. A result
// below count means that the end of the file or an error stopped it.
int64_t File::Read(void* buffer, int64_t count) {
  if (fd_ < 0 || count < 0) return -1;
  int64_t done = 0;
  auto* p = static_cast<char*>(buffer);
  while (done < count) {
    const ssize_t n = ::read(fd_, p + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

// Compare the result with count, as WriteWholeFile does: a full disk can stop the loop after part
// of the data.
int64_t File::Write(const void* buffer, int64_t count) {
  if (fd_ < 0 || count < 0) return -1;
  int64_t done = 0;
  const auto* p = static_cast<const char*>(buffer);
  while (done < count) {
    const ssize_t n = ::write(fd_, p + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t File::ReadAt(int64_t position, void* buffer, int64_t count) const {
  if (fd_ < 0 || count < 0 || position < 0) return -1;
  int64_t done = 0;
  auto* p = static_cast<char*>(buffer);
  while (done < count) {
    // pread leaves the file position alone, so this can be mixed with Read and Seek.
    const ssize_t n = ::pread(fd_, p + done, static_cast<size_t>(count - done), position + done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t File::Seek(int64_t offset, int origin) {
  if (fd_ < 0) return -1;
  // An unknown origin becomes -1 and is refused before lseek sees it.
  const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
  if (whence < 0) return -1;
  const off_t r = ::lseek(fd_, static_cast<off_t>(offset), whence);
  return r < 0 ? -1 : static_cast<int64_t>(r);
}

int64_t File::Size() const {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

// Can also lengthen the file, the new part reading as zeros; the current position does not move.
bool File::Truncate(int64_t size) { return fd_ >= 0 && ::ftruncate(fd_, static_cast<off_t>(size)) == 0; }

bool File::Sync() { return fd_ >= 0 && ::fsync(fd_) == 0; }

// The process id separates processes and the atomic counter separates threads and calls: tag "t"
// in process 4711 first gives "/tmp/zk_t_4711_0/".
std::string MakeTempFolder(const std::string& tag) {
  static std::atomic<int> counter{0};
  const char* base = std::getenv("TMPDIR");
  std::string root = (base && *base) ? base : "/tmp";
  if (root.back() != '/') root += '/';
  for (;;) {
    std::string path = root + "zk_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    // mkdir both tests and creates in one step, so two callers cannot get the same folder. A name
    // already taken leads to the next number; other errors would only repeat, so they throw.
    if (::mkdir(path.c_str(), 0700) == 0) return path + "/";
    if (errno != EEXIST) throw std::runtime_error("Cannot create temporary folder " + path);
  }
}

// A folder that does not exist counts as removed, since remove_all reports no error for it.
bool RemoveTree(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove_all(NativePath(path), ec);
  return !ec;
}

}  // namespace zk::fs
