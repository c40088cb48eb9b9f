// Formulas that users type: parsed once into a postfix program that evaluates without allocating.
//
// The language: the capital letters stand for the digits of an assignment, and a run of adjacent
// letters is a number read left to right (BCD is (B*10 + C)*10 + D). Decimal literals (10, 0.5,
// 1e3) convert to the nearest extended value. The operators are + - * / and % (the remainder with
// the dividend's sign) with the usual precedence, ^ for Power (binding tighter than * / % and
// unary minus, right to left), unary minus, parentheses, and the functions sqrt and abs. A
// comparison (= <> != < <= > >=) of two numbers is a condition, and conditions join with 'and'
// and 'or' ('and' first). A trailing "=?" or "=" is ignored, so each button's caption is itself a
// formula. Every operation is one extended operation in the order written.
//
// One evaluator, TProgramEvaluator, runs a program in any number type: TFormulaEvaluator in
// extended arithmetic here, and the exact check's evaluators in rational arithmetic and in
// extended arithmetic with bounds.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "rtl/extended.h"
#include "search/assignment.h"
#include "search/group.h"

namespace ninesum {

// A formula that does not parse: where (a byte offset into the text) and what was expected there.
class TFormulaSyntaxError : public std::runtime_error {
 public:
  TFormulaSyntaxError(std::size_t position, const std::string& message)
      : std::runtime_error(message), Position(position) {}
  std::size_t Position;
};

inline constexpr std::size_t MaxFormulaLength = 1000;
// Parentheses, powers and signs nested deeper than this are refused.
inline constexpr int MaxNesting = 100;

enum class TOperation : std::uint8_t {
  Constant,
  // Numbers to a number.
  Add,
  Subtract,
  Multiply,
  Divide,
  Remainder,
  Power,
  Negate,
  SquareRoot,
  Absolute,
  // Two numbers to a truth.
  Equal,
  NotEqual,
  Less,
  LessOrEqual,
  Greater,
  GreaterOrEqual,
  // Two truths to a truth.
  And,
  Or,
};

// Whether the operation reads a right operand as well as its left one.
constexpr bool IsBinary(TOperation operation) {
  return operation != TOperation::Constant && operation != TOperation::Negate &&
         operation != TOperation::SquareRoot && operation != TOperation::Absolute;
}

// A formula's value is a number, or a truth: whether its conditions hold.
enum class TValueKind : std::uint8_t { Number, Truth };

// The program works on numbered values: 0 to 25 are the letters A to Z, and 26 + k is the result
// of instruction k. An instruction reads only values numbered below its own.
struct TInstruction {
  TOperation Operation;
  std::uint16_t Left;   // Constant: the index of its literal in Literals()
  std::uint16_t Right;  // read only by the operations IsBinary names
  friend bool operator==(const TInstruction&, const TInstruction&) = default;
};

// A decimal literal as read: exactly Significand * 10^Exponent, and its nearest extended value.
struct TDecimalLiteral {
  // Decimal digits without leading or trailing zeros; empty for zero.
  std::string Significand;
  // Saturated far beyond any exponent whose power of ten an extended value or an exact value of
  // the exact check can hold.
  std::int64_t Exponent = 0;
  Extended Value = 0;
  friend bool operator==(const TDecimalLiteral&, const TDecimalLiteral&) = default;
};

// A decimal number with an optional sign, read in full to the nearest extended value with '.' as
// the decimal point; nothing where the text is no such number or does not fit the format.
std::optional<Extended> ReadDecimalNumber(std::string_view text);

struct TFormulaComparison;

class TFormula {
 public:
  // Throws TFormulaSyntaxError when the text is no formula.
  static TFormula Parse(std::string_view text);

  static constexpr std::uint16_t FirstResult = LetterCount;

  // An instruction with the number of its result.
  struct TStep {
    TInstruction Code;
    std::uint16_t Result;
  };

