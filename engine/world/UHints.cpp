/*
 * Shows a hint the first time it is asked for and remembers that in a bit mask, kept in the
 * profile settings or, with no profile open, in a map in memory. A request is turned into a bit,
 * the mask is checked and updated, and only then is the text looked up in HintFile and passed to
 * the hook and the dialog log. HintFile must be filled before common hints can appear.
 */
#include "engine/world/UHints.h"

#include <map>
#include <vector>

#include "engine/foundation/GlobalDec.h"
#include "engine/foundation/URegTree.h"
#include "engine/world/RuleTables.h"
#include "engine/world/UWorkEvents.h"
#include "platform/text/CodePage.h"

namespace zk {

const char* const CommonHintNames[kCommonHintCount + 1] = {
    "",           "-OilDeposit",       "-SibDeposit",      "+Power",      "+Power",
    "LowPower",   "NoPower",           "ScientistRequired", "MechanicRequired",
    "NoExtension", "OutOfFuel",        "NoTeleportExit",   "NoSpace",     "NoApeman",
    "Restart",    "Turret",
};

THintFile HintFile;
THintHooks HintHooks;

void ResetHintHooks() { HintHooks = THintHooks{}; }

namespace {

std::map<std::string, int32_t>& HintMasksWithoutProfile() {
  static std::map<std::string, int32_t> masks;
  return masks;
}

int32_t ReadHintMask(const std::string& name) {
  // Masks are cut to 16 bits on reading and writing; the highest bit in use is 1 << 14, for common
  // hint 15.
  if (ProfileKey) return ProfileKey->ReadInt(name, 0) & 0xFFFF;
  auto& masks = HintMasksWithoutProfile();
  const auto it = masks.find(name);
  return it == masks.end() ? 0 : it->second;
}

void WriteHintMask(const std::string& name, int32_t mask) {
  mask &= 0xFFFF;
  if (ProfileKey) ProfileKey->WriteInt(name, mask);
  else HintMasksWithoutProfile()[name] = mask;
}

// Follows "+" entries to the hint they stand for.
int32_t ResolveCommonHint(int32_t hint) {
  while (hint < kCommonHintCount && CommonHintNames[hint][0] == '+') ++hint;
  // The name after "+" is not read, only the position counts: 3 moves to 4 and then to 5, so hints
  // 3, 4 and 5 share bit 16.
  return hint;
}

// Applied to both the wanted heading and the file's lines, so case and outer spaces do not matter.
std::u16string HintKeyOf(const std::u16string& text) { return WideUpperCase(WideTrim(text)); }

int32_t FindHintHeading(const std::u16string& key) {
  const TUnicodeStringList& lines = HintFile.lines;
  for (int32_t i = 0; i < lines.Count(); ++i)
    if (HintKeyOf(lines.GetString(i)) == key) return i;
  return -1;
}

void ShowHintText(const std::u16string& text) {
  if (text.empty()) return;
  if (HintHooks.showHint) HintHooks.showHint(text, 0, 0, -1, -1);
  WorkDialogLogEntry(nullptr, text, 1, 4);
}

}  // namespace

int32_t CommonHintBit(int32_t hint) {
  if (hint < 1 || hint > kCommonHintCount) return 0;
  return 1 << (ResolveCommonHint(hint) - 1);
}

// Each value holds 14 weapons: weapon 20 is in GO_WeaponHints2 with bit 1 << 6 = 64.
std::string WeaponHintValueName(int32_t weapon) {
  return "GO_WeaponHints" + std::to_string(weapon / 14 + 1);
}

int32_t WeaponHintBit(int32_t weapon) { return 1 << (weapon % 14); }

std::u16string LookupHintText(const std::u16string& heading) {
  std::u16string key = HintKeyOf(heading);
  std::vector<std::u16string> visited;
  std::u16string text;
  int32_t appended = 0;
  for (int32_t redirects = 0; redirects <= kMaxHintRedirects; ++redirects) {
    visited.push_back(key);
    const int32_t at = FindHintHeading(key);
    if (at < 0) return text;
    std::u16string next;
    for (int32_t i = at + 1; i < HintFile.lines.Count(); ++i) {
      std::u16string line = HintFile.lines.GetString(i);
      if (WideTrim(line) == u"---") break;
      // A blank line becomes a space, which keeps it in the text and makes line[0] below valid.
      if (line.empty()) line = u" ";
      if (line.rfind(u"//", 0) == 0) {
        // The target heading starts at the seventh character; a shorter line names none and ends
        // the search.
        next = HintKeyOf(line.size() > 6 ? line.substr(6) : std::u16string{});
        break;
      }
      if (line[0] == u'[' || line[0] == u'$') continue;
      ++appended;
      // The second line gathered is set off by a blank line, later ones are not: A, B, C become
      // A\r\rB\rC. The count runs on across redirects.
      if (!text.empty()) text += appended == 2 ? u"\r\r" : u"\r";
      text += line;
    }
    if (next.empty()) return text;
    for (const auto& k : visited)
      if (k == next) return text;  // the chain came back: it would never end
    key = next;
  }
  return text;
}

void ShowCommonHint(int32_t hint) {
  // While the file is not loaded nothing is marked, so the hint can still appear later.
  if (!HintFile.loaded || hint < 1 || hint > kCommonHintCount) return;
  hint = ResolveCommonHint(hint);
  const char* name = CommonHintNames[hint];
  if (name[0] == '-') return;
  const int32_t bit = 1 << (hint - 1);
  const int32_t mask = ReadHintMask("GO_CommonHints");
  if (mask & bit) return;
  // Marked before the lookup, so a hint without text also counts as shown.
  WriteHintMask("GO_CommonHints", mask | bit);
  ShowHintText(LookupHintText(u"COMMON HINT X " + AnsiToWide(name)));
}

void ShowWeaponHint(int32_t weapon) {
  if (weapon < 0) return;
  const std::string value = WeaponHintValueName(weapon);
  const int32_t bit = WeaponHintBit(weapon);
  const int32_t mask = ReadHintMask(value);
  if (mask & bit) return;
  WriteHintMask(value, mask | bit);
  const std::string name =
      decltype(defvehicles.weapons)::Contains(weapon) ? defvehicles.weapons[weapon].name : std::string{};
  ShowHintText(LookupHintText(u"COMMON HINT X " + AnsiToWide(name)));
}

// Masks stored in a profile stay. Resetting HintFile also clears `loaded`, which silences common
// hints until the file is read again.
void ClearHintMemory() {
  HintMasksWithoutProfile().clear();
  HintFile = THintFile{};
}

}  // namespace zk
