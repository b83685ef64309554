/*
 * Keeps settings as UTF-8 text in the current settings store, under a key path that each TRegTree
 * builds from its subkey. The bool and int methods go through the string ones and so share their
 * conversion and limits; on a key that did not open, writes do nothing. SetCurrentProfile ties the
 * globals together: it notes the name in the product key and then opens the profile's own key.
 * ModDir is part of both names, so it has to be set before a profile is chosen.
 */
#include "engine/foundation/URegTree.h"

#include "platform/settings/settings.h"
#include "platform/text/CodePage.h"

#include <charconv>

namespace zk {

std::unique_ptr<TRegTree> ProductKey;
std::unique_ptr<TRegTree> ProfileKey;
std::unique_ptr<TRegTree> EditorKey;
std::u16string CurrentProfileName;
std::string ModDir;

namespace {

constexpr size_t kMaxValueBytes = 250;
const char16_t* const kProductSubkey = u"Brenmark";

std::string CutAtZero(const std::string& s) {
  const size_t z = s.find('\0');
  return z == std::string::npos ? s : s.substr(0, z);
}

// Key paths hold profile names; UTF-8 keeps every name its own key (an 8-bit code page would
// turn all letters it lacks into one character).
std::string KeyPathOf(const std::u16string& subkey) {
  return "Software\\Vostek\\" + WideToUtf8(subkey);
}

}  // namespace

TRegTree::TRegTree(const std::u16string& subkey) : subkey_(subkey), keyPath_(KeyPathOf(subkey)) {
  open_ = settings::CurrentStore().CreateKey(keyPath_);
}

std::string TRegTree::ReadString(const std::string& name, const std::string& def) const {
  if (!open_) return def;
  const auto stored = settings::CurrentStore().Read(keyPath_, name);
  if (!stored) return def;
  const std::string text = CutAtZero(WideToAnsi(Utf8ToWide(*stored)));
  // The limit counts bytes after the conversion to the 8-bit code page. A longer value is not
  // shortened: 250 bytes are returned, 251 give the default.
  return text.size() > kMaxValueBytes ? def : text;
}

std::u16string TRegTree::ReadWideString(const std::string& name, const std::u16string& def) const {
  if (!open_) return def;
  const auto stored = settings::CurrentStore().Read(keyPath_, name);
  if (!stored) return def;
  std::u16string text = Utf8ToWide(CutAtZero(*stored));
  // Two bytes per UTF-16 unit, so 125 units are the most that can be read.
  return text.size() * 2 > kMaxValueBytes ? def : text;
}

bool TRegTree::ReadBool(const std::string& name, bool def) const {
  // The default applies only if the string read falls back. Stored text other than "1", even
  // "true", reads as false.
  return ReadString(name, def ? "1" : "0") == "1";
}

int TRegTree::ReadInt(const std::string& name, int def) const {
  const std::string text = ReadString(name, std::to_string(def));
  int value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // std::from_chars takes a minus sign but no plus sign, so a leading plus is skipped here.
  if (first != last && *first == '+') ++first;
  const auto res = std::from_chars(first, last, value);
  // The whole text must be a number in range: "12" gives 12, while "12x", an empty text or an
  // overflow gives the default.
  if (res.ec != std::errc() || res.ptr != last || first == last) return def;
  return value;
}

void TRegTree::WriteString(const std::string& name, const std::string& value) {
  if (open_) settings::CurrentStore().Write(keyPath_, name, AnsiToUtf8(value));
}

void TRegTree::WriteWideString(const std::string& name, const std::u16string& value) {
  if (open_) settings::CurrentStore().Write(keyPath_, name, WideToUtf8(value));
}

void TRegTree::WriteBool(const std::string& name, bool value) { WriteString(name, value ? "1" : "0"); }

void TRegTree::WriteInt(const std::string& name, int value) { WriteString(name, std::to_string(value)); }

std::unique_ptr<TRegTree> CreateRegTree(const std::u16string& subkey) {
  return std::make_unique<TRegTree>(subkey);
}

void InitRegistryKeys() {
  if (!ProductKey) ProductKey = CreateRegTree(kProductSubkey);
}

void ResetRegistryKeys() {
  ProductKey.reset();
  ProfileKey.reset();
  EditorKey.reset();
  CurrentProfileName.clear();
  ModDir.clear();
}

std::string GetProfileDir() { return ModDir.empty() ? std::string("normal\\") : ModDir + "\\"; }

std::u16string GetProfileName() { return CurrentProfileName; }

std::u16string GetProfilePath() { return AnsiToWide(GetProfileDir()) + CurrentProfileName; }

bool IsPlainProfileName(const std::u16string& name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  for (char16_t c : name)
    if (c < 0x20 || c == u'\\' || c == u'/' || c == u':') return false;
  return true;
}

bool SetCurrentProfile(const std::u16string& name) {
  // Profile names become key and folder names: only plain names are accepted.
  if (!IsPlainProfileName(name)) return false;
  InitRegistryKeys();
  CurrentProfileName = name;
  // The value name includes the mod folder, as in "normal\profile", so the last profile is
  // remembered separately for each mod.
  ProductKey->WriteWideString(GetProfileDir() + "profile", name);
  ProfileKey.reset();
  // GetProfilePath reads CurrentProfileName, which therefore has to be assigned before this line.
  ProfileKey = CreateRegTree(std::u16string(kProductSubkey) + u"\\" + GetProfilePath());
  return true;
}

}  // namespace zk
