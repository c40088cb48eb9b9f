// Deciding each assignment of a puzzle, and the search over all of them.
#include <algorithm>

#include "exact/bounds.h"
#include "puzzle/puzzle.h"

namespace ninesum {
namespace {

// Where an exact verdict came from.
enum class TOutcome { Holds, Fails, NoValue, DecidedByPlain };

struct TVerdict {
  bool Plain;  // the extended verdict
  TOutcome Outcome;
  TMissing Missing;  // why exact arithmetic could not decide, for NoValue and DecidedByPlain
};

// The evaluators of one formula: bounded for every assignment, exact only where the bounds leave
// the verdict open. Each evaluates incrementally, so each keeps the first letter changed since
// it last evaluated.
struct TFormulaEvaluators {
  explicit TFormulaEvaluators(const TFormula& formula) : Bounded(formula), Exact(formula) {}
  TBoundedEvaluator Bounded;
  TPartialEvaluator Exact;
};

class TJudge {
 public:
  explicit TJudge(const TPuzzle& puzzle) {
    for (const TFormula& condition : puzzle.Conditions) Conditions.emplace_back(condition);
    if (puzzle.Answer) {
      AnswerPlain.emplace(*puzzle.Answer);
      AnswerExact.emplace(*puzzle.Answer);
    }
  }

  TVerdict Judge(const TLetterValues& values, int firstChanged) {
    ExactStale = std::min(ExactStale, firstChanged);
    AnswerStale = std::min(AnswerStale, firstChanged);
    bool plain = true, allKnown = true, anyKnownFalse = false;
    for (TFormulaEvaluators& condition : Conditions) {
      const TBounded truth = condition.Bounded(values, firstChanged);
      plain = plain && truth.Value != 0;
      allKnown = allKnown && truth.IsKnown();
      anyKnownFalse = anyKnownFalse || (truth.IsKnown() && truth.Value == 0);
    }
    if (anyKnownFalse) return {plain, TOutcome::Fails, TMissing::None};
    if (allKnown) return {plain, plain ? TOutcome::Holds : TOutcome::Fails, TMissing::None};
    return JudgeExactly(values, plain);
  }

  TAnswerValue Answer(const TLetterValues& values) {
    TAnswerValue answer;
    answer.Plain = (*AnswerPlain)(values, AnswerStale);
    const TPartial& exact = (*AnswerExact)(values, AnswerStale);
    if (exact.IsKnown()) answer.Exact = exact.Value;
    AnswerStale = LetterCount;
    return answer;
  }

  bool HasAnswer() const { return AnswerPlain.has_value(); }

 private:
  // All conditions must hold: false wins over a missing value, which wins over true.
  TVerdict JudgeExactly(const TLetterValues& values, bool plain) {
    TPartial all{TRational::FromInteger(1)};
    for (TFormulaEvaluators& condition : Conditions)
      all = TPartialArithmetic::And(all, condition.Exact(values, ExactStale));
    ExactStale = LetterCount;
    if (all.IsKnown()) return {plain, all.Value.IsZero() ? TOutcome::Fails : TOutcome::Holds, {}};
    const bool noValue =
        all.Missing == TMissing::DivisionByZero || all.Missing == TMissing::NegativeRoot;
    return {plain, noValue ? TOutcome::NoValue : TOutcome::DecidedByPlain, all.Missing};
  }

  std::vector<TFormulaEvaluators> Conditions;
  std::optional<TFormulaEvaluator> AnswerPlain;
  std::optional<TPartialEvaluator> AnswerExact;
  // The first letter that changed since the exact evaluators last ran; LetterCount for none.
  int ExactStale = 0;
  int AnswerStale = 0;
};

void Count(TSolveReport& report, const TVerdict& verdict) {
  switch (verdict.Missing) {
    case TMissing::DivisionByZero:
      ++report.SkippedForDivisionByZero;
      break;
    case TMissing::NegativeRoot:
      ++report.SkippedForNegativeRoot;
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

}  // namespace

std::uint32_t TPuzzle::Letters() const {
  std::uint32_t letters = Answer ? Answer->Letters() : 0;
  for (const TFormula& condition : Conditions) letters |= condition.Letters();
  return letters;
}

std::uint32_t TPuzzle::LeadingLetters() const {
  std::uint32_t letters = Answer ? Answer->LeadingLetters() : 0;
  for (const TFormula& condition : Conditions) letters |= condition.LeadingLetters();
  return letters;
}

TSolveReport Solve(const TPuzzle& puzzle, const TAssignmentSpace& space,
                   const TSolutionVisit& visit, const std::function<void()>& tick) {
  TJudge judge(puzzle);
  TSolveReport report;
  space.ForEach([&](const TLetterValues& values, int firstChanged) {
    if (tick) tick();
    ++report.Assignments;
    const TVerdict verdict = judge.Judge(values, firstChanged);
    Count(report, verdict);
    const bool holds = verdict.Outcome == TOutcome::Holds ||
                       (verdict.Outcome == TOutcome::DecidedByPlain && verdict.Plain);
    report.PlainSolutions += verdict.Plain;
    if (holds != verdict.Plain) {
      ++(holds ? report.MissedByPlain : report.AcceptedByPlain);
      if (!report.FirstDisagreement) report.FirstDisagreement = values;
    }
    if (!holds) return;
    ++report.Solutions;
    if (!judge.HasAnswer()) return visit(values, nullptr);
    const TAnswerValue answer = judge.Answer(values);
    auto& totals = report.PlainAnswerTotals;
    totals.Smallest =
        report.Solutions == 1 ? answer.Plain : std::min(totals.Smallest, answer.Plain);
    totals.Largest = report.Solutions == 1 ? answer.Plain : std::max(totals.Largest, answer.Plain);
    totals.Sum = totals.Sum + answer.Plain;
    if (answer.Exact) {
      ++report.ExactAnswers[*answer.Exact];
    } else {
      ++report.PlainAnswers[answer.Plain];
    }
    visit(values, &answer);
  });
  return report;
}

}  // namespace ninesum
