// The check of a subcommand's options before it runs: every "--" option must be one its usage
// names (or one the tool passes between its own processes), and the values of the options below
// must lie in their ranges (the usage says how many values follow each option). A subcommand then
// never runs with an option it would pass over or a value it would take as something else.
#include "tools/zktool/zktool.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

namespace zktool {
namespace {

// Options some subcommands take without naming them in their usage: the ones a subcommand gives
// the processes it starts, and the developer's switches.
const std::map<std::string, std::string>& HiddenOptions() {
  static const std::map<std::string, std::string> hidden = {
      {"net", "[--peer N] [--out FILE]"},
      {"play", "[--real-time] [--setting NAME=VALUE]"},
  };
  return hidden;
}

// The options a usage names, each with the number of values that follow it.
std::map<std::string, int> UsageOptions(const std::string& usage) {
  std::map<std::string, int> options;
  std::istringstream in(usage);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  for (size_t i = 0; i < words.size(); ++i) {
    std::string w = words[i];
    while (!w.empty() && w.front() == '[') w.erase(0, 1);
    if (w.rfind("--", 0) != 0 || w.size() < 3) continue;
    const bool closed = w.find(']') != std::string::npos;
    const std::string name = w.substr(0, w.find(']'));
    int values = 0;
    if (!closed) {
      // The values run to the word that closes the bracket.
      for (size_t k = i + 1; k < words.size(); ++k) {
        ++values;
        if (words[k].find(']') != std::string::npos) break;
      }
    }
    options.emplace(name, values);
  }
  return options;
}

struct TRange {
  double lo, hi;
  bool whole;
  const char* what;
};

// The ranges of the options whose values are numbers with bounds.
const std::map<std::string, TRange>& Ranges() {
  static const std::map<std::string, TRange> ranges = {
      {"--port", {1, 65535, true, "a port from 1 to 65535"}},
      {"--loss", {0, 1, false, "a share from 0 to 1"}},
      {"--duplicate", {0, 1, false, "a share from 0 to 1"}},
      {"--host-tick", {1, 60000, true, "milliseconds from 1 to 60000"}},
      {"--client-tick", {1, 60000, true, "milliseconds from 1 to 60000"}},
      {"--timeout", {1, 86400, true, "seconds from 1 to 86400"}},
  };
  return ranges;
}

bool InRange(const std::string& text, const TRange& r) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  if (*end != '\0' || errno != 0 || !std::isfinite(v)) return false;
  if (r.whole && v != std::floor(v)) return false;
  return v >= r.lo && v <= r.hi;
}

}  // namespace

bool CheckOptions(const std::string& command, const std::string& usage, const Args& args) {
  std::map<std::string, int> options = UsageOptions(usage);
  if (const auto h = HiddenOptions().find(command); h != HiddenOptions().end())
    for (const auto& [name, values] : UsageOptions(h->second)) options.emplace(name, values);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.rfind("--", 0) != 0 || a.size() < 3) continue;
    const auto o = options.find(a);
    if (o == options.end()) {
      std::fprintf(stderr, "zktool %s: unknown option \"%s\"\nusage: zktool %s\n", command.c_str(), a.c_str(), usage.c_str());
      return false;
    }
    // An option without all its values is the subcommand's to explain.
    if (i + size_t(o->second) >= args.size()) break;
    if (const auto r = Ranges().find(a); r != Ranges().end() && o->second == 1 && !InRange(args[i + 1], r->second)) {
      std::fprintf(stderr, "zktool %s: %s takes %s, not \"%s\"\n", command.c_str(), a.c_str(), r->second.what,
                   args[i + 1].c_str());
      return false;
    }
    i += size_t(o->second);
  }
  return true;
}

}  // namespace zktool
