// One assignment of the digits to the letters A to I, and how a result line prints it.
#pragma once

#include <array>
#include <string>

#include "formula/letters.h"
#include "rtl/extended.h"

namespace ninesum {

// The digits A to I of one assignment (see TDigitValues) as small integers. Not bytes, which the compiler must assume to alias any
// value, so that a search that stores them keeps its extended values in registers.
using TDigitPicks = std::array<int, 9>;

// f(A,B,C,D,E,F,G,H,I), each digit through the whole-number format.
std::string FormatAssignment(const TDigitValues& digits);

// f(A,B,C,D,E,F,G,H,I)=X, each number through the whole-number format.
std::string FormatResultLine(const TDigitValues& digits, Extended value);

}  // namespace ninesum
