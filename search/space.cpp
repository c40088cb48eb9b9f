// Making an assignment space and naming its letters.
#include "search/space.h"

#include <algorithm>
#include <utility>

#include "rtl/format.h"

namespace ninesum {

TAssignmentSpace::TAssignmentSpace(std::vector<std::uint8_t> letters, std::vector<int> digits,
                                   std::uint32_t notZero)
    : LetterCodes(std::move(letters)), DigitList(std::move(digits)) {
  for (std::size_t position = 0; position < LetterCodes.size(); ++position)
    if ((notZero >> LetterCodes[position] & 1) != 0) NotZeroPositions.push_back(position);
}

TAssignmentSpace TAssignmentSpace::NineLetters() {
  return TAssignmentSpace({0, 1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 0);
}

bool TAssignmentSpace::IsNineLetters() const {
  const TAssignmentSpace nine = NineLetters();
  return LetterCodes == nine.LetterCodes && DigitList == nine.DigitList;
}

std::string TAssignmentSpace::LetterNames() const {
  std::string names;
  for (const std::uint8_t letter : LetterCodes) {
    if (!names.empty()) names += ',';
    names += static_cast<char>('A' + letter);
  }
  return names;
}

// The permutations of R of the N digits, less those where a letter that may not be 0 is: with 0
// among the digits, each such letter is 0 in the permutations of the other R - 1 letters over the
// other N - 1 digits, and no two of them are 0 at once.
std::int64_t TAssignmentSpace::Size() const {
  const auto permutations = [](std::size_t letters, std::size_t digits) {
    std::int64_t count = 1;
    for (std::size_t k = 0; k < letters; ++k) count *= static_cast<std::int64_t>(digits - k);
    return count;
  };
  const std::size_t letters = LetterCodes.size(), digits = DigitList.size();
  std::int64_t size = permutations(letters, digits);
  if (letters > 0 && std::find(DigitList.begin(), DigitList.end(), 0) != DigitList.end())
    size -=
        static_cast<std::int64_t>(NotZeroPositions.size()) * permutations(letters - 1, digits - 1);
  return size;
}

std::string FormatAssignment(const TLetterValues& values, const TAssignmentSpace& space) {
  std::string text = "f(";
  for (std::size_t k = 0; k < space.Letters().size(); ++k) {
    if (k > 0) text += ',';
    text += FormatWhole(values[space.Letters()[k]]);
  }
  return text + ")";
}

}  // namespace ninesum
