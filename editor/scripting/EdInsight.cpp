/*
 * Turns the lines of a text file into sorted completion entries and finds the entry nearest to a
 * typed word. TInsightList::Load reads the file and passes its text to Parse, which runs
 * ParseInsightLine on each line and sorts the accepted items with CompareInsightItems; Preselect
 * then searches that sorted order. The folder lives in two file-wide variables, so
 * SetInsightFolder has to run before InsightDataPath for its value to count. MakeInsightData
 * writes the same line format from the script tables, so its text can go back through Parse.
 */
#include "editor/scripting/EdInsight.h"

#include "engine/script/SBuiltins.h"
#include "engine/script/SScriptNames.h"
#include "platform/fs/FileSystem.h"

#include <algorithm>

namespace zk::ed {

namespace {

// The kind is stored beside the word because the table's order, which settles matching, differs
// from the numbering of TInsightItem::kind.
struct TInsightKeyword {
  const char* word;
  uint8_t kind;
};
// Tried in this order; the first that matches decides.
constexpr TInsightKeyword kInsightKeywords[] = {{"FUNCTION", 0}, {"PROCEDURE", 1}, {"CONST", 3},
                                                {"TYPE", 4},     {"VAR", 2},       {"EVENT", 5}};

// Raises ASCII letters only, whatever the locale; other bytes pass unchanged.
inline char UpperLetter(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

std::string_view TrimInsight(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
  return s.substr(a, b - a);
}

// The word must already be in capitals, as only the line's letters are raised.
bool StartsWithUpper(std::string_view line, std::string_view word) {
  if (line.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (UpperLetter(line[i]) != word[i]) return false;
  return true;
}

std::string g_insightFolder;
bool g_insightFolderSet = false;

}  // namespace

// Cuts the parameters out first, then the remark, and takes what is left as the name. "Function
// Foo(a) // note" gives the keyword "Function", the parameters "(a)", the comment " note" with its
// leading blank, and the name "Foo".
bool ParseInsightLine(std::string_view raw, TInsightItem& item) {
  const TInsightKeyword* keyword = nullptr;
  for (const auto& k : kInsightKeywords)
    if (StartsWithUpper(raw, k.word)) {
      keyword = &k;
      break;
    }
  if (!keyword) return false;
  const std::string_view line = TrimInsight(raw);
  if (line.empty()) return false;
  const size_t k = std::char_traits<char>::length(keyword->word);
  item = TInsightItem{};
  item.kind = keyword->kind;
  item.wholeLine = std::string(line);
  item.keyword = std::string(line.substr(0, k));
  std::string rest(TrimInsight(line.substr(k)));
  const size_t open = rest.find('(');
  if (open != std::string::npos) {
    const size_t close = rest.find(')', open);
    // Without a closing parenthesis everything up to the line's end becomes the parameters, a
    // remark included.
    const size_t end = close == std::string::npos ? rest.size() : close + 1;
    item.parameters = rest.substr(open, end - open);
    // TrimInsight returns a view into the joined temporary, which lives only to the end of this
    // statement, so the copy has to be made here.
    rest = std::string(TrimInsight(rest.substr(0, open) + rest.substr(end)));
  }
  const size_t remark = rest.find("//");
  if (remark != std::string::npos) {
    item.comment = rest.substr(remark + 2);
    rest = std::string(TrimInsight(std::string_view(rest).substr(0, remark)));
  }
  item.name = rest;
  return true;
}

int32_t CommonPrefixLength(std::string_view a, std::string_view b) {
  size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  return int32_t(n);
}

// When one name begins the other, the shorter comes first. Bytes are compared unsigned, so those
// above 127 sort after the ASCII letters.
int CompareInsightItems(const TInsightItem& a, const TInsightItem& b) {
  const size_t n = std::min(a.name.size(), b.name.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(UpperLetter(a.name[i]));
    const unsigned char y = static_cast<unsigned char>(UpperLetter(b.name[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.name.size() == b.name.size()) return 0;
  return a.name.size() < b.name.size() ? -1 : 1;
}

void TInsightList::Parse(std::string_view text) {
  items_.clear();
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    TInsightItem item;
    if (ParseInsightLine(line, item)) items_.push_back(std::move(item));
    pos = end + 1;
  }
  // A stable sort keeps entries whose names differ only in case, or not at all, in file order.
  std::stable_sort(items_.begin(), items_.end(),
                   [](const TInsightItem& a, const TInsightItem& b) { return CompareInsightItems(a, b) < 0; });
}

bool TInsightList::Load(const std::string& path) {
  items_.clear();
  std::vector<uint8_t> data;
  if (!fs::FileExists(path) || !fs::ReadWholeFile(path, data)) return false;
  Parse(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  return true;
}

// Only a strictly longer match replaces the best one, so ties go to the earlier entry. With "Abs",
// "GetUnit", "GetUnitPos" and the word "getun" the lengths are 0, 5 and 5, which gives index 1.
int32_t TInsightList::Preselect(std::string_view word) const {
  if (items_.empty()) return -1;
  std::string key(word);
  for (char& c : key) c = UpperLetter(c);
  int32_t best = 0, bestLength = -1;
  std::string name;
  for (size_t i = 0; i < items_.size(); ++i) {
    name = items_[i].name;
    for (char& c : name) c = UpperLetter(c);
    const int32_t p = CommonPrefixLength(key, name);
    if (p > bestLength) {
      bestLength = p;
      best = int32_t(i);
    }
  }
  return best;
}

void SetInsightFolder(const std::string& folder) {
  g_insightFolder = folder;
  g_insightFolderSet = true;
}

std::string InsightDataPath() {
  // The flag, not an empty string, marks an unset folder: a folder set to "" yields plain
  // "Insight.dat", relative to the current directory.
  std::string folder = g_insightFolderSet ? g_insightFolder : fs::GameFolder();
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder.push_back('/');
  return folder + "Insight.dat";
}

std::string MakeInsightData() {
  std::string out =
      "// Completion list of the script editor: one entry a line, a keyword at the start of the line,\r\n"
      "// then the name, the parameters in parentheses and a remark after two slashes.\r\n"
      "// Lines that begin otherwise (like these) are passed over.\r\n\r\n";
  auto typeName = [](char letter) -> const char* {
    switch (letter) {
      case 'i': return "Integer";
      case 'b': return "Boolean";
      case 's': return "String";
      case 'l': return "List";
      default: return "Value";
    }
  };
  // Built-in numbers start at 1, and those without a name are skipped. Each signature letter is
  // one parameter: "is" becomes "(P1: Integer; P2: String)", a null or empty signature "()".
  for (int32_t n = 1; n <= kBuiltinCount; ++n) {
    const char* name = BuiltinName(n);
    if (!name || !*name) continue;
    const std::string signature = BuiltinSignature(n) ? BuiltinSignature(n) : "";
    out += "FUNCTION ";
    out += name;
    out += "(";
    for (size_t p = 0; p < signature.size(); ++p) {
      if (p > 0) out += "; ";
      out += "P" + std::to_string(p + 1) + ": " + typeName(signature[p]);
    }
    out += ") // built-in " + std::to_string(n) + "\r\n";
  }
  // ScriptEventName must return a string for each number from 1 to 62, as its result is appended
  // unchecked.
  for (int32_t e = 1; e <= 62; ++e) {
    out += "EVENT ";
    out += ScriptEventName(e);
    out += "(";
    for (int32_t p = 0; p < ScriptEventParameterCount(e); ++p) {
      if (p > 0) out += ", ";
      out += "P" + std::to_string(p + 1);
    }
    out += ") // event " + std::to_string(e) + "\r\n";
  }
  for (int32_t v = 0; v < kScriptGameVariableCount; ++v) {
    const auto& info = ScriptGameVariables[v];
    out += "VAR ";
    out += info.name;
    out += info.readOnly ? " // game variable, read only\r\n" : " // game variable\r\n";
  }
  for (int32_t c = 0; c < kScriptConstantCount; ++c) {
    out += "CONST ";
    out += ScriptConstants[c].name;
    out += " // = " + std::to_string(ScriptConstants[c].value) + "\r\n";
  }
  return out;
}

}  // namespace zk::ed
