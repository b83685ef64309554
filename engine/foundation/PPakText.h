// A read-only text file over the decoded content of an entry (AssignPakText): assign it a name,
// open it for reading, read lines until the end, close it. While assigned the entry counts as open
// in its archive object.
#pragma once
#include "engine/foundation/PPak.h"

#include <string>
#include <vector>

namespace zk {

class TPakTextFile {
 public:
  // The I/O error of opening a text that is not found, or of any use but reading.
  static constexpr int kIoError = 5;

  TPakTextFile() = default;
  ~TPakTextFile();
  TPakTextFile(const TPakTextFile&) = delete;
  TPakTextFile& operator=(const TPakTextFile&) = delete;

  // Prepares the text over the entry. A non-empty entry that cannot be loaded raises EPakFatal
  // "Cannot open <name>"; a name that is not found leaves the text closed without a name.
  void Assign(TPak& pak, const std::string& name);
  // 0 when the text can be read, kIoError otherwise.
  int Reset();
  int Rewrite() { return kIoError; }
  // The next line (without its line break: CR LF, LF or CR); false at the end of the content.
  bool ReadLine(std::string& line);
  bool Eof() const { return !open_ || position_ >= content_.size(); }
  // Frees the content and gives the entry back to its archive object.
  void Close();
  const std::string& Name() const { return name_; }

 private:
  TPak* pak_ = nullptr;
  const TPakEntry* record_ = nullptr;
  std::string name_;
  std::vector<uint8_t> content_;
  size_t position_ = 0;
  bool open_ = false;
};

// Reads the line at position (line breaks CR LF, LF or CR) and moves position past it; false at
// the end of the content.
bool NextTextLine(const std::vector<uint8_t>& content, size_t& position, std::string& line);

// The operation by its name in the system: the same as text.Assign(pak, name).
void AssignPakText(TPakTextFile& text, TPak& pak, const std::string& name);

}  // namespace zk
