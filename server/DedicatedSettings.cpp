#include "server/DedicatedSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <filesystem>

#include "platform/fs/FileSystem.h"
#include "platform/inifile/IniFile.h"
#include "platform/protect/DataProtect.h"
#include "platform/text/CodePage.h"

namespace zk {

namespace {
constexpr const char* kMain = "Main";
constexpr size_t kPasswordChars = 20;
// A settings file is a few hundred bytes; anything far larger is not one.
constexpr size_t kMaxIniBytes = 1 << 20;

enum class TIniEncoding { Ansi, Utf8, Utf8Bom, Utf16Le, Utf16LeBom, Utf16BeBom };

// The file's text as UTF-16 and the encoding it came in.
struct TIniText {
  TIniEncoding encoding = TIniEncoding::Ansi;
  std::u16string text;
  std::string bytes;  // as read
};

bool ValidUtf8(std::string_view bytes) { return WideToUtf8(Utf8ToWide(bytes)) == bytes; }

std::u16string FromUtf16(std::string_view bytes, bool bigEndian) {
  std::u16string out(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i) {
    const uint8_t a = uint8_t(bytes[2 * i]), b = uint8_t(bytes[2 * i + 1]);
    out[i] = bigEndian ? char16_t((a << 8) | b) : char16_t((b << 8) | a);
  }
  return out;
}

// Decodes the file's bytes; false (and why) when they are no text in any encoding read here.
bool DecodeIni(const std::string& bytes, TIniText& out, std::string& why) {
  auto starts = [&](const char* bom) { return bytes.compare(0, std::strlen(bom), bom) == 0; };
  std::string_view body = bytes;
  if (starts("\xFF\xFE") || starts("\xFE\xFF")) {
    const bool big = starts("\xFE\xFF");
    if (bytes.size() % 2 != 0) {
      why = "it ends inside a UTF-16 character";
      return false;
    }
    out.encoding = big ? TIniEncoding::Utf16BeBom : TIniEncoding::Utf16LeBom;
    out.text = FromUtf16(body.substr(2), big);
    if (Utf8ToWide(WideToUtf8(out.text)) != out.text) {
      why = "it holds broken UTF-16 characters";
      return false;
    }
  } else if (starts("\xEF\xBB\xBF")) {
    body.remove_prefix(3);
    if (!ValidUtf8(body)) {
      why = "it holds broken UTF-8 characters";
      return false;
    }
    out.encoding = TIniEncoding::Utf8Bom;
    out.text = Utf8ToWide(body);
  } else {
    // UTF-16 without a byte-order mark: every second byte is zero in a Latin text.
    bool utf16 = !bytes.empty() && bytes.size() % 2 == 0;
    for (size_t i = 1; utf16 && i < bytes.size(); i += 2) utf16 = bytes[i] == '\0' && bytes[i - 1] != '\0';
    if (utf16) {
      out.encoding = TIniEncoding::Utf16Le;
      out.text = FromUtf16(body, false);
      if (Utf8ToWide(WideToUtf8(out.text)) != out.text) {
        why = "it holds broken UTF-16 characters";
        return false;
      }
    } else if (ValidUtf8(body)) {
      out.encoding = TIniEncoding::Utf8;
      out.text = Utf8ToWide(body);
    } else {
      out.encoding = TIniEncoding::Ansi;
      out.text = AnsiToWide(body);
    }
  }
  for (char16_t c : out.text) {
    if ((c < 0x20 && c != u'\t' && c != u'\r' && c != u'\n') || c == 0x7F || c == 0xFFFE || c == 0xFFFF) {
      why = "it holds control characters";
      return false;
    }
  }
  // Every line is blank, a comment, a section or a key with its value.
  size_t pos = 0;
  while (pos <= out.text.size()) {
    size_t end = out.text.find(u'\n', pos);
    if (end == std::u16string::npos) end = out.text.size();
    std::u16string_view line(out.text.data() + pos, end - pos);
    while (!line.empty() && (line.front() == u' ' || line.front() == u'\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == u' ' || line.back() == u'\t' || line.back() == u'\r')) line.remove_suffix(1);
    const bool fine = line.empty() || line.front() == u';' || line.front() == u'#' ||
                      (line.front() == u'[' && line.back() == u']') ||
                      (line.find(u'=') != std::u16string_view::npos && line.front() != u'=');
    if (!fine) {
      why = "a line is neither a section, a key nor a comment";
      return false;
    }
    pos = end + 1;
  }
  return true;
}

std::string EncodeIni(const TIniText& t) {
  std::string out;
  auto utf16 = [&](bool big) {
    for (char16_t c : t.text) {
      const char hi = char(c >> 8), lo = char(c & 0xFF);
      out.push_back(big ? hi : lo);
      out.push_back(big ? lo : hi);
    }
  };
  switch (t.encoding) {
    case TIniEncoding::Ansi: return WideToAnsi(t.text);
    case TIniEncoding::Utf8: return WideToUtf8(t.text);
    case TIniEncoding::Utf8Bom: return "\xEF\xBB\xBF" + WideToUtf8(t.text);
    case TIniEncoding::Utf16Le: utf16(false); return out;
    case TIniEncoding::Utf16LeBom: out = "\xFF\xFE"; utf16(false); return out;
    case TIniEncoding::Utf16BeBom: out = "\xFE\xFF"; utf16(true); return out;
  }
  return out;
}

char16_t FoldChar(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldChar(a[i]) != FoldChar(b[i])) return false;
  return true;
}

std::u16string_view Trimmed(std::u16string_view s) {
  while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == u' ' || s.back() == u'\t' || s.back() == u'\r')) s.remove_suffix(1);
  return s;
}

// Sets the keys of section `section` in the text: a key already there gets its new value in its
// own line (the first such line, as the first one is the one read); the others are added after the
// section's last key, or in a new section at the end. Everything else stays as it was.
void SetKeys(std::u16string& text, const std::u16string& section,
             const std::vector<std::pair<std::u16string, std::u16string>>& keys) {
  const std::u16string eol = text.find(u"\r\n") != std::u16string::npos || text.empty() ? u"\r\n" : u"\n";
  std::vector<std::u16string> lines;
  for (size_t pos = 0; pos <= text.size();) {
    size_t end = text.find(u'\n', pos);
    if (end == std::u16string::npos) {
      if (pos < text.size()) lines.push_back(text.substr(pos));
      break;
    }
    lines.push_back(text.substr(pos, end + 1 - pos));
    pos = end + 1;
  }
  std::vector<bool> done(keys.size(), false);
  bool inSection = false;
  size_t lastInSection = std::string::npos;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::u16string_view t = Trimmed(lines[i]);
    if (!t.empty() && t.back() == u'\n') t = Trimmed(t.substr(0, t.size() - 1));
    if (!t.empty() && t.front() == u'[') {
      const size_t close = t.find(u']');
      inSection = SameName(Trimmed(t.substr(1, close == std::u16string::npos ? std::u16string::npos : close - 1)), section);
      if (inSection) lastInSection = i;
      continue;
    }
    if (!inSection || t.empty() || t.front() == u';' || t.front() == u'#') continue;
    const size_t eq = t.find(u'=');
    if (eq == std::u16string::npos) continue;
    lastInSection = i;
    const std::u16string_view name = Trimmed(t.substr(0, eq));
    for (size_t k = 0; k < keys.size(); ++k) {
      if (done[k] || !SameName(name, keys[k].first)) continue;
      // A value that reads as the one to be written keeps its line (and any characters the
      // system's code page cannot hold).
      std::u16string_view value = Trimmed(t.substr(eq + 1));
      if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"') value = value.substr(1, value.size() - 2);
      done[k] = true;
      if (WideToAnsi(value) == WideToAnsi(keys[k].second)) continue;
      const size_t lead = size_t(name.data() - lines[i].data());
      const bool hadEol = !lines[i].empty() && lines[i].back() == u'\n';
      const std::u16string ending = hadEol ? (lines[i].size() > 1 && lines[i][lines[i].size() - 2] == u'\r' ? u"\r\n" : u"\n") : u"";
      lines[i] = lines[i].substr(0, lead) + std::u16string(name) + u"=" + keys[k].second + ending;
      break;
    }
  }
  std::u16string added;
  for (size_t k = 0; k < keys.size(); ++k)
    if (!done[k]) added += keys[k].first + u"=" + keys[k].second + eol;
  if (!added.empty()) {
    if (lastInSection == std::string::npos) {
      if (!lines.empty() && lines.back().back() != u'\n') lines.back() += eol;
      lines.push_back(u"[" + section + u"]" + eol + added);
    } else {
      std::u16string& at = lines[lastInSection];
      if (at.back() != u'\n') at += eol;
      at += added;
    }
  }
  text.clear();
  for (const auto& l : lines) text += l;
}

