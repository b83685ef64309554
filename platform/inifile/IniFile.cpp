/*
 * Reads INI text into sections of key and value texts, then answers typed look-ups from memory.
 * Parse stores section and key names in lower case and Find folds its arguments the same way, so
 * the case of names does not matter. The typed readers go through Find and fall back to the
 * caller's default.
 */
#include "platform/inifile/IniFile.h"

#include "platform/fs/FileSystem.h"

#include <cstdint>

#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>

namespace zk {
namespace {

std::string Fold(std::string s) {
  for (auto& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string Trim(const std::string& s) {
  // A carriage return is dropped at the end only, which lets files with Windows line ends read
  // like others.
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

}  // namespace

TIniFile::TIniFile(const std::string& fileName) {
  // Regular files only: a FIFO of that name would block the read.
  std::string text, why;
  // A file that cannot be read leaves the object empty, so look-ups give their defaults.
  if (fs::ReadRegularFile(fileName, SIZE_MAX, text, why)) Parse(text);
}

TIniFile TIniFile::FromText(const std::string& text) {
  TIniFile f;
  f.Parse(text);
  return f;
}

void TIniFile::Parse(const std::string& text) {
  std::istringstream in(text);
  std::string line, section;
  while (std::getline(in, line)) {
    const std::string t = Trim(line);
    if (t.empty() || t[0] == ';') continue;
    if (t[0] == '[') {
      const size_t close = t.find(']');
      // "[Main]" has its bracket at 5, so 4 characters are taken; without a closing bracket the
      // rest of the line is the name.
      section = Fold(Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
      continue;
    }
    const size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    std::string value = Trim(t.substr(eq + 1));
    // Quotes protect outer spaces from trimming. One pair is removed, and a lone quote stays.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // emplace does not overwrite, so a repeated key leaves the earlier value in place. Keys before
    // the first header go under the empty section name.
    sections_[section].emplace(Fold(Trim(t.substr(0, eq))), value);
  }
}

std::optional<std::string> TIniFile::Find(const std::string& section, const std::string& key) const {
  auto s = sections_.find(Fold(section));
  if (s == sections_.end()) return std::nullopt;
  auto k = s->second.find(Fold(key));
  if (k == s->second.end()) return std::nullopt;
  return k->second;
}

// A key present with an empty value gives the empty text, not the default.
std::string TIniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
  return Find(section, key).value_or(def);
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
  const auto v = Find(section, key);
  if (!v || v->empty()) return def;
  int value = 0;
  const char* first = v->data();
  const char* last = v->data() + v->size();
  // from_chars does not accept a leading plus sign.
  if (*first == '+') ++first;
  const auto r = std::from_chars(first, last, value);
  // The whole text must be a number in range: "12px" or an overflowing value gives the default.
  return (r.ec == std::errc() && r.ptr == last) ? value : def;
}

// Words are not understood: "true" gives the default, while "2" gives true.
bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

}  // namespace zk
