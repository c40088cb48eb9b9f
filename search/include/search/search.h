// The exhaustive search over the assignments of the digits 1 to 9 to the letters A to I.
//
// A search walks SharedComboSet through all 362,880 permutations of the digits 1 to 9, evaluates a
// formula for each assignment (A to I), and hands the assignment and its value to a visitor. Run's
// visitor is ReportCandidate: it appends a result line to the caller's list whenever the value
// passes the whole-number test and is smaller than every value reported before, so the last line
// holds the smallest whole value. Whatever stops a search arrives as a TSearchError that names the
// assignment it arose at.
//
// There are two ways through the assignments, with the same results:
// - The checked way loads each assignment into DigitValues, evaluates it, reads the floating-point
//   flags, and visits it: SharedComboSet takes every step through Advance. Any evaluator can go
//   this way.
// - The fast way is for evaluators that look parts of the formula up in tables (TTabulating):
//   they take the digits as small integers and raise the flags only for the operations they do.
//   Assignments come in groups of six, the orders of the last three digits, and the group is
//   evaluated before anything is visited. A cheap screen picks what to visit; only then, and every
//   720 assignments, are the flags read, and SharedComboSet and DigitValues are brought to that
//   assignment. The flags are sticky, so a clear read shows that no assignment evaluated so far
//   raised an error. When a read is not clear, the search goes back to the last clear point and
//   takes the checked way from there, which stops at the first failing assignment, visiting
//   exactly what the checked way would have visited before it.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "combo/combo.h"
#include "rtl/extended.h"
#include "rtl/fpu.h"
#include "search/assignment.h"
#include "search/best.h"
#include "search/error.h"
#include "search/formulas.h"
#include "search/group.h"
#include "search/space.h"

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

// An evaluator for the fast way. Tabulate fills its tables, raising the flags of their
// operations; ScreenGroup(picks, firstChanged, screen, values) then evaluates the six assignments
// of a group (see search/group.h) as the evaluator would one by one, raising the flags of the
// operations it does beyond looking up, calls screen(result) for each in order and returns which
// ones it accepted, order k at bit k, with their results at index k of `values`. picks holds the
// group's first assignment, and firstChanged the index of its first digit that differs from the
// previous group's, 0 for the first.
template <class Evaluate>
concept TTabulating = requires(Evaluate& evaluate, const TDigitPicks& picks,
                               typename Evaluate::TGroupValues& values) {
  evaluate.Tabulate();
  evaluate.ScreenGroup(
      picks, 0, [](const auto&) { return false; }, values);
};

// The extended value of an evaluator's result: the result itself, or its Value where it carries
// more beside it.
inline Extended ExtendedValueOf(Extended result) { return result; }
template <class TResult>
requires requires(const TResult& result) {
  { result.Value } -> std::convertible_to<Extended>;
}
Extended ExtendedValueOf(const TResult& result) { return result.Value; }

template <class TArithmetic>
class TGroupedEvaluator;

// A formula whose walks the search's library compiles once, so that a caller does not compile
// them again: built-in formula 1 to 4 by its number, or a typed formula by its grouped evaluator,
// which must outlive it.
struct TFastFormula {
  static TFastFormula BuiltIn(int number) { return {number, nullptr}; }
  static TFastFormula Typed(const TGroupedEvaluator<TExtendedArithmetic>& evaluate) {
    return {0, &evaluate};
  }

  int Number;
  const TGroupedEvaluator<TExtendedArithmetic>* Evaluate;
};

// What a compiled walk calls for each assignment it visits, with the assignment and its value.
using TAssignmentVisit = std::function<void(const TDigitValues&, Extended)>;

class TFormulaSearch {
 public:
  // Walks SharedComboSet, as the window's buttons do, or an enumerator of the caller's own, so
  // that searches on other threads walk apart.
  TFormulaSearch() : Combos(SharedComboSet) {}
  explicit TFormulaSearch(TComboSet& combos) : Combos(combos) {}

  // Runs built-in formula 1 to 4 from a cleared list to the finished one.
  void RunBuiltIn(int number, TResultList& list) { Run(TFastFormula::BuiltIn(number), list); }

  // Run, and ForEachAssignment with a screen, for a formula of the fast way, whose one walk is
  // compiled once (search/walks.cpp).
  void Run(const TFastFormula& formula, TResultList& list, Extended startingBest = InitialBest);
  void VisitAssignments(const TFastFormula& formula, const TValueScreen& screen,
                        const TAssignmentVisit& visit);

