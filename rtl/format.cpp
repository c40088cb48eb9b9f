// Whole-number formatting and the locale's thousands separator.
#include "rtl/format.h"

#include <langinfo.h>
#include <locale.h>

#include <cmath>
#include <cstdio>
#include <cwchar>

namespace ninesum {
namespace {

std::string Utf8Of(char32_t character) {
  std::string text;
  if (character < 0x80) {
    text += static_cast<char>(character);
  } else if (character < 0x800) {
    text += static_cast<char>(0xc0 | (character >> 6));
    text += static_cast<char>(0x80 | (character & 0x3f));
  } else if (character < 0x10000) {
    text += static_cast<char>(0xe0 | (character >> 12));
    text += static_cast<char>(0x80 | ((character >> 6) & 0x3f));
    text += static_cast<char>(0x80 | (character & 0x3f));
  } else {
    text += static_cast<char>(0xf0 | (character >> 18));
    text += static_cast<char>(0x80 | ((character >> 12) & 0x3f));
    text += static_cast<char>(0x80 | ((character >> 6) & 0x3f));
    text += static_cast<char>(0x80 | (character & 0x3f));
  }
  return text;
}

// The decimal digits of |value| rounded half away from zero, and whether a sign belongs before
// them.
std::string RoundedDigits(Extended value, bool& negative) {
  const Extended magnitude = std::fabs(value);
  if (magnitude >= TwoTo63) {
    // The significand has 64 bits, so such a value is whole already, and the C library prints
    // whole numbers exactly.
    std::string digits(5000, '\0');
    const int length = std::snprintf(digits.data(), digits.size(), "%.0Lf", magnitude);
    digits.resize(static_cast<std::size_t>(length));
    negative = value < 0;
    return digits;
  }
  Extended whole = IntegralPart(magnitude);
  if (magnitude - whole >= 0.5L) whole = whole + 1;  // both steps exact below 2^63
  negative = value < 0 && whole != 0;
  return std::to_string(static_cast<unsigned long long>(whole));
}

}  // namespace

std::string FormatWhole(Extended value, std::string_view separator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  bool negative = false;
  const std::string digits = RoundedDigits(value, negative);
  std::string text = negative ? "-" : "";
  text += GroupDigits(digits, separator);
  return text;
}

std::string GroupDigits(std::string_view digits, std::string_view separator) {
  std::string text;
  for (std::size_t k = 0; k < digits.size(); ++k) {
    if (k > 0 && (digits.size() - k) % 3 == 0) text += separator;
    text += digits[k];
  }
  return text;
}

std::string FormatWhole(Extended value) { return FormatWhole(value, UserThousandsSeparator()); }

std::string ThousandsSeparatorOf(const char* localeName) {
  const std::string fallback = ",";
  const locale_t locale = newlocale(LC_NUMERIC_MASK | LC_CTYPE_MASK, localeName, locale_t{});
  if (locale == locale_t{}) return fallback;
  const char* symbol = nl_langinfo_l(THOUSEP, locale);
  std::string separator = fallback;
  if (symbol != nullptr && *symbol != '\0') {
    // Decode with the locale's own character set: the symbol may take several bytes.
    const locale_t previous = uselocale(locale);
    std::mbstate_t state{};
    wchar_t character = 0;
    const std::size_t length = std::mbrtowc(&character, symbol, std::strlen(symbol), &state);
    uselocale(previous);
    if (length != 0 && length != static_cast<std::size_t>(-1) &&
        length != static_cast<std::size_t>(-2)) {
      separator = Utf8Of(static_cast<char32_t>(character));
    }
  }
  freelocale(locale);
  return separator;
}

const std::string& UserThousandsSeparator() {
  static const std::string separator = ThousandsSeparatorOf("");
  return separator;
}

}  // namespace ninesum
