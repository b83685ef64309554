// Random texts as a script of the editor's scripted driver: reading never crashes; every line it
// accepts is a known verb with its number of words (a hex drag may end in a held key), and a
// refused text names a line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/scripting/EdPlayScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<zk::ed::TPlayLine> lines;
  std::string errors;
  const bool ok = zk::ed::ParsePlayText(std::string(reinterpret_cast<const char*>(data), size), "run.play", lines,
                                        errors);
  if (ok != errors.empty()) std::abort();
  if (!ok && errors.rfind("run.play:", 0) != 0) std::abort();
  for (const auto& line : lines) {
    if (line.number < 1 || line.verb.empty()) std::abort();
    if (ok && (line.verb == "wait" || line.verb == "tree") && line.words.size() != 1) std::abort();
    if (ok && line.verb == "drag-hex" && line.words.size() != 4 &&
        !(line.words.size() == 5 && (line.words[4] == "shift" || line.words[4] == "alt" || line.words[4] == "ctrl")))
      std::abort();
  }
  return 0;
}
