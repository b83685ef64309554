/*
 * Keeps the current log file's lines in memory and writes each new line to disk as UTF-16. Load
 * fills the list from the file whose number logId_ holds; Add appends to both and moves on to the
 * next number at the limit. logId_ refers to the caller's own variable, so a step here changes the
 * caller's number too. Load has to come before the first Add, or lines already in the file are not
 * counted.
 */
#include "server/ServerLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <sstream>

#include "platform/text/CodePage.h"

namespace zk {

TServerLog::TServerLog(std::string folder, int32_t& logId, std::function<void(int32_t)> onNewFile,
                       std::function<std::string()> stamp)
    : folder_(std::move(folder)), logId_(logId), onNewFile_(std::move(onNewFile)),
      stamp_(stamp ? std::move(stamp) : std::function<std::string()>(WallClockStamp)) {}

std::string TServerLog::WallClockStamp() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "[%x %X]", &tm);
  return buf;
}

std::string TServerLog::FileName() const {
  return folder_ + "/dedilog" + std::to_string(logId_) + ".txt";
}

void TServerLog::NextFile() {
  lines_.clear();
  ++logId_;
  if (onNewFile_) onNewFile_(logId_);
}

void TServerLog::Load() {
  lines_.clear();
  std::ifstream in(FileName(), std::ios::binary);
  if (!in) return;
  std::stringstream ss;
  ss << in.rdbuf();
  std::string bytes = ss.str();
  size_t start = (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE) ? 2 : 0;
  std::u16string wide;
  // Low byte first; an odd last byte has no partner and is dropped.
  for (size_t i = start; i + 1 < bytes.size(); i += 2)
    wide.push_back(char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
  size_t pos = 0;
  while (pos < wide.size()) {
    size_t end = wide.find(u"\r\n", pos);
    // A last line without CR LF is still taken; pos then passes the end and the loop stops.
    if (end == std::u16string::npos) end = wide.size();
    lines_.push_back(WideToUtf8(std::u16string_view(wide).substr(pos, end - pos)));
    pos = end + 2;
  }
  if (int(lines_.size()) >= kLinesPerFile) NextFile();
}

bool TServerLog::Add(const std::string& text) {
  std::string line = stamp_() + " " + text;
  lines_.push_back(line);
  if (OnLine) OnLine(line);
  std::u16string wide = Utf8ToWide(line) + u"\r\n";
  std::string bytes;
  std::string name = FileName();
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  bool ok = fd >= 0;
  if (ok) {
    // Only an empty file gets the byte-order mark.
    if (::lseek(fd, 0, SEEK_END) == 0) bytes = "\xFF\xFE";
    for (char16_t c : wide) {
      bytes.push_back(char(c & 0xFF));
      bytes.push_back(char(c >> 8));
    }
    ok = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    // Closes first, so the descriptor is released after a failed write as well.
    ok = (::close(fd) == 0) && ok;
  }
  if (int(lines_.size()) >= kLinesPerFile) NextFile();
  return ok;
}

}  // namespace zk
