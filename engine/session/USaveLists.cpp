/*
 * Converts two kinds of saved data to and from their stored form: the dialogue log as a binary
 * block, and the unit identifiers as a text list. The log lives in one shared list behind
 * DialogLog, which ReadDialogLog replaces and WriteDialogLog saves. The text list is built between
 * BeginSaveList and EndSaveList and read back with NextSaveListWord and ReadSaveListInt, which put
 * the list's name into their error messages. Damaged data raises an exception.
 */
#include "engine/session/USaveLists.h"

#include <algorithm>

#include "engine/foundation/EReadException.h"
#include "engine/foundation/tsoubor.h"
#include "platform/fs/FileSystem.h"

namespace zk {

std::vector<TDialogLog>& DialogLog() {
  static std::vector<TDialogLog> log;
  return log;
}

void ClearDialogLog() { DialogLog().clear(); }

// On failure the bytes are emptied as well, so a caller may ignore the result and treat a missing
// file as an empty one.
bool ReadSaveFileBytes(const std::string& name, std::vector<uint8_t>& bytes) {
  std::string data;
  const auto& load = GetDataFileHooks().LoadGameFile;
  if (!(load ? load(name, data) : LoadPlainFile(name, data))) {
    bytes.clear();
    return false;
  }
  bytes.assign(data.begin(), data.end());
  return true;
}

namespace {

// Writes the lowest byte first: 0x0102 in two bytes gives 02 01. Higher bytes that do not fit are
// dropped.
void DialogPutLE(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Reads the fields of "dialogs.bin" and refuses to read past its end.
struct TDialogLogReader {
  const std::vector<uint8_t>& bytes;
  const std::string& name;
  size_t pos = 0;

  [[noreturn]] void Damaged() const {
    throw EReadException("The dialogue log " + name + " is damaged (it ends at byte " + std::to_string(pos) + ")");
  }
  uint32_t Take(int count) {
    // The position stays within the size, as the parser starts it behind a checked header and this
    // test guards each step, so the subtraction cannot wrap.
    if (bytes.size() - pos < static_cast<size_t>(count)) Damaged();
    uint32_t v = 0;
    for (int i = 0; i < count; ++i) v |= static_cast<uint32_t>(bytes[pos + i]) << (8 * i);
    pos += static_cast<size_t>(count);
    return v;
  }
};

// The smallest entry: an empty text and four 32-bit fields.
constexpr size_t kSmallestDialogEntry = 2 + 16;

}  // namespace

std::vector<uint8_t> DialogLogBytes(const std::vector<TDialogLog>& log) {
  std::vector<uint8_t> out;
  const std::string header = kDialogLogHeader;
  // The header's length takes a single byte, so the header must not exceed 255 characters.
  out.push_back(static_cast<uint8_t>(header.size()));
  out.insert(out.end(), header.begin(), header.end());
  DialogPutLE(out, static_cast<uint32_t>(log.size()), 4);
  for (const TDialogLog& e : log) {
    // The byte count is 16 bits: a longer text keeps its first 32,767 characters.
    const size_t n = std::min<size_t>(e.text.size(), 32767);
    // The limit gives 32,767 * 2 = 65,534, which fits 16 bits; one character more would make
    // 65,536 and be written as 0.
    DialogPutLE(out, static_cast<uint32_t>(n * 2), 2);
    for (size_t i = 0; i < n; ++i) DialogPutLE(out, e.text[i], 2);
    DialogPutLE(out, e.kind, 4);
    DialogPutLE(out, e.flag, 4);
    DialogPutLE(out, static_cast<uint32_t>(e.unitOrX), 4);
    DialogPutLE(out, static_cast<uint32_t>(e.y), 4);
  }
  return out;
}

std::vector<TDialogLog> ParseDialogLog(const std::vector<uint8_t>& bytes, const std::string& name) {
  std::vector<TDialogLog> log;
  const std::string header = kDialogLogHeader;
  // Anything that does not begin with the header is no dialogue log of ours: it is ignored.
  if (bytes.size() < header.size() + 1 || bytes[0] != header.size() ||
      !std::equal(header.begin(), header.end(), bytes.begin() + 1))
    return log;
  TDialogLogReader r{bytes, name, header.size() + 1};
  const int32_t count = static_cast<int32_t>(r.Take(4));
  // An entry takes at least 18 bytes, so 40 remaining bytes can hold no more than 2. Testing this
  // first keeps a damaged count from reserving a huge list.
  if (count < 0 || static_cast<size_t>(count) > (bytes.size() - r.pos) / kSmallestDialogEntry) {
    throw EReadException("The dialogue log " + name + " is damaged (it counts " + std::to_string(count) +
                         " entries)");
  }
  log.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    TDialogLog e;
    const uint32_t length = r.Take(2);
    // A character takes two bytes, so an odd byte count cannot come from DialogLogBytes.
    if (length % 2 != 0) r.Damaged();
    e.text.resize(length / 2);
    for (char16_t& c : e.text) c = static_cast<char16_t>(r.Take(2));
    // Kind and flag take 32 bits in the file, but the low byte alone is kept.
    e.kind = static_cast<uint8_t>(r.Take(4));
    e.flag = static_cast<uint8_t>(r.Take(4));
    e.unitOrX = static_cast<int32_t>(r.Take(4));
    e.y = static_cast<int32_t>(r.Take(4));
    log.push_back(std::move(e));
  }
  // Bytes after the last counted entry are ignored.
  return log;
}

void WriteDialogLog(const std::string& path) {
  const std::vector<uint8_t> bytes = DialogLogBytes();
  if (!fs::WriteWholeFile(path, bytes.data(), bytes.size())) throw EInOutError("Cannot create file " + path);
}

void ReadDialogLog(const std::string& path) {
  std::vector<uint8_t> bytes;
  ReadSaveFileBytes(path, bytes);  // no file: the log stays empty
  // Parsed into a local list first, so a damaged file raises and leaves the current log as it was.
  std::vector<TDialogLog> log = ParseDialogLog(bytes, path);
  DialogLog() = std::move(log);
}

// ---- unit identifiers ----------------------------------------------------------------------------

namespace {

std::string UnitIdentKey(const std::string& name) {
  std::string key = name;
  // Folds the letters A to Z and leaves other bytes alone, so the order does not depend on the
  // locale.
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return key;
}

}  // namespace

TUnitIdentPairs SortedUnitIdents(const TUnitIdentPairs& pairs) {
  TUnitIdentPairs sorted = pairs;
  // Stable: of equal identifiers the first stays first, and is the one kept.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return UnitIdentKey(a.first) < UnitIdentKey(b.first); });
  // unique compares neighbours, so it needs the sort before it. The pairs Tank 1, base 2, TANK 3
  // become base 2, Tank 1.
  sorted.erase(std::unique(sorted.begin(), sorted.end(),
                           [](const auto& a, const auto& b) { return UnitIdentKey(a.first) == UnitIdentKey(b.first); }),
               sorted.end());
  return sorted;
}

// Must be paired with EndSaveList, which takes back the indent of 2 and returns the finished text.
void BeginSaveList(tsoubor& f, const char* head) {
  CreateDataBuffer(f);
  WriteDataLine(f, head);
  WriteDataIndent(f, 2);
}

std::string EndSaveList(tsoubor& f, const char* endWord) {
  WriteDataUnindent(f, 2);
  WriteDataLine(f, endWord);
  return f.Out;
}

bool NextSaveListWord(tsoubor& f, const char* endWord, const std::string& name, std::string& word) {
  word = ReadDataWord(f);
  // The list's own end word is tested before the general end of data, so false means a complete
  // list and a truncated one raises.
  if (word == endWord) return false;
  if (IsEndWord(word)) RaiseDataError(f, name + ": " + endWord + " expected but the file ends");
  return true;
}

int32_t ReadSaveListInt(tsoubor& f, const std::string& name) {
  try {
    return ReadDataInt(f);
  } catch (const EConvertError& e) {
    RaiseDataError(f, name + ": " + e.what());
  }
}

std::string UnitIdentifiersText(const TUnitIdentPairs& pairs) {
  tsoubor f;
  BeginSaveList(f, "UNIT_IDENTIFIERS");
  // Writing in sorted order gives the same text for the same distinct names, whatever order they
  // arrive in.
  for (const auto& [name, number] : SortedUnitIdents(pairs)) {
    WriteDataWord(f, name);
    WriteDataInt(f, number);
    WriteDataLn(f);
  }
  return EndSaveList(f, "END_OF_UNIT_IDENTIFIERS");
}

TUnitIdentPairs ParseUnitIdentifiers(const std::string& text, const std::string& name) {
  tsoubor f;
  OpenDataBuffer(f, text, name);
  TUnitIdentPairs pairs;
  ReadDataWord(f);  // "UNIT_IDENTIFIERS", not checked
  for (std::string ident; NextSaveListWord(f, "END_OF_UNIT_IDENTIFIERS", name, ident);)
    pairs.emplace_back(ident, ReadSaveListInt(f, name));
  // The file's order is not relied on: the pairs are sorted again, and of names differing only in
  // case the first read is kept.
  return SortedUnitIdents(pairs);
}

}  // namespace zk
