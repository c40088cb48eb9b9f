// The analyses, each an arithmetic of ranges run through the formula evaluator.
#include "exact/analysis.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

#include "exact/bounds.h"
#include "exact/rational.h"

namespace ninesum {
namespace {

using namespace detail;

template <class TArithmetic>
typename TArithmetic::TNumber Analyse(const TFormula& formula, const TLetterRange& letters,
                                      const typename TArithmetic::TNumber& ranging) {
  TProgramEvaluator<TArithmetic> evaluate(formula);
  return evaluate.EvaluateWith(ranging, letters.Letters);
}

// The uniform bound: each value is kept between Min and Max, which hold for its extended and its
// exact value alike over every assignment: both come from operands within their ranges, and
// rounding to nearest keeps the order of values. Each end is widened by 2^-50 of itself, more than
// the roundings of doubles and of the extended result can move it. The bound of an operation
// grows with the magnitudes of its operands and shrinks with that of a divisor, so with those at
// their worst it holds at every assignment.
struct TBoundRange {
  double Min = 0, Max = 0, Bound = 0;
  // Exactly a whole number below 2^63 in magnitude at every assignment.
  bool SmallWhole = true;

  double High() const { return std::max(-Min, Max); }
  double Low() const { return Min > 0 ? Min : Max < 0 ? -Max : 0; }
  bool HasBound() const { return High() < Infinity && Bound < Infinity; }

