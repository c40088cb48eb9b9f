// Puzzles of the user's own: conditions over letters that stand for different digits, solved by
// trying every assignment, each condition decided exactly.
//
// A condition holds where it holds in exact rational arithmetic. Most assignments are decided by
// the extended evaluation with proven error bounds (exact/bounds.h); only where the bounds leave
// the verdict open does exact arithmetic decide (exact/partial.h). Where exact arithmetic finds
// no value at all (a division by zero, a square root of a negative number), the assignment is no
// solution and is counted as skipped; where a value exists but cannot be found exactly (a square
// root or a power that is not rational, a value too large), the extended verdict decides and is
// counted. Beside every exact verdict the report keeps the plain extended one, to show where
// floating point alone would have counted otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "exact/partial.h"
#include "exact/rational.h"
#include "formula/formula.h"
#include "search/assignment.h"
#include "search/space.h"

namespace ninesum {

struct TPuzzle {
  // Each a condition; all must hold.
  std::vector<TFormula> Conditions;
  // A number made from each solution, such as FGHI; none where there is no answer.
  std::optional<TFormula> Answer;

  // The letters that the conditions and the answer use, as a set.
  std::uint32_t Letters() const;
  // The first letters of their numbers of two letters or more.
  std::uint32_t LeadingLetters() const;
};

// Letters and digits that cannot make an assignment: more letters than digits.
class TTooFewDigits : public std::runtime_error {
 public:
  TTooFewDigits(std::size_t letters, std::size_t digits);
};

// The digits 1 to 9, which the letters take unless the user chooses others.
std::vector<int> DefaultDigits();

// A text that names no digits for ReadDigits; says what it should be and what is wrong with it.
class TBadDigits : public std::invalid_argument {
 public:
  TBadDigits(std::string_view text, const std::string& reason);
};

// The digits that a text names: a range such as 0-9, a list such as 0,2,4,6,8, or both, as in
// 1-4,7; in ascending order. Throws TBadDigits.
std::vector<int> ReadDigits(std::string_view text);

// The assignments of a puzzle: its letters in alphabetical order, each a different one of
// `digits`, and where leading zeros are not allowed no number of two letters or more starting
// with 0. Throws TTooFewDigits.
TAssignmentSpace PuzzleSpace(const TPuzzle& puzzle, const std::vector<int>& digits,
                             bool leadingZeros);

// The assignments of a formula whose value is searched: the letters A to I over the digits 1 to
// 9 as always where it uses no other letters and `digits` are those, and otherwise the letters
// it uses; the same digits and leading zeros as a puzzle's. Throws TTooFewDigits.
TAssignmentSpace FormulaSpace(const TFormula& formula, const std::vector<int>& digits,
                              bool leadingZeros);

// An answer's value: exact where exact arithmetic finds it, and always the extended value.
struct TAnswerValue {
  std::optional<TRational> Exact;
  Extended Plain = 0;
};

struct TSolveReport {
  // Whether the progress stopped the search before its end; the counts are those of the
  // assignments tried.
  bool Stopped = false;
  std::int64_t Assignments = 0;
  std::int64_t Solutions = 0;
  // What extended arithmetic alone counts, and where it differs from the exact verdict.
  std::int64_t PlainSolutions = 0;
  std::int64_t MissedByPlain = 0;
  std::int64_t AcceptedByPlain = 0;
  std::optional<TLetterValues> FirstDisagreement;
  // Assignments that are no solution because a value does not exist there, by reason.
  std::int64_t SkippedForDivisionByZero = 0;
  std::int64_t SkippedForNegativeRoot = 0;
  // Assignments that the extended verdict decided, by the reason exact arithmetic could not, and
  // the first of them.
  std::int64_t DecidedByPlainForIrrationalRoot = 0;
  std::int64_t DecidedByPlainForPower = 0;
  std::int64_t DecidedByPlainForSize = 0;
  std::optional<TLetterValues> FirstDecidedByPlain;
  // Each distinct answer with the number of solutions that give it: by exact value, and by
  // extended value where no exact one was found.
  std::map<TRational, std::int64_t> ExactAnswers;
  std::map<Extended, std::int64_t> PlainAnswers;
  // The totals of the answers' extended values, for when some have no exact value.
  struct {
    Extended Sum = 0, Smallest = 0, Largest = 0;
  } PlainAnswerTotals;
};

// Called for each solution in search order, with its answer where the puzzle has one.
using TSolutionVisit = std::function<void(const TLetterValues&, const TAnswerValue*)>;

// Told from time to time, on the calling thread, how many assignments have been tried; returns
// false to stop the search there.
using TSolveProgress = std::function<bool(std::int64_t assignmentsDone)>;

// Tries every assignment of `space`, which must give each letter of the puzzle a digit, calling
// `visit` for each solution in search order, on the calling thread.
TSolveReport Solve(const TPuzzle& puzzle, const TAssignmentSpace& space,
                   const TSolutionVisit& visit, const TSolveProgress& progress = {});

// The same on one thread, judging one assignment after the other in any space: the way that
// Solve's faster ways must agree with.
TSolveReport SolveOneByOne(const TPuzzle& puzzle, const TAssignmentSpace& space,
                           const TSolutionVisit& visit, const TSolveProgress& progress = {});

// An answer as a result line prints it: a whole number with grouped digits, a fraction n/d, or
// where it has no exact value the extended one with 21 significant digits.
std::string FormatAnswer(const TAnswerValue& answer);

// What is said where a formula of the wrong kind is given, as it was typed: a number among a
// puzzle's conditions, or a condition as its answer.
std::string NumberAmongConditions(std::string_view text);
std::string ConditionAsAnswer(std::string_view text);

// The summary after the solutions: how many and whether unique, the answers with their counts and
// totals, what was skipped, what the extended verdict decided, and where it differs.
std::string FormatSolveReport(const TSolveReport& report, const TAssignmentSpace& space);

}  // namespace ninesum
