// The clipboard for wide text. A backend (the SDL window's clipboard) may be installed at
// start-up; without one the clipboard lives in memory, shared by every thread of the process.
// Every access is serialised, as the system's open and close of the clipboard do.
#pragma once
#include <functional>
#include <string>

namespace zk {

struct ClipboardBackend {
  std::function<std::u16string()> Get;
  std::function<void(const std::u16string&)> Set;
};

// The clipboard's text up to its first zero character; empty when it holds none.
std::u16string ClipboardGetText();
void ClipboardSetText(const std::u16string& text);
// A backend without both functions restores the in-memory clipboard.
void SetClipboardBackend(ClipboardBackend backend);

}  // namespace zk
