// The letters a formula reads, and the digits an assignment gives them.
#pragma once

#include <array>
#include <cstddef>

#include "rtl/extended.h"

namespace ninesum {

// The letters A to Z.
inline constexpr int LetterCount = 26;

// The digits of an assignment by letter, A to Z; the letters an assignment does not give a digit
// are not read.
using TLetterValues = std::array<Extended, LetterCount>;

// The digits A to I of one assignment of the nine-letter search, in that order, as extended values.
using TDigitValues = std::array<Extended, 9>;

// The nine-letter assignment by letter: A to I from `digits`, the other letters 0.
inline TLetterValues LettersOf(const TDigitValues& digits) {
  TLetterValues letters{};
  for (std::size_t k = 0; k < digits.size(); ++k) letters[k] = digits[k];
  return letters;
}

}  // namespace ninesum
