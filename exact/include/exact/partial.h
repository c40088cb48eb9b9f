// Exact values that may be missing, for deciding conditions.
//
// A condition such as B = 0 or A/B = 2 holds at B = 0 although A/B has no value there. Evaluated
// with TPartialArithmetic, an operation that exact arithmetic cannot do gives a missing value with
// the reason, which every operation after it passes on, except that 'and' with a false side is
// false and 'or' with a true side is true whatever the other side is.
//
// Beside each exact value goes the extended one with its proven bound (exact/bounds.h), so that
// a value missing because it cannot be found exactly (an irrational root) still takes part: a
// divisor that is exactly 0 gives no value whatever the dividend, a root of a number that the
// bound shows negative has none, and a comparison of such a value is decided by the bound where it
// can be, and by the extended verdict only where it cannot. A truth is then always known or has
// no value, and says which reason, if any, made an extended verdict decide it.
#pragma once

#include <cstdint>

#include "exact/arithmetic.h"
#include "exact/bounds.h"
#include "exact/rational.h"
#include "formula/formula.h"

namespace ninesum {

// Why an exact value is missing, in the order of precedence when two are: the first three mean
// that no value exists, the others that none can be found exactly.
enum class TMissing : std::uint8_t {
  None,
  DivisionByZero,  // also a remainder by 0 and 0 to a negative power
  NegativeRoot,
  NotWholeDigits,  // digit_sum or concat of a number that is not a whole number of at least 0
  Irrational,      // a square root that is no rational number
  NotWholePower,   // a power whose exponent is not whole, which need not be rational
  TooLarge,
};

// Whether a value missing for this reason does not exist, rather than cannot be found exactly.
constexpr bool IsNoValue(TMissing missing) {
  return missing == TMissing::DivisionByZero || missing == TMissing::NegativeRoot ||
         missing == TMissing::NotWholeDigits;
}

struct TPartial {
  TRational Value;
  TMissing Missing = TMissing::None;
  // The extended value and its bound, computed as TBoundedArithmetic does.
  TBounded Approximate;
  // For a known truth: why an extended verdict decided a comparison that it rests on; None where
  // it is exact.
  TMissing DecidedBy = TMissing::None;
  bool IsKnown() const { return Missing == TMissing::None; }
};

struct TPartialArithmetic {
  using TNumber = TPartial;
  static TPartial Literal(const TDecimalLiteral& literal);
  static TPartial Digit(Extended digit) {
    return {TExactArithmetic::Digit(digit), TMissing::None, TBoundedArithmetic::Digit(digit)};
  }
  static TPartial Power(const TPartial& base, const TPartial& exponent);
  static TPartial Remainder(const TPartial& a, const TPartial& b);
  static TPartial SquareRoot(const TPartial& a);
  static TPartial Absolute(const TPartial& a);
  static TPartial Minimum(const TPartial& a, const TPartial& b);
  static TPartial Maximum(const TPartial& a, const TPartial& b);
  static TPartial TruthValue(const TPartial& truth);
  static TPartial DigitSum(const TPartial& a, int base);
  static TPartial Concat(const TPartial& a, const TPartial& b, int base);
  static TPartial NumberTest(TOperation test, const TPartial& a);
  static TPartial Compare(TOperation comparison, const TPartial& a, const TPartial& b);
  static TPartial And(const TPartial& a, const TPartial& b);
  static TPartial Or(const TPartial& a, const TPartial& b);
};

TPartial operator+(const TPartial& a, const TPartial& b);
TPartial operator-(const TPartial& a, const TPartial& b);
TPartial operator*(const TPartial& a, const TPartial& b);
TPartial operator/(const TPartial& a, const TPartial& b);
TPartial operator-(const TPartial& a);

// A truth as the bounded evaluation gives it where it is known: exact, decided by nothing else.
TPartial KnownTruth(bool holds);

using TPartialEvaluator = TProgramEvaluator<TPartialArithmetic>;
extern template class TProgramEvaluator<TPartialArithmetic>;

}  // namespace ninesum