  const std::vector<TInstruction>& Code() const { return Program; }
  // The literals that Constant instructions load: those written, and the 10 of each run of
  // letters.
  const std::vector<TDecimalLiteral>& Literals() const { return LiteralList; }
  // The number of the formula's value: a letter's, or an instruction's.
  std::uint16_t ResultValue() const { return Result; }
  // Whether the formula is a number or a condition.
  TValueKind Kind() const { return ResultKind; }
  // For a condition that compares two numbers, the comparison and the formula of the left number
  // minus the right one, computed from the same values; nothing for any other formula.
  std::optional<TFormulaComparison> AsComparison() const;

  // The letters it uses as a set (bit k for the letter 'A' + k), and in alphabetical order.
  std::uint32_t Letters() const { return LetterSet; }
  const std::vector<std::uint8_t>& LetterList() const { return UsedLetters; }
  // The first letters of its runs of two letters or more, which puzzles keep from being 0.
  std::uint32_t LeadingLetters() const { return LeadingLetterSet; }

  // The instructions that depend on no letter, and for each f those that depend on a letter of
  // index f or more, in program order: what an evaluation must redo when letters from f on change.
  const std::vector<TStep>& FixedSteps() const { return Fixed; }
  const std::vector<TStep>& StepsAfterChange(int firstChanged) const {
    return DependingFrom[firstChanged];
  }

  // The plan for an evaluation that looks parts of the formula up, a group of six assignments
  // (see search/group.h) at a time. Every instruction that depends on one to three digits, and on
  // no more where the formula uses it, is a table root: its value is looked up in a table over
  // those digits. What is left to compute are the live steps, which depend on more digits: early
  // ones on none of the last three digits, computed once for a group, and late ones, computed for
  // each order of the group, or for each of its pairs of orders where the seventh digit is the
  // last one they depend on.
  //
  // Operands, and the formula's value, come from a number slot: an evaluator keeps the values
  // first (digits, then instructions, as numbered in the program), then the digits' own numbers,
  // then the tables. A lookup's slot is Offset + (d0 * 9 + d1) * 9 + d2, where d0, d1, d2 are the
  // digits at its Positions, from 1 to 9: a table's digits in ascending order with the first one
  // repeated where there are fewer than three, and one digit three times for the digit's own
  // number. Any other operand's slot is Offset itself. A late step but the last keeps its value
  // for each order of the group in its lane, where a later one reads it.
  static constexpr std::uint32_t LookupSize = (9 * 9 + 9) * 9 + 9 + 1;
  struct TLookupOperand {
    std::uint32_t Offset = 0;
    std::uint8_t Positions[3] = {0, 0, 0};
    // The slot as weights: Offset plus StayingWeights[k] * the digit at Positions[k] where that
    // is one of the first six, which stay within a group, plus LastWeights[k] * the digit at
    // position 6 + k. All 0 for an operand that is no lookup.
    std::uint16_t StayingWeights[3] = {0, 0, 0};
    std::uint16_t LastWeights[3] = {0, 0, 0};
    // Whether it depends on any of the last three digits, so that it changes within a group.
    bool PerOrder = false;
    // The index among the late steps of the one whose lane holds it, or -1 for a slot.
    int Lane = -1;
    // Whether it is looked up in a table, or in the digits' own numbers.
    bool Lookup = false;
    void LookUpAt(std::uint8_t first, std::uint8_t second, std::uint8_t third) {
      Lookup = true;
      const std::uint8_t positions[3] = {first, second, third};
      constexpr std::uint16_t Weights[3] = {9 * 9, 9, 1};
      for (int k = 0; k < 3; ++k) {
        Positions[k] = positions[k];
        StayingWeights[k] = positions[k] < 6 ? Weights[k] : 0;
        if (positions[k] >= 6) LastWeights[positions[k] - 6] += Weights[k];
      }
    }
    // The slot's part from the first six digits.
    std::uint32_t StayingSlot(const TDigitPicks& picks) const {
      std::uint32_t slot = Offset;
      for (int k = 0; k < 3; ++k)
        slot += StayingWeights[k] * static_cast<std::uint32_t>(picks[Positions[k]]);
      return slot;
    }
    std::uint32_t Slot(const TDigitPicks& picks) const {
      std::uint32_t slot = StayingSlot(picks);
      for (int k = 0; k < 3; ++k) slot += LastWeights[k] * static_cast<std::uint32_t>(picks[6 + k]);
      return slot;
    }
  };
  struct TLookupStep {
    TOperation Operation;
    TLookupOperand Left, Right;
    // An early step's slot; for a late one, none.
    TLookupOperand Result;
    // A late step that depends on none of the last two digits.
    bool PerPair;
  };
  struct TLookupTable {
    std::uint16_t Root;
    TLookupOperand Entry;
    // The instructions the root is computed from that depend on a digit, and the root itself, in
    // program order.
    std::vector<TStep> Steps;
  };
  static constexpr std::uint32_t DigitNumbersSlot(std::size_t codeSize) {
    return static_cast<std::uint32_t>(FirstResult + codeSize);
  }
  const std::vector<TLookupTable>& LookupTables() const { return Tables; }
  // The early steps that depend on a digit of index f (at most 5) or more, in program order.
  const std::vector<TLookupStep>& EarlyStepsAfterChange(int firstChanged) const {
    return EarlyFrom[firstChanged];
  }
  // In program order; the formula's value, where it is live and depends on a last digit, is the
  // last one.
  const std::vector<TLookupStep>& LateSteps() const { return Late; }
  const TLookupOperand& LookupResult() const { return ResultOperand; }
  std::uint32_t LookupSlotCount() const { return SlotCount; }

