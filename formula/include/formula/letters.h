// The letters a formula reads, and the digits an assignment gives them.
#pragma once

#include <array>
#include <cstddef>

#include "rtl/extended.h"

namespace ninesum {

// The letters A to Z.
inline constexpr int LetterCount = 26;

// An assignment: the digit it gives each letter, in the order of the letters from A, each as a
// TDigit. Every walk holds its assignments in one of the views below.
template <class TDigit, std::size_t Letters>
using TAssignment = std::array<TDigit, Letters>;

// Every letter, A to Z, as extended values; the letters an assignment does not give a digit are
// not read.
using TLetterValues = TAssignment<Extended, LetterCount>;

// The letters A to I of the nine-letter search, as extended values.
using TDigitValues = TAssignment<Extended, 9>;

// The letters A to I as small integers, for the nine-letter walk by groups. Not bytes, which the
// compiler must assume to alias any value, so that a search that stores them keeps its extended
// values in registers.
using TDigitPicks = TAssignment<int, 9>;

// The nine-letter assignment by letter: A to I from `digits`, the other letters 0.
inline TLetterValues LettersOf(const TDigitValues& digits) {
  TLetterValues letters{};
  for (std::size_t k = 0; k < digits.size(); ++k) letters[k] = digits[k];
  return letters;
}

}  // namespace ninesum
