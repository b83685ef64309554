/*
 * Turns colour rules into short display texts and keeps the numbered history of a folder's
 * colors.txt. The text functions work from a rule's kind code and numbers, and CommandLineText
 * joins their results into one line. Slot names are parsed from and written to a byte string,
 * without touching a file. The history has no state in memory: ScanColourHistory rebuilds it from
 * the folder, SaveColourText scans before and after it writes, and RestoreColourVersion copies a
 * version back over colors.txt.
 */
#include "editor/scripting/EdColourRules.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "editor/map/EdMissionFolder.h"
#include "engine/foundation/EReadException.h"
#include "engine/foundation/tsoubor.h"
#include "platform/fs/FileSystem.h"

namespace zk::ed {

// The order must follow the kind codes from kCondType to kCondIdent, since ColourRuleName indexes
// by the distance from the first kind. kActionItems depends on the action codes in the same way.
const char* const kConditionItems[5] = {"type", "subtype", "index", "inident", "ident"};
const char* const kCategoryItems[8] = {"terrain", "grass", "tree", "single_tree", "boulder", "human", "vehicle", "building"};
const char* const kActionItems[6] = {"RGB", "Brightness", "Hue", "Saturation", "Add color", "Contrast"};

namespace {

std::string ReadText(const std::string& path) {
  // A file that cannot be read gives the same empty text as an empty file, so callers that need
  // the difference test FileExists first.
  std::vector<uint8_t> data;
  if (!fs::ReadWholeFile(path, data)) return {};
  return std::string(data.begin(), data.end());
}

bool IsDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string FolderOf(const std::string& folder) {
  // An empty folder stays empty; adding a slash would turn it into the root.
  return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

}  // namespace

std::string ColorToHex6(int32_t value) {
  char text[16];
  // The cast makes a negative value print as eight digits: -1 gives "FFFFFFFF", which still fits
  // the buffer.
  std::snprintf(text, sizeof text, "%06X", uint32_t(value));
  return text;
}

void SwapColorRules(tcolorcom& a, tcolorcom& b) { std::swap(a, b); }

std::string ColourRuleName(uint8_t kind) {
  if (kind >= kCondType && kind <= kCondIdent) return kConditionItems[kind - kCondType];
  if (kind >= kActRgb && kind <= kActContr) return kActionItems[kind - kActRgb];
  return "?";
}

std::string ConditionValueText(const tcolorcom& c) {
  switch (c.code) {
    // Categories count from 1, so 6 gives "human"; a number outside 1 to 8 gives an empty text.
    case kCondType: return c.n1 >= 1 && c.n1 <= 8 ? kCategoryItems[c.n1 - 1] : "";
    case kCondSubtype:
    case kCondIndex: return std::to_string(c.n1);
    default: return c.text;
  }
}

std::string ActionValueText(const tcolorcom& a) {
  if (a.code == kActRgb) return std::to_string(a.n1) + ", " + std::to_string(a.n2) + ", " + std::to_string(a.n3);
  if (a.code == kActAdd) return std::to_string(a.n1) + ", " + ColorToHex6(a.n2);
  return std::to_string(a.n1);
}

std::string CommandLineText(const TColourProfileBlock& command) {
  if (command.conditions.empty()) return command.actions.empty() ? "empty" : "conditionless";
  std::string line;
  for (const auto& c : command.conditions) line += ColourRuleName(c.code) + " " + ConditionValueText(c) + " ";
  return line;
}

TActionRows ActionRowsOf(int item) {
  // The struct's defaults already describe one "Value:" row from 0 to 300 starting at 100, so each
  // case sets just what differs.
  TActionRows r;
  switch (item) {
    case 0:
      r.rows = 3;
      r.labels[0] = "R:";
      r.labels[1] = "G:";
      r.labels[2] = "B:";
      break;
    case 2:
      r.minimum = -360;
      r.maximum = 360;
      r.defaults[0] = 0;
      break;
    case 4:
      r.defaults[0] = 0;
      r.colour = true;
      break;
    default: break;
  }
  return r;
}

std::string ProfileSlotFile(int slot) {
  if (slot < 1 || slot > kProfileSlots) return {};
  return "colors" + std::to_string(slot) + ".txt";
}

std::map<int, std::string> ParseProfileNames(const std::string& bytes) {
  std::map<int, std::string> names;
  tsoubor f;
  OpenDataBuffer(f, bytes, kProfileNamesFile);
  try {
    for (std::string w = ReadDataWord(f); !IsEndWord(w); w = ReadDataWord(f)) {
      if (w != "Profile") continue;
      // The slot's range is checked after the name is read, so a bad slot still uses up its name.
      // When a slot appears twice, the later name wins.
      const int slot = ReadDataInt(f);
      const std::string name = ReadDataWord(f);
      if (IsEndWord(name)) break;
      if (slot >= 1 && slot <= kProfileSlots) names[slot] = name;
    }
  } catch (const std::exception&) {
    // A damaged names file keeps the names read before the damage.
  }
  return names;
}

std::string WriteProfileNames(const std::map<int, std::string>& names) {
  tsoubor f;
  CreateDataBuffer(f);
  for (const auto& [slot, name] : names) {
    if (name.empty()) continue;
    WriteDataWord(f, "Profile");
    WriteDataInt(f, slot);
    WriteDataWord(f, name);
    WriteDataLn(f);
  }
  return f.Out;
}

std::string LocalConfigsCaption(int slot, const std::string& name) {
  std::string caption = "Local configs: ";
  if (slot < 1) return caption + "default";
  caption += std::to_string(slot);
  if (!name.empty()) caption += " (" + name + ")";
  return caption;
}

std::string HistoryFileName(int number) {
  char text[24];
  // Two digits are a minimum width: 7 gives "Colors.07" and 123 gives "Colors.123".
  std::snprintf(text, sizeof text, "Colors.%02d", number);
  return text;
}

TColourHistory ScanColourHistory(const std::string& folder) {
  TColourHistory h;
  const std::string dir = FolderOf(folder);
  std::vector<fs::DirItem> items;
  if (!fs::ListDir(dir, items)) return h;
  std::map<int, std::string> files;
  for (const auto& item : items) {
    // The prefix has seven characters, so eight is the shortest name that has a number behind it.
    if (item.info.isDir || item.name.size() < 8 || fs::UpperCase(item.name.substr(0, 7)) != "COLORS.") continue;
    const std::string number = item.name.substr(7);
    // This drops colors.txt itself, and the limit of six digits keeps std::stoi within the range
    // of int.
    if (!IsDigits(number) || number.size() > 6) continue;
    // The integer key sorts by number, so version 100 follows 99, which sorting by name would not
    // do.
    files[std::stoi(number)] = item.name;
  }
  const bool hasCurrent = fs::FileExists(dir + "colors.txt");
  const std::string current = hasCurrent ? ReadText(dir + "colors.txt") : std::string();
  for (const auto& [number, name] : files) {
    h.versions.push_back(number);
    h.highest = number;
    // Numbers ascend here, so a later equal version overwrites an earlier match.
    if (hasCurrent && ReadText(dir + name) == current) h.current = int(h.versions.size()) - 1;
  }
  return h;
}

TColourHistory SaveColourText(const std::string& folder, const std::string& text) {
  const std::string dir = FolderOf(folder);
  const TColourHistory before = ScanColourHistory(dir);
  if (!fs::ForceDirs(dir)) throw EInOutError("Cannot create " + dir);
  // The number follows the highest one and gaps stay open: versions 0 and 3 lead to 4, and an
  // empty history (-1) to "Colors.00". The version is written first, so if that throws, colors.txt
  // has not been touched.
  WriteFileReplacing(dir + HistoryFileName(before.highest + 1), text);
  WriteFileReplacing(dir + "colors.txt", text);
  return ScanColourHistory(dir);
}

std::string RestoreColourVersion(const std::string& folder, int number) {
  const std::string dir = FolderOf(folder);
  const std::string path = dir + HistoryFileName(number);
  if (!fs::FileExists(path)) return ReadText(dir + "colors.txt");
  const std::string text = ReadText(path);
  WriteFileReplacing(dir + "colors.txt", text);
  return text;
}

}  // namespace zk::ed
