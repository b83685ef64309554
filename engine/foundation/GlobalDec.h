// Wide-text (UTF-16) operations and the clipboard for wide text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zk {

// Character-type bits of a character.
constexpr uint16_t C1_UPPER = 0x0001;
constexpr uint16_t C1_LOWER = 0x0002;
constexpr uint16_t C1_DIGIT = 0x0004;
constexpr uint16_t C1_SPACE = 0x0008;
constexpr uint16_t C1_PUNCT = 0x0010;
constexpr uint16_t C1_CNTRL = 0x0020;
constexpr uint16_t C1_BLANK = 0x0040;
constexpr uint16_t C1_XDIGIT = 0x0080;
constexpr uint16_t C1_ALPHA = 0x0100;

// Flags of WideStringReplace.
constexpr int ReplaceAll = 1;
constexpr int IgnoreCase = 2;

// Remove characters with codes below 33 at the start, the end, or both.
std::u16string WideTrimLeft(const std::u16string& text);
std::u16string WideTrimRight(const std::u16string& text);
std::u16string WideTrim(const std::u16string& text);

// Copy at most maxLen characters into dest and end them with a zero character; dest must hold
// maxLen + 1 characters. Returns dest.
char16_t* StrLCopyW(char16_t* dest, const char16_t* source, size_t maxLen);
char16_t* StrPLCopyW(char16_t* dest, const std::u16string& source, size_t maxLen);
// From an 8-bit text in the system code page.
char16_t* StrPCopyW(char16_t* dest, const std::string& source, size_t maxLen);

// The character-type bits (C1_*) of one character. The classification is the same on every
// machine, whatever the user's locale.
uint16_t WideCharType(char16_t c);
bool IsWideSpace(char16_t c);
bool IsWidePunct(char16_t c);
// 0, a space or punctuation.
bool IsWordBoundary(char16_t c);
std::u16string WideUpperCase(const std::u16string& text);
// The last character; 0 for an empty text.
char16_t WideLastChar(const std::u16string& text);
// Replace `oldText` by `newText`: the first match, or every match with ReplaceAll; with
// IgnoreCase the search ignores case; with wholeWords only matches between word boundaries.
std::u16string WideStringReplace(const std::u16string& text, const std::u16string& oldText,
                                 const std::u16string& newText, bool wholeWords, int flags);

// File attributes of a search.
constexpr int32_t faReadOnly = 0x01;
constexpr int32_t faHidden = 0x02;
constexpr int32_t faSysFile = 0x04;
constexpr int32_t faVolumeID = 0x08;
constexpr int32_t faDirectory = 0x10;
constexpr int32_t faArchive = 0x20;
constexpr int32_t faAnyFile = 0x3F;

// Results of a search other than 0 (found).
constexpr int32_t ErrorFileNotFound = 2;
constexpr int32_t ErrorPathNotFound = 3;
constexpr int32_t ErrorNoMoreFiles = 18;

struct WideSearchState;

// One entry of a wide file search.
struct WideSearchRec {
  int32_t Time = 0;  // last write, local time in DOS date-and-time form
  int64_t Size = 0;
  int32_t Attr = 0;
  std::u16string Name;
  int32_t ExcludeAttr = 0;
  std::shared_ptr<WideSearchState> FindHandle;  // empty when no search is open
};

// Search a folder for the names that match the mask of the path's last element ("*" and "?",
// any case; "\\" or "/" between elements). Entries with hidden, system, volume or directory
// attributes are skipped unless asked for. Returns 0 or an error code; on an error the search
// is closed.
int32_t WideFindFirst(const std::u16string& path, int32_t attributes, WideSearchRec& rec);
int32_t WideFindNext(WideSearchRec& rec);
// Ends the search; a second call does nothing.
void WideFindClose(WideSearchRec& rec);
// Whether a name matches a search mask ("*.*" matches every name).
bool WideMatchesMask(const std::u16string& name, const std::u16string& mask);

// The clipboard for wide text.
class TUniClipboard {
 public:
  // The clipboard's text, empty when it holds none.
  std::u16string GetWideText() const;
  void SetWideText(const std::u16string& text);
};

extern TUniClipboard UniClipboard;

}  // namespace zk
