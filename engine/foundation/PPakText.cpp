/*
 * Reads an archive entry as lines of text. Assign finds the entry and loads its whole content,
 * Reset opens it at the start, ReadLine steps through it with NextTextLine, and Close gives the
 * entry back to the archive, which must therefore outlive the assignment.
 */
#include "engine/foundation/PPakText.h"

namespace zk {

TPakTextFile::~TPakTextFile() {
  try {
    Close();
  } catch (...) {
  }
}

void TPakTextFile::Assign(TPak& pak, const std::string& name) {
  Close();
  pak_ = &pak;
  record_ = pak.FindFile(name);
  if (!record_) return;
  name_ = name.substr(0, 259);
  // A failed load is accepted for an entry without stored bytes, which then reads as an empty
  // text.
  if (!pak.LoadFile(name, content_) && record_->StoredSize > 0) {
    pak.UnFindFile(record_);
    record_ = nullptr;
    name_.clear();
    throw EPakFatal("Cannot open " + name);
  }
}

int TPakTextFile::Reset() {
  if (name_.empty()) return kIoError;
  open_ = true;
  position_ = 0;
  return 0;
}

bool NextTextLine(const std::vector<uint8_t>& content, size_t& position, std::string& line) {
  line.clear();
  if (position >= content.size()) return false;
  const size_t start = position;
  while (position < content.size() && content[position] != '\r' && content[position] != '\n') ++position;
  line.assign(reinterpret_cast<const char*>(content.data()) + start, position - start);
  if (position < content.size()) {
    // CR LF is passed as one break, so "a", CR LF, CR LF, "b" gives "a", an empty line and "b".
    if (content[position] == '\r' && position + 1 < content.size() && content[position + 1] == '\n') ++position;
    ++position;
  }
  return true;
}

bool TPakTextFile::ReadLine(std::string& line) {
  if (!open_) {
    line.clear();
    return false;
  }
  return NextTextLine(content_, position_, line);
}

void TPakTextFile::Close() {
  content_.clear();
  content_.shrink_to_fit();
  open_ = false;
  position_ = 0;
  name_.clear();
  if (pak_ && record_) pak_->UnFindFile(record_);
  record_ = nullptr;
  pak_ = nullptr;
}

void AssignPakText(TPakTextFile& text, TPak& pak, const std::string& name) { text.Assign(pak, name); }

}  // namespace zk