  static TBoundRange None() { return {0, 0, Infinity, false}; }
  static TBoundRange Between(std::initializer_list<double> ends) {
    const double low = std::min(ends), high = std::max(ends);
    return {low - std::fabs(low) * 0x1p-50, high + std::fabs(high) * 0x1p-50, 0, false};
  }
  // The range with the bound of a result that may round, from its operands' share of it.
  TBoundRange Rounded(double share) const {
    TBoundRange result = *this;
    result.Bound = Widened(share + HalfUnit * High() + Floor);
    return result.HasBound() ? result : None();
  }
  TBoundRange Whole(bool operandsSmallWhole) const {
    TBoundRange result = *this;
    result.SmallWhole = operandsSmallWhole && High() < 0x1p63;
    return result;
  }
};

TBoundRange operator+(const TBoundRange& a, const TBoundRange& b) {
  if (!a.HasBound() || !b.HasBound()) return TBoundRange::None();
  const TBoundRange sum =
      TBoundRange::Between({a.Min + b.Min, a.Max + b.Max}).Whole(a.SmallWhole && b.SmallWhole);
  return sum.SmallWhole ? sum : sum.Rounded(a.Bound + b.Bound);
}

TBoundRange operator-(const TBoundRange& a, const TBoundRange& b) {
  if (!a.HasBound() || !b.HasBound()) return TBoundRange::None();
  const TBoundRange difference =
      TBoundRange::Between({a.Min - b.Max, a.Max - b.Min}).Whole(a.SmallWhole && b.SmallWhole);
  return difference.SmallWhole ? difference : difference.Rounded(a.Bound + b.Bound);
}

TBoundRange operator*(const TBoundRange& a, const TBoundRange& b) {
  if (!a.HasBound() || !b.HasBound()) return TBoundRange::None();
  const TBoundRange product =
      TBoundRange::Between({a.Min * b.Min, a.Min * b.Max, a.Max * b.Min, a.Max * b.Max})
          .Whole(a.SmallWhole && b.SmallWhole);
  if (product.SmallWhole) return product.HasBound() ? product : TBoundRange::None();
  return product.Rounded(ProductSpread(a.High(), a.Bound, b.High(), b.Bound));
}

TBoundRange operator/(const TBoundRange& a, const TBoundRange& b) {
  if (!a.HasBound() || !b.HasBound()) return TBoundRange::None();
  const double divisor = b.Low() * (1 - 0x1p-50);
  if (!(b.Bound < divisor)) return TBoundRange::None();
  const TBoundRange quotient =
      TBoundRange::Between({a.Min / b.Min, a.Min / b.Max, a.Max / b.Min, a.Max / b.Max});
  return quotient.Rounded(QuotientSpread(quotient.High(), a.Bound, divisor, b.Bound));
}

TBoundRange operator-(const TBoundRange& a) { return {-a.Max, -a.Min, a.Bound, a.SmallWhole}; }

// A base above 0 to an exact whole exponent of at least 0, by the bounded power's rule at its
// worst: the largest exponent, the largest relative bound of the base (its bound over its smallest
// magnitude) and the largest power. For a fixed exponent the power grows with the base, and for a
// fixed base it moves one way with the exponent, so its range lies between its values at the
// corners. Up to an exponent of 2^11 the fewer than 2^12 roundings of repeated squaring move the
// extended power by less than 2^-52 of itself, so that the widened range holds it too.
TBoundRange PowerRange(const TBoundRange& base, const TBoundRange& exponent) {
  if (!base.HasBound() || !(base.Min > 0) || !exponent.SmallWhole || exponent.Bound != 0)
    return TBoundRange::None();
  const double lowest = std::ceil(exponent.Min), highest = std::floor(exponent.Max);
  if (!(lowest >= 0) || !(highest <= 0x1p11)) return TBoundRange::None();
  const TBoundRange power =
      TBoundRange::Between({std::pow(base.Min, lowest), std::pow(base.Min, highest),
                            std::pow(base.Max, lowest), std::pow(base.Max, highest)})
          .Whole(base.SmallWhole);
  if (!power.HasBound()) return TBoundRange::None();
  if (power.SmallWhole) return power;
  const double relativeBase = base.Bound / base.Low() * (1 + 0x1p-52);
  const double growth =
      std::expm1(highest * (std::log1p(relativeBase) + 2 * HalfUnit)) * (1 + 0x1p-40);
  if (!(growth < 0.5)) return TBoundRange::None();
  return power.Rounded(growth * power.High() / (1 - growth));
}

// Every other operation has no uniform bound.
struct TBoundRangeArithmetic {
  using TNumber = TBoundRange;
  static TBoundRange Literal(const TDecimalLiteral& literal) {
    const TBounded bounded = TBoundedArithmetic::Literal(literal);
    const auto value = static_cast<double>(bounded.Value);
    const TBoundRange range =
        TBoundRange::Between({value - bounded.Bound, value + bounded.Bound});
    const TBoundRange result{range.Min, range.Max, bounded.Bound, IsSmallWhole(bounded)};
    return result.HasBound() ? result : TBoundRange::None();
  }
  static TBoundRange Power(const TBoundRange& base, const TBoundRange& exponent) {
    return PowerRange(base, exponent);
  }
  static TBoundRange Remainder(const TBoundRange&, const TBoundRange&) {
    return TBoundRange::None();
  }
  static TBoundRange SquareRoot(const TBoundRange&) { return TBoundRange::None(); }
  static TBoundRange Absolute(const TBoundRange& a) {
    return {a.Low(), a.High(), a.Bound, a.SmallWhole};
  }
  // Each end moves with the operands' ends, and the value chosen keeps its operand's bound.
  static TBoundRange Minimum(const TBoundRange& a, const TBoundRange& b) {
    if (!a.HasBound() || !b.HasBound()) return TBoundRange::None();
    return {std::min(a.Min, b.Min), std::min(a.Max, b.Max), std::max(a.Bound, b.Bound),
            a.SmallWhole && b.SmallWhole};
  }
  static TBoundRange Maximum(const TBoundRange& a, const TBoundRange& b) {
    if (!a.HasBound() || !b.HasBound()) return TBoundRange::None();
    return {std::max(a.Min, b.Min), std::max(a.Max, b.Max), std::max(a.Bound, b.Bound),
            a.SmallWhole && b.SmallWhole};
  }
  static TBoundRange TruthValue(const TBoundRange& truth) { return truth; }
  static TBoundRange DigitSum(const TBoundRange&, int) { return TBoundRange::None(); }
  static TBoundRange Concat(const TBoundRange&, const TBoundRange&, int) {
    return TBoundRange::None();
  }
  static TBoundRange NumberTest(TOperation, const TBoundRange&) { return TBoundRange::None(); }
  static TBoundRange Compare(TOperation, const TBoundRange&, const TBoundRange&) {
    return TBoundRange::None();
  }
  static TBoundRange And(const TBoundRange&, const TBoundRange&) { return TBoundRange::None(); }
  static TBoundRange Or(const TBoundRange&, const TBoundRange&) { return TBoundRange::None(); }
};

// The sizes of exact values, unbounded once any part is beyond the exact arithmetic's limit.
constexpr double Unbounded = std::numeric_limits<double>::infinity();

constexpr TExactSize None{Unbounded, Unbounded, Unbounded};

// Not for a NaN, which an unbounded part times 0 gives.
bool WithinLimit(const TExactSize& size) {
  return size.Numerator <= static_cast<double>(MaxExactBits) &&
         size.Denominator <= static_cast<double>(MaxExactBits);
}

TExactSize Checked(const TExactSize& size) { return WithinLimit(size) ? size : None; }

}  // namespace

// Found by argument-dependent lookup, as TExactSize is; internal all the same.
static TExactSize operator+(const TExactSize& a, const TExactSize& b) {
  return Checked({std::max(a.Numerator + b.Denominator, b.Numerator + a.Denominator) + 1,
                  a.Denominator + b.Denominator, a.Magnitude + b.Magnitude});
}
static TExactSize operator-(const TExactSize& a, const TExactSize& b) { return a + b; }
static TExactSize operator*(const TExactSize& a, const TExactSize& b) {
  return Checked(
      {a.Numerator + b.Numerator, a.Denominator + b.Denominator, a.Magnitude * b.Magnitude});
}
static TExactSize operator/(const TExactSize& a, const TExactSize& b) {
  return Checked({a.Numerator + b.Denominator, a.Denominator + b.Numerator, Unbounded});
}
static TExactSize operator-(const TExactSize& a) { return a; }

namespace {

struct TExactSizeArithmetic {
  using TNumber = TExactSize;
  static TExactSize Literal(const TDecimalLiteral& literal) {
    if (literal.Significand.empty()) return {};
    constexpr double BitsPerDigit = 3.33;  // above log2(10)
    const double digits = static_cast<double>(literal.Significand.size());
    const double exponent = static_cast<double>(literal.Exponent);
    return Checked({(digits + std::max(exponent, 0.0)) * BitsPerDigit + 1,
                    std::max(-exponent, 0.0) * BitsPerDigit + 1, std::pow(10.0, digits + exponent)});
  }
  // A whole exponent of at most the magnitude, in either direction.
  static TExactSize Power(const TExactSize& base, const TExactSize& exponent) {
    if (!WithinLimit(base) || !WithinLimit(exponent)) return None;
    const double bits = std::max(base.Numerator, base.Denominator) * std::floor(exponent.Magnitude);
    return Checked({bits + 1, bits + 1, Unbounded});
  }
  // a - b * whole part of a / b.
  static TExactSize Remainder(const TExactSize& a, const TExactSize& b) {
    return Checked({a.Numerator + b.Numerator + a.Denominator + b.Denominator + 1,
                    a.Denominator + b.Denominator, b.Magnitude});
  }
  static TExactSize SquareRoot(const TExactSize&) { return None; }
  static TExactSize Absolute(const TExactSize& a) { return a; }
  // One of the two, whichever it is.
  static TExactSize Minimum(const TExactSize& a, const TExactSize& b) { return Either(a, b); }
  static TExactSize Maximum(const TExactSize& a, const TExactSize& b) { return Either(a, b); }
  static TExactSize Either(const TExactSize& a, const TExactSize& b) {
    return Checked({std::max(a.Numerator, b.Numerator), std::max(a.Denominator, b.Denominator),
                    std::max(a.Magnitude, b.Magnitude)});
  }
  static TExactSize TruthValue(const TExactSize& truth) { return truth; }
  // A whole number below 2^n has at most n digits, each below the base.
  static TExactSize DigitSum(const TExactSize& a, int base) {
    if (!WithinLimit(a)) return None;
    const double largest = (base - 1) * a.Numerator;
    return Checked({std::floor(std::log2(largest)) + 1, 1, largest});
  }
  // With k digits, y is at least base^(k-1), so x * base^k + y is at most (x * base + 1) * y
  // for y >= 1, and x * base for y = 0: under 2^(n + m + 6) for x under 2^n and y under 2^m.
  static TExactSize Concat(const TExactSize& a, const TExactSize& b, int base) {
    if (!WithinLimit(a) || !WithinLimit(b)) return None;
    return Checked(
        {a.Numerator + b.Numerator + 6, 1, (a.Magnitude * base + 1) * std::max(b.Magnitude, 1.0)});
  }
  // A truth is 0 or 1, once its operands are within the limit.
  static TExactSize NumberTest(TOperation, const TExactSize& a) { return Truth(a, a); }
  static TExactSize Compare(TOperation, const TExactSize& a, const TExactSize& b) {
    return Truth(a, b);
  }
  static TExactSize And(const TExactSize& a, const TExactSize& b) { return Truth(a, b); }
  static TExactSize Or(const TExactSize& a, const TExactSize& b) { return Truth(a, b); }
  static TExactSize Truth(const TExactSize& a, const TExactSize& b) {
    return WithinLimit(a) && WithinLimit(b) ? TExactSize{1, 1, 1} : None;
  }
};

// The values a part can take, while its extended evaluation is exact for all of them.
struct TExactRange {
  Extended Lowest = 0, Highest = 0;
  bool Exact = true;

