// The definitions of TGroupedEvaluator, for the one source file of each arithmetic that compiles
// it (see search/grouped.h).
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "search/grouped.h"

namespace ninesum {

// The rarer functions, which share one kernel that applies the step's own operation, so that
// they add few instantiations.
constexpr bool IsSharedFunction(TOperation operation) {
  // KernelOf sends these operations to the Minimum kernel, and LateValuesOf applies the step's own
  // operation there, so both must go by this one list.
  return operation == TOperation::Minimum || operation == TOperation::Maximum ||
         operation == TOperation::TruthValue || operation == TOperation::DigitSum ||
         operation == TOperation::Concat;
}

// Values takes its size from Plan, so Plan must stay declared before it in the class. The tables
// are still unfilled here; Tabulate computes them.
template <class TArithmetic>
TGroupedEvaluator<TArithmetic>::TGroupedEvaluator(const TFormula& formula)
    : Formula(&formula), Plan(formula), Plain(formula), Values(Plan.SlotCount()) {
  // Converted once and kept in the formula's order, since a Constant instruction names its literal
  // by index.
  for (const TDecimalLiteral& literal : formula.Literals())
    Constants.push_back(TArithmetic::Literal(literal));
  // A late step owns GroupSize entries in a row: the step at index 2 has entries 12 to 17.
  Lanes.resize(Plan.LateSteps().size() * GroupSize);
}

template <class TArithmetic>
void TGroupedEvaluator<TArithmetic>::Compute(const TFormula::TStep& step) {
  const TInstruction& code = step.Code;
  // For a Constant, Left is an index into Constants; otherwise Left and Right are slots of Values,
  // so the steps have to run in an order that computes operands first.
  Values[step.Result] = code.Operation == TOperation::Constant
                            ? Constants[code.Left]
                            : Apply<TArithmetic>(code.Operation, Values[code.Left],
                                                 Values[code.Right], Formula->Base());
}

// The order matters: fixed steps come first because table steps may read their results, the
// compact copy needs the finished tables, and the kernels depend on whether that copy succeeded.
template <class TArithmetic>
void TGroupedEvaluator<TArithmetic>::Tabulate() {
  for (const TFormula::TStep& step : Formula->FixedSteps()) Compute(step);
  const std::uint32_t digitNumbers = Plan.DigitNumbersSlot();
  // The factor 91 is the weight of a digit that fills all three places of an index (a * 9 + b) * 9
  // + c: digit 7 goes to offset 637, which is (7 * 9 + 7) * 9 + 7.
  for (int digit = 1; digit <= 9; ++digit)
    Values[digitNumbers + digit * (9 * 9 + 9 + 1)] = TArithmetic::Digit(digit);
  for (const TLookupPlan::TTable& table : Plan.Tables()) {
    // Digits for the table's positions, distinct where the positions are.
    TDigitPicks digits = {};
    const std::uint8_t* const at = table.Entry.Positions;
    // Chooses a digit for one position at a time and recurses. Three different positions give 9 *
    // 8 * 7 = 504 entries, two different ones 72, one alone 9.
    const auto fill = [&](const auto& self, int position) -> void {
      if (position == 3) {
        // The steps reuse the same slots for each choice of digits, so the root is copied to its
        // entry before the next choice overwrites it.
        for (const TFormula::TStep& step : table.Steps) Compute(step);
        Values[table.Entry.Slot(digits)] = Values[table.Root];
        return;
      }
      // A repeated position keeps the digit it already has. This sees only neighbours, so equal
      // positions must stand next to each other in the entry.
      if (position > 0 && at[position] == at[position - 1]) return self(self, position + 1);
      for (int digit = 1; digit <= 9; ++digit) {
        // Positions not yet chosen hold 0, which matches no digit from 1 to 9, so this skips just
        // the digits in use.
        if (std::find(digits.begin(), digits.end(), digit) != digits.end()) continue;
        digits[at[position]] = digit;
        Values[at[position]] = TArithmetic::Digit(digit);
        self(self, position + 1);
        // Frees the digit again; otherwise the search above would still find it when an earlier
        // position moves on.
        digits[at[position]] = 0;
      }
    };
    fill(fill, 0);
  }
  // The same size as Values, so that one slot number serves both.
  CompactValues.resize(Values.size());
  Compact = true;
  // One number without a compact form ends the loop with Compact false, and the evaluation then
  // reads Values throughout. Slots before the digit numbers are not converted, so they must not be
  // read in compact form.
  for (std::size_t slot = digitNumbers; slot < Values.size() && Compact; ++slot)
    Compact = TCompactForm<TArithmetic>::Compress(Values[slot], CompactValues[slot]);
  // Cleared first so that a repeated call does not append a second set; the index of a kernel must
  // equal that of its late step.
  LateKernels.clear();
  for (const TLookupPlan::TStep& step : Plan.LateSteps())
    LateKernels.push_back(Compact ? KernelOf<true>(step) : KernelOf<false>(step));
}

template <class TArithmetic>
template <bool InCompact>
typename TArithmetic::TNumber TGroupedEvaluator<TArithmetic>::Load(std::uint32_t slot) const {
  if constexpr (InCompact) {
    return TCompactForm<TArithmetic>::Expand(CompactValues[slot]);
  } else {
    return Values[slot];
  }
}

template <class TArithmetic>
template <bool InCompact>
typename TArithmetic::TNumber TGroupedEvaluator<TArithmetic>::Fetch(
    const TLookupPlan::TOperand& operand, const TDigitPicks& picks) const {
  // Results that are not lookups come from Values even in compact mode, because early steps
  // rewrite them from group to group while the compact copy stays as Tabulate made it.
  return operand.Lookup ? Load<InCompact>(operand.StayingSlot(picks)) : Values[operand.Offset];
}

template <class TArithmetic>
typename TGroupedEvaluator<TArithmetic>::TRead TGroupedEvaluator<TArithmetic>::ReadOf(
    const TLookupPlan::TOperand& operand) {
  // Tested first: an operand that stays the same is read once even if it comes from a table, and
  // Fetch then tells the two sources apart.
  if (!operand.PerOrder) return TRead::Once;
  return operand.Lane < 0 ? TRead::Lookup : TRead::Lane;
}

// The last three digits at an order are arranged as GroupOrders says.
template <class TArithmetic>
template <bool InCompact, typename TGroupedEvaluator<TArithmetic>::TRead Read>
typename TArithmetic::TNumber TGroupedEvaluator<TArithmetic>::ReadAt(
    const TLookupPlan::TOperand& operand, std::uint32_t fixedSlot, const TLastDigits& last,
    const TNumber& once, int order) const {
  if constexpr (Read == TRead::Once) {
    return once;
  } else if constexpr (Read == TRead::Lookup) {
    // With last digits 2, 5, 8, order 3 has places 1, 2, 0 and so reads the digits as 5, 8, 2;
    // each is multiplied by the weight of its place and added to the staying part.
    const int* const places = GroupOrders[order];
    return Load<InCompact>(fixedSlot +
                           operand.LastWeights[0] * static_cast<std::uint32_t>(last[places[0]]) +
                           operand.LastWeights[1] * static_cast<std::uint32_t>(last[places[1]]) +
                           operand.LastWeights[2] * static_cast<std::uint32_t>(last[places[2]]));
  } else {
    // The late step that fills this lane must already have run for the current group. Lane 2 at
    // order 3 is entry 15.
    return Lanes[static_cast<std::size_t>(operand.Lane * GroupSize + order)];
  }
}

// The operation and the way to read each operand are constants here, so that each value stays
// in registers from its operands to the screen; an operand that stays the same within the group
// is fetched once.
template <class TArithmetic>
template <bool InCompact, TOperation Operation,
          typename TGroupedEvaluator<TArithmetic>::TRead LeftRead,
          typename TGroupedEvaluator<TArithmetic>::TRead RightRead>
unsigned TGroupedEvaluator<TArithmetic>::LateValuesOf(const TLookupPlan::TStep& step,
                                                      const TDigitPicks& picks,
                                                      const TLastDigits& last, TNumber* target,
                                                      const TValueScreen* screen) const {
  // Only what each way of reading needs: the value once, or the slot's part that stays.
  const TNumber leftOnce = LeftRead == TRead::Once ? Fetch<InCompact>(step.Left, picks) : TNumber{};
  const TNumber rightOnce =
      RightRead == TRead::Once ? Fetch<InCompact>(step.Right, picks) : TNumber{};
  const std::uint32_t leftSlot = LeftRead == TRead::Lookup ? step.Left.StayingSlot(picks) : 0;
  const std::uint32_t rightSlot = RightRead == TRead::Lookup ? step.Right.StayingSlot(picks) : 0;
  // Declared outside the loop because a PerPair step computes it at an even order and uses it
  // again at the odd order that follows.
  TNumber value{};
  unsigned accepted = 0;
  for (int order = 0; order < GroupSize; ++order) {
    // Orders 0 and 1, 2 and 3, 4 and 5 share their seventh digit, so a PerPair step needs three
    // computations for six values.
    if (!step.PerPair || order % 2 == 0) {
      const TNumber left = ReadAt<InCompact, LeftRead>(step.Left, leftSlot, last, leftOnce, order);
      const TNumber right =
          ReadAt<InCompact, RightRead>(step.Right, rightSlot, last, rightOnce, order);
      // In the shared kernels Operation merely stands for its family, so the step's own operation
      // is passed on; using Operation here would turn every comparison into Equal.
      if constexpr (IsComparison(Operation)) {
        value = TArithmetic::Compare(step.Operation, left, right);
      } else if constexpr (IsNumberTest(Operation)) {
        value = TArithmetic::NumberTest(step.Operation, left);
      } else if constexpr (IsSharedFunction(Operation)) {
        value = Apply<TArithmetic>(step.Operation, left, right, Formula->Base());
      } else {
        value = ApplyOperation<TArithmetic, Operation>(left, right, Formula->Base());
      }
    }
    // A rejected order leaves its target entry untouched. The screen's best value is not lowered
    // within this loop, so several orders may be accepted against the same one, and a caller that
    // lowers it must compare them again.
    if (screen != nullptr && !(*screen)(value)) continue;
    target[order] = value;
    accepted |= 1u << order;
  }
  return accepted;
}

template <class TArithmetic>
template <bool InCompact>
typename TGroupedEvaluator<TArithmetic>::TLateKernel TGroupedEvaluator<TArithmetic>::KernelOf(
    const TLookupPlan::TStep& step) {
  // Extended numbers get a kernel built for the operation and both ways of reading; other numbers
  // share one function per storage form.
  if constexpr (std::is_same_v<TNumber, Extended>) {
    // Turns the run-time way of reading into a constant type, so that the nested calls below can
    // pick one of nine kernels for an operation.
    const auto withRead = [](TRead read, auto action) {
      switch (read) {
        case TRead::Once:
          return action(std::integral_constant<TRead, TRead::Once>{});
        case TRead::Lookup:
          return action(std::integral_constant<TRead, TRead::Lookup>{});
        case TRead::Lane:
          break;
      }
      return action(std::integral_constant<TRead, TRead::Lane>{});
    };
    // The comparisons share one way, which compares as the step says, and so do the number
    // tests, and the rarer functions.
    const TOperation shared = IsComparison(step.Operation)       ? TOperation::Equal
                              : IsNumberTest(step.Operation)     ? TOperation::IsPrime
                              : IsSharedFunction(step.Operation) ? TOperation::Minimum
                                                                 : step.Operation;
    return WithOperation(shared, [&](auto operation) -> TLateKernel {
      // The lambda is instantiated for operations that a shared kernel covers too; this condition
      // keeps them from creating kernels of their own.
      if constexpr ((!IsComparison(operation.value) && !IsNumberTest(operation.value) &&
                     !IsSharedFunction(operation.value)) ||
                    operation.value == TOperation::Equal ||
                    operation.value == TOperation::IsPrime ||
                    operation.value == TOperation::Minimum) {
        return withRead(ReadOf(step.Left), [&](auto left) {
          return withRead(ReadOf(step.Right), [&](auto right) -> TLateKernel {
            return &TGroupedEvaluator::LateValuesOf<InCompact, operation.value, left.value,
                                                    right.value>;
          });
        });
      } else {
        // Not reached at run time, since shared has already replaced these operations by the one
        // that stands for them.
        return nullptr;
      }
    });
  } else {
    return &TGroupedEvaluator::LateValuesRead<InCompact>;
  }
}

// Larger numbers than extended ones live in memory whatever the code, so their operands are read
// first, which keeps this evaluator a fraction of the code.
template <class TArithmetic>
template <bool InCompact>
unsigned TGroupedEvaluator<TArithmetic>::LateValuesRead(const TLookupPlan::TStep& step,
                                                        const TDigitPicks& picks,
                                                        const TLastDigits& last, TNumber* target,
                                                        const TValueScreen*) const {
  TNumber left[GroupSize], right[GroupSize];
  ReadAtOrders<InCompact>(step.Left, picks, last, left);
  ReadAtOrders<InCompact>(step.Right, picks, last, right);
  WithOperation(step.Operation, [&](auto operation) {
    // A PerPair step visits orders 0, 2 and 4 and copies each result to the order after it.
    for (int order = 0; order < GroupSize; order += step.PerPair ? 2 : 1) {
      target[order] =
          ApplyOperation<TArithmetic, operation.value>(left[order], right[order], Formula->Base());
      if (step.PerPair) target[order + 1] = target[order];
    }
  });
  // The screen parameter goes unused because a TValueScreen is accepted for extended numbers
  // alone; for others, ScreenGroup tests the values after the group is evaluated.
  return AllOrders;
}

template <class TArithmetic>
template <bool InCompact>
void TGroupedEvaluator<TArithmetic>::ReadAtOrders(const TLookupPlan::TOperand& operand,
                                                  const TDigitPicks& picks,
                                                  const TLastDigits& last,
                                                  TNumber* values) const {
  const auto each = [&](auto read) {
    // Fetched whatever the way of reading, though ReadAt uses it for Once and the slot for Lookup.
    const TNumber once = Fetch<InCompact>(operand, picks);
    const std::uint32_t slot = operand.StayingSlot(picks);
    ForEachOrder([&](auto order) {
      values[order] = ReadAt<InCompact, read.value>(operand, slot, last, once, order);
    });
  };
  switch (ReadOf(operand)) {
    case TRead::Once:
      return each(std::integral_constant<TRead, TRead::Once>{});
    case TRead::Lookup:
      return each(std::integral_constant<TRead, TRead::Lookup>{});
    case TRead::Lane:
      return each(std::integral_constant<TRead, TRead::Lane>{});
  }
}

template <class TArithmetic>
template <bool InCompact>
unsigned TGroupedEvaluator<TArithmetic>::EvaluateGroupIn(const TDigitPicks& picks,
                                                         int firstChanged, TNumber* values,
                                                         const TValueScreen* screen) {
  // Recomputes the early steps that the change affects and relies on the others still being in
  // Values from previous groups. Too high a firstChanged would therefore leave stale results in
  // use.
  for (const TLookupPlan::TStep& step : Plan.EarlyStepsAfterChange(firstChanged))
    Values[step.Result.Offset] =
        Apply<TArithmetic>(step.Operation, Fetch<InCompact>(step.Left, picks),
                           Fetch<InCompact>(step.Right, picks), Formula->Base());
  const TLastDigits last = {picks[6], picks[7], picks[8]};
  const std::vector<TLookupPlan::TStep>& late = Plan.LateSteps();
  // Written as index + 1 < size because size() - 1 would wrap around when there are no late steps.
  // These steps get no screen, as later ones may read their lanes at any order.
  for (std::size_t index = 0; index + 1 < late.size(); ++index)
    (this->*LateKernels[index])(late[index], picks, last, Lanes.data() + index * GroupSize,
                                nullptr);
  // The last late step yields the formula's value, so it writes straight to the caller's array and
  // is the one that is screened.
  if (!late.empty()) return (this->*LateKernels.back())(late.back(), picks, last, values, screen);
  // The value is a lookup or stays the same within the group.
  const TLookupPlan::TOperand& result = Plan.Result();
  const TNumber once = Fetch<InCompact>(result, picks);
  const std::uint32_t slot = result.StayingSlot(picks);
  unsigned accepted = 0;
  ForEachOrder([&](auto order) {
    // No lane can occur here, because without late steps nothing fills one; that leaves a single
    // read or a lookup.
    const TNumber value = ReadOf(result) == TRead::Once
                              ? once
                              : ReadAt<InCompact, TRead::Lookup>(result, slot, last, once, order);
    if constexpr (std::is_same_v<TNumber, Extended>) {
      // Returns from the lambda, not from the function, so the next order is still tested.
      if (screen != nullptr && !(*screen)(value)) return;
    }
    values[order] = value;
    accepted |= 1u << order;
  });
  return accepted;
}

template <class TArithmetic>
unsigned TGroupedEvaluator<TArithmetic>::EvaluateGroup(const TDigitPicks& picks,
                                                       int firstChanged, TGroupValues& values,
                                                       const TValueScreen* screen) {
  // Compact is the flag by which Tabulate chose the kernels, so early steps and kernels read the
  // same storage. Tabulate must have run, or there would be no kernels to call for the late steps.
  if (Compact) return EvaluateGroupIn<true>(picks, firstChanged, values.data(), screen);
  return EvaluateGroupIn<false>(picks, firstChanged, values.data(), screen);
}

}  // namespace ninesum
