// The scripts of the editor's scripted driver (see editor/ui/EdPlay.h): their lines read and
// checked, without running them.
#pragma once
#include <string>
#include <vector>

namespace zk::ed {

struct TPlayLine {
  int number = 0;
  std::string verb;
  std::vector<std::string> words;  // after the verb
  std::string rest;                // the line after the verb, as written
};

// Reads the script's text; false when a line is unknown or malformed, with every error as
// "PATH:LINE: message" lines in `errors`. Empty lines and lines starting with "#" are skipped.
bool ParsePlayText(const std::string& text, const std::string& path, std::vector<TPlayLine>& lines,
                   std::string& errors);
std::vector<std::string> PlayScriptWords(const std::string& s);
// A whole decimal number (an optional minus and at most ten characters).
bool PlayScriptNumber(const std::string& s, int& v);

}  // namespace zk::ed
