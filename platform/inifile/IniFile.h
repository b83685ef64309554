// Reading of profile (".ini") files: "[Section]" lines and "Key=Value" lines; section and key
// names compare without case; the first of equal keys wins; values are trimmed of blanks and
// of one pair of enclosing double quotes.
#pragma once
#include <map>
#include <optional>
#include <string>

namespace zk {

class TIniFile {
 public:
  // A missing or unreadable file reads as empty.
  explicit TIniFile(const std::string& fileName);
  static TIniFile FromText(const std::string& text);

  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
  // The decimal value, or the default when the value is missing or not an integer.
  int ReadInteger(const std::string& section, const std::string& key, int def) const;
  // True when the value is a non-zero integer; the default when it is not an integer.
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;

 private:
  TIniFile() = default;
  void Parse(const std::string& text);
  std::optional<std::string> Find(const std::string& section, const std::string& key) const;
  std::map<std::string, std::map<std::string, std::string>> sections_;
};

}  // namespace zk
