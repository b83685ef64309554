/*
 * Holds the text rules for script modules: how a file path becomes a tab caption, how a typed name
 * becomes a file name, and how a right click changes the mark of a module. The functions keep no
 * state; ToggleModuleMark alone changes a list handed to it.
 */
#include "editor/scripting/EdScriptModules.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace zk::ed {

bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts matter because tolower is undefined for a negative char, which letters
           // beyond ASCII can be.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string WithLeadingDot(const std::string& ext) { return ext.empty() || ext[0] == '.' ? ext : "." + ext; }

std::string BareFileName(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ModuleCaption(const std::string& fileName, const std::string& defaultExt) {
  const std::string bare = BareFileName(fileName);
  const size_t dot = bare.find_last_of('.');
  // The extension is taken from the last dot of the bare name, so "a/Main.TXT" with the default
  // "txt" gives "Main", while "Main.old" keeps its whole name.
  if (dot != std::string::npos && !defaultExt.empty() && SameTextIgnoringCase(bare.substr(dot), WithLeadingDot(defaultExt)))
    return bare.substr(0, dot);
  return bare;
}

std::string CleanModuleName(const std::string& typed) {
  std::string out;
  for (const char c : typed)
    if (c != '/' && c != '\\' && c != ':' && static_cast<unsigned char>(c) >= 32) out += c;
  // Separators are gone by now, so the dots of a "../" prefix stand at the front and are cut here.
  // A character other than a dot or blank is known to exist from here on, so the later search for
  // the last non-blank finds one.
  const size_t first = out.find_first_not_of(". ");
  if (first == std::string::npos) return {};
  out.erase(0, first);
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

int FindModuleEntry(const std::vector<std::string>& modules, const std::string& caption) {
  for (size_t i = 0; i < modules.size(); ++i)
    if (modules[i] == caption) return static_cast<int>(i);
  return -1;
}

std::string ToggleModuleMark(const std::string& caption, std::vector<std::string>& modules,
                             const std::vector<std::string>& libraries) {
  if (caption.empty()) return caption;
  // c is the entry to look for and mark the sign it gets. With "+a" in the list, the caption "+a"
  // turns it into "-a". A caption "a" without a sign is looked up as "+a" and keeps its plus.
  std::string c = caption;
  char mark = '+';
  if (c[0] == '+') mark = '-';
  else if (c[0] == '-') mark = '+';
  else c = "+" + c;
  if (const int at = FindModuleEntry(modules, c); at >= 0) {
    modules[static_cast<size_t>(at)][0] = mark;
    return modules[static_cast<size_t>(at)];
  }
  // A library's tab shows its name between two stars; it stays a library.
  const std::string name = c.substr(1);
  for (const std::string& lib : libraries)
    if (name == lib || name == "*" + lib + "*") return name;
  // A name found in neither list joins the modules with the sign c carries, so an unknown "-a" is
  // added as "-a".
  modules.push_back(c);
  return c;
}

std::string ProgressCounterText(int n, int of) {
  // Room enough for any two ints: eleven characters each, the slash and the closing zero make 24.
  char text[32];
  std::snprintf(text, sizeof text, "%5d/%5d", n, of);
  return text;
}

int CountCarriageReturns(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\r'));
}

}  // namespace zk::ed
