#include "engine/foundation/URegTree.h"

#include "platform/settings/settings.h"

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

// Windows-1252 characters 0x80..0x9F; 0 marks the five undefined ones (kept as C1 controls).
const char16_t kCp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

char16_t Cp1252Char(unsigned char c) {
  if (c >= 0x80 && c < 0xA0 && kCp1252High[c - 0x80]) return kCp1252High[c - 0x80];
  return c;
}

unsigned char Cp1252Byte(char32_t u) {
  if (u < 0x80 || (u >= 0xA0 && u < 0x100)) return static_cast<unsigned char>(u);
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] == u) return static_cast<unsigned char>(0x80 + i);
  if (u >= 0x80 && u < 0xA0) return static_cast<unsigned char>(u);
  return '?';
}

void AppendUtf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

// Decodes UTF-8; a malformed byte stands for itself (as Windows-1252 would read it).
template <typename Emit>
void DecodeUtf8(const std::string& s, Emit emit) {
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    char32_t u = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    bool ok = len > 0 && i + len <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      const unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) ok = false;
      u = (u << 6) | (d & 0x3F);
    }
    if (!ok) {
      emit(static_cast<char32_t>(Cp1252Char(c)));
      ++i;
      continue;
    }
    emit(u);
    i += len;
  }
}

std::string CutAtZero(const std::string& s) {
  const size_t z = s.find('\0');
  return z == std::string::npos ? s : s.substr(0, z);
}

std::string KeyPathOf(const std::u16string& subkey) {
  return "Software\\Vostek\\" + Utf8ToCp1252(Utf16ToUtf8(subkey));
}

}  // namespace

std::string Cp1252ToUtf8(const std::string& text) {
  std::string out;
  for (unsigned char c : text) AppendUtf8(out, Cp1252Char(c));
  return out;
}

std::string Utf8ToCp1252(const std::string& text) {
  std::string out;
  DecodeUtf8(text, [&](char32_t u) { out += static_cast<char>(Cp1252Byte(u)); });
  return out;
}

std::string Utf16ToUtf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t u = text[i];
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      u = 0x10000 + ((u - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    AppendUtf8(out, u);
  }
  return out;
}

std::u16string Utf8ToUtf16(const std::string& text) {
  std::u16string out;
  DecodeUtf8(text, [&](char32_t u) {
    if (u >= 0x10000) {
      u -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (u >> 10));
      out += static_cast<char16_t>(0xDC00 + (u & 0x3FF));
    } else {
      out += static_cast<char16_t>(u);
    }
  });
  return out;
}

TRegTree::TRegTree(const std::u16string& subkey) : subkey_(subkey), keyPath_(KeyPathOf(subkey)) {
  open_ = settings::CurrentStore().CreateKey(keyPath_);
}

std::string TRegTree::ReadString(const std::string& name, const std::string& def) const {
  if (!open_) return def;
  const auto stored = settings::CurrentStore().Read(keyPath_, name);
  if (!stored) return def;
  const std::string text = CutAtZero(Utf8ToCp1252(*stored));
  return text.size() > kMaxValueBytes ? def : text;
}

std::u16string TRegTree::ReadWideString(const std::string& name, const std::u16string& def) const {
  if (!open_) return def;
  const auto stored = settings::CurrentStore().Read(keyPath_, name);
  if (!stored) return def;
  std::u16string text = Utf8ToUtf16(CutAtZero(*stored));
  return text.size() * 2 > kMaxValueBytes ? def : text;
}

bool TRegTree::ReadBool(const std::string& name, bool def) const {
  return ReadString(name, def ? "1" : "0") == "1";
}

int TRegTree::ReadInt(const std::string& name, int def) const {
  const std::string text = ReadString(name, std::to_string(def));
  int value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (first != last && *first == '+') ++first;
  const auto res = std::from_chars(first, last, value);
  if (res.ec != std::errc() || res.ptr != last || first == last) return def;
  return value;
}

void TRegTree::WriteString(const std::string& name, const std::string& value) {
  if (open_) settings::CurrentStore().Write(keyPath_, name, Cp1252ToUtf8(value));
}

void TRegTree::WriteWideString(const std::string& name, const std::u16string& value) {
  if (open_) settings::CurrentStore().Write(keyPath_, name, Utf16ToUtf8(value));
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

std::u16string GetProfilePath() { return Utf8ToUtf16(Cp1252ToUtf8(GetProfileDir())) + CurrentProfileName; }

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
  ProductKey->WriteWideString(GetProfileDir() + "profile", name);
  ProfileKey.reset();
  ProfileKey = CreateRegTree(std::u16string(kProductSubkey) + u"\\" + GetProfilePath());
  return true;
}

}  // namespace zk