// Reads the file's text; `exists` false when there is none.
bool ReadIniText(const std::string& iniPath, TIniText& t, bool& exists, std::string& why) {
  std::string bytes;
  bool missing = false;
  exists = true;
  if (!fs::ReadRegularFile(iniPath, kMaxIniBytes, bytes, why, &missing)) {
    exists = !missing;
    return false;
  }
  t.bytes = bytes;
  return DecodeIni(bytes, t, why);
}

// The settings of the file's text; `stored` the ServerPassword value as it stands in the file.
void SettingsFromText(const std::u16string& text, TDedicatedSettings& s, std::string& stored) {
  const TIniFile ini = TIniFile::FromText(WideToAnsi(text));
  s.ServerName = ini.ReadString(kMain, "ServerName", s.ServerName);
  std::string kick = ini.ReadString(kMain, "AutoKickTime", "");
  if (!kick.empty()) s.AutoKickTime = AutoKickTimeFromText(kick);
  s.LastLoadedGames = ini.ReadString(kMain, "LastLoadedGames", "");
  s.PauseAllowed = ini.ReadBool(kMain, "PauseAllowed", s.PauseAllowed);
  s.LastLogID = ini.ReadInteger(kMain, "LastLogID", 0);
  if (s.LastLogID < 0) s.LastLogID = 0;
  s.RelaunchOnError = ini.ReadBool(kMain, "RelaunchOnError", s.RelaunchOnError);
  s.StartOnLaunch = ini.ReadBool(kMain, "StartOnLaunch", s.StartOnLaunch);
  s.HasWindow = ini.ReadBool(kMain, "HasWindow", s.HasWindow);
  stored = ini.ReadString(kMain, "ServerPassword", "");
  s.ServerPassword = PasswordFromEdit(stored.substr(0, 255));
}

