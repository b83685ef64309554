// The completion list of the script editor: every function, procedure, constant, type, variable
// and event that "Insight.dat" describes, sorted by name, and the entry a typed word preselects.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zk::ed {

struct TInsightItem {
  uint8_t kind = 0;  // 0 FUNCTION, 1 PROCEDURE, 2 VAR, 3 CONST, 4 TYPE, 5 EVENT
  std::string keyword;     // as long as the keyword, in the file's letter case
  std::string name;        // inserted; also the list string and the sort key
  std::string parameters;  // "(" ... ")" or empty
  std::string comment;     // after "//" or empty
  std::string wholeLine;   // the trimmed line, shown as hint
};

// One line of the file: false when it is no entry (blank, a remark, indented, another word).
bool ParseInsightLine(std::string_view line, TInsightItem& item);
// Leading characters in which a and b agree (at most the length of a).
int32_t CommonPrefixLength(std::string_view a, std::string_view b);
// By the upper-cased names, character by character: 0, -1 or 1.
int CompareInsightItems(const TInsightItem& a, const TInsightItem& b);

class TInsightList {
 public:
  // Empties the list, reads the file's entries and sorts them; false when the file cannot be read
  // (the list then stays empty).
  bool Load(const std::string& path);
  void Parse(std::string_view text);
  const std::vector<TInsightItem>& Items() const { return items_; }
  // The first entry with the longest beginning in common with the word (any case); 0 when none
  // shares a first character, -1 for an empty list.
  int32_t Preselect(std::string_view word) const;

 private:
  std::vector<TInsightItem> items_;
};

// Where "Insight.dat" is read: the program's folder (the game folder the editor started in, not
// the mod's folder chosen afterwards). The editor's start-up sets it before a mod is chosen.
void SetInsightFolder(const std::string& folder);
std::string InsightDataPath();

// The sample "Insight.dat" of the built-in tables: the built-in functions with their parameters,
// the events, the game variables and the named constants, lines ending with CR LF.
std::string MakeInsightData();

}  // namespace zk::ed
