// The result line.
#include "search/assignment.h"

#include "rtl/format.h"

namespace ninesum {

// Joins the formatted digits with commas inside f( and ), the comma going before each digit but
// the first; the result line appends = and the formatted value.
std::string FormatAssignment(const TDigitValues& digits) {
  std::string text = "f(";
  for (std::size_t k = 0; k < digits.size(); ++k) {
    if (k > 0) text += ',';
    text += FormatWhole(digits[k]);
  }
  text += ')';
  return text;
}

std::string FormatResultLine(const TDigitValues& digits, Extended value) {
  return FormatAssignment(digits) + "=" + FormatWhole(value);
}

}  // namespace ninesum
