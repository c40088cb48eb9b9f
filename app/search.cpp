// The result line and the four buttons' searches.
#include "app/search.h"

#include "rtl/format.h"

namespace ninesum {

std::string FormatResultLine(const TDigitValues& digits, Extended value) {
  std::string line = "f(";
  for (int k = 0; k < 9; ++k) {
    if (k > 0) line += ',';
    line += FormatWhole(digits[k]);
  }
  line += ")=";
  line += FormatWhole(value);
  return line;
}

void TFormulaSearch::RunButton(int button, TResultList& list) {
  switch (button) {
    case 1:
      return Run(TThreeTermFormula<OverTwoDigitNumber>(), list);
    case 2:
      return Run(TThreeTermFormula<OverProduct>(), list);
    case 3:
      return Run(TThreeTermFormula<QuotientTimes>(), list);
    case 4:
      return Run(TThreeTermFormula<QuotientToThePower>(), list);
    default:
      throw std::invalid_argument("there is no button " + std::to_string(button));
  }
}

}  // namespace ninesum
