// Show-once hints: the common hints (low power, no space, ...) and one hint per weapon are shown
// at most once per user profile; the shown ones are remembered as bit masks in the profile
// settings. The hint texts come from the campaign hint file, which the mission loader reads.
#pragma once
#include <cstdint>
#include <string>

#include "engine/foundation/PLang.h"

namespace zk {

constexpr int32_t kCommonHintCount = 15;
// Names of the common hints 1..15 (entry 0 unused). "+" stands for the next entry's hint, "-"
// is never shown.
extern const char* const CommonHintNames[kCommonHintCount + 1];

// The lines of "Campaigns\hints.wri"; `loaded` is false until the mission loader has read it.
struct THintFile {
  bool loaded = false;
  TUnicodeStringList lines;
};
extern THintFile HintFile;

// Where a found hint goes: the interface's hint list (text and its position arguments).
struct THintHooks {
  void (*showHint)(const std::u16string& text, int32_t a, int32_t b, int32_t c, int32_t d) = nullptr;
};
extern THintHooks HintHooks;
void ResetHintHooks();

// The bit of a common hint (after following "+" entries), 0 outside 1..15.
int32_t CommonHintBit(int32_t hint);
// The profile value name and bit of a weapon's hint.
std::string WeaponHintValueName(int32_t weapon);
int32_t WeaponHintBit(int32_t weapon);

void ShowCommonHint(int32_t hint);
void ShowWeaponHint(int32_t weapon);

// The text under the heading `key` of the hint file, following redirects; empty when the key is
// not there. A chain of redirects that comes back to a key it passed, or runs longer than
// kMaxHintRedirects, ends with what was gathered so far.
constexpr int32_t kMaxHintRedirects = 16;
std::u16string LookupHintText(const std::u16string& key);

// The masks kept while no profile is open (tests, the editor); cleared with the hint file.
void ClearHintMemory();

}  // namespace zk
