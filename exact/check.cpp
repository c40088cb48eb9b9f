// The exact check beside the extended search.
#include "exact/check.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <utility>

#include "rtl/format.h"
#include "rtl/fpu.h"

namespace ninesum {
namespace {

// Keeps a copy of each line the search adds, for comparing with the exact list.
class TRecordingList : public TResultList {
 public:
  TRecordingList(TResultList& target, std::vector<std::string>& lines)
      : Target(target), Lines(lines) {}
  void Clear() override {
    Lines.clear();
    Target.Clear();
  }
  bool Add(const std::string& line) override {
    if (!Target.Add(line)) return false;
    Lines.push_back(line);
    return true;
  }

 private:
  TResultList& Target;
  std::vector<std::string>& Lines;
};

std::string Count(long value) { return FormatWhole(static_cast<Extended>(value)); }

// 21 significant digits with the locale's decimal point, which a separator '.' beside it cannot
// be mistaken for, and the lossless hexadecimal form.
std::string DecimalText(Extended value) {
  char decimal[64], hexadecimal[64];
  std::snprintf(decimal, sizeof decimal, "%.21Lg", value);
  std::snprintf(hexadecimal, sizeof hexadecimal, "%La", value);
  std::string text = decimal;
  const std::size_t point = text.find('.');
  if (point != std::string::npos) text.replace(point, 1, UserDecimalPoint());
  return text + " (" + hexadecimal + ")";
}

// Whether every literal is exactly its extended value, so that an extended evaluation without an
// inexact result is exact as it stands.
bool LiteralsExact(const TFormula& formula) {
  for (const TDecimalLiteral& literal : formula.Literals())
    if (TExactArithmetic::Literal(literal) != TRational::FromExtended(literal.Value)) return false;
  return true;
}

// The extended values of a search with the exact value of each beside it, counted into a report.
// It stands in for the search's evaluator: each call evaluates in extended arithmetic, finds the
// exact value, compares the two, and returns the extended value for the search to report.
class TExactCheck {
 public:
  TExactCheck(const TFormula& formula, TExtendedEvaluate extended, Extended startingBest)
      : ExtendedEvaluate(std::move(extended)),
        ExactEvaluate(formula),
        ExactLiterals(LiteralsExact(formula)),
        ExtendedBest(startingBest),
        ExactBest(TRational::FromExtended(startingBest)) {}

  Extended operator()(const TDigitValues& digits, int firstChanged) {
    ClearX87Flags();
    const Extended value = ExtendedEvaluate(digits, firstChanged);
    const std::uint16_t status = X87StatusAfter(value);
    StaleFrom = std::min(StaleFrom, firstChanged);
    if ((status & detail::ErrorFlags) != 0) return value;  // the search raises it next
    if (ExtendedValueIsExact(firstChanged, (status & X87InexactFlag) != 0)) {
      Tally(digits, value, TRational::FromExtended(value));
      return value;
    }
    try {
      Tally(digits, value, ExactEvaluate(digits, StaleFrom));
      StaleFrom = 9;
    } catch (const TIrrational&) {
      // No exact value to compare with: the extended one decides, and the report says so. The
      // exact evaluator stopped halfway, so its next evaluation is a full one.
      ++Report.DecidedInExtended;
      Tally(digits, value, TRational::FromExtended(value));
      StaleFrom = 0;
    }
    return value;
  }

  TExactReport Report;

 private:
  // Where no operation was inexact, the extended value is exact as it stands. An inexact flag
  // belongs to one of the instructions just recomputed, but to which is not known, so it taints
  // every part computed from firstChanged on.
  bool ExtendedValueIsExact(int firstChanged, bool inexactNow) {
    const bool exact = ExactBelow[firstChanged] && !inexactNow && ExactLiterals;
    for (int later = firstChanged + 1; later <= 9; ++later)
      ExactBelow[later] = !inexactNow && ExactBelow[firstChanged];
    return exact;
  }

