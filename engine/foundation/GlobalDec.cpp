/*
 * Provides UTF-16 text helpers, a find-first/find-next folder search and a clipboard wrapper on
 * top of POSIX and the C++ filesystem library. Character classes, upper-casing and mask comparison
 * share one cached locale, so they agree with each other. A search starts in WideFindFirst, which
 * takes a sorted snapshot of the folder's names and keeps it in the caller's record; FindMatching
 * then walks it for both WideFindFirst and WideFindNext. WideFindClose lets go of the snapshot,
 * and the record can be used again.
 */
#include "engine/foundation/GlobalDec.h"

#include <locale.h>
#include <wctype.h>

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/clipboard/Clipboard.h"
#include "platform/text/CodePage.h"

namespace zk {

TUniClipboard UniClipboard;

namespace {

// One fixed Unicode classification for every machine.
locale_t CharLocale() {
  // Created on first use and kept for the life of the program; C++ makes this initialisation
  // thread-safe.
  static const locale_t locale = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    // Where the system lacks "C.UTF-8", the plain "C" locale still gives a valid handle for the
    // *_l calls.
    if (!l) l = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
    return l;
  }();
  return locale;
}

// Half of a surrogate pair is not a character by itself, so it gets no type bits and no case
// change.
bool Surrogate(char16_t c) { return c >= 0xD800 && c < 0xE000; }

}  // namespace

std::u16string WideTrimLeft(const std::u16string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] < 33) ++i;
  return text.substr(i);
}

std::u16string WideTrimRight(const std::u16string& text) {
  size_t n = text.size();
  while (n > 0 && text[n - 1] < 33) --n;
  return text.substr(0, n);
}

std::u16string WideTrim(const std::u16string& text) { return WideTrimLeft(WideTrimRight(text)); }

char16_t* StrLCopyW(char16_t* dest, const char16_t* source, size_t maxLen) {
  size_t i = 0;
  // A null source counts as empty text. The terminator lands at index maxLen at the latest:
  // "hello" with maxLen 3 puts "hel" in dest and the zero in dest[3].
  if (source)
    for (; i < maxLen && source[i]; ++i) dest[i] = source[i];
  dest[i] = 0;
  return dest;
}

char16_t* StrPLCopyW(char16_t* dest, const std::u16string& source, size_t maxLen) {
  // Passing c_str() means that a zero character inside the string ends the copy there.
  return StrLCopyW(dest, source.c_str(), maxLen);
}

char16_t* StrPCopyW(char16_t* dest, const std::string& source, size_t maxLen) {
  // maxLen counts UTF-16 units after the conversion, not bytes of the source.
  return StrPLCopyW(dest, AnsiToWide(source), maxLen);
}

uint16_t WideCharType(char16_t c) {
  if (Surrogate(c)) return 0;
  const wint_t w = c;
  const locale_t l = CharLocale();
  // Bits combine: "A" is upper case, a hexadecimal digit and a letter, giving 0x0181.
  uint16_t bits = 0;
  if (iswupper_l(w, l)) bits |= C1_UPPER;
  if (iswlower_l(w, l)) bits |= C1_LOWER;
  if (iswdigit_l(w, l)) bits |= C1_DIGIT;
  if (iswspace_l(w, l)) bits |= C1_SPACE;
  if (iswpunct_l(w, l)) bits |= C1_PUNCT;
  if (iswcntrl_l(w, l)) bits |= C1_CNTRL;
  if (iswblank_l(w, l)) bits |= C1_BLANK;
  if (iswxdigit_l(w, l)) bits |= C1_XDIGIT;
  if (iswalpha_l(w, l)) bits |= C1_ALPHA;
  return bits;
}

bool IsWideSpace(char16_t c) { return (WideCharType(c) & C1_SPACE) != 0; }
bool IsWidePunct(char16_t c) { return (WideCharType(c) & C1_PUNCT) != 0; }
// Zero stands for the start or end of the text, which lets WideStringReplace accept a match at
// either edge.
bool IsWordBoundary(char16_t c) { return c == 0 || IsWideSpace(c) || IsWidePunct(c); }

