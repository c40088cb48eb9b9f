// Exact values that may be missing, for deciding conditions.
//
// A condition such as B = 0 or A/B = 2 holds at B = 0 although A/B has no value there. Evaluated
// with TPartialArithmetic, an operation that exact arithmetic cannot do gives a missing value with
// the reason, which every operation after it passes on, except that 'and' with a false side is
// false and 'or' with a true side is true whatever the other side is.
#pragma once

#include <cstdint>

#include "exact/arithmetic.h"
#include "exact/rational.h"
#include "formula/formula.h"

namespace ninesum {

// Why an exact value is missing, in the order of precedence when two are: the first two mean
// that no value exists, the others that none can be found exactly.
enum class TMissing : std::uint8_t {
  None,
  DivisionByZero,  // also a remainder by 0 and 0 to a negative power
  NegativeRoot,
  Irrational,     // a square root that is no rational number
  NotWholePower,  // a power whose exponent is not whole, which need not be rational
  TooLarge,
};

struct TPartial {
  TRational Value;
  TMissing Missing = TMissing::None;
  bool IsKnown() const { return Missing == TMissing::None; }
};

struct TPartialArithmetic {
  using TNumber = TPartial;
  static TPartial Literal(const TDecimalLiteral& literal);
  static TPartial Digit(Extended digit) { return {TExactArithmetic::Digit(digit)}; }
  static TPartial Power(const TPartial& base, const TPartial& exponent);
  static TPartial Remainder(const TPartial& a, const TPartial& b);
  static TPartial SquareRoot(const TPartial& a);
  static TPartial Absolute(const TPartial& a);
  static TPartial Compare(TOperation comparison, const TPartial& a, const TPartial& b);
  static TPartial And(const TPartial& a, const TPartial& b);
  static TPartial Or(const TPartial& a, const TPartial& b);
};

TPartial operator+(const TPartial& a, const TPartial& b);
TPartial operator-(const TPartial& a, const TPartial& b);
TPartial operator*(const TPartial& a, const TPartial& b);
TPartial operator/(const TPartial& a, const TPartial& b);
TPartial operator-(const TPartial& a);

using TPartialEvaluator = TProgramEvaluator<TPartialArithmetic>;
extern template class TProgramEvaluator<TPartialArithmetic>;

}  // namespace ninesum
