// The exhaustive search behind each of the window's buttons.
//
// A search walks SharedComboSet through all 362,880 permutations of the digits 1 to 9, loads each
// into DigitValues (A to I), evaluates a formula, and passes the value to ReportCandidate. That
// appends a result line to the list whenever the value passes the whole-number test and is
// smaller than every value reported before, so the last line holds the smallest whole value.
// The window and the command line each own a TFormulaSearch and supply the list it writes to.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "search/formulas.h"
#include "combo/combo.h"
#include "rtl/extended.h"
#include "rtl/fpu.h"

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

// A value of this or more is never reported.
inline constexpr Extended InitialBest = 1000000;
// Far below the spacing of extended numbers near the values that occur, so the test accepts
// exactly the values that come out whole after rounding.
inline constexpr Extended IntegerTolerance = 1e-32L;

// f(A,B,C,D,E,F,G,H,I), each digit through the whole-number format.
std::string FormatAssignment(const TDigitValues& digits);

// f(A,B,C,D,E,F,G,H,I)=X, each number through the whole-number format.
std::string FormatResultLine(const TDigitValues& digits, Extended value);

// The whole-number test: the value lies within IntegerTolerance of its integral part. A value
// below 1 in magnitude lies its own magnitude away from it; any other value that is not whole lies
// at least 2^-63 away, far beyond the tolerance. So the test needs no integral part.
inline bool PassesWholeTest(Extended value) {
  return std::fabs(value) < IntegerTolerance || IsWhole(value);
}

class TFormulaSearch {
 public:
  // Runs button 1 to 4's formula from a cleared list to the finished one.
  void RunButton(int button, TResultList& list);

  // Runs any formula the same way: evaluate(DigitValues), or evaluate(DigitValues, firstChanged)
  // for a formula that keeps what the unchanged digits give. An evaluation that raises a
  // floating-point error stops the search with a TFloatingPointError and leaves DigitValues at
  // that assignment; a refused line stops it with a TListInsertError. The lines added before stay
  // either way.
  template <class Evaluate>
  void Run(Evaluate evaluate, TResultList& list, Extended startingBest = InitialBest) {
    List = &list;
    List->Clear();
    BestValue = startingBest;
    ForEachAssignment(evaluate, [this](Extended value) { ReportCandidate(value); });
  }

  // Evaluates the formula for every assignment in lexicographic order of A to I and hands each
  // value to visit, with DigitValues holding the assignment.
  template <class Evaluate, class Visit>
  void ForEachAssignment(Evaluate evaluate, Visit visit) {
    ClearFloatingPointErrors();
    SharedComboSet.Prepare(9, 9, ckPermutations);
    std::memset(LoadedPicks, 0, sizeof LoadedPicks);
    while (SharedComboSet.Advance()) {
      const int firstChanged = LoadDigits();
      Extended value;
      if constexpr (std::is_invocable_v<Evaluate&, const TDigitValues&, int>) {
        value = evaluate(DigitValues, firstChanged);
      } else {
        value = evaluate(DigitValues);
      }
      CheckFloatingPointErrors(value);
      visit(value);
    }
  }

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

  // Reports Value when it is whole and strictly smaller than BestValue.
  void ReportCandidate(Extended Value) {
    // The cheap comparison goes first; for the finite values that reach here neither test has
    // side effects, so the order does not change the outcome.
    if (!(Value < BestValue) || !PassesWholeTest(Value)) return;
    if (!List->Add(FormatResultLine(DigitValues, Value))) throw TListInsertError();
    BestValue = Value;
  }

  TDigitValues DigitValues = {};
  // The smallest value reported in the current search, or the starting best while none has been.
  Extended BestValue = InitialBest;

 private:
  TResultList* List = nullptr;
  // The picks DigitValues were loaded from; 0 is no digit, so the first load converts all nine.
  std::uint8_t LoadedPicks[9] = {};
};

}  // namespace ninesum
