// The power function: repeated squaring for whole exponents, logarithms otherwise.
#include "rtl/extended.h"

#include <cmath>

#include "rtl/fpu.h"

namespace ninesum {
namespace {

// Shifts the exponent's bits out from the lowest; there is no squaring after the top bit, so
// exponents 1 to 9 give p0, p1, p0*p1, p2, p0*p2, p1*p2, (p0*p1)*p2, p3 and p0*p3.
Extended RaiseToWhole(Extended base, std::uint32_t exponent) {
  Extended result = 1;
  Extended square = base;
  for (;;) {
    const bool bit = (exponent & 1) != 0;
    exponent >>= 1;
    if (bit) {
      result = result * square;
      if (exponent == 0) return result;
    }
    square = square * square;
  }
}

constexpr Extended MaxWholeExponent = 2147483647;

}  // namespace

Extended Power(Extended Base, Extended Exponent) {
  if (Exponent == 0) return 1;
  if (Base == 0 && Exponent > 0) return 0;
  if (IsWhole(Exponent) && std::fabs(Exponent) <= MaxWholeExponent) {
    const auto magnitude = static_cast<std::uint32_t>(WholeToInt64(std::fabs(Exponent)));
    const Extended raised = RaiseToWhole(Base, magnitude);
    return Exponent < 0 ? 1 / raised : raised;
  }
  const Extended result = std::exp(Exponent * std::log(Base));
  MoveLibraryErrorsToX87();
  return result;
}

}  // namespace ninesum