 private:
  friend class TFormulaParser;
  void Analyse();
  void PlanLookups();

  std::vector<TInstruction> Program;
  std::vector<TDecimalLiteral> LiteralList;
  std::uint16_t Result = 0;
  TValueKind ResultKind = TValueKind::Number;
  std::uint32_t LetterSet = 0;
  std::uint32_t LeadingLetterSet = 0;
  std::vector<std::uint8_t> UsedLetters;
  std::vector<TStep> Fixed;
  std::vector<TStep> DependingFrom[LetterCount];
  std::vector<TLookupTable> Tables;
  std::vector<TLookupStep> EarlyFrom[6];
  std::vector<TLookupStep> Late;
  TLookupOperand ResultOperand;
  std::uint32_t SlotCount = 0;
};

struct TFormulaComparison {
  TOperation Operation;
  TFormula Difference;
};

// Calls action with the operation as a compile-time constant (a std::integral_constant), so that
// code doing one operation many times chooses it once. The compiler checks that the switch names
// every operation.
template <class Action>
decltype(auto) WithOperation(TOperation operation, Action&& action) {
  using enum TOperation;
  switch (operation) {
    case Constant:
      return action(std::integral_constant<TOperation, Constant>{});
    case Add:
      return action(std::integral_constant<TOperation, Add>{});
    case Subtract:
      return action(std::integral_constant<TOperation, Subtract>{});
    case Multiply:
      return action(std::integral_constant<TOperation, Multiply>{});
    case Divide:
      return action(std::integral_constant<TOperation, Divide>{});
    case Remainder:
      return action(std::integral_constant<TOperation, Remainder>{});
    case Power:
      return action(std::integral_constant<TOperation, Power>{});
    case Negate:
      return action(std::integral_constant<TOperation, Negate>{});
    case SquareRoot:
      return action(std::integral_constant<TOperation, SquareRoot>{});
    case Absolute:
      return action(std::integral_constant<TOperation, Absolute>{});
    case Equal:
      return action(std::integral_constant<TOperation, Equal>{});
    case NotEqual:
      return action(std::integral_constant<TOperation, NotEqual>{});
    case Less:
      return action(std::integral_constant<TOperation, Less>{});
    case LessOrEqual:
      return action(std::integral_constant<TOperation, LessOrEqual>{});
    case Greater:
      return action(std::integral_constant<TOperation, Greater>{});
    case GreaterOrEqual:
      return action(std::integral_constant<TOperation, GreaterOrEqual>{});
    case And:
      return action(std::integral_constant<TOperation, And>{});
    case Or:
      return action(std::integral_constant<TOperation, Or>{});
  }
  return action(std::integral_constant<TOperation, Constant>{});
}

namespace detail {
template <TOperation>
inline constexpr bool NoSuchOperation = false;
}  // namespace detail

// What each operation computes from its operands' values, in the number type of TArithmetic (see
// TProgramEvaluator). A Constant reads no value; its evaluator loads its literal instead.
template <class TArithmetic, TOperation Operation>
typename TArithmetic::TNumber ApplyOperation(const typename TArithmetic::TNumber& left,
                                             const typename TArithmetic::TNumber& right) {
  using enum TOperation;
  if constexpr (Operation == Add) {
    return left + right;
  } else if constexpr (Operation == Subtract) {
    return left - right;
  } else if constexpr (Operation == Multiply) {
    return left * right;
  } else if constexpr (Operation == Divide) {
    return left / right;
  } else if constexpr (Operation == Remainder) {
    return TArithmetic::Remainder(left, right);
  } else if constexpr (Operation == Power) {
    return TArithmetic::Power(left, right);
  } else if constexpr (Operation == Negate) {
    return -left;
  } else if constexpr (Operation == SquareRoot) {
    return TArithmetic::SquareRoot(left);
  } else if constexpr (Operation == Absolute) {
    return TArithmetic::Absolute(left);
  } else if constexpr (Operation == Equal || Operation == NotEqual || Operation == Less ||
                       Operation == LessOrEqual || Operation == Greater ||
                       Operation == GreaterOrEqual) {
    return TArithmetic::Compare(Operation, left, right);
  } else if constexpr (Operation == And) {
    return TArithmetic::And(left, right);
  } else if constexpr (Operation == Or) {
    return TArithmetic::Or(left, right);
  } else if constexpr (Operation == Constant) {
    return left;
  } else {
    static_assert(detail::NoSuchOperation<Operation>, "an operation without its arithmetic");
  }
}

template <class TArithmetic>
typename TArithmetic::TNumber Apply(TOperation operation, const typename TArithmetic::TNumber& left,
                                    const typename TArithmetic::TNumber& right) {
  return WithOperation(operation, [&](auto constant) {
    return ApplyOperation<TArithmetic, constant.value>(left, right);
  });
}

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

// Evaluates a formula for assignment after assignment in the number type of TArithmetic, which
// supplies TNumber, Literal(TDecimalLiteral), Digit(Extended), Power(base, exponent),
// Remainder(a, b), SquareRoot(a), Absolute(a), Compare(operation, a, b) for the comparisons, and
// And(a, b) and Or(a, b) on truths. Each value is kept from the call before, and a call
// recomputes only the instructions that depend on a letter that may have changed, in program
// order, so the result is the same as a full evaluation: to the last bit in extended arithmetic.
//
// For the nine-digit search it looks the formula's table roots up instead (see
// TFormula::LookupTables), once Tabulate has filled the tables, and evaluates a group of six
// assignments at a time: each entry is the root computed by the same instructions from the same
// digits, so every value is again the same. The tables are kept compact where every entry can be
// (see TCompactForm), since they load faster so; every other value is kept as it is.
template <class TArithmetic>
class TProgramEvaluator {
 public:
  using TNumber = typename TArithmetic::TNumber;

