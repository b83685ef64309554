// The colour profile windows' logic without Qt: the rule texts the lists show, the action
// dialog's rows, the ten save slots of a mission with their names file, and the numbered history
// of the text window.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/render/ColourProfiles.h"

namespace zk::ed {

// Upper-case hexadecimal digits, at least six ("000000" for 0).
std::string ColorToHex6(int32_t value);

// Exchanges two elements' contents (their places in a list swap).
void SwapColorRules(tcolorcom& a, tcolorcom& b);

// The editor's names of condition and action kinds ("type" ... "ident", "RGB" ... "Contrast").
std::string ColourRuleName(uint8_t kind);
// A condition's argument as the lists show it: the category word, the integer or the text.
std::string ConditionValueText(const tcolorcom& condition);
// An action's value: "r, g, b" for RGB, "amount, BBGGRR" for Add color, else the integer.
std::string ActionValueText(const tcolorcom& action);
// A command's line in the command list ("conditionless", "empty" or its conditions).
std::string CommandLineText(const TColourProfileBlock& command);

// The condition dialog's items ("type", "subtype", "index", "inident", "ident") and categories.
extern const char* const kConditionItems[5];
extern const char* const kCategoryItems[8];
extern const char* const kActionItems[6];
// The rows of the action dialog for an item (0 RGB ... 5 Contrast).
struct TActionRows {
  int rows = 1;
  const char* labels[3] = {"Value:", "", ""};
  int minimum = 0, maximum = 300;
  int defaults[3] = {100, 100, 100};
  bool colour = false;
};
TActionRows ActionRowsOf(int item);

// Save slots 1 to 10: "colors<n>.txt" in the mission's folder.
constexpr int kProfileSlots = 10;
std::string ProfileSlotFile(int slot);
constexpr const char* kProfileNamesFile = "colors_profile_names.txt";
// The names file: "Profile <n> <name>" per named slot; other words are skipped.
std::map<int, std::string> ParseProfileNames(const std::string& bytes);
std::string WriteProfileNames(const std::map<int, std::string>& names);
// The rule editor's caption: "Local configs: default", or the slot with its name.
std::string LocalConfigsCaption(int slot, const std::string& name);

// The text window's history in a folder: the files "Colors.<number>" (case ignored).
struct TColourHistory {
  std::vector<int> versions;  // ascending
  int highest = -1;
  int current = -1;           // the index of the version colors.txt holds, -1 when none does
};
std::string HistoryFileName(int number);  // "Colors.00", "Colors.07", "Colors.123"
// Scans the folder. The version colors.txt holds is the last one with the same contents.
TColourHistory ScanColourHistory(const std::string& folder);
// Saving the text: the next version file and colors.txt; the history after it.
TColourHistory SaveColourText(const std::string& folder, const std::string& text);
// Brings a version back into colors.txt; its text ("" when the version is gone: colors.txt then stays).
std::string RestoreColourVersion(const std::string& folder, int number);

}  // namespace zk::ed
