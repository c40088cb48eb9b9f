// The exact check: a search in extended arithmetic with every assignment also evaluated exactly,
// to show whether rounding hid a whole value or made one up, and whether that changed the list.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "search/search.h"
#include "exact/rational.h"
#include "formula/formula.h"

namespace ninesum {

// A formula with an exponent that is not whole for every assignment has no rational value.
class TNotRational : public std::runtime_error {
 public:
  TNotRational()
      : std::runtime_error(
            "the formula cannot be checked exactly: it raises to a power whose exponent is not "
            "always a whole number, so its values need not be rational") {}
};

// Evaluates a formula in exact rational arithmetic, redoing only what changed digits touch.
class TExactEvaluator {
 public:
  // Throws TNotRational, or TExactTooLarge for a literal too long to hold.
  explicit TExactEvaluator(const TFormula& formula);
  explicit TExactEvaluator(const TFormula&& formula) = delete;

  // Throws TExactDivisionByZero or TExactTooLarge.
  const TRational& operator()(const TDigitValues& digits, int firstChanged);
  // Whether every literal is exactly its extended value, so that an evaluation without an
  // inexact result is exact as it stands.
  bool LiteralsExact() const { return ExactLiterals; }

 private:
  void Compute(const TFormula::TStep& step);

  const TFormula* Formula;
  std::vector<TRational> Constants;
  std::vector<TRational> Values;
  bool ExactLiterals = true;
};

struct TExactMiss {
  std::string Assignment;  // f(A,...,I)
  std::string ExactValue;
  Extended ExtendedValue;
};

struct TExactReport {
  long Assignments = 0;
  long ExactlyWhole = 0;
  long PassingTest = 0;
  long Missed = 0;           // exactly whole, yet not passing the extended test
  long FalselyAccepted = 0;  // passing the extended test, yet not exactly whole
  long MissesBelowBest = 0;  // misses smaller than the best value at their point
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
// extended values. Throws what the search throws, TExactDivisionByZero where exact arithmetic
// divides by zero (with search.DigitValues at that assignment), and TExactTooLarge.
TExactReport RunExactCheck(const TFormula& formula, TExtendedEvaluate extended,
                           TFormulaSearch& search, TResultList& list,
                           Extended startingBest = InitialBest);

// The same with the extended values from `formula` itself.
TExactReport RunExactCheck(const TFormula& formula, TFormulaSearch& search, TResultList& list,
                           Extended startingBest = InitialBest);

// The report in a few readable lines, the exact list included where it differs.
std::string FormatExactReport(const TExactReport& report);

}  // namespace ninesum
