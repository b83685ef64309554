/*
 * Turns the text of a play script into a list of TPlayLine records and checks them on the way,
 * without running anything. ParsePlayText cuts the text into lines, splits them with
 * PlayScriptWords, looks the first word up in a table of verbs with their argument counts, and
 * then applies the stricter rules of single verbs through PlayScriptNumber. Errors are gathered
 * rather than ending the pass, so one run reports the faults of the whole script.
 */
#include "editor/scripting/EdPlayScript.h"

#include <sstream>

namespace zk::ed {

std::vector<std::string> PlayScriptWords(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The length limit alone does not keep a value within int: "9999999999" has ten characters, passes
// the first test and makes stoi throw, which gives false. "1-2" passes the character test too, but
// stoi uses one character of three, so it fails on the last comparison. By then v already holds 1,
// so v means something only after true.
bool PlayScriptNumber(const std::string& s, int& v) {
  if (s.empty() || s.size() > 10 || s.find_first_not_of("-0123456789") != std::string::npos) return false;
  try {
    size_t used = 0;
    v = std::stoi(s, &used);
    return used == s.size();
  } catch (const std::exception&) {
    return false;
  }
}

bool ParsePlayText(const std::string& text, const std::string& path, std::vector<TPlayLine>& lines,
                   std::string& errors) {
  std::istringstream in(text);
  // Counts are for the words after the verb. A verb with most at 0 takes its argument from the
  // rest of the line instead, and its word count is not checked.
  static const struct {
    const char* verb;
    size_t least, most;  // words after the verb; 0, 0 for a text
  } kVerbs[] = {{"wait", 1, 1},  {"menu", 0, 0},   {"click", 1, 3}, {"key", 1, 2},     {"text", 0, 0},
                {"set", 2, 99},  {"hex", 2, 3},    {"drag-hex", 4, 5}, {"hold-hex", 3, 4}, {"answer", 0, 0}, {"shot", 1, 2},
                {"tree", 1, 1},  {"walk-menus", 1, 1}, {"show", 1, 1},   {"await-ticks", 1, 1},
                // Lines that reach the other windows and their tables.
                {"menu-in", 2, 99}, {"line", 0, 0}, {"cell", 3, 3},
                // Double clicks and clicks on the items of lists.
                {"dclick", 1, 3}, {"click-item", 2, 99}, {"dclick-item", 2, 99},
                // Waits for a widget or its text.
                {"await", 1, 1}, {"await-text", 2, 99}, {"await-match", 2, 99}, {"await-gone", 1, 1},
                // The mouse on the game display, and what game mode sends and where it stands.
                {"rclick", 3, 3}, {"drag", 5, 5}, {"orders", 1, 1}, {"checks", 1, 1},
                // The map view's picture after each of the next edit-mode passes.
                {"pass-shots", 2, 2}};
  std::string raw;
  int number = 0;
  bool ok = true;
  while (std::getline(in, raw)) {
    ++number;
    // getline cuts at the LF alone, so a script with CR LF breaks would otherwise keep a CR at the
    // end of a text argument.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const auto words = PlayScriptWords(raw);
    if (words.empty() || words[0][0] == '#') continue;
    TPlayLine line{number, words[0], {words.begin() + 1, words.end()}, {}};
    // One separator after the verb is dropped and any further blanks stay: "text" followed by two
    // blanks and "Hi" leaves a rest with one leading blank.
    const size_t at = raw.find(words[0]) + words[0].size();
    line.rest = at < raw.size() ? raw.substr(at + 1) : std::string();
    // Appends to errors and clears ok but does not leave the loop, so one line can report several
    // errors.
    auto error = [&](const std::string& m) {
      errors += path + ":" + std::to_string(number) + ": " + m + "\n";
      ok = false;
    };
    bool known = false;
    for (const auto& v : kVerbs) {
      if (line.verb != v.verb) continue;
      known = true;
      if (v.most == 0 && line.rest.empty()) error("\"" + line.verb + "\" needs a text");
      if (v.most && (line.words.size() < v.least || line.words.size() > v.most))
        error("\"" + line.verb + "\" takes " + std::to_string(v.least) +
              (v.most > v.least ? " to " + std::to_string(v.most) : std::string()) + " argument(s)");
    }
    if (!known) error("unknown line \"" + line.verb + "\"");
    // Checks the words from `from` up to but not including `to`. Words that are not there are
    // skipped, as a wrong count has its own message.
    auto numbers = [&](size_t from, size_t to) {
      for (size_t i = from; i < to && i < line.words.size(); ++i) {
        int v = 0;
        if (!PlayScriptNumber(line.words[i], v)) error("\"" + line.words[i] + "\" is not a number");
      }
    };
    if (line.verb == "wait" || line.verb == "await-ticks") numbers(0, line.words.size());
    if (line.verb == "pass-shots") numbers(0, 1);
    if (line.verb == "cell") numbers(1, 3);
    if (line.verb == "rclick" || line.verb == "drag") numbers(1, line.words.size());
    if (line.verb == "checks" && line.words.size() == 1 && line.words[0] != "on" && line.words[0] != "off")
      error("\"checks\" takes on or off");
    if (line.verb == "hex" || line.verb == "drag-hex" || line.verb == "hold-hex") {
      // n is how many leading words are numbers: four for drag-hex, two for hex, three for
      // hold-hex. A word at index n is the optional modifier key.
      const size_t n = line.verb == "drag-hex" ? 4 : line.verb == "hex" ? 2 : 3;
      numbers(0, n);
      if (line.words.size() == n + 1 && line.words[n] != "shift" && line.words[n] != "alt" && line.words[n] != "ctrl")
        error("\"" + line.verb + "\" takes shift, alt or ctrl after the hex");
    }
    if (line.verb == "click" || line.verb == "dclick") {
      // The table allows one to three words, and two of them would be a name with an X but no Y.
      if (line.words.size() == 2) error("\"" + line.verb + "\" takes a name, or a name and X Y");
      numbers(1, 3);
    }
    // A malformed line is stored as well, so the result of the function decides whether the list
    // may be used.
    lines.push_back(std::move(line));
  }
  return ok;
}

}  // namespace zk::ed