  explicit TProgramEvaluator(const TFormula& formula)
      : Formula(&formula), Values(TFormula::FirstResult + formula.Code().size()) {
    for (const TDecimalLiteral& literal : formula.Literals())
      Constants.push_back(TArithmetic::Literal(literal));
  }
  // The evaluator reads the formula's program on every call, so the formula must outlive it.
  explicit TProgramEvaluator(const TFormula&& formula) = delete;

  // The letters A to I from the digits of the nine-letter search. firstChanged: the index of the
  // first digit that differs from the previous call's; 0 on the first call, which evaluates in
  // full.
  const TNumber& operator()(const TDigitValues& digits, int firstChanged) {
    for (int k = firstChanged; k < static_cast<int>(digits.size()); ++k)
      Values[static_cast<std::size_t>(k)] = TArithmetic::Digit(digits[k]);
    return Recompute(firstChanged, static_cast<int>(digits.size()));
  }
  const TNumber& Evaluate(const TDigitValues& digits) { return (*this)(digits, 0); }

  // Any letters: those the formula uses, from the letter firstChanged on, read from `letters`.
  const TNumber& operator()(const TLetterValues& letters, int firstChanged) {
    for (const std::uint8_t letter : Formula->LetterList())
      if (letter >= firstChanged) Values[letter] = TArithmetic::Digit(letters[letter]);
    return Recompute(firstChanged, LetterCount);
  }
  const TNumber& Evaluate(const TLetterValues& letters) { return (*this)(letters, 0); }

