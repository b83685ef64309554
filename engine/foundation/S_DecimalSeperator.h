// Number texts with a dot as the decimal separator whatever the user's regional settings,
// and version texts turned into comparable numbers.
#pragma once
#include "engine/foundation/EReadException.h"

#include <string>

namespace zk {

// The separators every number text uses ("." and ",").
extern char DecimalSeparator;
extern char ThousandSeparator;

// The general format with up to 15 significant digits; a text without "." gets ".0"
// (before the exponent of a very large or small number, so that it still reads back).
std::string FloatToStrDot(double value);
// Parse a number with a dot; leading and trailing blanks are allowed. A text that is not a
// number raises EConvertError "'<text>' is not a valid floating point value".
double StrToFloatDot(const std::string& text);
// Digits before the first "." stay, the "." stays, every other character becomes its
// character code in decimal: "1.09" gives 1.4857, "1.10" gives 1.4948. An empty text gives 0.
double VersionToFloat(const std::string& text);

}  // namespace zk
