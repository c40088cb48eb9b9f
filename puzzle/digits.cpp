// Reading the digits that a puzzle's letters take, as the user writes them.
#include <algorithm>

#include "puzzle/puzzle.h"

namespace ninesum {

TBadDigits::TBadDigits(std::string_view text, const std::string& reason)
    : std::invalid_argument(
          "digits from 0 to 9 as a range (0-9), a list (0,2,4,6,8) or both (1-4,7), not '" +
          std::string(text) + "': " + reason) {}

std::vector<int> ReadDigits(std::string_view text) {
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  bool taken[10] = {};
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t end = std::min(text.find(',', at), text.size());
    const std::string_view part = text.substr(at, end - at);
    const bool single = part.size() == 1 && isDigit(part[0]);
    const bool range = part.size() == 3 && isDigit(part[0]) && part[1] == '-' && isDigit(part[2]);
    if (!single && !range)
      throw TBadDigits(text, part.empty() ? "an empty part" : "'" + std::string(part) + "'");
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