// The nine keys written into the text; the password value as given (sealed, or empty).
void PutSettings(TIniText& t, const TDedicatedSettings& s, const std::string& sealed) {
  auto b = [](bool v) { return std::u16string(v ? u"1" : u"0"); };
  auto w = [](const std::string& ansi) { return AnsiToWide(ansi); };
  auto n = [](int64_t v) { return AnsiToWide(std::to_string(v)); };
  SetKeys(t.text, u"Main",
          {{u"ServerName", w(s.ServerName)},
           {u"AutoKickTime", n(s.AutoKickTime)},
           {u"LastLoadedGames", w(s.LastLoadedGames)},
           {u"PauseAllowed", b(s.PauseAllowed)},
           {u"LastLogID", n(s.LastLogID)},
           {u"RelaunchOnError", b(s.RelaunchOnError)},
           {u"StartOnLaunch", b(s.StartOnLaunch)},
           {u"HasWindow", b(s.HasWindow)},
           {u"ServerPassword", w(sealed)}});
  // A file that may only hold the system's code page, but now holds a character outside it
  // (a name typed in another script), becomes UTF-8.
  if (t.encoding == TIniEncoding::Ansi && AnsiToWide(WideToAnsi(t.text)) != t.text) t.encoding = TIniEncoding::Utf8;
}

}  // namespace

uint32_t AutoKickTimeFromText(const std::string& text) {
  int64_t v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size() || v < 2) return 2;
  if (v > int64_t(UINT32_MAX)) return UINT32_MAX;
  return uint32_t(v);
}

std::string PasswordFromEdit(const std::string& text) { return text.substr(0, kPasswordChars); }

std::string DedicatedKeyPath(const std::string& iniPath) {
  return (std::filesystem::path(iniPath).parent_path() / "Dedicated.key").string();
}

namespace {

// The password line of a damaged file, when it holds a value sealed with the owner's key that
// opens: read from the bytes as they are (the zero bytes of UTF-16 left out).
void KeepSealedPassword(const std::string& bytes, const std::string& iniPath, TDedicatedSettingsRead& r) {
  std::string text;
  for (char c : bytes)
    if (c != '\0') text += c;
  const std::string key = "ServerPassword=";
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
    if (at > 0 && text[at - 1] != '\n' && text[at - 1] != '\r') continue;
    const size_t begin = at + key.size();
    const size_t end = text.find_first_of("\r\n", begin);
    std::string value = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
    std::string plain, why;
    if (!protect::IsProtected(value) || !protect::Unprotect(value, DedicatedKeyPath(iniPath), plain, why) ||
        PasswordFromEdit(plain).empty())
      continue;
    r.settings.ServerPassword = PasswordFromEdit(plain);
    r.sealedPasswordKept = true;
    return;
  }
}

}  // namespace

