/*
 * Stores options as text under one key; the boolean and integer forms go through the string reader
 * and writer and so share their limits and defaults.
 */
#include "editor/scripting/RegOpt.h"

#include <charconv>

#include "platform/settings/settings.h"

namespace zk::ed {

namespace {
// The reader's buffer: a longer value reads as missing.
constexpr size_t kValueBuffer = 250;
}  // namespace

std::unique_ptr<TRegTree> TRegTree::CreateEditorKey(const std::string& name) {
  std::unique_ptr<TRegTree> key(new TRegTree("Software\\Vostek\\" + name));
  settings::CurrentStore().CreateKey(key->keyPath_);
  return key;
}

std::string TRegTree::ReadString(const std::string& name, const std::string& def) const {
  const auto v = settings::CurrentStore().Read(keyPath_, name);
  if (!v || v->size() >= kValueBuffer) return def;
  // Text ends at the first zero byte, so anything stored after it is dropped.
  const size_t zero = v->find('\0');
  return zero == std::string::npos ? *v : v->substr(0, zero);
}

void TRegTree::WriteString(const std::string& name, const std::string& text) {
  settings::CurrentStore().Write(keyPath_, name, text);
}

// The default passes through as text as well, so one comparison serves both cases. A stored "true"
// reads as false.
bool TRegTree::ReadBool(const std::string& name, bool def) const { return ReadString(name, def ? "1" : "0") == "1"; }

void TRegTree::WriteBool(const std::string& name, bool value) { WriteString(name, value ? "1" : "0"); }

int TRegTree::ReadInt(const std::string& name, int def) const {
  const std::string text = ReadString(name, std::to_string(def));
  int value = 0;
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, value);
  // The whole text must be a number that fits an int: "12px", an empty value or an overflow gives
  // the default.
  if (r.ec != std::errc() || r.ptr != end || text.empty()) return def;
  return value;
}

void TRegTree::WriteInt(const std::string& name, int value) { WriteString(name, std::to_string(value)); }

}  // namespace zk::ed
