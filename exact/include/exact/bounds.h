// Extended values with a proven bound on how far rounding has taken them from the exact value.
//
// TBoundedArithmetic evaluates a formula as TExtendedArithmetic does, operation for operation, so
// that its values are the plain extended values to the last bit, and carries beside each value a
// bound on its distance from the value that exact arithmetic gives for the same formula. Where
// that bound shows which side of a comparison the exact values lie on, the exact verdict is known
// without exact arithmetic; only the rest needs it. A bound is computed in extended arithmetic
// from terms that are never negative and then widened by more than those few roundings can cost,
// so it is never too small; an infinite bound says nothing is known.
#pragma once

#include <cmath>
#include <limits>

#include "formula/formula.h"
#include "rtl/extended.h"

namespace ninesum {

// A number: the plain extended value, and a bound on |Value - exact value|. A truth: the plain
// extended verdict (1 or 0), and a bound of 0 where the exact verdict is known to be the same,
// infinity where it may differ.
struct TBounded {
  Extended Value = 0;
  Extended Bound = 0;

  bool IsExact() const { return Bound == 0; }
  bool IsKnown() const { return Bound == 0; }
};

struct TBoundedArithmetic {
  using TNumber = TBounded;
  static TBounded Literal(const TDecimalLiteral& literal);
  static TBounded Digit(Extended digit) { return {digit, 0}; }
  static TBounded Power(const TBounded& base, const TBounded& exponent);
  static TBounded Remainder(const TBounded& a, const TBounded& b);
  static TBounded SquareRoot(const TBounded& a);
  static TBounded Absolute(const TBounded& a) { return {std::fabs(a.Value), a.Bound}; }
  static TBounded Compare(TOperation comparison, const TBounded& a, const TBounded& b);
  static TBounded And(const TBounded& a, const TBounded& b);
  static TBounded Or(const TBounded& a, const TBounded& b);
};

TBounded operator+(const TBounded& a, const TBounded& b);
TBounded operator-(const TBounded& a, const TBounded& b);
TBounded operator*(const TBounded& a, const TBounded& b);
TBounded operator/(const TBounded& a, const TBounded& b);
inline TBounded operator-(const TBounded& a) { return {-a.Value, a.Bound}; }

// Evaluates a formula's plain extended values with their bounds.
using TBoundedEvaluator = TProgramEvaluator<TBoundedArithmetic>;

}  // namespace ninesum
