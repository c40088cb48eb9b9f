// The fast way's evaluator: a formula over A to I evaluated a group of six assignments
// (search/group.h) at a time, with parts of it looked up in tables (search/lookup.h).
//
// Each table entry is the table's root computed by the same instructions from the same digits as
// the plain evaluation computes it, and every other value is computed by the same operations in
// the same order, so every value is the plain evaluation's, to the last bit in extended
// arithmetic. The evaluator is compiled once for each arithmetic, in a source file of its own
// (grouped.cpp for extended arithmetic); its definitions are in search/grouped-inl.h.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "formula/formula.h"
#include "search/assignment.h"
#include "search/best.h"
#include "search/group.h"
#include "search/lookup.h"

namespace ninesum {

// How an arithmetic keeps numbers compact for a group's evaluation: as its own TCompact, with its
// Compress (false where a number has no compact form) and Expand, where it has one; as they are
// otherwise.
template <class TArithmetic>
struct TCompactForm {
  using TNumber = typename TArithmetic::TNumber;
  using TCompact = TNumber;
  static bool Compress(const TNumber& value, TNumber& compact) {
    compact = value;
    return true;
  }
  static const TNumber& Expand(const TNumber& compact) { return compact; }
};

template <class TArithmetic>
requires requires { typename TArithmetic::TCompact; }
struct TCompactForm<TArithmetic> {
  using TNumber = typename TArithmetic::TNumber;
  using TCompact = typename TArithmetic::TCompact;
  static bool Compress(const TNumber& value, TCompact& compact) {
    return TArithmetic::Compress(value, compact);
  }
  static TNumber Expand(const TCompact& compact) { return TArithmetic::Expand(compact); }
};

template <class TArithmetic>
class TGroupedEvaluator {
 public:
  using TNumber = typename TArithmetic::TNumber;
  // A value for each order of a group.
  using TGroupValues = std::array<TNumber, GroupSize>;

  // Throws std::invalid_argument where the formula uses a letter beyond I. The evaluator reads
  // the formula on every call, so the formula must outlive it.
  explicit TGroupedEvaluator(const TFormula& formula);
  explicit TGroupedEvaluator(const TFormula&& formula) = delete;

  // One assignment as the plain evaluator computes it (see TProgramEvaluator), for the search's
  // checked way.
  const TNumber& operator()(const TDigitValues& digits, int firstChanged) {
    return Plain(digits, firstChanged);
  }

  // Computes the instructions that depend on no digit and fills the tables, for every choice of
  // distinct digits, which every one of them is part of some assignment.
  void Tabulate();

  // The values of the six orders of a group into `values`, order k at index k; picks holds the
  // group's first assignment, and firstChanged the index of its first digit that differs from
  // the previous group's, 0 for the first. Needs Tabulate first.
  void EvaluateGroup(const TDigitPicks& picks, int firstChanged, TGroupValues& values) {
    EvaluateGroup(picks, firstChanged, values, nullptr);
  }

  // The same, calling screen(value) for each order in turn; returns which it accepted, order k at
  // bit k, with their values in `values` (the others are left as they were, for a TValueScreen).
  // A TValueScreen is applied as each value is computed.
  unsigned ScreenGroup(const TDigitPicks& picks, int firstChanged, const TValueScreen& screen,
                       TGroupValues& values)
  requires std::is_same_v<TNumber, Extended>
  {
    return EvaluateGroup(picks, firstChanged, values, &screen);
  }
  template <class Screen>
  requires(!std::is_same_v<std::remove_cvref_t<Screen>, TValueScreen>)
  unsigned ScreenGroup(const TDigitPicks& picks, int firstChanged, Screen&& screen,
                       TGroupValues& values) {
    EvaluateGroup(picks, firstChanged, values);
    unsigned accepted = 0;
    for (int order = 0; order < GroupSize; ++order)
      accepted |= static_cast<unsigned>(screen(values[order])) << order;
    return accepted;
  }

 private:
  using TCompact = typename TCompactForm<TArithmetic>::TCompact;
  // The last three digits of a group in ascending order.
  using TLastDigits = int[3];
  // How an operand is read within a group: once, from its table at each order, or from the lane
  // of an earlier late step at each order.
  enum class TRead { Once, Lookup, Lane };

  void Compute(const TFormula::TStep& step);
  static constexpr unsigned AllOrders = (1u << GroupSize) - 1;
  // The group with a screen applied to the extended values, or none.
  unsigned EvaluateGroup(const TDigitPicks& picks, int firstChanged, TGroupValues& values,
                         const TValueScreen* screen);
  // Inlined whole but for the late steps' kernels: the early steps are a handful of operations.
  // Returns which orders the screen accepted, all where there is none.
  template <bool InCompact>
  [[gnu::flatten]] unsigned EvaluateGroupIn(const TDigitPicks& picks, int firstChanged,
                                            TNumber* values, const TValueScreen* screen);
  // What computes a late step's values at each order of the group into `target`: one function
  // for each operation and way of reading each operand, chosen once for each step. With a
  // screen, it keeps only the values the screen accepts and returns which; without, all.
  using TLateKernel = unsigned (TGroupedEvaluator::*)(const TLookupPlan::TStep& step,
                                                      const TDigitPicks& picks,
                                                      const TLastDigits& last, TNumber* target,
                                                      const TValueScreen* screen) const;
  template <bool InCompact>
  static TLateKernel KernelOf(const TLookupPlan::TStep& step);
  template <bool InCompact>
  unsigned LateValuesRead(const TLookupPlan::TStep& step, const TDigitPicks& picks,
                          const TLastDigits& last, TNumber* target,
                          const TValueScreen* screen) const;
  template <bool InCompact, TOperation Operation, TRead LeftRead, TRead RightRead>
  unsigned LateValuesOf(const TLookupPlan::TStep& step, const TDigitPicks& picks,
                        const TLastDigits& last, TNumber* target,
                        const TValueScreen* screen) const;
  // An operand's value at each order of the group.
  template <bool InCompact>
  void ReadAtOrders(const TLookupPlan::TOperand& operand, const TDigitPicks& picks,
                    const TLastDigits& last, TNumber* values) const;
  template <bool InCompact, TRead Read>
  TNumber ReadAt(const TLookupPlan::TOperand& operand, std::uint32_t fixedSlot,
                 const TLastDigits& last, const TNumber& once, int order) const;
  static TRead ReadOf(const TLookupPlan::TOperand& operand);
  // An operand's value where it stays the same within the group, so that it depends on none of
  // the last three digits: a lookup from the tables, any other operand from the values.
  template <bool InCompact>
  TNumber Fetch(const TLookupPlan::TOperand& operand, const TDigitPicks& picks) const;
  template <bool InCompact>
  TNumber Load(std::uint32_t slot) const;

  const TFormula* Formula;
  TLookupPlan Plan;
  TProgramEvaluator<TArithmetic> Plain;
  std::vector<TNumber> Constants;
  std::vector<TNumber> Values;
  // The tables in compact form, where every entry has one.
  std::vector<TCompact> CompactValues;
  bool Compact = false;
  // Each late step's values at the orders of a group: they stay only for the group.
  std::vector<TNumber> Lanes;
  // Each late step's kernel, for the tables as Tabulate left them.
  std::vector<TLateKernel> LateKernels;
};

// The fast way's evaluator of formulas in extended arithmetic.
using TGroupedFormulaEvaluator = TGroupedEvaluator<TExtendedArithmetic>;
extern template class TGroupedEvaluator<TExtendedArithmetic>;

}  // namespace ninesum
