/*
 * Routes clipboard reads and writes to the installed backend, or to a string in memory, under one
 * lock. The backend's functions run while that lock is held, so they must not call back into these
 * functions: the mutex is not recursive.
 */
#include "platform/clipboard/Clipboard.h"

#include <mutex>

namespace zk {

namespace {
std::mutex ClipboardLock;
ClipboardBackend ActiveClipboardBackend;
std::u16string Memory;
}  // namespace

std::u16string ClipboardGetText() {
  std::lock_guard<std::mutex> hold(ClipboardLock);
  std::u16string text = ActiveClipboardBackend.Get ? ActiveClipboardBackend.Get() : Memory;
  // Applies to both sources, since the in-memory text is stored whole.
  if (const auto zero = text.find(u'\0'); zero != std::u16string::npos) text.resize(zero);
  return text;
}

void ClipboardSetText(const std::u16string& text) {
  std::lock_guard<std::mutex> hold(ClipboardLock);
  if (ActiveClipboardBackend.Set)
    ActiveClipboardBackend.Set(text);
  else
    Memory = text;
}

void SetClipboardBackend(ClipboardBackend backend) {
  std::lock_guard<std::mutex> hold(ClipboardLock);
  if (backend.Get && backend.Set)
    ActiveClipboardBackend = std::move(backend);
  else
    ActiveClipboardBackend = ClipboardBackend{};
}

}  // namespace zk
