// Whole-number formatting with grouped digits, as the result lines print their numbers.
#pragma once

#include <string>
#include <string_view>

#include "rtl/extended.h"

namespace ninesum {

// The value rounded to a whole number, halves away from zero, exactly for every finite
// magnitude; digits grouped by three from the right with `separator` between the groups; a "-"
// before a negative value unless it rounds to zero. Infinities and NaNs print as INF, -INF, NAN.
std::string FormatWhole(Extended value, std::string_view separator);

// The same with the user's thousands separator.
std::string FormatWhole(Extended value);

// Digits grouped by three from the right, with `separator` between the groups.
std::string GroupDigits(std::string_view digits, std::string_view separator);

// The first character of the named locale's digit-grouping symbol, encoded in UTF-8; a comma where
// the locale gives none or cannot be loaded. "" names the user's locale from the environment.
std::string ThousandsSeparatorOf(const char* localeName);

// The user's thousands separator, read from LC_NUMERIC on first use and kept from then on.
const std::string& UserThousandsSeparator();

}  // namespace ninesum