  Extended Magnitude() const { return std::max(std::fabs(Lowest), std::fabs(Highest)); }
  static TExactRange Inexact() { return {0, 0, false}; }
  static TExactRange Of(Extended lowest, Extended highest) {
    constexpr Extended Limit = 0x1p62L;
    const TExactRange range{lowest, highest, true};
    return range.Magnitude() < Limit ? range : Inexact();
  }
};

TExactRange operator+(const TExactRange& a, const TExactRange& b) {
  if (!a.Exact || !b.Exact) return TExactRange::Inexact();
  return TExactRange::Of(a.Lowest + b.Lowest, a.Highest + b.Highest);
}
TExactRange operator-(const TExactRange& a, const TExactRange& b) {
  if (!a.Exact || !b.Exact) return TExactRange::Inexact();
  return TExactRange::Of(a.Lowest - b.Highest, a.Highest - b.Lowest);
}
TExactRange operator*(const TExactRange& a, const TExactRange& b) {
  if (!a.Exact || !b.Exact) return TExactRange::Inexact();
  const std::initializer_list<Extended> corners = {a.Lowest * b.Lowest, a.Lowest * b.Highest,
                                                   a.Highest * b.Lowest, a.Highest * b.Highest};
  return TExactRange::Of(std::min(corners), std::max(corners));
}
TExactRange operator/(const TExactRange&, const TExactRange&) { return TExactRange::Inexact(); }
TExactRange operator-(const TExactRange& a) {
  return a.Exact ? TExactRange::Of(-a.Highest, -a.Lowest) : a;
}

struct TExactRangeArithmetic {
  using TNumber = TExactRange;
  static TExactRange Literal(const TDecimalLiteral& literal) {
    if (!IsWhole(literal.Value) || !TBoundedArithmetic::Literal(literal).IsExact())
      return TExactRange::Inexact();
    return TExactRange::Of(literal.Value, literal.Value);
  }
  static TExactRange Power(const TExactRange&, const TExactRange&) {
    return TExactRange::Inexact();
  }
  static TExactRange Remainder(const TExactRange& a, const TExactRange& b) {
    if (!a.Exact || !b.Exact || (b.Lowest <= 0 && b.Highest >= 0)) return TExactRange::Inexact();
    const Extended largest = std::min(a.Magnitude(), b.Magnitude());
    return TExactRange::Of(-largest, largest);
  }
  static TExactRange SquareRoot(const TExactRange&) { return TExactRange::Inexact(); }
  static TExactRange Absolute(const TExactRange& a) {
    return a.Exact ? TExactRange::Of(0, a.Magnitude()) : a;
  }
  static TExactRange Minimum(const TExactRange& a, const TExactRange& b) {
    if (!a.Exact || !b.Exact) return TExactRange::Inexact();
    return TExactRange::Of(std::min(a.Lowest, b.Lowest), std::min(a.Highest, b.Highest));
  }
  static TExactRange Maximum(const TExactRange& a, const TExactRange& b) {
    if (!a.Exact || !b.Exact) return TExactRange::Inexact();
    return TExactRange::Of(std::max(a.Lowest, b.Lowest), std::max(a.Highest, b.Highest));
  }
  static TExactRange TruthValue(const TExactRange& truth) { return truth; }
  // Integer work that is always exact, where every value has digits: at most (base - 1) for
  // each digit of the largest.
  static TExactRange DigitSum(const TExactRange& a, int base) {
    if (!a.Exact || a.Lowest < 0) return TExactRange::Inexact();
    const Extended digits = static_cast<Extended>(WholeDigitsOf(a.Highest, base)->Count);
    return TExactRange::Of(0, (base - 1) * digits);
  }
  // concat grows with either number, so its ends are those of the ends, and below 2^62 its
  // power, product and sum are all exact.
  static TExactRange Concat(const TExactRange& a, const TExactRange& b, int base) {
    if (!a.Exact || !b.Exact || a.Lowest < 0 || b.Lowest < 0) return TExactRange::Inexact();
    return TExactRange::Of(TExtendedArithmetic::Concat(a.Lowest, b.Lowest, base),
                           TExtendedArithmetic::Concat(a.Highest, b.Highest, base));
  }
  static TExactRange NumberTest(TOperation, const TExactRange& a) { return Truth(a, a); }
  static TExactRange Compare(TOperation, const TExactRange& a, const TExactRange& b) {
    return Truth(a, b);
  }
  static TExactRange And(const TExactRange& a, const TExactRange& b) { return Truth(a, b); }
  static TExactRange Or(const TExactRange& a, const TExactRange& b) { return Truth(a, b); }
  static TExactRange Truth(const TExactRange& a, const TExactRange& b) {
    return a.Exact && b.Exact ? TExactRange::Of(0, 1) : TExactRange::Inexact();
  }
};

}  // namespace

double UniformBound(const TFormula& formula, const TLetterRange& letters) {
  const TBoundRange ranging{static_cast<double>(letters.Lowest),
                            static_cast<double>(letters.Highest), 0, true};
  const TBoundRange result = Analyse<TBoundRangeArithmetic>(formula, letters, ranging);
  return result.HasBound() ? result.Bound : Infinity;
}

std::optional<TExactSize> ExactSizeWithinLimit(const TFormula& formula,
                                               const TLetterRange& letters) {
  const double magnitude = std::max(std::abs(letters.Lowest), std::abs(letters.Highest));
  const TExactSize ranging{std::max(std::floor(std::log2(std::max(magnitude, 1.0))) + 1, 1.0), 1,
                           magnitude};
  const TExactSize result = Analyse<TExactSizeArithmetic>(formula, letters, ranging);
  if (!WithinLimit(result)) return std::nullopt;
  return result;
}

bool ComputesExactly(const TFormula& formula, const TLetterRange& letters) {
  return Analyse<TExactRangeArithmetic>(
             formula, letters,
             TExactRange::Of(static_cast<Extended>(letters.Lowest),
                             static_cast<Extended>(letters.Highest)))
      .Exact;
}

}  // namespace ninesum