  // Runs any formula the same way: evaluate(digits), or evaluate(digits, firstChanged) for a
  // formula that keeps what the unchanged digits give, or a TTabulating evaluator. A
  // floating-point error or a refused line stops the search with a TSearchError; the lines added
  // before stay either way.
  template <class Evaluate>
  void Run(Evaluate evaluate, TResultList& list, Extended startingBest = InitialBest) {
    const auto nothing = [](const TDigitValues&, const auto&) {};
    using TResult = std::remove_cvref_t<decltype(EvaluateChecked(evaluate, DigitValues, 0))>;
    if constexpr (std::is_same_v<TResult, Extended>) {
      // As data, so that an evaluator can screen each value as it computes it.
      Run(evaluate, list, startingBest, TValueScreen{TValueScreen::TKind::WholeBelow, &BestValue},
          nothing);
    } else {
      Run(
          evaluate, list, startingBest,
          [&](const TResult& result) { return IsCandidate(ExtendedValueOf(result)); }, nothing);
    }
  }

  // The same with screen(result) and visit(digits, result) seeing the assignments beside it, as
  // ForEachAssignment's do. The screen must accept every assignment whose value the list is to
  // get, and the visit comes before the list gets it.
  template <class Evaluate, class Screen, class Visit>
  void Run(Evaluate evaluate, TResultList& list, Extended startingBest, Screen screen,
           Visit visit) {
    list.Clear();
    BestValue = startingBest;
    ForEachAssignment(evaluate, screen, [&](const TDigitValues& digits, const auto& result) {
      visit(digits, result);
      ReportCandidate(ExtendedValueOf(result), list);
    });
  }

  // Evaluates the formula for every assignment in lexicographic order of A to I and calls
  // visit(digits, value) for each. Whatever the evaluation, the flag check or the visitor throws
  // comes out as a TSearchError at that assignment.
  template <class Evaluate, class Visit>
  void ForEachAssignment(Evaluate evaluate, Visit visit) {
    ForEachAssignment(
        evaluate, [](const auto&) { return true; }, visit);
  }

  // The same, calling visit(digits, result) only for the assignments that screen(result) accepts.
  // The screen is called once for every assignment in order, before any assignment after it is
  // visited, and may count what it sees; after a floating-point error it may also have seen some
  // assignments after the failing one, which then ends the search. The enumerator and DigitValues
  // hold the visited assignment during a visit, and the final state at the end.
  template <class Evaluate, class Screen, class Visit>
  void ForEachAssignment(Evaluate evaluate, Screen screen, Visit visit) {
    if constexpr (TTabulating<Evaluate>) {
      SearchFast(evaluate, screen, visit);
    } else {
      SearchChecked(evaluate, screen, visit, TPosition{});
    }
  }

  // The assignment of the last search's current or final step.
  TDigitValues DigitValues = {};
  // The smallest value reported in the current search, or the starting best while none has been.
  Extended BestValue = InitialBest;
  // Called with the number of assignments done so far, before every 720th one and once at the end,
  // for a display of progress. What it throws comes out unchanged.
  std::function<void(std::int64_t)> Progress;

 private:
  // Where the checked way starts: from Prepare, or at an assignment that Advance has yielded.
  struct TPosition {
    bool Prepared = true;
    TComboSet Set;
    std::int64_t Calls = 0;
    // The screen has seen the assignments up to this Advance call, and the visitor every one of
    // them that it accepted, except those of the last six that PendingVisits names (bit k: the
    // assignment ScreenedThrough - 5 + k).
    std::int64_t ScreenedThrough = 0;
    unsigned PendingVisits = 0;
  };

  static constexpr std::int64_t AssignmentCount = 362880;
  // A change of A, B or C starts a new block of 6! = 720 assignments.
  static constexpr int BlockDigits = 3;

  // Inlined into every screen, so that the value it tests stays in registers.
  [[gnu::always_inline]] bool IsCandidate(Extended value) const {
    return TBestWholeValue::IsNewSmallest(value, BestValue);
  }

  // Reports Value to the list when it is whole and strictly smaller than BestValue.
  void ReportCandidate(Extended Value, TResultList& List) {
    if (!IsCandidate(Value)) return;
    if (!List.Add(FormatResultLine(DigitValues, Value))) throw TListInsertError();
    BestValue = Value;
  }

  void ReportProgress(std::int64_t done) const {
    if (Progress) Progress(done);
  }

  // DigitValues[k - 1] := Combos.Picks[k] for k = 1 to 9. Only the digits from the first
  // one that changed since the last call are converted again; returns that digit's index.
  int LoadDigits() {
    int first = 0;
    while (first < 9 && Combos.Picks[first + 1] == LoadedPicks[first]) ++first;
    for (int k = first; k < 9; ++k) {
      LoadedPicks[k] = Combos.Picks[k + 1];
      DigitValues[k] = LoadedPicks[k];
    }
    return first;
  }