TDedicatedSettingsRead ReadDedicatedSettings(const std::string& iniPath) {
  TDedicatedSettingsRead r;
  TIniText t;
  bool exists = false;
  std::string why;
  if (!ReadIniText(iniPath, t, exists, why)) {
    if (!exists) return r;
    // Opened but not read: a damaged file is kept for its owner, one that cannot be opened
    // stays as it is.
    struct stat st {};
    const bool opened = ::stat(iniPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(iniPath.c_str(), R_OK) == 0 &&
                        uint64_t(st.st_size) <= kMaxIniBytes;
    (opened ? r.damaged : r.unreadable) = true;
    r.why = why;
    if (r.damaged) KeepSealedPassword(t.bytes, iniPath, r);
    return r;
  }
  std::string stored;
  SettingsFromText(t.text, r.settings, stored);
  // A value no file can hold (control characters make a file damaged) tells a missing key; an
  // empty value on a last line without its end may be a password line cut short as well.
  r.passwordMissing = TIniFile::FromText(WideToAnsi(t.text)).ReadString(kMain, "ServerPassword", "\x01") == "\x01";
  if (stored.empty() && !t.text.empty() && t.text.back() != u'\n') {
    const size_t lineStart = t.text.find_last_of(u'\n');
    const std::u16string_view last = Trimmed(std::u16string_view(t.text).substr(lineStart == std::u16string::npos ? 0 : lineStart + 1));
    const size_t eq = last.find(u'=');
    r.passwordMissing = r.passwordMissing || (eq != std::u16string_view::npos && SameName(Trimmed(last.substr(0, eq)), u"ServerPassword") &&
                                              Trimmed(last.substr(eq + 1)).empty());
  }
  TDedicatedSettings& s = r.settings;
  if (protect::IsProtected(stored)) {
    std::string plain;
    if (protect::Unprotect(stored, DedicatedKeyPath(iniPath), plain, why)) {
      stored = plain;
    } else {
      // The sealed text stands in as the password: nobody joins with it, and the stored value
      // is kept until the operator sets a new password.
      r.notes.push_back("The server password in " + iniPath + " cannot be read (" + why +
                        "): set it again; until then no player can join");
    }
  }
  s.ServerPassword = PasswordFromEdit(stored.substr(0, 255));
  return r;
}

bool DedicatedSettingsFromBytes(const std::string& bytes, TDedicatedSettings& s, std::string& why) {
  TIniText t;
  if (!DecodeIni(bytes, t, why)) return false;
  std::string stored;
  SettingsFromText(t.text, s, stored);
  return true;
}

bool DedicatedSettingsIntoBytes(const std::string& bytes, const TDedicatedSettings& s, std::string& out, std::string& why) {
  TIniText t;
  if (!bytes.empty() && !DecodeIni(bytes, t, why)) return false;
  PutSettings(t, s, PasswordFromEdit(s.ServerPassword));
  if (t.encoding == TIniEncoding::Ansi && AnsiToWide(WideToAnsi(t.text)) != t.text) t.encoding = TIniEncoding::Utf8;
  out = EncodeIni(t);
  return true;
}

TDedicatedSettings LoadDedicatedSettings(const std::string& iniPath) { return ReadDedicatedSettings(iniPath).settings; }

bool SaveDedicatedSettings(const std::string& iniPath, const TDedicatedSettings& s, std::string* whyOut) {
  std::string why;
  auto fail = [&](const std::string& w) {
    if (whyOut) *whyOut = w;
    return false;
  };
  TIniText t;
  bool exists = false;
  std::string stored;
  if (!ReadIniText(iniPath, t, exists, why)) {
    if (exists) return fail(iniPath + " cannot be read (" + why + "): it is not written over");
    t = TIniText{};
  } else {
    stored = TIniFile::FromText(WideToAnsi(t.text)).ReadString(kMain, "ServerPassword", "");
  }
  // The password is sealed; a stored value that still holds it (or stands in for it) is kept.
  const std::string password = PasswordFromEdit(s.ServerPassword);
  std::string sealed;
  if (!password.empty()) {
    std::string plain;
    std::string ignored;
    if (protect::IsProtected(stored) &&
        (protect::Unprotect(stored, DedicatedKeyPath(iniPath), plain, ignored) ? plain == password
                                                                               : PasswordFromEdit(stored) == password)) {
      sealed = stored;
    } else if (!protect::Protect(password, DedicatedKeyPath(iniPath), sealed, why)) {
      return fail("the server password cannot be stored (" + why + ")");
    }
  }
  PutSettings(t, s, sealed);
  const std::string text = EncodeIni(t);
  if (exists && text == t.bytes) {
    struct stat st {};
    if (::stat(iniPath.c_str(), &st) == 0 && (st.st_mode & 077) != 0) ::chmod(iniPath.c_str(), 0600);
    return true;
  }
  // Written beside and renamed over, so a failed write never leaves half a file.
  std::string tmp = iniPath + ".new";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return fail(iniPath + " cannot be written (" + std::strerror(errno) + ")");
  ::fchmod(fd, 0600);
  bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
  ok = (::close(fd) == 0) && ok;
  if (!ok || ::rename(tmp.c_str(), iniPath.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return fail(iniPath + " cannot be written");
  }
  return true;
}

}  // namespace zk
