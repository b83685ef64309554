// Wide-text (UTF-16) operations and the clipboard for wide text.
#pragma once
#include <cstddef>
#include <cstdint>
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

// The clipboard for wide text.
class TUniClipboard {
 public:
  // The clipboard's text, empty when it holds none.
  std::u16string GetWideText() const;
  void SetWideText(const std::u16string& text);
};

extern TUniClipboard UniClipboard;

}  // namespace zk
