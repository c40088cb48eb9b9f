// Judging one assignment of a puzzle exactly, and counting the verdicts into a report: what every
// way of searching a puzzle shares.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "exact/analysis.h"
#include "exact/bounds.h"
#include "exact/partial.h"
#include "puzzle/puzzle.h"

namespace ninesum {

// Spaces of this many assignments or more are searched by several threads, a part each.
inline constexpr std::int64_t ParallelFrom = 1000000;

// The exact verdict of an assignment, and the plain extended one beside it. Missing says why
// exact arithmetic alone could not decide: a value that does not exist (and the assignment is no
// solution), or one that cannot be found exactly, where an extended verdict decided a comparison.
struct TVerdict {
  bool Plain;
  bool Holds;
  TMissing Missing;
};

// The evaluators of one condition: its exact verdict at every assignment, from the plain extended
// evaluation where that is exact, from the bounded one otherwise; and the exact evaluation, only
// where the bounds leave the verdict open. Each evaluates incrementally, so each keeps the first
// letter changed since it last evaluated.
class TConditionEvaluators {
 public:
  TConditionEvaluators(const TFormula& formula, const TAssignmentSpace& space)
      : Bounded(formula), Exact(formula) {
    const auto [lowest, highest] =
        std::minmax_element(space.Digits().begin(), space.Digits().end());
    std::uint32_t letters = 0;
    for (const std::uint8_t letter : space.Letters()) letters |= 1u << letter;
    if (!space.Digits().empty() && ComputesExactly(formula, {letters, *lowest, *highest}))
      Plain.emplace(formula);
  }

  TBounded Truth(const TLetterValues& values, int firstChanged) {
    ExactStale = std::min(ExactStale, firstChanged);
    if (Plain) return {(*Plain)(values, firstChanged), 0};
    return Bounded(values, firstChanged);
  }

  // The exact truth at the values that Truth saw last.
  const TPartial& ExactTruth(const TLetterValues& values) {
    const TPartial& truth = Exact(values, ExactStale);
    ExactStale = LetterCount;
    return truth;
  }

 private:
  TBoundedEvaluator Bounded;
  std::optional<TFormulaEvaluator> Plain;
  TPartialEvaluator Exact;
  // The first letter that changed since the exact evaluator last ran; LetterCount for none.
  int ExactStale = 0;
};

class TJudge {
 public:
  TJudge(const TPuzzle& puzzle, const TAssignmentSpace& space) {
    for (const TFormula& condition : puzzle.Conditions) Conditions.emplace_back(condition, space);
    Truths.resize(Conditions.size());
    for (const TFormula& answer : puzzle.Answers) AnswersExact.emplace_back(answer);
  }

  TVerdict Judge(const TLetterValues& values, int firstChanged) {
    AnswerStale = std::min(AnswerStale, firstChanged);
    for (std::size_t k = 0; k < Conditions.size(); ++k)
      Truths[k] = Conditions[k].Truth(values, firstChanged);
    return Combine(
        Truths, [&](std::size_t k) -> const TPartial& { return Conditions[k].ExactTruth(values); });
  }

  // The verdict on all conditions from each one's bounded truth, and the exact truth of those
  // that the bounds leave open, which `exactTruth(k)` gives for condition k. A condition known
  // false decides; otherwise, where every one is known, they hold; otherwise all must hold
  // exactly, false winning over a missing value, which wins over true.
  template <class ExactTruth>
  static TVerdict Combine(const std::vector<TBounded>& truths, ExactTruth&& exactTruth) {
    bool plain = true, allKnown = true, anyKnownFalse = false;
    for (const TBounded& truth : truths) {
      plain = plain && truth.Value != 0;
      allKnown = allKnown && truth.IsKnown();
      anyKnownFalse = anyKnownFalse || (truth.IsKnown() && truth.Value == 0);
    }
    if (anyKnownFalse) return {plain, false, TMissing::None};
    if (allKnown) return {plain, plain, TMissing::None};
    TPartial all = KnownTruth(true);
    for (std::size_t k = 0; k < truths.size(); ++k)
      all = TPartialArithmetic::And(all, truths[k].IsKnown() ? KnownTruth(true) : exactTruth(k));
    if (!all.IsKnown()) return {plain, false, all.Missing};
    return {plain, !all.Value.IsZero(), all.DecidedBy};
  }