std::u16string WideUpperCase(const std::u16string& text) {
  std::u16string out = text;
  const locale_t l = CharLocale();
  for (char16_t& c : out) {
    if (Surrogate(c)) continue;
    const wint_t upper = towupper_l(c, l);
    // Each unit is replaced by exactly one unit and a result that needs more is dropped, so the
    // length never changes. WideStringReplace depends on that.
    if (upper < 0x10000) c = static_cast<char16_t>(upper);
  }
  return out;
}

char16_t WideLastChar(const std::u16string& text) { return text.empty() ? 0 : text.back(); }

std::u16string WideStringReplace(const std::u16string& text, const std::u16string& oldText,
                                 const std::u16string& newText, bool wholeWords, int flags) {
  if (oldText.empty()) return text;  // an empty pattern is never found
  const bool ignoreCase = (flags & IgnoreCase) != 0;
  // Only the search runs on the upper-cased copy. Its positions are used directly on the original
  // text, so the copied parts keep their case.
  const std::u16string searchText = ignoreCase ? WideUpperCase(text) : text;
  const std::u16string pattern = ignoreCase ? WideUpperCase(oldText) : oldText;
  std::u16string result;
  size_t pos = 0;  // start of the text not yet written
  while (true) {
    const size_t at = searchText.find(pattern, pos);
    if (at == std::u16string::npos) break;
    const size_t after = at + pattern.size();
    if (wholeWords) {
      // When the match starts right at pos, the character before it is already in the output, so
      // the end of the result is tested; after a replacement that is the end of newText.
      const char16_t before = at > pos ? text[at - 1] : WideLastChar(result);
      const char16_t next = after < text.size() ? text[after] : 0;
      if (!IsWordBoundary(before) || !IsWordBoundary(next)) {
        // A rejected match is copied unchanged and the search goes on behind it. It does not count
        // as the first match when ReplaceAll is not set.
        result.append(text, pos, after - pos);
        pos = after;
        continue;
      }
    }
    result.append(text, pos, at - pos);
    result += newText;
    pos = after;
    if (!(flags & ReplaceAll)) break;
  }
  result.append(text, pos, std::u16string::npos);
  return result;
}

// Copies of a search record share this object through the pointer, so advancing one copy moves the
// others on as well.
struct WideSearchState {
  std::vector<std::string> Names;  // the folder's names, "." and ".." first
  std::string Folder;
  std::u16string Mask;
  size_t Next = 0;
};

namespace {

char16_t FoldCase(char16_t c) {
  const wint_t upper = towupper_l(c, CharLocale());
  return upper < 0x10000 ? static_cast<char16_t>(upper) : c;
}

int32_t DosDateTime(time_t when) {
  tm local{};
  localtime_r(&when, &local);
  if (local.tm_year < 80) return (1 << 5) | 1;  // 1980-01-01, the first day the form can hold
  // tm_year counts from 1900 and the packed year from 1980, hence 80. 2024-03-15 gives (44 << 9) |
  // (3 << 5) | 15 = 0x586F; 12:30:10 gives 0x63C5 because seconds are stored halved, and together
  // they make 0x586F63C5.
  const uint32_t date = static_cast<uint32_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  const uint32_t timeOfDay = static_cast<uint32_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  return static_cast<int32_t>((date << 16) | timeOfDay);
}

// Fill the record from the next matching entry; 0 or ErrorNoMoreFiles.
int32_t FindMatching(WideSearchRec& rec) {
  // The search must be open: WideFindFirst sets the handle before calling, and WideFindNext checks
  // it.
  WideSearchState& s = *rec.FindHandle;
  while (s.Next < s.Names.size()) {
    // The position moves on before the tests, so a skipped name is not looked at again.
    const std::string& name = s.Names[s.Next++];
    const std::u16string wide = Utf8ToWide(name);
    if (!WideMatchesMask(wide, s.Mask)) continue;
    struct stat st {};
    // stat follows links, so an entry deleted since the snapshot or a link without a target is
    // passed over. The record is written only once an entry is accepted.
    if (::stat((s.Folder + "/" + name).c_str(), &st) != 0) continue;
    int32_t attr = 0;
    if (S_ISDIR(st.st_mode))
      attr |= faDirectory;
    else
      attr |= faArchive;
    // Dot names count as hidden, except "." and "..", which carry only their directory marks here.
    if (name.size() > 1 && name[0] == '.' && name != "..") attr |= faHidden;
    if (!(st.st_mode & S_IWUSR)) attr |= faReadOnly;
    if (attr & rec.ExcludeAttr) continue;
    rec.Time = DosDateTime(st.st_mtime);
    rec.Size = S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size);
    rec.Attr = attr;
    rec.Name = wide;
    return 0;
  }
  return ErrorNoMoreFiles;
}

}  // namespace

