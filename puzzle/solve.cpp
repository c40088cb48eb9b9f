// Deciding each assignment of a puzzle, and the search over all of them.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <exception>
#include <thread>

#include "exact/bounds.h"
#include "puzzle/puzzle.h"
#include "search/group.h"

namespace ninesum {
namespace {

// Where an exact verdict came from.
enum class TOutcome { Holds, Fails, NoValue, DecidedByPlain };

struct TVerdict {
  bool Plain;  // the extended verdict
  TOutcome Outcome;
  TMissing Missing;  // why exact arithmetic could not decide, for NoValue and DecidedByPlain
};

// The values a formula can take where its letters range over [Lowest, Highest]: an interval for
// each value, found once before the search.
struct TRange {
  Extended Lowest, Highest;
};

// Whether the formula's extended evaluation is exact for every assignment of the digits from
// `lowest` to `highest`: it adds, subtracts, multiplies and takes remainders of whole numbers
// whose magnitudes, over all those assignments, stay below 2^62, where every such operation is
// exact, and no remainder's divisor can be 0. Comparisons and their joins of exact values are
// then the exact verdicts, and no value can be missing. Alphametics are made of nothing else.
bool ComputesExactly(const TFormula& formula, int lowest, int highest) {
  constexpr Extended Limit = 0x1p62L;
  std::vector<TRange> ranges(TFormula::FirstResult + formula.Code().size(),
                             TRange{static_cast<Extended>(lowest), static_cast<Extended>(highest)});
  const auto magnitude = [](const TRange& range) {
    return std::max(std::fabs(range.Lowest), std::fabs(range.Highest));
  };
  for (std::size_t k = 0; k < formula.Code().size(); ++k) {
    const TInstruction& code = formula.Code()[k];
    const TRange a = ranges[code.Left], b = ranges[code.Right];
    TRange& result = ranges[TFormula::FirstResult + k];
    switch (code.Operation) {
      case TOperation::Constant: {
        const Extended value = formula.Literals()[code.Left].Value;
        if (!IsWhole(value) ||
            !TBoundedArithmetic::Literal(formula.Literals()[code.Left]).IsExact())
          return false;
        result = {value, value};
        break;
      }
      case TOperation::Add:
        result = {a.Lowest + b.Lowest, a.Highest + b.Highest};
        break;
      case TOperation::Subtract:
        result = {a.Lowest - b.Highest, a.Highest - b.Lowest};
        break;
      case TOperation::Multiply: {
        const Extended corners[] = {a.Lowest * b.Lowest, a.Lowest * b.Highest, a.Highest * b.Lowest,
                                    a.Highest * b.Highest};
        result = {*std::min_element(std::begin(corners), std::end(corners)),
                  *std::max_element(std::begin(corners), std::end(corners))};
        break;
      }
      case TOperation::Remainder: {
        if (b.Lowest <= 0 && b.Highest >= 0) return false;
        const Extended largest = std::min(magnitude(a), magnitude(b));
        result = {-largest, largest};
        break;
      }
      case TOperation::Negate:
        result = {-a.Highest, -a.Lowest};
        break;
      case TOperation::Absolute:
        result = {0, magnitude(a)};
        break;
      case TOperation::Equal:
      case TOperation::NotEqual:
      case TOperation::Less:
      case TOperation::LessOrEqual:
      case TOperation::Greater:
      case TOperation::GreaterOrEqual:
      case TOperation::And:
      case TOperation::Or:
        result = {0, 1};
        break;
      case TOperation::Divide:
      case TOperation::Power:
      case TOperation::SquareRoot:
        return false;
    }
    if (!(magnitude(result) < Limit)) return false;
  }
  return true;
}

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
    if (!space.Digits().empty() && ComputesExactly(formula, *lowest, *highest))
      Plain.emplace(formula);
  }

  TBounded Truth(const TLetterValues& values, int firstChanged) {
    if (Plain) return {(*Plain)(values, firstChanged), 0};
    return Bounded(values, firstChanged);
  }

  TBoundedEvaluator Bounded;
  std::optional<TFormulaEvaluator> Plain;
  TPartialEvaluator Exact;
};