  // Computes the instructions that depend on no digit and fills the tables, for every choice of
  // distinct digits, which every one of them is part of some assignment.
  void Tabulate() {
    Values.resize(Formula->LookupSlotCount());
    Lanes.resize(Formula->LateSteps().size() * GroupSize);
    for (const TFormula::TStep& step : Formula->FixedSteps()) Compute(step);
    const std::uint32_t digitNumbers = TFormula::DigitNumbersSlot(Formula->Code().size());
    for (int digit = 1; digit <= 9; ++digit)
      Values[digitNumbers + digit * (9 * 9 + 9 + 1)] = TArithmetic::Digit(digit);
    for (const TFormula::TLookupTable& table : Formula->LookupTables()) {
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

  // Evaluates the six orders of a group (see search/group.h), picks holding its first, and calls
  // screen(value, order) for each in turn; returns which it accepted, order k at bit k.
  template <class Screen>
  unsigned ScreenGroup(TDigitPicks& picks, int firstChanged, Screen&& screen) {
    if (Compact) return ScreenGroupIn<true>(picks, firstChanged, screen);
    return ScreenGroupIn<false>(picks, firstChanged, screen);
  }

 private:
  const TNumber& Recompute(int firstChanged, int letterCount) {
    // A full evaluation redoes the instructions that depend on no letter too, so that their
    // floating-point errors arise inside the search that reads the flags.
    if (firstChanged == 0) {
      for (const TFormula::TStep& step : Formula->FixedSteps()) Compute(step);
    }
    if (firstChanged < letterCount) {
      for (const TFormula::TStep& step : Formula->StepsAfterChange(firstChanged)) Compute(step);
    }
    return Values[Formula->ResultValue()];
  }

  void Compute(const TFormula::TStep& step) {
    const TInstruction& code = step.Code;
    Values[step.Result] =
        code.Operation == TOperation::Constant
            ? Constants[code.Left]
            : Apply<TArithmetic>(code.Operation, Values[code.Left], Values[code.Right]);
  }

  // The group with the tables in compact form or as they are. All of it inlined, so that the
  // screen and the values it compares stay in registers.
  template <bool InCompact, class Screen>
  [[gnu::flatten]] unsigned ScreenGroupIn(TDigitPicks& picks, int firstChanged, Screen& screen) {
    for (const TFormula::TLookupStep& step : Formula->EarlyStepsAfterChange(firstChanged)) {
      Values[step.Result.Offset] = Apply<TArithmetic>(
          step.Operation, Fetch<InCompact>(step.Left, picks), Fetch<InCompact>(step.Right, picks));
    }
    const TLastDigits last = {picks[6], picks[7], picks[8]};
    const std::vector<TFormula::TLookupStep>& late = Formula->LateSteps();
    for (std::size_t index = 0; index + 1 < late.size(); ++index) {
      TNumber* const lane = Lanes.data() + index * GroupSize;
      ForEachLateValue<InCompact>(late[index], picks, last,
                                  [&](int order, const TNumber& value) { lane[order] = value; });
    }
    unsigned accepted = 0;
    const auto screenOne = [&](int order, const TNumber& value) {
      accepted |= static_cast<unsigned>(screen(value, order)) << order;
    };
    if (!late.empty()) {
      ForEachLateValue<InCompact>(late.back(), picks, last, screenOne);
    } else {
      const TFormula::TLookupOperand& result = Formula->LookupResult();
      const TReader<InCompact> reader(result, *this, picks);
      WithRead(result, [&](auto read) {
        const TNumber once = Fetch<InCompact>(result, picks);
        ForEachOrder([&](auto order) { screenOne(order, reader.At(read, order, last, once)); });
      });
    }
    return accepted;
  }

  // The last three digits of a group in ascending order.
  using TLastDigits = int[3];

  // Calls each(order, value) with the late step's value at each order of the group, computed once
  // for each pair of orders for a step that needs no more. The operation and the way to read each
  // operand are chosen, and an operand that stays the same within the group is fetched, once for
  // the group.
  template <bool InCompact, class Each>
  void ForEachLateValue(const TFormula::TLookupStep& step, const TDigitPicks& picks,
                        const TLastDigits& last, Each&& each) {
    const TReader<InCompact> leftReader(step.Left, *this, picks);
    const TReader<InCompact> rightReader(step.Right, *this, picks);
    WithOperation(step.Operation, [&](auto operation) {
      WithRead(step.Left, [&](auto leftRead) {
        WithRead(step.Right, [&](auto rightRead) {
          const TNumber leftOnce = Fetch<InCompact>(step.Left, picks);
          const TNumber rightOnce = Fetch<InCompact>(step.Right, picks);
          TNumber value{};
          ForEachOrder([&](auto order) {
            if (!step.PerPair || order % 2 == 0) {
              value = ApplyOperation<TArithmetic, operation.value>(
                  leftReader.At(leftRead, order, last, leftOnce),
                  rightReader.At(rightRead, order, last, rightOnce));
            }
            each(order, value);
          });
        });
      });
    });
  }

  // An operand's slot within a group: a part that stays for the group, and the weights of the last
  // three digits in a lookup's index, so that each order's slot takes no reading of the picks.
  struct TGroupSlot {
    TGroupSlot(const TFormula::TLookupOperand& operand, const TDigitPicks& picks)
        : Fixed(operand.StayingSlot(picks)),
          LastWeights{operand.LastWeights[0], operand.LastWeights[1], operand.LastWeights[2]} {}
    // The slot at an order: the last three digits are arranged as GroupOrders says.
    template <int Order>
    std::uint32_t At(const TLastDigits& last) const {
      return Fixed + LastWeights[0] * static_cast<std::uint32_t>(last[GroupOrders[Order][0]]) +
             LastWeights[1] * static_cast<std::uint32_t>(last[GroupOrders[Order][1]]) +
             LastWeights[2] * static_cast<std::uint32_t>(last[GroupOrders[Order][2]]);
    }
    std::uint32_t Fixed;
    std::uint32_t LastWeights[3];
  };

  // How an operand is read within a group: once, from its table at each order, or from the lane
  // of an earlier late step at each order.
  enum class TRead { Once, Lookup, Lane };

  // Calls action with the way to read the operand as a compile-time constant.
  template <class Action>
  static void WithRead(const TFormula::TLookupOperand& operand, Action&& action) {
    if (!operand.PerOrder) {
      action(std::integral_constant<TRead, TRead::Once>{});
    } else if (operand.Lane < 0) {
      action(std::integral_constant<TRead, TRead::Lookup>{});
    } else {
      action(std::integral_constant<TRead, TRead::Lane>{});
    }
  }

  // An operand's value within a group, with its slots or its lane at hand.
  template <bool InCompact>
  struct TReader {
    TReader(const TFormula::TLookupOperand& operand, const TProgramEvaluator& evaluator,
            const TDigitPicks& picks)
        : Slot(operand, picks),
          Slots(evaluator.Stored<InCompact>()),
          Lane(evaluator.Lanes.data() + (operand.Lane < 0 ? 0 : operand.Lane * GroupSize)) {}
    template <class Read, class Order>
    TNumber At(Read, Order, const TLastDigits& last, const TNumber& once) const {
      if constexpr (Read::value == TRead::Once) {
        return once;
      } else if constexpr (Read::value == TRead::Lookup) {
        return Load<InCompact>(Slots[Slot.template At<Order::value>(last)]);
      } else {
        return Lane[Order::value];
      }
    }
    TGroupSlot Slot;
    const std::conditional_t<InCompact, typename TCompactForm<TArithmetic>::TCompact, TNumber>*
        Slots;
    const TNumber* Lane;
  };

  template <bool InCompact>
  const auto* Stored() const {
    if constexpr (InCompact) {
      return CompactValues.data();
    } else {
      return Values.data();
    }
  }

  template <bool InCompact, class TStored>
  static TNumber Load(const TStored& stored) {
    if constexpr (InCompact) {
      return TCompactForm<TArithmetic>::Expand(stored);
    } else {
      return stored;
    }
  }

  // An operand's value where it stays the same within the group, so that it depends on none of the
  // last three digits: a lookup from the tables, any other operand from the values.
  template <bool InCompact>
  TNumber Fetch(const TFormula::TLookupOperand& operand, const TDigitPicks& picks) const {
    return operand.Lookup ? Load<InCompact>(Stored<InCompact>()[operand.StayingSlot(picks)])
                          : Values[operand.Offset];
  }

  const TFormula* Formula;
  std::vector<TNumber> Constants;
  std::vector<TNumber> Values;
  // The tables in compact form, where every entry has one.
  std::vector<typename TCompactForm<TArithmetic>::TCompact> CompactValues;
  bool Compact = false;
  // Each late step's values at the orders of a group, as they are: they stay only for the group.
  std::vector<TNumber> Lanes;
};

// Whether a comparison holds for a and b, which may be numbers of any ordered type.
template <class TNumber>
bool Holds(TOperation comparison, const TNumber& a, const TNumber& b) {
  switch (comparison) {
    case TOperation::Equal:
      return a == b;
    case TOperation::NotEqual:
      return a != b;
    case TOperation::Less:
      return a < b;
    case TOperation::LessOrEqual:
      return a <= b;
    case TOperation::Greater:
      return a > b;
    default:
      return a >= b;
  }
}

// Extended arithmetic; a truth is 1 or 0, and a comparison with a NaN fails, as in C.
struct TExtendedArithmetic {
  using TNumber = Extended;
  using TCompact = TSplitExtended;
  static bool Compress(Extended value, TSplitExtended& compact) {
    if (!CanSplit(value)) return false;
    compact = Split(value);
    return true;
  }
  static Extended Expand(const TSplitExtended& compact) { return Join(compact); }
  static Extended Literal(const TDecimalLiteral& literal) { return literal.Value; }
  static Extended Digit(Extended digit) { return digit; }
  static Extended Power(Extended base, Extended exponent) { return ninesum::Power(base, exponent); }
  // Exact: the remainder of two extended values is always an extended value.
  static Extended Remainder(Extended a, Extended b) { return std::fmod(a, b); }
  // Correctly rounded by the x87 unit.
  static Extended SquareRoot(Extended a) { return std::sqrt(a); }
  static Extended Absolute(Extended a) { return std::fabs(a); }
  static Extended Compare(TOperation comparison, Extended a, Extended b) {
    return Holds(comparison, a, b) ? 1 : 0;
  }
  static Extended And(Extended a, Extended b) { return a != 0 && b != 0 ? 1 : 0; }
  static Extended Or(Extended a, Extended b) { return a != 0 || b != 0 ? 1 : 0; }
};

using TFormulaEvaluator = TProgramEvaluator<TExtendedArithmetic>;

}  // namespace ninesum