bool WideMatchesMask(const std::u16string& name, const std::u16string& mask) {
  // "*.*" is accepted at once because the loop below would demand a real dot and refuse a name
  // such as "readme".
  if (mask == u"*.*" || mask == u"*") return true;
  // Wildcard match with backtracking over the last "*".
  size_t n = 0, m = 0, starAt = std::u16string::npos, resumeAt = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == u'?' || FoldCase(mask[m]) == FoldCase(name[n]))) {
      ++n, ++m;
    } else if (m < mask.size() && mask[m] == u'*') {
      starAt = m++;
      resumeAt = n;
    } else if (starAt != std::u16string::npos) {
      // On a mismatch the last "*" takes one more character and matching restarts behind it. With
      // "*ab" and "abab", the first "ab" uses up the mask too early; retries from index 1 and then
      // 2 match the final "ab".
      m = starAt + 1;
      n = ++resumeAt;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == u'*') ++m;
  return m == mask.size();
}

int32_t WideFindFirst(const std::u16string& path, int32_t attributes, WideSearchRec& rec) {
  WideFindClose(rec);
  // Only these four attributes can exclude an entry. Asking for faDirectory alone leaves 0x0E, so
  // hidden entries are still skipped, while read-only files are returned whatever was asked.
  rec.ExcludeAttr = ~attributes & (faHidden | faSysFile | faVolumeID | faDirectory);
  std::string native = WideToUtf8(path);
  std::replace(native.begin(), native.end(), '\\', '/');
  const size_t slash = native.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : native.substr(0, slash));
  const std::string mask = slash == std::string::npos ? native : native.substr(slash + 1);
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  if (error) return ErrorPathNotFound;
  auto state = std::make_shared<WideSearchState>();
  state->Folder = folder;
  state->Mask = Utf8ToWide(mask);
  state->Names = {".", ".."};
  std::vector<std::string> names;
  for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
    if (error) break;
    names.push_back(it->path().filename().string());
  }
  // The filesystem gives names in no fixed order; sorting makes results repeatable. The iterator
  // omits "." and "..", so putting them in front adds no duplicates.
  std::sort(names.begin(), names.end());
  state->Names.insert(state->Names.end(), names.begin(), names.end());
  rec.FindHandle = state;
  const int32_t result = FindMatching(rec);
  // No match at the very first step is reported as file not found, not as the end of a list.
  if (result != 0) {
    WideFindClose(rec);
    return ErrorFileNotFound;
  }
  return 0;
}

int32_t WideFindNext(WideSearchRec& rec) {
  // A closed or never opened record reads as finished. After the last match the handle stays open,
  // and further calls return the same code.
  if (!rec.FindHandle) return ErrorNoMoreFiles;
  return FindMatching(rec);
}

void WideFindClose(WideSearchRec& rec) {
  rec.FindHandle.reset();
}

std::u16string TUniClipboard::GetWideText() const { return ClipboardGetText(); }

void TUniClipboard::SetWideText(const std::u16string& text) { ClipboardSetText(text); }

}  // namespace zk
