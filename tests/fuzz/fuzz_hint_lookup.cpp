// The campaign hint file comes from campaign and mod data: looking a hint up in any file, with any
// chain of redirects, must end and must never crash.
#include "engine/world/UHints.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zk::ClearHintMemory();
  zk::HintFile.loaded = true;
  // The input is a UTF-16 text (two bytes a character); a carriage return or line feed ends a line.
  std::u16string line;
  for (size_t i = 0; i + 1 < size; i += 2) {
    const char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (c == u'\r' || c == u'\n') {
      zk::HintFile.lines.Add(line);
      line.clear();
    } else {
      line += c;
    }
  }
  zk::HintFile.lines.Add(line);
  const std::u16string key = zk::HintFile.lines.GetString(0);
  const std::u16string text = zk::LookupHintText(key);
  // Every line of the text is a line of the file: the text can never outgrow the file by more
  // than the redirects it may follow.
  size_t total = 0;
  for (int i = 0; i < zk::HintFile.lines.Count(); ++i) total += zk::HintFile.lines.GetString(i).size() + 2;
  if (text.size() > total * (zk::kMaxHintRedirects + 1)) __builtin_trap();
  zk::ClearHintMemory();
  return 0;
}
