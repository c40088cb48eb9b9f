// The exhaustive search over the assignments of the digits 1 to 9 to the letters A to I.
//
// A search walks SharedComboSet through all 362,880 permutations of the digits 1 to 9, loads each
// into DigitValues (A to I), evaluates a formula, and hands the assignment and its value to a
// visitor. Run's visitor is ReportCandidate: it appends a result line to the caller's list
// whenever the value passes the whole-number test and is smaller than every value reported
// before, so the last line holds the smallest whole value. Whatever stops a search arrives as a
// TSearchError that names the assignment it arose at.
#pragma once

#include <cmath>
#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "combo/combo.h"
#include "rtl/extended.h"
#include "rtl/fpu.h"
#include "search/assignment.h"
#include "search/formulas.h"

namespace ninesum {

// Where result lines go: the window's list box, or the command line's output.
class TResultList {
 public:
  virtual ~TResultList() = default;
  virtual void Clear() = 0;
  // Adds the line at the end; false means the list refused it.
  virtual bool Add(const std::string& line) = 0;
};

// Raised when the list refuses a line; the lines added before stay.
class TListInsertError : public std::runtime_error {
 public:
  TListInsertError() : std::runtime_error("Unable to insert a line") {}
};

// What stopped a search: the message of the error that arose, and the assignment it arose at, or
// none where it arose before the first one. Made inside the handler of that error, which it keeps
// as its nested exception for callers that tell kinds of error apart.
class TSearchError : public std::runtime_error, public std::nested_exception {
 public:
  TSearchError(const std::exception& cause, std::optional<TDigitValues> assignment)
      : std::runtime_error(cause.what()), Assignment(assignment) {}
  std::optional<TDigitValues> Assignment;
};

// A value of this or more is never reported.
inline constexpr Extended InitialBest = 1000000;
// Far below the spacing of extended numbers near the values that occur, so the test accepts
// exactly the values that come out whole after rounding.
inline constexpr Extended IntegerTolerance = 1e-32L;

// The whole-number test: the value lies within IntegerTolerance of its integral part. A value
// below 1 in magnitude lies its own magnitude away from it; any other value that is not whole lies
// at least 2^-63 away, far beyond the tolerance. So the test needs no integral part.
inline bool PassesWholeTest(Extended value) {
  return std::fabs(value) < IntegerTolerance || IsWhole(value);
}

class TFormulaSearch {
 public:
  // Runs built-in formula 1 to 4 from a cleared list to the finished one.
  void RunBuiltIn(int number, TResultList& list) {
    WithBuiltInFormula(number, [&](auto formula) { Run(formula, list); });
  }

  // Runs any formula the same way: evaluate(digits), or evaluate(digits, firstChanged) for a
  // formula that keeps what the unchanged digits give. A floating-point error or a refused line
  // stops the search with a TSearchError; the lines added before stay either way.
  template <class Evaluate>
  void Run(Evaluate evaluate, TResultList& list, Extended startingBest = InitialBest) {
    list.Clear();
    BestValue = startingBest;
    ForEachAssignment(evaluate,
                      [&](const TDigitValues&, Extended value) { ReportCandidate(value, list); });
  }

  // Evaluates the formula for every assignment in lexicographic order of A to I and calls
  // visit(digits, value) for each. Whatever the evaluation, the flag check or the visitor throws
  // comes out as a TSearchError at that assignment.
  template <class Evaluate, class Visit>
  void ForEachAssignment(Evaluate evaluate, Visit visit) {
    ClearFloatingPointErrors();
    SharedComboSet.Prepare(9, 9, ckPermutations);
    LoadedPicks = {};
    while (SharedComboSet.Advance()) {
      const int firstChanged = LoadDigits();
      try {
        Extended value;
        if constexpr (std::is_invocable_v<Evaluate&, const TDigitValues&, int>) {
          value = evaluate(DigitValues, firstChanged);
        } else {
          value = evaluate(DigitValues);
        }
        CheckFloatingPointErrors(value);
        visit(DigitValues, value);
      } catch (const std::exception& error) {
        throw TSearchError(error, DigitValues);
      }
    }
  }

  // The assignment of the last search's current or final step.
  TDigitValues DigitValues = {};
  // The smallest value reported in the current search, or the starting best while none has been.
  Extended BestValue = InitialBest;

 private:
  // DigitValues[k - 1] := SharedComboSet.Picks[k] for k = 1 to 9. Only the digits from the first
  // one that changed since the last call are converted again; returns that digit's index.
  int LoadDigits() {
    int first = 0;
    while (first < 9 && SharedComboSet.Picks[first + 1] == LoadedPicks[first]) ++first;
    for (int k = first; k < 9; ++k) {
      LoadedPicks[k] = SharedComboSet.Picks[k + 1];
      DigitValues[k] = LoadedPicks[k];
    }
    return first;
  }

  // Reports Value to the list when it is whole and strictly smaller than BestValue.
  void ReportCandidate(Extended Value, TResultList& List) {
    // The cheap comparison goes first; for the finite values that reach here neither test has
    // side effects, so the order does not change the outcome.
    if (!(Value < BestValue) || !PassesWholeTest(Value)) return;
    if (!List.Add(FormatResultLine(DigitValues, Value))) throw TListInsertError();
    BestValue = Value;
  }

  // The picks DigitValues were loaded from; 0 is no digit, so the first load converts all nine.
  std::array<std::uint8_t, 9> LoadedPicks = {};
};

}  // namespace ninesum