  // The answers at a solution: each exact where exact arithmetic finds it, the extended value
  // where it finds none but extended arithmetic has one, and otherwise why there is none.
  TAnswerValues Answers(const TLetterValues& values) {
    TAnswerValues answers;
    answers.reserve(AnswersExact.size());
    for (TPartialEvaluator& evaluator : AnswersExact)
      answers.push_back(AnswerOf(evaluator(values, AnswerStale)));
    AnswerStale = LetterCount;
    return answers;
  }

  // The same at any assignment, evaluated in full.
  TAnswerValues AnswersAt(const TLetterValues& values) {
    AnswerStale = 0;
    return Answers(values);
  }

  bool HasAnswer() const { return !AnswersExact.empty(); }

 private:
  static TAnswerValue AnswerOf(const TPartial& exact) {
    TAnswerValue answer;
    answer.Plain = exact.Approximate.Value;
    if (exact.IsKnown()) {
      answer.Exact = exact.Value;
    } else if (exact.Missing == TMissing::DivisionByZero) {
      answer.NoValue = TNoValue::DivisionByZero;
    } else if (exact.Missing == TMissing::NegativeRoot) {
      answer.NoValue = TNoValue::NegativeRoot;
    } else if (exact.Missing == TMissing::NotWholeDigits) {
      answer.NoValue = TNoValue::NotWholeDigits;
    } else if (std::isnan(answer.Plain)) {
      answer.NoValue = TNoValue::NotANumber;
    } else if (std::isinf(answer.Plain)) {
      answer.NoValue = TNoValue::Overflow;
    } else if (exact.Missing == TMissing::TooLarge && answer.Plain == 0) {
      answer.NoValue = TNoValue::Underflow;
    }
    return answer;
  }

  std::vector<TConditionEvaluators> Conditions;
  // Each condition's bounded truth at the assignment being judged.
  std::vector<TBounded> Truths;
  // Each answer's exact value, with its extended value beside it.
  std::vector<TPartialEvaluator> AnswersExact;
  // The first letter that changed since the answers were last evaluated; LetterCount for none.
  int AnswerStale = 0;
};

inline void Count(TSolveReport& report, const TVerdict& verdict) {
  switch (verdict.Missing) {
    case TMissing::DivisionByZero:
      ++report.SkippedForDivisionByZero;
      break;
    case TMissing::NegativeRoot:
      ++report.SkippedForNegativeRoot;
      break;
    case TMissing::NotWholeDigits:
      ++report.SkippedForNotWholeDigits;
      break;
    case TMissing::Irrational:
      ++report.DecidedByPlainForIrrationalRoot;
      break;
    case TMissing::NotWholePower:
      ++report.DecidedByPlainForPower;
      break;
    case TMissing::TooLarge:
      ++report.DecidedByPlainForSize;
      break;
    case TMissing::None:
      break;
  }
}

// Counts one judged assignment into the report; returns whether it is a solution.
inline bool Tally(TSolveReport& report, const TVerdict& verdict, const TLetterValues& values) {
  ++report.Assignments;
  Count(report, verdict);
  if (verdict.Missing != TMissing::None && !IsNoValue(verdict.Missing) &&
      !report.FirstDecidedByPlain)
    report.FirstDecidedByPlain = values;
  report.PlainSolutions += verdict.Plain;
  if (verdict.Holds != verdict.Plain) {
    ++(verdict.Holds ? report.MissedByPlain : report.AcceptedByPlain);
    if (!report.FirstDisagreement) report.FirstDisagreement = values;
  }
  if (verdict.Holds) ++report.Solutions;
  return verdict.Holds;
}

// Adds a later part's report to the one of the parts before it.
inline void Merge(TSolveReport& report, const TSolveReport& part) {
  report.Assignments += part.Assignments;
  report.Solutions += part.Solutions;
  report.PlainSolutions += part.PlainSolutions;
  report.MissedByPlain += part.MissedByPlain;
  report.AcceptedByPlain += part.AcceptedByPlain;
  if (!report.FirstDisagreement) report.FirstDisagreement = part.FirstDisagreement;
  if (!report.FirstDecidedByPlain) report.FirstDecidedByPlain = part.FirstDecidedByPlain;
  report.SkippedForDivisionByZero += part.SkippedForDivisionByZero;
  report.SkippedForNegativeRoot += part.SkippedForNegativeRoot;
  report.SkippedForNotWholeDigits += part.SkippedForNotWholeDigits;
  report.DecidedByPlainForIrrationalRoot += part.DecidedByPlainForIrrationalRoot;
  report.DecidedByPlainForPower += part.DecidedByPlainForPower;
  report.DecidedByPlainForSize += part.DecidedByPlainForSize;
  report.Answers.Merge(part.Answers);
}

}  // namespace ninesum
