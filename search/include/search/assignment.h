// How a result line prints an assignment of the digits to the letters A to I.
#pragma once

#include <string>

#include "formula/letters.h"
#include "rtl/extended.h"

namespace ninesum {

// f(A,B,C,D,E,F,G,H,I), each digit through the whole-number format.
std::string FormatAssignment(const TDigitValues& digits);

// f(A,B,C,D,E,F,G,H,I)=X, each number through the whole-number format.
std::string FormatResultLine(const TDigitValues& digits, Extended value);

}  // namespace ninesum
