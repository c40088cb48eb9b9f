// ninesum-brute: the obvious brute force of a built-in formula as a whole program, which the
// benchmark times beside ninesum-cli: std::next_permutation over the nine digits, the formula in
// long double, the whole-number test by its definition, and the same result lines.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "rtl/fpu.h"
#include "search/assignment.h"
#include "search/formulas.h"
#include "search/search.h"

int main(int argc, char** argv) {
  using namespace ninesum;
  SetFloatingPointMode();
  const int number = argc == 2 ? std::atoi(argv[1]) : 0;
  if (number < 1 || number > BuiltInFormulaCount) {
    std::fprintf(stderr, "usage: ninesum-brute 1|2|3|4\n");
    return 2;
  }
  Extended (*const formulas[])(const TDigitValues&) = {EvaluateOverTwoDigitNumbers,
                                                       EvaluateOverProducts, EvaluateQuotientsTimes,
                                                       EvaluateQuotientPowers};
  int digits[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  Extended best = InitialBest;
  do {
    TDigitValues values;
    for (int k = 0; k < 9; ++k) values[k] = digits[k];
    const Extended value = formulas[number - 1](values);
    if (std::fabs(value - std::trunc(value)) < IntegerTolerance && value < best) {
      best = value;
      std::puts(FormatResultLine(values, value).c_str());
    }
  } while (std::next_permutation(digits, digits + 9));
  return 0;
}
