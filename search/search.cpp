// The result line and the four buttons' searches.
#include "search/search.h"

#include "rtl/format.h"

namespace ninesum {

std::string FormatAssignment(const TDigitValues& digits) {
  std::string text = "f(";
  for (int k = 0; k < 9; ++k) {
    if (k > 0) text += ',';
    text += FormatWhole(digits[k]);
  }
  text += ')';
  return text;
}

std::string FormatResultLine(const TDigitValues& digits, Extended value) {
  return FormatAssignment(digits) + "=" + FormatWhole(value);
}

void TFormulaSearch::RunButton(int button, TResultList& list) {
  WithButtonFormula(button, [&](auto formula) { Run(formula, list); });
}

}  // namespace ninesum
