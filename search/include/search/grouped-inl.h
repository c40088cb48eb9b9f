// The definitions of TGroupedEvaluator, for the one source file of each arithmetic that compiles
// it (see search/grouped.h).
#pragma once

#include <algorithm>
#include <cstdint>

#include "search/grouped.h"

namespace ninesum {

template <class TArithmetic>
TGroupedEvaluator<TArithmetic>::TGroupedEvaluator(const TFormula& formula)
    : Formula(&formula), Plan(formula), Plain(formula), Values(Plan.SlotCount()) {
  for (const TDecimalLiteral& literal : formula.Literals())
    Constants.push_back(TArithmetic::Literal(literal));
  Lanes.resize(Plan.LateSteps().size() * GroupSize);
}

template <class TArithmetic>
void TGroupedEvaluator<TArithmetic>::Compute(const TFormula::TStep& step) {
  const TInstruction& code = step.Code;
  Values[step.Result] =
      code.Operation == TOperation::Constant
          ? Constants[code.Left]
          : Apply<TArithmetic>(code.Operation, Values[code.Left], Values[code.Right]);
}

template <class TArithmetic>
void TGroupedEvaluator<TArithmetic>::Tabulate() {
  for (const TFormula::TStep& step : Formula->FixedSteps()) Compute(step);
  const std::uint32_t digitNumbers = Plan.DigitNumbersSlot();
  for (int digit = 1; digit <= 9; ++digit)
    Values[digitNumbers + digit * (9 * 9 + 9 + 1)] = TArithmetic::Digit(digit);
  for (const TLookupPlan::TTable& table : Plan.Tables()) {
    // Digits for the table's positions, distinct where the positions are.
    TDigitPicks digits = {};
    const std::uint8_t* const at = table.Entry.Positions;
    const auto fill = [&](const auto& self, int position) -> void {
      if (position == 3) {
        for (const TFormula::TStep& step : table.Steps) Compute(step);
        Values[table.Entry.Slot(digits)] = Values[table.Root];
        return;
      }
      if (position > 0 && at[position] == at[position - 1]) return self(self, position + 1);
      for (int digit = 1; digit <= 9; ++digit) {
        if (std::find(digits.begin(), digits.end(), digit) != digits.end()) continue;
        digits[at[position]] = digit;
        Values[at[position]] = TArithmetic::Digit(digit);
        self(self, position + 1);
        digits[at[position]] = 0;
      }
    };
    fill(fill, 0);
  }
  CompactValues.resize(Values.size());
  Compact = true;
  for (std::size_t slot = digitNumbers; slot < Values.size() && Compact; ++slot)
    Compact = TCompactForm<TArithmetic>::Compress(Values[slot], CompactValues[slot]);
}

template <class TArithmetic>
typename TArithmetic::TNumber TGroupedEvaluator<TArithmetic>::Fetch(
    const TLookupPlan::TOperand& operand, const TDigitPicks& picks) const {
  if (!operand.Lookup) return Values[operand.Offset];
  const std::uint32_t slot = operand.StayingSlot(picks);
  if (Compact) return TCompactForm<TArithmetic>::Expand(CompactValues[slot]);
  return Values[slot];
}

template <class TArithmetic>
void TGroupedEvaluator<TArithmetic>::ReadAtOrders(const TLookupPlan::TOperand& operand,
                                                  const TDigitPicks& picks,
                                                  const TLastDigits& last,
                                                  TNumber* values) const {
  if (!operand.PerOrder) {
    const TNumber once = Fetch(operand, picks);
    std::fill(values, values + GroupSize, once);
  } else if (operand.Lane >= 0) {
    const TNumber* const lane = Lanes.data() + operand.Lane * GroupSize;
    std::copy(lane, lane + GroupSize, values);
  } else {
    // The last three digits are arranged as GroupOrders says.
    const std::uint32_t fixed = operand.StayingSlot(picks);
    std::uint32_t slots[GroupSize];
    for (int order = 0; order < GroupSize; ++order) {
      slots[order] = fixed;
      for (int k = 0; k < 3; ++k)
        slots[order] += operand.LastWeights[k] *
                        static_cast<std::uint32_t>(last[GroupOrders[order][k]]);
    }
    if (Compact) {
      for (int order = 0; order < GroupSize; ++order)
        values[order] = TCompactForm<TArithmetic>::Expand(CompactValues[slots[order]]);
    } else {
      for (int order = 0; order < GroupSize; ++order) values[order] = Values[slots[order]];
    }
  }
}

template <class TArithmetic>
void TGroupedEvaluator<TArithmetic>::ApplyAtOrders(const TLookupPlan::TStep& step,
                                                   const TNumber* left, const TNumber* right,
                                                   TNumber* values) {
  WithOperation(step.Operation, [&](auto operation) {
    if (step.PerPair) {
      for (int order = 0; order < GroupSize; order += 2) {
        values[order] = ApplyOperation<TArithmetic, operation.value>(left[order], right[order]);
        values[order + 1] = values[order];
      }
    } else {
      for (int order = 0; order < GroupSize; ++order)
        values[order] = ApplyOperation<TArithmetic, operation.value>(left[order], right[order]);
    }
  });
}

template <class TArithmetic>
void TGroupedEvaluator<TArithmetic>::EvaluateGroup(const TDigitPicks& picks, int firstChanged,
                                                   TGroupValues& values) {
  for (const TLookupPlan::TStep& step : Plan.EarlyStepsAfterChange(firstChanged))
    Values[step.Result.Offset] =
        Apply<TArithmetic>(step.Operation, Fetch(step.Left, picks), Fetch(step.Right, picks));
  const TLastDigits last = {picks[6], picks[7], picks[8]};
  const std::vector<TLookupPlan::TStep>& late = Plan.LateSteps();
  if (late.empty()) return ReadAtOrders(Plan.Result(), picks, last, values.data());
  for (std::size_t index = 0; index < late.size(); ++index) {
    TNumber left[GroupSize], right[GroupSize];
    ReadAtOrders(late[index].Left, picks, last, left);
    ReadAtOrders(late[index].Right, picks, last, right);
    TNumber* const target =
        index + 1 < late.size() ? Lanes.data() + index * GroupSize : values.data();
    ApplyAtOrders(late[index], left, right, target);
  }
}

}  // namespace ninesum
