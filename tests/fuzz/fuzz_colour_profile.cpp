// A colour profile (colors.txt) and the save slots' names file are outside input: the reader
// gives a profile or the reading error, and what the editor writes of a profile reads back to the
// same commands; the names file gives names of slots 1 to 10 only and writes back to the same names.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "editor/scripting/EdColourRules.h"

namespace {

bool SameRules(const std::vector<zk::tcolorcom>& a, const std::vector<zk::tcolorcom>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].code != b[i].code || a[i].notFlag != b[i].notFlag || a[i].n1 != b[i].n1 || a[i].n2 != b[i].n2 ||
        a[i].n3 != b[i].n3 || a[i].text != b[i].text)
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const auto names = zk::ed::ParseProfileNames(bytes);
  for (const auto& [slot, name] : names)
    if (slot < 1 || slot > zk::ed::kProfileSlots) abort();
  std::map<int, std::string> named;
  for (const auto& [slot, name] : names)
    if (!name.empty()) named[slot] = name;
  if (zk::ed::ParseProfileNames(zk::ed::WriteProfileNames(named)) != named) abort();

  std::unique_ptr<zk::TColourProfile> profile;
  try {
    profile = zk::ParseColourProfile(bytes, "colors.txt");
  } catch (const std::exception&) {
    return 0;
  }
  if (!profile || profile->blocks.empty()) abort();
  // A text with a NUL character cannot be one word of the file (the reader ends there).
  for (const auto& b : profile->blocks)
    for (const auto& c : b.conditions)
      if (c.text.find('\0') != std::string::npos) return 0;
  const auto again = zk::ParseColourProfile(zk::WriteColourProfile(*profile), "colors.txt");
  // Empty commands after the first go; every other command comes back the same.
  size_t j = 0;
  for (size_t i = 0; i < profile->blocks.size(); ++i) {
    const auto& b = profile->blocks[i];
    if (i > 0 && b.conditions.empty() && b.actions.empty()) continue;
    if (j >= again->blocks.size()) abort();
    if (!SameRules(b.conditions, again->blocks[j].conditions) || !SameRules(b.actions, again->blocks[j].actions)) abort();
    ++j;
  }
  return 0;
}
