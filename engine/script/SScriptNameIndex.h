// A case-insensitive name look-up for the script's fixed vocabularies: names compare by ASCII
// letters without regard to case, and a name added twice keeps the number it was added with first.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zk {

inline char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

inline std::string AsciiLowerText(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = AsciiLower(c);
  return s;
}

// The same into OUT, whose buffer a caller that looks up many names reuses.
inline const std::string& AsciiLowerInto(std::string_view text, std::string& out) {
  out.resize(text.size());
  for (size_t i = 0; i < text.size(); ++i) out[i] = AsciiLower(text[i]);
  return out;
}

inline bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

class TNameIndex {
 public:
  void Add(std::string_view name, int32_t value) { map_.emplace(AsciiLowerText(name), value); }
  bool Find(std::string_view name, int32_t& value) const {
    if (map_.empty()) return false;
    auto it = map_.find(AsciiLowerText(name));
    if (it == map_.end()) return false;
    value = it->second;
    return true;
  }
  void Clear() { map_.clear(); }
  size_t Size() const { return map_.size(); }

 private:
  std::unordered_map<std::string, int32_t> map_;
};

}  // namespace zk