  template <class Evaluate>
  static auto EvaluateChecked(Evaluate& evaluate, const TDigitValues& digits, int firstChanged) {
    if constexpr (std::is_invocable_v<Evaluate&, const TDigitValues&, int>) {
      return evaluate(digits, firstChanged);
    } else {
      return evaluate(digits);
    }
  }

  // The checked way, from `from` to the end or to the first error.
  template <class Evaluate, class Screen, class Visit>
  void SearchChecked(Evaluate& evaluate, Screen& screen, Visit& visit, const TPosition& from) {
    ClearFloatingPointErrors();
    bool more = true;
    if (from.Prepared) {
      Combos.Prepare(9, 9, ckPermutations);
      more = Combos.Advance();
    } else {
      Combos = from.Set;
      AdvanceCalls = from.Calls;
    }
    const std::int64_t pendingFrom = from.ScreenedThrough - 5;
    // No digit is loaded yet, so the first evaluation is a full one.
    LoadedPicks = {};
    for (; more; more = Combos.Advance()) {
      const int firstChanged = LoadDigits();
      // Where the fast way hands over, it has reported the progress up to there.
      if (firstChanged < BlockDigits && AdvanceCalls > from.Calls) ReportProgress(AdvanceCalls - 1);
      try {
        const auto result = EvaluateChecked(evaluate, DigitValues, firstChanged);
        CheckFloatingPointErrors(ExtendedValueOf(result));
        const bool accepted =
            AdvanceCalls > from.ScreenedThrough
                ? screen(result)
                : AdvanceCalls >= pendingFrom &&
                      ((from.PendingVisits >> (AdvanceCalls - pendingFrom)) & 1) != 0;
        if (accepted) visit(DigitValues, result);
      } catch (const std::exception& error) {
        throw TSearchError(error, DigitValues);
      }
    }
    ReportProgress(AssignmentCount);
  }

  // Whether the flags show an error raised by an operation before this point: one whose result
  // was stored, or was compared to decide whether to come here.
  static bool ErrorRaised() { return (X87Status() & detail::ErrorFlags) != 0; }

  // The fast way, over the groups of six. A group is evaluated and screened in full before the
  // flags are read, so that the read comes after all of its operations. Combos follows
  // only where the state is seen: at a visit, at a clear point, and at the end.
  template <class Evaluate, class Screen, class Visit>
  void SearchFast(Evaluate& evaluate, Screen& screen, Visit& visit) {
    ClearFloatingPointErrors();
    evaluate.Tabulate();
    Combos.Prepare(9, 9, ckPermutations);
    TPosition clear;  // the last point before which no assignment raised an error
    if (ErrorRaised()) return SearchChecked(evaluate, screen, visit, clear);
    Combos.Advance();
    const auto reach = [this](std::int64_t call) { Combos.AdvanceBy(call - AdvanceCalls); };
    bool checkedWay = false;
    const auto backToClear = [&](std::int64_t screenedThrough, unsigned pendingVisits) {
      clear.ScreenedThrough = screenedThrough;
      clear.PendingVisits = pendingVisits;
      checkedWay = true;
      SearchChecked(evaluate, screen, visit, clear);
      return false;
    };

    // The Advance call that yields the group's first assignment.
    std::int64_t groupStart = 1;
    typename Evaluate::TGroupValues results;
    const auto group = [&](TDigitPicks& picks, int firstChanged) {
      if (firstChanged < BlockDigits) {
        if (ErrorRaised()) return backToClear(groupStart - 1, 0);
        reach(groupStart);
        clear = {false, Combos, AdvanceCalls};
        ReportProgress(groupStart - 1);
      }
      const unsigned visits = evaluate.ScreenGroup(picks, firstChanged, screen, results);
      if (visits != 0) {
        if (ErrorRaised()) return backToClear(groupStart + GroupSize - 1, visits);
        for (int order = 0; order < GroupSize; ++order) {
          if (((visits >> order) & 1) == 0) continue;
          reach(groupStart + order);
          for (int k = 0; k < 9; ++k) DigitValues[k] = Combos.Picks[k + 1];
          try {
            visit(DigitValues, results[order]);
          } catch (const std::exception& error) {
            throw TSearchError(error, DigitValues);
          }
        }
      }
      groupStart += GroupSize;
      return true;
    };
    TAssignmentSpace::NineLetters().ForEachGroup(group);
    if (checkedWay) return;
    if (ErrorRaised()) {
      backToClear(AssignmentCount, 0);
      return;
    }
    reach(AssignmentCount);
    for (int k = 0; k < 9; ++k) DigitValues[k] = Combos.Picks[k + 1];
    Combos.Advance();
    ReportProgress(AssignmentCount);
  }

  TComboSet& Combos;
  // The picks DigitValues were loaded from; 0 is no digit, so the first load converts all nine.
  TDigitPicks LoadedPicks = {};
};

}  // namespace ninesum
