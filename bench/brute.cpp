// ninesum-brute: the obvious brute force of a built-in formula as a whole program, which the
// benchmark times beside ninesum-cli: std::next_permutation over the nine digits, the formula
// written out in long double in the loop, a whole exponent by repeated squaring, the
// whole-number test by its definition, and the same result lines.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "rtl/fpu.h"
#include "search/assignment.h"
#include "search/search.h"

namespace {

using ninesum::Extended;

// The exponents here are the whole numbers 1 to 9.
Extended PowerOf(Extended base, int exponent) {
  Extended result = 1;
  for (;;) {
    if ((exponent & 1) != 0) result = result * base;
    exponent >>= 1;
    if (exponent == 0) return result;
    base = base * base;
  }
}

template <class Formula>
void Search(Formula formula) {
  int digits[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  Extended best = ninesum::InitialBest;
  do {
    ninesum::TDigitValues d;
    for (int k = 0; k < 9; ++k) d[k] = digits[k];
    const Extended value = formula(d);
    if (std::fabs(value - std::trunc(value)) < ninesum::IntegerTolerance && value < best) {
      best = value;
      std::puts(ninesum::FormatResultLine(d, value).c_str());
    }
  } while (std::next_permutation(digits, digits + 9));
}

}  // namespace

int main(int argc, char** argv) {
  ninesum::SetFloatingPointMode();
  using D = const ninesum::TDigitValues&;
  switch (argc == 2 ? std::atoi(argv[1]) : 0) {
    case 1:
      Search([](D d) {
        return (d[0] / (d[1] * 10.0f + d[2]) + d[3] / (d[4] * 10.0f + d[5])) +
               d[6] / (d[7] * 10.0f + d[8]);
      });
      return 0;
    case 2:
      Search([](D d) { return (d[0] / (d[1] * d[2]) + d[3] / (d[4] * d[5])) + d[6] / (d[7] * d[8]); });
      return 0;
    case 3:
      Search([](D d) { return ((d[0] / d[1]) * d[2] + (d[3] / d[4]) * d[5]) + (d[6] / d[7]) * d[8]; });
      return 0;
    case 4:
      Search([](D d) {
        return (PowerOf(d[0] / d[1], static_cast<int>(d[2])) +
                PowerOf(d[3] / d[4], static_cast<int>(d[5]))) +
               PowerOf(d[6] / d[7], static_cast<int>(d[8]));
      });
      return 0;
    default:
      std::fprintf(stderr, "usage: ninesum-brute 1|2|3|4\n");
      return 2;
  }
}
