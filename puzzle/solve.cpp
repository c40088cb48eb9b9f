// Deciding each assignment of a puzzle, and the search over all of them.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "boundedgroup.h"
#include "exact/analysis.h"
#include "exact/bounds.h"
#include "exact/partial.h"
#include "puzzle/puzzle.h"
#include "search/group.h"
#include "search/grouped.h"

namespace ninesum {
namespace {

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
    if (puzzle.Answer) AnswerExact.emplace(*puzzle.Answer);
  }

  TVerdict Judge(const TLetterValues& values, int firstChanged) {
    AnswerStale = std::min(AnswerStale, firstChanged);
    bool plain = true, allKnown = true, anyKnownFalse = false;
    for (std::size_t k = 0; k < Conditions.size(); ++k) {
      const TBounded truth = Truths[k] = Conditions[k].Truth(values, firstChanged);
      plain = plain && truth.Value != 0;
      allKnown = allKnown && truth.IsKnown();
      anyKnownFalse = anyKnownFalse || (truth.IsKnown() && truth.Value == 0);
    }
    if (anyKnownFalse) return {plain, false, TMissing::None};
    if (allKnown) return {plain, plain, TMissing::None};
    return JudgeExactly(values, plain);
  }

  // The answer at a solution: exact where exact arithmetic finds it, the extended value where it
  // finds none but extended arithmetic has one, and otherwise why there is none.
  TAnswerValue Answer(const TLetterValues& values) {
    const TPartial& exact = (*AnswerExact)(values, AnswerStale);
    AnswerStale = LetterCount;
    TAnswerValue answer;
    answer.Plain = exact.Approximate.Value;
    if (exact.IsKnown()) {
      answer.Exact = exact.Value;
    } else if (exact.Missing == TMissing::DivisionByZero) {
      answer.NoValue = TNoValue::DivisionByZero;
    } else if (exact.Missing == TMissing::NegativeRoot) {
      answer.NoValue = TNoValue::NegativeRoot;
    } else if (std::isnan(answer.Plain)) {
      answer.NoValue = TNoValue::NotANumber;
    } else if (std::isinf(answer.Plain)) {
      answer.NoValue = TNoValue::Overflow;
    } else if (exact.Missing == TMissing::TooLarge && answer.Plain == 0) {
      answer.NoValue = TNoValue::Underflow;
    }
    return answer;
  }

  // The same at any assignment, evaluated in full.
  TAnswerValue AnswerAt(const TLetterValues& values) {
    AnswerStale = 0;
    return Answer(values);
  }

  bool HasAnswer() const { return AnswerExact.has_value(); }

 private:
  // All conditions must hold, each known true or left open by its bounds: false wins over a
  // missing value, which wins over true. Only a condition left open is evaluated exactly.
  TVerdict JudgeExactly(const TLetterValues& values, bool plain) {
    TPartial all = KnownTruth(true);
    for (std::size_t k = 0; k < Conditions.size(); ++k) {
      all = TPartialArithmetic::And(
          all, Truths[k].IsKnown() ? KnownTruth(true) : Conditions[k].ExactTruth(values));
    }
    if (!all.IsKnown()) return {plain, false, all.Missing};
    return {plain, !all.Value.IsZero(), all.DecidedBy};
  }

