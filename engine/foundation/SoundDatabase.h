// The sound database: every sound file's name with its duration in milliseconds, read from
// "database.bin" of the main sound archive at start-up. It is game data every machine shares,
// so the simulation may take a speech's length from it (never from a local sound device).
//
// "database.bin" is an array of 156-byte records: the archive's directory entry of the file
// (its name a short string at byte 24) and the duration, unsigned 32-bit little-endian, at
// byte 152 (the sample data's size divided by its bytes per second, times 1000, rounded).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zk {

constexpr size_t kSoundDbRecordSize = 156;
constexpr size_t kSoundDbNameAt = 24;
constexpr size_t kSoundDbDurationAt = 152;

// Name (upper-cased) to duration; whole records only, the remainder ignored.
std::map<std::string, uint32_t> ParseSoundDatabase(const std::vector<uint8_t>& bytes);
// One record for a name and duration (names longer than 127 characters are cut).
void AppendSoundDbRecord(std::vector<uint8_t>& out, const std::string& name, uint32_t durationMs);

void SetSoundDatabase(std::map<std::string, uint32_t> entries);
const std::map<std::string, uint32_t>& SoundDatabase();
// The duration of the sound file in milliseconds, -1 when the database does not name it.
int64_t SoundDurationMs(const std::string& name);

}  // namespace zk
