/*
 * Formats and parses doubles through std::to_chars and std::from_chars, which ignore the locale.
 * FloatToStrDot takes 15 rounded digits and an exponent and places the dot itself; VersionToFloat
 * rewrites its text as a numeral and passes it to StrToFloatDot. Both converters set
 * DecimalSeparator back to '.' on every call.
 */
#include "engine/foundation/S_DecimalSeperator.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace zk {

char DecimalSeparator = '.';
char ThousandSeparator = ',';

std::string FloatToStrDot(double value) {
  DecimalSeparator = '.';
  // StrToFloatDot rejects these three words, so NaN and infinity do not read back.
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (value == 0) return "0.0";

  // 15 significant digits in the form d.dddddddddddddde±x, written without the locale.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
  const std::string sci(buffer, result.ptr);
  const size_t e = sci.find('e');
  const bool negative = sci[0] == '-';
  std::string digits;
  for (size_t i = negative ? 1 : 0; i < e; ++i)
    if (sci[i] != '.') digits += sci[i];
  const int exponent = std::atoi(sci.c_str() + e + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string text = negative ? "-" : "";
  // 1e15 becomes "1.0E15" and 0.00001234 becomes "1.234E-5"; 0.0001 still takes the plain form.
  if (exponent < -4 || exponent >= 15) {
    text += digits[0];
    text += '.';
    text += digits.size() > 1 ? digits.substr(1) : "0";
    text += 'E';
    text += std::to_string(exponent);
    return text;
  }
  if (exponent < 0) {
    text += "0.";
    // 0.00123 has exponent -3, so two zeros go before "123".
    text.append(static_cast<size_t>(-exponent - 1), '0');
    text += digits;
    return text;
  }
  // 1500 has digits "15" and four whole places, so zeros fill it to "1500.0"; 12.5 has "125" and
  // two, giving "12.5".
  const size_t whole = static_cast<size_t>(exponent) + 1;
  if (digits.size() <= whole) {
    text += digits;
    text.append(whole - digits.size(), '0');
    text += ".0";
  } else {
    text += digits.substr(0, whole);
    text += '.';
    text += digits.substr(whole);
  }
  return text;
}

double StrToFloatDot(const std::string& text) {
  DecimalSeparator = '.';
  const auto fail = [&]() -> double {
    throw EConvertError("'" + text + "' is not a valid floating point value");
  };
  size_t begin = 0, end = text.size();
  while (begin < end && text[begin] == ' ') ++begin;
  while (end > begin && text[end - 1] == ' ') --end;
  if (begin < end && text[begin] == '+') ++begin;
  if (begin == end) return fail();
  // Only digits, one dot, a sign and an exponent; no names such as "inf" or "nan".
  for (size_t i = begin; i < end; ++i) {
    const char c = text[i];
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+')) return fail();
  }
  double value = 0;
  const auto result = std::from_chars(text.data() + begin, text.data() + end, value);
  // The parse has to use up the text: "1.2.3" stops at the second dot and fails.
  if (result.ec != std::errc() || result.ptr != text.data() + end) return fail();
  return value;
}

double VersionToFloat(const std::string& text) {
  if (text.empty()) return 0;
  std::string number;
  bool afterDot = false;
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (!afterDot && c >= '0' && c <= '9') {
      number += ch;
    } else if (!afterDot && c == '.') {
      number += '.';
      afterDot = true;
    } else {
      // A second dot lands here too: "1.0.2" becomes "1.484650".
      number += std::to_string(c);
    }
  }
  return StrToFloatDot(number);
}

}  // namespace zk