  std::vector<TConditionEvaluators> Conditions;
  // Each condition's bounded truth at the assignment being judged.
  std::vector<TBounded> Truths;
  // The answer's exact value, with its extended value beside it.
  std::optional<TPartialEvaluator> AnswerExact;
  // The first letter that changed since the answer was last evaluated; LetterCount for none.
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

// Spaces of this many assignments or more are searched by several threads, a part each.
constexpr std::int64_t ParallelFrom = 1000000;
// How often the progress is told, in assignments of a search by one thread.
constexpr std::int64_t ProgressEvery = 4096;

// Judges one assignment and counts it into the report; calls `solution` with it and its answer
// where it is one.
template <class OnSolution>
void Step(TJudge& judge, TSolveReport& report, const TLetterValues& values, int firstChanged,
          OnSolution solution) {
  ++report.Assignments;
  const TVerdict verdict = judge.Judge(values, firstChanged);
  Count(report, verdict);
  if (verdict.Missing != TMissing::None && !IsNoValue(verdict.Missing) &&
      !report.FirstDecidedByPlain)
    report.FirstDecidedByPlain = values;
  const bool holds = verdict.Holds;
  report.PlainSolutions += verdict.Plain;
  if (holds != verdict.Plain) {
    ++(holds ? report.MissedByPlain : report.AcceptedByPlain);
    if (!report.FirstDisagreement) report.FirstDisagreement = values;
  }
  if (!holds) return;
  ++report.Solutions;
  if (!judge.HasAnswer()) return solution(values, nullptr);
  const TAnswerValue answer = judge.Answer(values);
  report.Answers.Add(answer);
  solution(values, &answer);
}

// The nine letters A to I over the digits 1 to 9 go the fast way. The first condition's screen
// values, looked up in tables and found a group of six assignments at a time (search/group.h),
// are those of its evaluation one by one, bit for bit. Where `open` does not take a value, the
// first condition is false both exactly and in extended arithmetic, and Step would only count the
// assignment. Every other assignment is judged by Step in full, in the same order.
template <class Screening, class Open>
TSolveReport SolveNineLettersScreened(const TPuzzle& puzzle, const TAssignmentSpace& space,
                                      Screening screening, const Open& open,
                                      const TSolutionVisit& visit, const TSolveProgress& progress) {
  TJudge judge(puzzle, space);
  screening.Tabulate();
  TSolveReport report;
  std::int64_t nextProgress = ProgressEvery;
  typename Screening::TGroupValues screened;
  const auto group = [&](TDigitPicks& picks, int firstChanged) {
    const unsigned opened = screening.ScreenGroup(picks, firstChanged, open, screened);
    for (int order = 0; order < GroupSize; ++order) {
      if ((opened >> order & 1) == 0) {
        ++report.Assignments;
        continue;
      }
      TLetterValues values{};
      for (int k = 0; k < 6; ++k) values[static_cast<std::size_t>(k)] = picks[k];
      for (int k = 0; k < 3; ++k)
        values[static_cast<std::size_t>(6 + k)] = picks[6 + GroupOrders[order][k]];
      Step(judge, report, values, 0, visit);
    }
    if (!progress || report.Assignments < nextProgress) return true;
    nextProgress += ProgressEvery;
    report.Stopped = !progress(report.Assignments);
    return !report.Stopped;
  };
  space.ForEachGroup(group);
  return report;
}

// A first condition that compares two numbers whose difference has one bound for every
// assignment (see UniformBound) is screened by the plain difference d: the exact difference lies
// within the bound of d, so beyond it the exact one has d's sign, and the exact verdict is the
// extended one, which d's sign gives too (rounding keeps the sign of the difference of two
// extended values, and makes it 0 only where they are equal). That costs a plain evaluation, a
// fraction of the bounded one, which screens every other first condition.
TSolveReport SolveNineLetters(const TPuzzle& puzzle, const TAssignmentSpace& space,
                              const TSolutionVisit& visit, const TSolveProgress& progress) {
  const TFormula& first = puzzle.Conditions.front();
  if (const std::optional<TFormulaComparison> comparison = first.AsComparison()) {
    const double bound = UniformBound(comparison->Difference, NineLetterRange);
    if (std::isfinite(bound)) {
      const TValueScreen open = TValueScreen::Open(bound, comparison->Operation);
      return SolveNineLettersScreened(puzzle, space,
                                      TGroupedFormulaEvaluator(comparison->Difference), open,
                                      visit, progress);
    }
  }
  const auto open = [](const TBounded& truth) { return !truth.IsKnown() || truth.Value != 0; };
  return SolveNineLettersScreened(puzzle, space, TGroupedBoundedEvaluator(first), open, visit,
                                  progress);
}

// Adds a later part's report to the one of the parts before it.
void Merge(TSolveReport& report, const TSolveReport& part) {
  report.Assignments += part.Assignments;
  report.Solutions += part.Solutions;
  report.PlainSolutions += part.PlainSolutions;
  report.MissedByPlain += part.MissedByPlain;
  report.AcceptedByPlain += part.AcceptedByPlain;
  if (!report.FirstDisagreement) report.FirstDisagreement = part.FirstDisagreement;
  if (!report.FirstDecidedByPlain) report.FirstDecidedByPlain = part.FirstDecidedByPlain;
  report.SkippedForDivisionByZero += part.SkippedForDivisionByZero;
  report.SkippedForNegativeRoot += part.SkippedForNegativeRoot;
  report.DecidedByPlainForIrrationalRoot += part.DecidedByPlainForIrrationalRoot;
  report.DecidedByPlainForPower += part.DecidedByPlainForPower;
  report.DecidedByPlainForSize += part.DecidedByPlainForSize;
  report.Answers.Merge(part.Answers);
}

// One part searched by a thread of its own, its solutions kept until the parts before it are
// visited: the letters' digits in the space's order. Their answers, which may be large, are found
// again when they are visited, so that they need no room meanwhile.
struct TPartOutcome {
  TSolveReport Report;
  std::vector<std::uint8_t> Digits;
  // Whether the part was searched to its end; a stop leaves the others cut short or untouched.
  bool Complete = false;
};

TSolveReport SolveInParallel(const TPuzzle& puzzle, const TAssignmentSpace& space,
                             const TSolutionVisit& visit, const TSolveProgress& progress,
                             unsigned threadCount) {
  std::vector<TPartOutcome> outcomes(space.PartCount());
  std::atomic<std::size_t> nextPart{0};
  std::atomic<std::int64_t> done{0};
  std::atomic<unsigned> running{0};
  std::atomic<bool> stopping{false};
  std::vector<std::exception_ptr> failures(threadCount);
  std::vector<std::thread> threads;
  threads.reserve(threadCount);
  const auto search = [&](unsigned k) {
    try {
      for (std::size_t part; !stopping && (part = nextPart++) < outcomes.size();) {
        TJudge judge(puzzle, space);
        TPartOutcome& outcome = outcomes[part];
        outcome.Complete = space.ForEachInPart(part, [&](const TLetterValues& values,
                                                         int firstChanged) {
          if (stopping) return false;
          Step(judge, outcome.Report, values, firstChanged,
               [&](const TLetterValues& solution, const TAnswerValue*) {
                 for (const std::uint8_t letter : space.Letters())
                   outcome.Digits.push_back(static_cast<std::uint8_t>(solution[letter]));
               });
          if (outcome.Report.Assignments % ProgressEvery == 0) done += ProgressEvery;
          return true;
        });
      }
    } catch (...) {
      failures[k] = std::current_exception();
    }
    --running;
  };
  // The parts go to the threads that start; one is enough, and where memory runs short the
  // others may not.
  for (unsigned k = 0; k < threadCount; ++k) {
    ++running;
    try {
      threads.emplace_back(search, k);
    } catch (const std::system_error&) {
      --running;
      break;
    }
  }
  if (threads.empty()) throw std::runtime_error("out of memory: no search thread could start");
  while (running > 0) {
    if (progress && !stopping && !progress(done)) stopping = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);

  // A stopped search reports the assignments in order up to where the first part that was cut
  // short got, as a search by one thread would have: later parts' findings are left out.
  TSolveReport report;
  report.Stopped = stopping;
  TJudge answers(puzzle, space);
  TLetterValues values{};
  const std::size_t letterCount = space.Letters().size();
  for (const TPartOutcome& outcome : outcomes) {
    Merge(report, outcome.Report);
    for (std::size_t solution = 0; solution * letterCount < outcome.Digits.size(); ++solution) {
      for (std::size_t k = 0; k < letterCount; ++k)
        values[space.Letters()[k]] = outcome.Digits[solution * letterCount + k];
      if (!answers.HasAnswer()) {
        visit(values, nullptr);
        continue;
      }
      const TAnswerValue answer = answers.AnswerAt(values);
      visit(values, &answer);
    }
    if (!outcome.Complete) break;
  }
  return report;
}

}  // namespace