  void Tally(const TDigitValues& digits, Extended value, const TRational& exactValue) {
    const bool exactlyWhole = exactValue.IsWhole();
    const bool passes = PassesWholeTest(value);
    ++Report.Assignments;
    Report.ExactlyWhole += exactlyWhole;
    Report.PassingTest += passes;
    if (passes && !exactlyWhole) ++Report.FalselyAccepted;
    if (exactlyWhole && !passes) {
      ++Report.Missed;
      if (exactValue < TRational::FromExtended(ExtendedBest)) ++Report.MissesBelowBest;
      if (!Report.FirstMiss) Report.FirstMiss = TExactMiss{digits, exactValue, value};
    }
    // The same rule as the search's report, in extended and in exact arithmetic.
    if (passes && value < ExtendedBest) ExtendedBest = value;
    if (exactlyWhole && exactValue < ExactBest) {
      Report.ExactList.push_back(FormatAssignment(digits) + "=" +
                                 exactValue.ToGroupedInteger(UserThousandsSeparator()));
      ExactBest = exactValue;
    }
  }

  TExtendedEvaluate ExtendedEvaluate;
  TExactEvaluator ExactEvaluate;
  const bool ExactLiterals;
  // ExactBelow[f]: whether the extended values of the instructions that depend on no digit from
  // f on were exact when last computed. An evaluation that starts at f recomputes the others,
  // and the first one starts at 0.
  bool ExactBelow[10] = {true, true, true, true, true, true, true, true, true, true};
  // The exact evaluator's values are stale from this digit on after assignments it skipped.
  int StaleFrom = 9;
  Extended ExtendedBest;
  TRational ExactBest;
};

}  // namespace

TExactReport RunExactCheck(const TFormula& formula, TFormulaSearch& search, TResultList& list,
                           Extended startingBest) {
  return RunExactCheck(formula, TFormulaEvaluator(formula), search, list, startingBest);
}

TExactReport RunExactCheck(const TFormula& formula, TExtendedEvaluate extended,
                           TFormulaSearch& search, TResultList& list, Extended startingBest) {
  std::optional<TExactCheck> check;
  try {
    check.emplace(formula, std::move(extended), startingBest);
  } catch (const std::exception& error) {
    throw TSearchError(error, std::nullopt);
  }
  TRecordingList recording(list, check->Report.ExtendedList);
  search.Run(std::ref(*check), recording, startingBest);
  return std::move(check->Report);
}

std::string FormatExactReport(const TExactReport& report) {
  std::string text = "Exact check over " + Count(report.Assignments) + " assignments:\n";
  text += "  exactly whole:                      " + Count(report.ExactlyWhole) + "\n";
  text += "  passing the extended whole test:    " + Count(report.PassingTest) + "\n";
  text += "  exactly whole but missed:           " + Count(report.Missed) + "\n";
  text += "  accepted but not exactly whole:     " + Count(report.FalselyAccepted) + "\n";
  if (report.Missed > 0)
    text +=
        "  misses smaller than the best value at their point: " + Count(report.MissesBelowBest) +
        "\n";
  if (report.DecidedInExtended > 0)
    text += "  decided by the extended value:      " + Count(report.DecidedInExtended) +
            " (a square root is not rational there)\n";
  if (report.FirstMiss) {
    text += "First miss: " + FormatAssignment(report.FirstMiss->Assignment) + " is exactly " +
            report.FirstMiss->ExactValue.ToGroupedInteger(UserThousandsSeparator()) +
            ", in extended arithmetic " + DecimalText(report.FirstMiss->ExtendedValue) + "\n";
  }
  if (report.ListsAgree()) {
    text += "The list is the same as exact arithmetic gives.\n";
  } else {
    text += "The list differs from what exact arithmetic gives, which is:\n";
    for (const std::string& line : report.ExactList) text += line + "\n";
    if (report.ExactList.empty()) text += "  (no line)\n";
  }
  return text;
}

}  // namespace ninesum
