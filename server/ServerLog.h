// The server's log: numbered UTF-16 little-endian files "dedilog<N>.txt" beside the program, each
// beginning with the byte-order mark FF FE, lines ended by CR LF. Each line is appended to the
// current file as it is logged; after 30000 lines the next line begins the next file.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zk {

class TServerLog {
 public:
  static constexpr int kLinesPerFile = 30000;

  // `logId` is the number of the current file (Dedicated.ini's LastLogID); `onNewFile` is told the
  // new number each time a new file begins, so the settings can be saved. `stamp` gives the
  // bracketed date and time; by default the local wall clock.
  TServerLog(std::string folder, int32_t& logId, std::function<void(int32_t)> onNewFile,
             std::function<std::string()> stamp = {});

  // Reads the current file's lines; a file already full moves on to the next number.
  void Load();
  // Appends "<stamp> <text>" (UTF-8 text). False when the file could not be written; the line
  // is kept in memory all the same.
  bool Add(const std::string& text);

  std::string FileName() const;  // full name of the current file
  const std::vector<std::string>& Lines() const { return lines_; }
  // Observers of each new line (the control window's list, the console).
  std::function<void(const std::string&)> OnLine;

  static std::string WallClockStamp();

 private:
  void NextFile();
  std::string folder_;
  int32_t& logId_;
  std::function<void(int32_t)> onNewFile_;
  std::function<std::string()> stamp_;
  std::vector<std::string> lines_;
};

}  // namespace zk