class TJudge {
 public:
  TJudge(const TPuzzle& puzzle, const TAssignmentSpace& space) {
    for (const TFormula& condition : puzzle.Conditions) Conditions.emplace_back(condition, space);
    if (puzzle.Answer) {
      AnswerPlain.emplace(*puzzle.Answer);
      AnswerExact.emplace(*puzzle.Answer);
    }
  }

  TVerdict Judge(const TLetterValues& values, int firstChanged) {
    ExactStale = std::min(ExactStale, firstChanged);
    AnswerStale = std::min(AnswerStale, firstChanged);
    bool plain = true, allKnown = true, anyKnownFalse = false;
    for (TConditionEvaluators& condition : Conditions) {
      const TBounded truth = condition.Truth(values, firstChanged);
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
    for (TConditionEvaluators& condition : Conditions)
      all = TPartialArithmetic::And(all, condition.Exact(values, ExactStale));
    ExactStale = LetterCount;
    if (all.IsKnown()) return {plain, all.Value.IsZero() ? TOutcome::Fails : TOutcome::Holds, {}};
    const bool noValue =
        all.Missing == TMissing::DivisionByZero || all.Missing == TMissing::NegativeRoot;
    return {plain, noValue ? TOutcome::NoValue : TOutcome::DecidedByPlain, all.Missing};
  }

  std::vector<TConditionEvaluators> Conditions;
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
  if (verdict.Outcome == TOutcome::DecidedByPlain && !report.FirstDecidedByPlain)
    report.FirstDecidedByPlain = values;
  const bool holds = verdict.Outcome == TOutcome::Holds ||
                     (verdict.Outcome == TOutcome::DecidedByPlain && verdict.Plain);
  report.PlainSolutions += verdict.Plain;
  if (holds != verdict.Plain) {
    ++(holds ? report.MissedByPlain : report.AcceptedByPlain);
    if (!report.FirstDisagreement) report.FirstDisagreement = values;
  }
  if (!holds) return;
  ++report.Solutions;
  if (!judge.HasAnswer()) return solution(values, nullptr);
  const TAnswerValue answer = judge.Answer(values);
  auto& totals = report.PlainAnswerTotals;
  totals.Smallest = report.Solutions == 1 ? answer.Plain : std::min(totals.Smallest, answer.Plain);
  totals.Largest = report.Solutions == 1 ? answer.Plain : std::max(totals.Largest, answer.Plain);
  totals.Sum = totals.Sum + answer.Plain;
  if (answer.Exact) {
    ++report.ExactAnswers[*answer.Exact];
  } else {
    ++report.PlainAnswers[answer.Plain];
  }
  solution(values, &answer);
}

// The nine letters A to I over the digits 1 to 9 go the fast way. The first condition's screen
// values, looked up in tables and found a group of six assignments at a time (search/group.h),
// are those of its evaluation one by one, bit for bit. Where `closed` shows that the first
// condition is false both exactly and in extended arithmetic, Step would only count the
// assignment. Every other assignment is judged by Step in full, in the same order.
template <class Screening, class Closed>
TSolveReport SolveNineLettersScreened(const TPuzzle& puzzle, const TAssignmentSpace& space,
                                      Screening screening, Closed closed,
                                      const TSolutionVisit& visit, const TSolveProgress& progress) {
  TJudge judge(puzzle, space);
  screening.Tabulate();
  TSolveReport report;
  std::int64_t nextProgress = ProgressEvery;
  const auto open = [&](const auto& value, int) { return !closed(value); };
  const auto group = [&](TDigitPicks& picks, int firstChanged) {
    const unsigned opened = screening.ScreenGroup(picks, firstChanged, open);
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
  TDigitPicks picks{};
  int firstChanged = 0;
  ForEachGroup(group, picks, firstChanged);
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
    const double bound = UniformBound(comparison->Difference);
    if (std::isfinite(bound)) {
      const auto closed = [&](Extended difference) {
        return std::fabs(difference) > bound &&
               !Holds(comparison->Operation, difference, Extended{0});
      };
      return SolveNineLettersScreened(puzzle, space, TFormulaEvaluator(comparison->Difference),
                                      closed, visit, progress);
    }
  }
  const auto closed = [](const TBounded& truth) { return truth.IsKnown() && truth.Value == 0; };
  return SolveNineLettersScreened(puzzle, space, TBoundedEvaluator(first), closed, visit, progress);
}

// Adds a later part's report to the one of the parts before it.
void Merge(TSolveReport& report, const TSolveReport& part) {
  if (part.Solutions > 0 && report.Solutions > 0) {
    auto& totals = report.PlainAnswerTotals;
    totals.Sum = totals.Sum + part.PlainAnswerTotals.Sum;
    totals.Smallest = std::min(totals.Smallest, part.PlainAnswerTotals.Smallest);
    totals.Largest = std::max(totals.Largest, part.PlainAnswerTotals.Largest);
  } else if (part.Solutions > 0) {
    report.PlainAnswerTotals = part.PlainAnswerTotals;
  }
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
  for (const auto& [answer, count] : part.ExactAnswers) report.ExactAnswers[answer] += count;
  for (const auto& [answer, count] : part.PlainAnswers) report.PlainAnswers[answer] += count;
}

// One part searched by a thread of its own, its solutions kept until the parts before it are
// visited: the letters' digits in the space's order, and the answers.
struct TPartOutcome {
  TSolveReport Report;
  std::vector<std::uint8_t> Digits;
  std::vector<TAnswerValue> Answers;
};

TSolveReport SolveInParallel(const TPuzzle& puzzle, const TAssignmentSpace& space,
                             const TSolutionVisit& visit, const TSolveProgress& progress,
                             unsigned threadCount) {
  std::vector<TPartOutcome> outcomes(space.PartCount());
  std::atomic<std::size_t> nextPart{0};
  std::atomic<std::int64_t> done{0};
  std::atomic<unsigned> running{threadCount};
  std::atomic<bool> stopping{false};
  std::vector<std::exception_ptr> failures(threadCount);
  std::vector<std::thread> threads;
  for (unsigned k = 0; k < threadCount; ++k) {
    threads.emplace_back([&, k] {
      try {
        for (std::size_t part; !stopping && (part = nextPart++) < outcomes.size();) {
          TJudge judge(puzzle, space);
          TPartOutcome& outcome = outcomes[part];
          space.ForEachInPart(part, [&](const TLetterValues& values, int firstChanged) {
            if (stopping) return false;
            Step(judge, outcome.Report, values, firstChanged,
                 [&](const TLetterValues& solution, const TAnswerValue* answer) {
                   for (const std::uint8_t letter : space.Letters())
                     outcome.Digits.push_back(static_cast<std::uint8_t>(solution[letter]));
                   if (answer) outcome.Answers.push_back(*answer);
                 });
            if (outcome.Report.Assignments % ProgressEvery == 0) done += ProgressEvery;
            return true;
          });
        }
      } catch (...) {
        failures[k] = std::current_exception();
      }
      --running;
    });
  }
  while (running > 0) {
    if (progress && !stopping && !progress(done)) stopping = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);

  TSolveReport report;
  report.Stopped = stopping;
  TLetterValues values{};
  const std::size_t letterCount = space.Letters().size();
  for (const TPartOutcome& outcome : outcomes) {
    Merge(report, outcome.Report);
    for (std::size_t solution = 0; solution * letterCount < outcome.Digits.size(); ++solution) {
      for (std::size_t k = 0; k < letterCount; ++k)
        values[space.Letters()[k]] = outcome.Digits[solution * letterCount + k];
      visit(values, outcome.Answers.empty() ? nullptr : &outcome.Answers[solution]);
    }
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
  std::uint32_t letters = Answer ? Answer->Letters() : 0;
  for (const TFormula& condition : Conditions) letters |= condition.Letters();
  return letters;
}

std::uint32_t TPuzzle::LeadingLetters() const {
  std::uint32_t letters = Answer ? Answer->LeadingLetters() : 0;
  for (const TFormula& condition : Conditions) letters |= condition.LeadingLetters();
  return letters;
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
