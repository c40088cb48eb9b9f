// The exact check: a search in extended arithmetic with every assignment also evaluated exactly,
// to show whether rounding hid a whole value or made one up, and whether that changed the list.
#pragma once

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "exact/rational.h"
#include "formula/formula.h"
#include "search/search.h"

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
// TIrrational, TExactInvalid, TExactDivisionByZero or TExactTooLarge.
using TExactEvaluator = TProgramEvaluator<TExactArithmetic>;

struct TExactMiss {
  TDigitValues Assignment;
  TRational ExactValue;
  Extended ExtendedValue;
};

struct TExactReport {
  long Assignments = 0;
  long ExactlyWhole = 0;
  long PassingTest = 0;
  long Missed = 0;             // exactly whole, yet not passing the extended test
  long FalselyAccepted = 0;    // passing the extended test, yet not exactly whole
  long MissesBelowBest = 0;    // misses smaller than the best value at their point
  long DecidedInExtended = 0;  // with no rational value to compare, the extended value counts
  std::vector<std::string> ExtendedList;
  std::vector<std::string> ExactList;
  std::optional<TExactMiss> FirstMiss;
  bool ListsAgree() const { return ExtendedList == ExactList; }
};

// An evaluator of extended values that, like TFormulaEvaluator, recomputes on each call at least
// every part that depends on a digit from firstChanged on, and keeps only parts that do not.
using TExtendedEvaluate = std::function<Extended(const TDigitValues&, int firstChanged)>;

// Runs the search into `list` as TFormulaSearch::Run does, with `extended` giving the values,
// and checks every value exactly beside it by evaluating `formula`, which must give the same
// extended values. Throws TSearchError: at an assignment for what the search meets and for what
// exact arithmetic meets there (a division by zero, a square root of a negative number, a power
// that is not rational, a value too large), and without one where a literal is too large to hold
// exactly. Where a square root is not rational, the extended value decides.
TExactReport RunExactCheck(const TFormula& formula, TExtendedEvaluate extended,
                           TFormulaSearch& search, TResultList& list,
                           Extended startingBest = InitialBest);

// The same with the extended values from `formula` itself.
TExactReport RunExactCheck(const TFormula& formula, TFormulaSearch& search, TResultList& list,
                           Extended startingBest = InitialBest);

// The report in a few readable lines, the exact list included where it differs.
std::string FormatExactReport(const TExactReport& report);

}  // namespace ninesum
