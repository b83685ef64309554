// Helpers of the archive tests: unique temporary folders, files, captured log lines and archives
// assembled byte by byte.
#pragma once
#include "tests/common/ProgramPaths.h"
#include "engine/foundation/PPak.h"
#include "engine/foundation/PPakFormat.h"
#include "platform/fs/FileSystem.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace zk::test {

inline std::string CurrentTestName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  return name;
}

// A folder of its own for one test, removed afterwards.
struct TempDir {
  std::string path;  // with a trailing "/"
  TempDir() : path(fs::MakeTempFolder(CurrentTestName())) {}
  ~TempDir() { fs::RemoveTree(path); }
};

inline void WriteFile(const std::string& path, const std::string& content) {
  const size_t cut = path.find_last_of("\\/");
  if (cut != std::string::npos) fs::ForceDirs(path.substr(0, cut));
  ASSERT_TRUE(fs::WriteWholeFile(path, content.data(), content.size())) << path;
}

// Writes every (relative path, content) pair under base.
inline void WriteFiles(const std::string& base, const std::vector<std::pair<std::string, std::string>>& files) {
  for (const auto& [path, content] : files) WriteFile(base + path, content);
}

inline std::string ReadFile(const std::string& path) {
  std::vector<uint8_t> data;
  if (!fs::ReadWholeFile(path, data)) return "<missing>";
  return std::string(data.begin(), data.end());
}

inline std::string AsString(const std::vector<uint8_t>& data) { return std::string(data.begin(), data.end()); }

struct ToolRun {
  int code;
  std::string out;
};

// Runs zktool with a shell command line; stdout and stderr are collected together unless the
// line sends them elsewhere.
inline ToolRun Tool(const std::string& args, const char* redirect = " 2>&1") {
  const std::string command = std::string(kZkToolPath) + " " + args + redirect;
  ToolRun r{-1, ""};
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int status = ::pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Collects the lines of the archive layer's log while alive.
struct LogCapture {
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  LogCapture() {
    Lines().clear();
    SetPakLogSink([](const std::string& line) { Lines().push_back(line); });
  }
  ~LogCapture() { SetPakLogSink(nullptr); }
  bool Has(const std::string& line) const {
    for (const auto& l : Lines())
      if (l == line) return true;
    return false;
  }
  bool HasPrefix(const std::string& prefix) const {
    for (const auto& l : Lines())
      if (l.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
  }
};

// One entry of an assembled archive: the record (Offset and StoredSize are filled in) and its
// stored bytes.
struct RawEntry {
  TPakEntry record;
  std::vector<uint8_t> stored;
};

inline RawEntry StoredEntry(const std::string& name, const std::string& content) {
  RawEntry e;
  e.record.Marker = kPakMarker;
  e.record.Kind = PakStored;
  e.record.Name = name;
  e.record.FullSize = static_cast<int32_t>(content.size());
  e.stored.assign(content.begin(), content.end());
  return e;
}

inline void Append32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// data blocks | packed directory | trailer | tag
inline std::vector<uint8_t> AssembleArchive(std::vector<RawEntry> entries, const std::vector<uint8_t>& tag,
                                            int32_t version = kPakVersion, int32_t reserved = 0) {
  std::vector<uint8_t> out;
  std::vector<uint8_t> directory;
  for (auto& e : entries) {
    e.record.Offset = static_cast<int32_t>(out.size());
    e.record.StoredSize = static_cast<int32_t>(e.stored.size());
    out.insert(out.end(), e.stored.begin(), e.stored.end());
    uint8_t raw[kPakEntrySize];
    PackEntryRecord(e.record, raw);
    directory.insert(directory.end(), raw, raw + kPakEntrySize);
  }
  const std::vector<uint8_t> packed = CompressLevel9(directory.data(), directory.size());
  out.insert(out.end(), packed.begin(), packed.end());
  DirectoryTrailer t;
  t.PackedSize = static_cast<int32_t>(packed.size());
  t.UnpackedSize = static_cast<int32_t>(directory.size());
  t.Version = version;
  t.EntryCount = static_cast<int32_t>(entries.size());
  t.Reserved = reserved;
  uint8_t raw[kPakTrailerSize];
  PackTrailer(t, raw);
  out.insert(out.end(), raw, raw + kPakTrailerSize);
  out.insert(out.end(), tag.begin(), tag.end());
  return out;
}

inline int64_t ReadFromVector(void* context, int64_t position, void* buffer, int64_t count) {
  const auto* data = static_cast<const std::vector<uint8_t>*>(context);
  if (position < 0 || position > static_cast<int64_t>(data->size())) return -1;
  const int64_t n = std::min<int64_t>(count, static_cast<int64_t>(data->size()) - position);
  std::memcpy(buffer, data->data() + position, static_cast<size_t>(n));
  return n;
}

inline PakDirectory ReadBytes(const std::vector<uint8_t>& archive, const std::string& path = "test.zkp") {
  return ReadDirectory(path, static_cast<int64_t>(archive.size()), ReadFromVector,
                       const_cast<std::vector<uint8_t>*>(&archive));
}

// Sets the game folder for one test and puts the old one back afterwards.
struct GameFolderScope {
  std::string old;
  explicit GameFolderScope(const std::string& folder) : old(fs::GameFolder()) { fs::SetGameFolder(folder); }
  ~GameFolderScope() { fs::SetGameFolder(old); }
};

}  // namespace zk::test
