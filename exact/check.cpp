// The exact check beside the extended search.
#include "exact/check.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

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

// Whether every exponent is a whole number for every assignment: made of digits, whole
// constants, +, - and *, and powers of those with exponents that cannot be negative.
bool HasOnlyWholeExponents(const TFormula& formula, const std::vector<TRational>& constants) {
  // For each value: whether it is whole, and whole and never negative, for every assignment.
  const std::size_t count = TFormula::FirstResult + formula.Code().size();
  std::vector<bool> whole(count, true), natural(count, true);
  for (std::size_t k = 0; k < formula.Code().size(); ++k) {
    const TInstruction& code = formula.Code()[k];
    const std::size_t result = TFormula::FirstResult + k;
    switch (code.Operation) {
      case TOperation::Constant:  // literals are never negative
        whole[result] = natural[result] = constants[code.Left].IsWhole();
        break;
      case TOperation::Add:
      case TOperation::Multiply:
        whole[result] = whole[code.Left] && whole[code.Right];
        natural[result] = natural[code.Left] && natural[code.Right];
        break;
      case TOperation::Subtract:
        whole[result] = whole[code.Left] && whole[code.Right];
        natural[result] = false;
        break;
      case TOperation::Negate:
        whole[result] = whole[code.Left];
        natural[result] = false;
        break;
      case TOperation::Divide:
        whole[result] = natural[result] = false;
        break;
      case TOperation::Power:
        if (!whole[code.Right]) return false;
        whole[result] = whole[code.Left] && natural[code.Right];
        natural[result] = natural[code.Left] && natural[code.Right];
        break;
    }
  }
  return true;
}

}  // namespace

TExactEvaluator::TExactEvaluator(const TFormula& formula)
    : Formula(&formula), Values(TFormula::FirstResult + formula.Code().size()) {
  for (std::size_t k = 0; k < formula.Constants().size(); ++k) {
    Constants.push_back(TRational::FromDecimal(formula.ConstantTexts()[k]));
    ExactLiterals =
        ExactLiterals && Constants.back() == TRational::FromExtended(formula.Constants()[k]);
  }
  if (!HasOnlyWholeExponents(formula, Constants)) throw TNotRational();
}

void TExactEvaluator::Compute(const TFormula::TStep& step) {
  Values[step.Result] = ComputeInstruction(
      step.Code, Values.data(), Constants.data(),
      [](const TRational& base, const TRational& exponent) { return base.RaisedTo(exponent); });
}

const TRational& TExactEvaluator::operator()(const TDigitValues& digits, int firstChanged) {
  if (firstChanged == 0) {
    for (const TFormula::TStep& step : Formula->FixedSteps()) Compute(step);
  }
  for (int k = firstChanged; k < 9; ++k)
    Values[static_cast<std::size_t>(k)] = TRational::FromInteger(static_cast<long long>(digits[k]));
  if (firstChanged < 9) {
    for (const TFormula::TStep& step : Formula->StepsAfterChange(firstChanged)) Compute(step);
  }
  return Values[Formula->ResultValue()];
}

TExactReport RunExactCheck(const TFormula& formula, TFormulaSearch& search, TResultList& list,
                           Extended startingBest) {
  return RunExactCheck(formula, TFormulaEvaluator(formula), search, list, startingBest);
}

TExactReport RunExactCheck(const TFormula& formula, TExtendedEvaluate extended,
                           TFormulaSearch& search, TResultList& list, Extended startingBest) {
  TExactReport report;
  // exactBelow[f]: whether the extended values of the instructions that depend on no digit from
  // f on were exact when last computed. An evaluation that starts at f recomputes the others,
  // and the first one starts at 0.
  bool exactBelow[10];
  std::fill(std::begin(exactBelow), std::end(exactBelow), true);
  TExactEvaluator exact(formula);
  TRecordingList recording(list, report.ExtendedList);
  TRational exactBest = TRational::FromExtended(startingBest);
  // The exact evaluator's values are stale from this digit on after assignments it skipped.
  int staleFrom = 9;

  const auto evaluate = [&](const TDigitValues& digits, int firstChanged) {
    ClearX87Flags();
    const Extended value = extended(digits, firstChanged);
    const std::uint16_t status = X87StatusAfter(value);
    staleFrom = std::min(staleFrom, firstChanged);
    if ((status & detail::ErrorFlags) != 0) return value;  // the search raises it next

    // Where no operation was inexact, the value is exact as it stands. An inexact flag belongs
    // to one of the instructions just recomputed, but to which is not known.
    const bool inexactNow = (status & X87InexactFlag) != 0;
    const bool valueExact = exactBelow[firstChanged] && !inexactNow && exact.LiteralsExact();
    for (int later = firstChanged + 1; later <= 9; ++later)
      exactBelow[later] = !inexactNow && exactBelow[firstChanged];
    TRational asRead;
    if (valueExact) asRead = TRational::FromExtended(value);
    const TRational& exactValue = valueExact ? asRead : exact(digits, staleFrom);
    if (!valueExact) staleFrom = 9;

    const bool exactlyWhole = exactValue.IsWhole();
    const bool passes = PassesWholeTest(value);
    ++report.Assignments;
    report.ExactlyWhole += exactlyWhole;
    report.PassingTest += passes;
    if (passes && !exactlyWhole) ++report.FalselyAccepted;
    if (exactlyWhole && !passes) {
      ++report.Missed;
      // BestValue is the best before this assignment is reported.
      if (exactValue < TRational::FromExtended(search.BestValue)) ++report.MissesBelowBest;
      if (!report.FirstMiss)
        report.FirstMiss = TExactMiss{FormatAssignment(digits), exactValue.ToString(), value};
    }
    if (exactlyWhole && exactValue < exactBest) {
      report.ExactList.push_back(FormatAssignment(digits) + "=" +
                                 exactValue.ToGroupedInteger(UserThousandsSeparator()));
      exactBest = exactValue;
    }
    return value;
  };
  search.Run(evaluate, recording, startingBest);
  return report;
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
  if (report.FirstMiss) {
    char extended[128];
    std::snprintf(extended, sizeof extended, "%.21Lg (%La)", report.FirstMiss->ExtendedValue,
                  report.FirstMiss->ExtendedValue);
    text += "First miss: " + report.FirstMiss->Assignment + " is exactly " +
            report.FirstMiss->ExactValue + ", in extended arithmetic " + extended + "\n";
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
