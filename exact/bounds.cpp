// The bounds of each operation.
//
// With exact values a and b, computed values A and B, and bounds |A - a| <= da and |B - b| <= db,
// each operation's bound is the distance its operands' bounds can move the exact result, plus
// the rounding of the operation itself: at most half a unit in the last place, which is at most
// 2^-64 |X| for a result X, or half the smallest denormal below the normal range.
#include "exact/bounds.h"

#include "exact/rational.h"

namespace ninesum {
namespace {

constexpr Extended Infinity = std::numeric_limits<Extended>::infinity();
constexpr Extended HalfUnit = 0x1p-64L;
// Below the normal range a rounding is off by at most half of this.
constexpr Extended SmallestDenormal = std::numeric_limits<Extended>::denorm_min();
constexpr Extended Below2To63 = 0x1p63L;

// A bound made of a few roundings of terms that are never negative is off by less than 2^-60 of
// itself, and by less than a few denormals where its terms fall below the normal range; this
// widens it by more, and rounds anything not finite to infinity. A term too large for an extended
// value becomes infinite, never wrongly small: no bound divides by a product that could overflow.
Extended Widened(Extended bound) {
  if (!(bound < Infinity)) return Infinity;
  return bound * (1 + 0x1p-56L) + 4 * SmallestDenormal;
}

Extended Rounding(Extended result) { return HalfUnit * std::fabs(result) + SmallestDenormal; }

// Whole numbers of magnitude below 2^63 combine without rounding while their result stays there.
bool IsSmallWhole(const TBounded& x) {
  return x.IsExact() && std::fabs(x.Value) < Below2To63 && IsWhole(x.Value);
}

bool IsFinite(const TBounded& x) { return std::isfinite(x.Value) && x.Bound < Infinity; }

TBounded Known(bool holds) { return {holds ? Extended{1} : Extended{0}, 0}; }
TBounded Unknown(bool plainVerdict) { return {plainVerdict ? Extended{1} : Extended{0}, Infinity}; }

}  // namespace

TBounded TBoundedArithmetic::Literal(const TDecimalLiteral& literal) {
  try {
    if (TRational::FromDecimal(literal.Significand, literal.Exponent) ==
        TRational::FromExtended(literal.Value))
      return {literal.Value, 0};
  } catch (const TExactTooLarge&) {
    // Far too many digits to compare: the nearest extended value is still at most half a unit
    // away.
  }
  return {literal.Value, Widened(Rounding(literal.Value))};
}

TBounded operator+(const TBounded& a, const TBounded& b) {
  const Extended sum = a.Value + b.Value;
  if (IsSmallWhole(a) && IsSmallWhole(b) && std::fabs(sum) < Below2To63) return {sum, 0};
  return {sum, Widened(a.Bound + b.Bound + Rounding(sum))};
}

TBounded operator-(const TBounded& a, const TBounded& b) {
  const Extended difference = a.Value - b.Value;
  if (IsSmallWhole(a) && IsSmallWhole(b) && std::fabs(difference) < Below2To63)
    return {difference, 0};
  return {difference, Widened(a.Bound + b.Bound + Rounding(difference))};
}

// AB - ab = A db' + B da' - da' db' for the actual errors da', db'.
TBounded operator*(const TBounded& a, const TBounded& b) {
  const Extended product = a.Value * b.Value;
  if (IsSmallWhole(a) && IsSmallWhole(b) && std::fabs(product) < Below2To63) return {product, 0};
  return {product, Widened(std::fabs(a.Value) * b.Bound + std::fabs(b.Value) * a.Bound +
                           a.Bound * b.Bound + Rounding(product))};
}

// A/B - a/b = (A db' - B da') / (b B), with |b| >= |B| - db > 0, so its size is at most
// (|A/B| db + da) / (|B| - db); where db reaches |B| the divisor may be 0 and nothing is known.
TBounded operator/(const TBounded& a, const TBounded& b) {
  const Extended quotient = a.Value / b.Value;
  const Extended divisor = std::fabs(b.Value);
  if (IsSmallWhole(a) && IsSmallWhole(b) && IsWhole(quotient) && std::fabs(quotient) < Below2To63 &&
      quotient * b.Value == a.Value)
    return {quotient, 0};
  if (!(b.Bound < divisor)) return {quotient, Infinity};
  const Extended spread = (std::fabs(a.Value) / divisor * b.Bound + a.Bound) / (divisor - b.Bound);
  return {quotient, Widened(spread + Rounding(quotient))};
}

// The remainder of the computed values is exact. The bounded quotient Q, with bound dq, holds
// both a/b and A/B within dq. Where no whole number lies within dq of Q (|Q - n| for the nearest
// whole n is exact), or all of that stretch lies within 1 of 0, the whole part k of the quotient
// is the same for a, b and A, B, and the remainder moves by at most da + |k| db; elsewhere it may
// jump by a whole divisor.
TBounded TBoundedArithmetic::Remainder(const TBounded& a, const TBounded& b) {
  const Extended remainder = std::fmod(a.Value, b.Value);
  if (a.IsExact() && b.IsExact()) return {remainder, 0};
  const TBounded quotient = a / b;
  if (!IsFinite(quotient)) return {remainder, Infinity};
  const Extended q = quotient.Value, spread = quotient.Bound;
  Extended whole = 0;
  if (std::fabs(q) + spread >= 1) {
    if (!(spread < 0.5L && std::fabs(q) < Below2To63 && std::fabs(q - std::nearbyint(q)) > spread))
      return {remainder, Infinity};
    whole = std::trunc(q);
  }
  return {remainder, Widened(a.Bound + std::fabs(whole) * b.Bound)};
}

// |sqrt(A) - sqrt(a)| <= sqrt(da) always, and <= da / sqrt(A) too.
// Where the exact operand may be negative, it may have no root at all.
TBounded TBoundedArithmetic::SquareRoot(const TBounded& a) {
  const Extended root = std::sqrt(a.Value);
  if (!(a.Value >= 0) || (!a.IsExact() && !(a.Value > a.Bound))) return {root, Infinity};
  if (a.IsExact() && IsWhole(root) && root * root == a.Value) return {root, 0};
  Extended spread = std::sqrt(a.Bound);
  if (root > 0) spread = std::fmin(spread, a.Bound / root);
  return {root, Widened(spread + Rounding(root))};
}

// Repeated squaring of a whole exponent n makes fewer than 2n roundings, each of relative size
// at most 2^-64, and a base off by the relative amount r = da / |A| puts the power off by at most
// (1 + r)^n - 1 of it; the relative bound is found through logarithms, which the widening covers.
// Exponents that go through logarithms, and uncertain exponents, leave nothing known.
TBounded TBoundedArithmetic::Power(const TBounded& base, const TBounded& exponent) {
  const Extended power = ninesum::Power(base.Value, exponent.Value);
  if (!exponent.IsExact() || !IsFinite(base)) return {power, Infinity};
  if (exponent.Value == 0) return {power, 0};
  const Extended magnitude = std::fabs(exponent.Value);
  if (!IsWhole(magnitude) || magnitude > 2147483647) return {power, Infinity};
  if (exponent.Value > 0 && IsSmallWhole(base) && std::fabs(power) < Below2To63) return {power, 0};
  // 0 to a negative power divides by zero.
  if (base.Value == 0) return {power, base.IsExact() && exponent.Value > 0 ? 0 : Infinity};
  const Extended relativeBase = base.Bound / std::fabs(base.Value);
  const Extended growth =
      std::expm1(magnitude * (std::log1p(relativeBase) + 2 * HalfUnit)) * (1 + 0x1p-50L);
  if (!(growth < 0.5L)) return {power, Infinity};
  // Off by `growth` of the exact power p^n, and |p^n| <= |raised| / (1 - growth); a negative
  // exponent divides 1 by the power, which is at least that far from 0.
  const Extended raised = exponent.Value > 0 ? power : 1 / power;
  const Extended spread = growth * std::fabs(raised) / (1 - growth);
  if (exponent.Value > 0) return {power, Widened(spread + Rounding(power))};
  return TBounded{1, 0} / TBounded{raised, Widened(spread + Rounding(raised))};
}

// The exact difference lies within da + db (and the rounding of the computed difference) of it;
// where that keeps it off 0, or both sides are exact, the exact verdict is the plain one.
TBounded TBoundedArithmetic::Compare(TOperation comparison, const TBounded& a, const TBounded& b) {
  const bool plain = Holds(comparison, a.Value, b.Value);
  if (a.IsExact() && b.IsExact()) return Known(plain);
  if (!IsFinite(a) || !IsFinite(b)) return Unknown(plain);
  const Extended difference = a.Value - b.Value;
  const Extended spread = Widened(a.Bound + b.Bound + Rounding(difference));
  return std::fabs(difference) > spread ? Known(plain) : Unknown(plain);
}

TBounded TBoundedArithmetic::And(const TBounded& a, const TBounded& b) {
  const bool plain = a.Value != 0 && b.Value != 0;
  const bool known = (a.IsKnown() && a.Value == 0) || (b.IsKnown() && b.Value == 0) ||
                     (a.IsKnown() && b.IsKnown());
  return known ? Known(plain) : Unknown(plain);
}

TBounded TBoundedArithmetic::Or(const TBounded& a, const TBounded& b) {
  const bool plain = a.Value != 0 || b.Value != 0;
  const bool known = (a.IsKnown() && a.Value != 0) || (b.IsKnown() && b.Value != 0) ||
                     (a.IsKnown() && b.IsKnown());
  return known ? Known(plain) : Unknown(plain);
}

}  // namespace ninesum