TTooFewDigits::TTooFewDigits(std::size_t letters, std::size_t digits)
    : std::runtime_error(
          "the puzzle has " + std::to_string(letters) +
          " letters, each a different digit, but there " +
          (digits == 1 ? "is only 1 digit" : "are only " + std::to_string(digits) + " digits")) {}

std::vector<int> DefaultDigits() { return {1, 2, 3, 4, 5, 6, 7, 8, 9}; }

namespace {

TAssignmentSpace SpaceOf(std::uint32_t letterSet, std::uint32_t leadingLetters,
                         const std::vector<int>& digits, bool leadingZeros) {
  std::vector<std::uint8_t> letters;
  for (int letter = 0; letter < LetterCount; ++letter)
    if ((letterSet >> letter & 1) != 0) letters.push_back(static_cast<std::uint8_t>(letter));
  if (letters.size() > digits.size()) throw TTooFewDigits(letters.size(), digits.size());
  return TAssignmentSpace(letters, digits, leadingZeros ? 0 : leadingLetters);
}

}  // namespace

TAssignmentSpace PuzzleSpace(const TPuzzle& puzzle, const std::vector<int>& digits,
                             bool leadingZeros) {
  return SpaceOf(puzzle.Letters(), puzzle.LeadingLetters(), digits, leadingZeros);
}

