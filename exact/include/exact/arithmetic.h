// Exact rational arithmetic for the formula evaluator.
#pragma once

#include <cmath>

#include "exact/rational.h"
#include "formula/formula.h"
#include "rtl/extended.h"

namespace ninesum {

// Rational arithmetic for TProgramEvaluator: literals at their written value, digits exactly,
// powers only with whole exponents and square roots only of squares; a truth is 1 or 0.
struct TExactArithmetic {
  using TNumber = TRational;
  static TRational Literal(const TDecimalLiteral& literal) {
    return TRational::FromDecimal(literal.Significand, literal.Exponent);
  }
  // A digit as the small whole number it is, in lowest terms, which keeps the arithmetic in 128
  // bits.
  static TRational Digit(Extended digit) {
    return IsWhole(digit) && std::fabs(digit) < TwoTo63
               ? TRational::FromInteger(WholeToInt64(digit))
               : TRational::FromExtended(digit);
  }
  static TRational Power(const TRational& base, const TRational& exponent) {
    return base.RaisedTo(exponent);
  }
  // With the dividend's sign, as the extended remainder has it.
  static TRational Remainder(const TRational& a, const TRational& b) {
    return a - b * (a / b).Truncated();
  }
  static TRational SquareRoot(const TRational& a) { return a.SquareRoot(); }
  static TRational Absolute(const TRational& a) { return a.IsNegative() ? -a : a; }
  static TRational Minimum(const TRational& a, const TRational& b) { return b < a ? b : a; }
  static TRational Maximum(const TRational& a, const TRational& b) { return b > a ? b : a; }
  static TRational TruthValue(const TRational& truth) { return truth; }
  static TRational DigitSum(const TRational& a, int base) { return a.DigitSum(base); }
  static TRational Concat(const TRational& a, const TRational& b, int base) {
    return a.ConcatenatedWith(b, base);
  }
  static TRational NumberTest(TOperation test, const TRational& a) {
    return TRational::FromInteger(a.IsOfKind(test) ? 1 : 0);
  }
  static TRational Compare(TOperation comparison, const TRational& a, const TRational& b) {
    return TRational::FromInteger(Holds(comparison, a, b) ? 1 : 0);
  }
  static TRational And(const TRational& a, const TRational& b) {
    return TRational::FromInteger(!a.IsZero() && !b.IsZero() ? 1 : 0);
  }
  static TRational Or(const TRational& a, const TRational& b) {
    return TRational::FromInteger(!a.IsZero() || !b.IsZero() ? 1 : 0);
  }
};

// Evaluates a formula in exact rational arithmetic, redoing only what changed letters touch.
// Throws TExactTooLarge for a literal too long to hold, and on evaluation TNotRational,
// TIrrational, TExactInvalid, TExactDivisionByZero, TNotWholeDigits or TExactTooLarge.
using TExactEvaluator = TProgramEvaluator<TExactArithmetic>;
extern template class TProgramEvaluator<TExactArithmetic>;

}  // namespace ninesum
