// The system code page of 8-bit texts (Windows-1252) and conversions between it, UTF-16 and UTF-8.
#pragma once
#include <string>
#include <string_view>

namespace zk {

// Every byte has a UTF-16 form (the five unassigned bytes map to the same code point).
std::u16string AnsiToWide(std::string_view text);
// Characters without an 8-bit form become '?'.
std::string WideToAnsi(std::u16string_view text);
// Unpaired surrogates become U+FFFD.
std::string WideToUtf8(std::u16string_view text);
// Malformed sequences become U+FFFD.
std::u16string Utf8ToWide(std::string_view text);
std::string AnsiToUtf8(std::string_view text);

}  // namespace zk