TAssignmentSpace FormulaSpace(const TFormula& formula, const std::vector<int>& digits,
                              bool leadingZeros) {
  constexpr std::uint32_t AToI = (1u << 9) - 1;
  const bool nineLetters = (formula.Letters() & ~AToI) == 0 && digits == DefaultDigits();
  const std::uint32_t letters = nineLetters ? AToI : formula.Letters();
  return SpaceOf(letters, formula.LeadingLetters(), digits, leadingZeros);
}

std::uint32_t TPuzzle::Letters() const {
  std::uint32_t letters = 0;
  for (const TFormula& condition : Conditions) letters |= condition.Letters();
  return letters;
}

std::uint32_t TPuzzle::LeadingLetters() const {
  std::uint32_t letters = 0;
  for (const TFormula& condition : Conditions) letters |= condition.LeadingLetters();
  return letters;
}

std::uint32_t TPuzzle::AnswerOnlyLetters() const {
  return Answer ? Answer->Letters() & ~Letters() : 0;
}

// A large space is searched by as many threads as the machine runs at once, and the nine letters
// over 1 to 9 the fast way; the results and the order of the solutions are those of a search by
// one thread, one assignment after the other.
TSolveReport Solve(const TPuzzle& puzzle, const TAssignmentSpace& space,
                   const TSolutionVisit& visit, const TSolveProgress& progress) {
  const unsigned threads =
      std::min<std::size_t>(std::thread::hardware_concurrency(), space.PartCount());
  if (space.Size() >= ParallelFrom && threads > 1)
    return SolveInParallel(puzzle, space, visit, progress, threads);
  if (space.IsNineLetters() && !puzzle.Conditions.empty())
    return SolveNineLetters(puzzle, space, visit, progress);
  return SolveOneByOne(puzzle, space, visit, progress);
}

TSolveReport SolveOneByOne(const TPuzzle& puzzle, const TAssignmentSpace& space,
                           const TSolutionVisit& visit, const TSolveProgress& progress) {
  TJudge judge(puzzle, space);
  TSolveReport report;
  space.ForEach([&](const TLetterValues& values, int firstChanged) {
    Step(judge, report, values, firstChanged, visit);
    if (progress && report.Assignments % ProgressEvery == 0 && !progress(report.Assignments))
      report.Stopped = true;
    return !report.Stopped;
  });
  return report;
}

}  // namespace ninesum
