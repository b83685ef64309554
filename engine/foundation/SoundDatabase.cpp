/*
 * Turns the bytes of the sound database into a map from upper-cased names to durations and answers
 * look-ups from one shared map. Parsing only returns its result: the caller must hand it to
 * SetSoundDatabase, and until then every look-up yields -1. Keys passed there must already be
 * upper-case, since SoundDurationMs folds only the name it is asked for.
 */
#include "engine/foundation/SoundDatabase.h"

#include <cctype>

namespace zk {

namespace {

std::map<std::string, uint32_t>& DatabaseStore() {
  static std::map<std::string, uint32_t> entries;
  return entries;
}

std::string UpperKey(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::map<std::string, uint32_t> ParseSoundDatabase(const std::vector<uint8_t>& bytes) {
  std::map<std::string, uint32_t> out;
  // Each step needs a full record: 400 bytes give records at 0 and 156, and the last 88 bytes are
  // skipped.
  for (size_t at = 0; at + kSoundDbRecordSize <= bytes.size(); at += kSoundDbRecordSize) {
    const uint8_t* r = bytes.data() + at;
    // Capped at 152 - 24 - 1 = 127, so a corrupt length byte cannot run into the duration.
    const size_t len = std::min<size_t>(r[kSoundDbNameAt], kSoundDbDurationAt - kSoundDbNameAt - 1);
    const std::string name(reinterpret_cast<const char*>(r + kSoundDbNameAt + 1), len);
    const uint8_t* d = r + kSoundDbDurationAt;
    // The top byte is widened before its shift, as a value of 128 or more would overflow an int. A
    // repeated name keeps its last duration.
    out[UpperKey(name)] = static_cast<uint32_t>(d[0] | (d[1] << 8) | (d[2] << 16)) | (static_cast<uint32_t>(d[3]) << 24);
  }
  return out;
}

void AppendSoundDbRecord(std::vector<uint8_t>& out, const std::string& name, uint32_t durationMs) {
  const size_t at = out.size();
  out.resize(at + kSoundDbRecordSize, 0);
  const size_t len = std::min<size_t>(name.size(), 127);
  out[at + kSoundDbNameAt] = static_cast<uint8_t>(len);
  for (size_t i = 0; i < len; ++i) out[at + kSoundDbNameAt + 1 + i] = static_cast<uint8_t>(name[i]);
  for (int i = 0; i < 4; ++i) out[at + kSoundDbDurationAt + i] = static_cast<uint8_t>(durationMs >> (8 * i));
}

void SetSoundDatabase(std::map<std::string, uint32_t> entries) { DatabaseStore() = std::move(entries); }
const std::map<std::string, uint32_t>& SoundDatabase() { return DatabaseStore(); }

int64_t SoundDurationMs(const std::string& name) {
  const auto& db = DatabaseStore();
  const auto it = db.find(UpperKey(name));
  return it == db.end() ? -1 : static_cast<int64_t>(it->second);
}

}  // namespace zk
