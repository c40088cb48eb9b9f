// Reading the digits that a puzzle's letters take, as the user writes them.
#include <algorithm>

#include "puzzle/puzzle.h"

namespace ninesum {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The character at the start of `text`: its first byte and, for one of several bytes in UTF-8,
// the bytes that continue it.
std::string CharacterAt(std::string_view text) {
  std::size_t length = 1;
  while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xc0) == 0x80)
    ++length;
  return std::string(text.substr(0, length));
}

// What is wrong with one part between commas, which is no digit and no range of two: the first
// thing that keeps it from being one.
std::string WhatIsWrong(std::string_view part) {
  if (part.empty()) return "an empty part";
  const auto other =
      std::find_if(part.begin(), part.end(), [](char c) { return !IsDigit(c) && c != '-'; });
  if (other != part.end())
    return "'" + CharacterAt(part.substr(static_cast<std::size_t>(other - part.begin()))) +
           "' is not a digit";
  const std::string quoted = "'" + std::string(part) + "'";
  const std::size_t dash = part.find('-');
  if (dash == std::string_view::npos)
    return quoted + " is not one digit: a list has commas between its digits, as in 0,9";
  if (part.find('-', dash + 1) != std::string_view::npos)
    return quoted + " has more than one '-': a range is two digits with a '-' between them";
  if (dash == 0) return "the range " + quoted + " has no first digit";
  if (dash + 1 == part.size()) return "the range " + quoted + " has no last digit";
  const std::string_view low = part.substr(0, dash), high = part.substr(dash + 1);
  return "'" + std::string(low.size() > 1 ? low : high) +
         "' is not one digit: a range runs from one digit to another, as in 0-9";
}

}  // namespace

TBadDigits::TBadDigits(std::string_view text, const std::string& reason)
    : std::invalid_argument(
          "digits from 0 to 9 as a range (0-9), a list (0,2,4,6,8) or both (1-4,7), not '" +
          std::string(text) + "': " + reason) {}

std::vector<int> ReadDigits(std::string_view text) {
  bool taken[10] = {};
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t end = std::min(text.find(',', at), text.size());
    const std::string_view part = text.substr(at, end - at);
    const bool single = part.size() == 1 && IsDigit(part[0]);
    const bool range = part.size() == 3 && IsDigit(part[0]) && part[1] == '-' && IsDigit(part[2]);
    if (!single && !range) throw TBadDigits(text, WhatIsWrong(part));
    const int low = part[0] - '0', high = part.back() - '0';
    if (low > high) throw TBadDigits(text, "the range " + std::string(part) + " runs backwards");
    for (int digit = low; digit <= high; ++digit) {
      if (taken[digit])
        throw TBadDigits(text, "the digit " + std::to_string(digit) + " comes twice");
      taken[digit] = true;
    }
    at = end + 1;
  }
  std::vector<int> digits;
  for (int digit = 0; digit <= 9; ++digit)
    if (taken[digit]) digits.push_back(digit);
  return digits;
}

}  // namespace ninesum
