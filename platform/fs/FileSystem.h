// Files and folders for the system's own paths.
//
// The system names files the Windows way: "data\gameinit\people.txt". A relative name refers to the
// game folder; an absolute one is a native path ("/home/..."), or the Windows forms "X:\..." and
// "\\server\..." which have no meaning here and simply name nothing. Both "\" and "/" separate
// folders. Every function below maps its path once through NativePath, which finds each element of
// the path without regard to case, so "DATA\GameInit\People.TXT" opens data/gameinit/people.txt.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace zk::fs {

// The folder relative names refer to: a native absolute path with a trailing "/". By default the
// folder of the running program.
const std::string& GameFolder();
void SetGameFolder(const std::string& folder);

// "/..." (native), "X:\..." or "\\..." .
bool IsAbsolute(std::string_view path);
// Appends "\" unless the text already ends with "\" or "/"; the empty text gives "\".
std::string AddBackslash(std::string_view path);
// An absolute path with "." and ".." elements folded away; a relative one is first put after
// GameFolder. Separators become "/" (a trailing separator stays).
std::string ExpandPath(std::string_view path);
// The native path of a system path: relative names go under GameFolder, separators become "/",
// and every element that exists in some letter case is taken in the case found on disk. Elements
// that do not exist are kept as written (so the result can name a file to create).
std::string NativePath(std::string_view path);
// Prefix test and comparison without regard to case (ASCII letters); "\\" and "/" compare equal.
bool FileNameStartsWith(std::string_view name, std::string_view prefix);
bool SameFileName(std::string_view a, std::string_view b);
std::string UpperCase(std::string_view text);

struct FileInfo {
  bool isDir = false;
  int64_t size = 0;
  uint32_t dosDate = 0;  // last-write time, packed DOS date and time (local time)
};
bool GetInfo(const std::string& path, FileInfo& info);
bool FileExists(const std::string& path);  // a file, not a folder
bool DirExists(const std::string& path);
// Creates the folder and its missing parents; true when it exists afterwards. An empty name
// raises "ForceDirectories failed"; a path shorter than 3 characters counts as done.
bool ForceDirs(const std::string& path);

struct DirItem {
  std::string name;
  FileInfo info;
};
// The files and folders of a folder (without "." and ".."), sorted by name without regard to case
// so that listings do not depend on the file system. False when the folder cannot be read.
bool ListDir(const std::string& path, std::vector<DirItem>& items);

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data);
// Reads a regular file of at most `maxBytes` bytes at a native path (taken as it stands). A FIFO,
// a device, a folder or a larger file is refused without reading from it, so such a name never
// blocks the caller or fills its memory. False, with the reason in `why`, on any failure; `missing`
// tells a file that does not exist from one that cannot be read.
bool ReadRegularFile(const std::string& nativePath, size_t maxBytes, std::string& bytes, std::string& why,
                     bool* missing = nullptr);
bool WriteWholeFile(const std::string& path, const void* data, size_t size);
bool RemoveFile(const std::string& path);
// Replaces target by source in one step (both in the same folder).
bool RenameReplace(const std::string& source, const std::string& target);
bool CopyFile(const std::string& source, const std::string& target);
bool SetFileDate(const std::string& path, uint32_t dosDate);

uint32_t DosDateFromTime(time_t t);
time_t TimeFromDosDate(uint32_t dosDate);

// A handle on an open file. Move-only; closes itself.
class File {
 public:
  enum Mode { ReadOnly, ReadWrite, Create };
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool Open(const std::string& path, Mode mode);
  // Opens a native path as it is (no mapping).
  bool OpenNative(const std::string& nativePath, Mode mode);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // Reads and writes at the current position; the results are the bytes moved (-1 on error).
  int64_t Read(void* buffer, int64_t count);
  int64_t Write(const void* buffer, int64_t count);
  // Reads at a position without moving the current one; fewer bytes at the end of the file.
  int64_t ReadAt(int64_t position, void* buffer, int64_t count) const;
  // origin 0 start, 1 current, 2 end; the new position or -1.
  int64_t Seek(int64_t offset, int origin);
  int64_t Size() const;
  bool Truncate(int64_t size);
  bool Sync();

 private:
  int fd_ = -1;
};

// A new empty folder under the system's temporary folder whose name holds tag and the process id;
// RemoveTree removes a folder with everything in it.
std::string MakeTempFolder(const std::string& tag);
bool RemoveTree(const std::string& path);

}  // namespace zk::fs
