// Formulas that users type: parsed once into a postfix program that evaluates without allocating.
//
// The language: the letters A to I stand for the digits of an assignment, and a run of adjacent
// letters is a number read left to right (BCD is (B*10 + C)*10 + D). Decimal literals (10, 0.5,
// 1e3) convert to the nearest extended value. The operators are + - * / with the usual precedence,
// ^ for Power (binding tighter than * / and unary minus, right to left), unary minus and
// parentheses. A trailing "=?" or "=" is ignored, so each button's caption is itself a formula.
// Every operation is one extended operation in the order written.
//
// One evaluator, TProgramEvaluator, runs a program in any number type: TFormulaEvaluator in
// extended arithmetic here, and the exact check's evaluator in rational arithmetic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/extended.h"
#include "search/assignment.h"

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

enum class TOperation : std::uint8_t { Constant, Add, Subtract, Multiply, Divide, Power, Negate };

// The program works on numbered values: 0 to 8 are the digits A to I, and 9 + k is the result of
// instruction k. An instruction reads only values numbered below its own.
struct TInstruction {
  TOperation Operation;
  std::uint16_t Left;   // Constant: the index of its literal in Literals()
  std::uint16_t Right;  // unused by Constant and Negate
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

class TFormula {
 public:
  // Throws TFormulaSyntaxError when the text is no formula.
  static TFormula Parse(std::string_view text);

  static constexpr std::uint16_t FirstResult = 9;

  // An instruction with the number of its result.
  struct TStep {
    TInstruction Code;
    std::uint16_t Result;
  };

  const std::vector<TInstruction>& Code() const { return Program; }
  // The literals that Constant instructions load: those written, and the 10 of each run of
  // letters.
  const std::vector<TDecimalLiteral>& Literals() const { return LiteralList; }
  // The number of the formula's value: a digit's, or an instruction's.
  std::uint16_t ResultValue() const { return Result; }

  // The instructions that depend on no digit, and for each f those that depend on a digit of
  // index f or more, in program order: what an evaluation must redo when digits from f on change.
  const std::vector<TStep>& FixedSteps() const { return Fixed; }
  const std::vector<TStep>& StepsAfterChange(int firstChanged) const {
    return DependingFrom[firstChanged];
  }

 private:
  friend class TFormulaParser;
  void Analyse();

  std::vector<TInstruction> Program;
  std::vector<TDecimalLiteral> LiteralList;
  std::uint16_t Result = 0;
  std::vector<TStep> Fixed;
  std::vector<TStep> DependingFrom[9];
};

// Evaluates a formula for assignment after assignment in the number type of TArithmetic, which
// supplies TNumber, Literal(TDecimalLiteral), Digit(Extended) and Power(base, exponent). Each
// value is kept from the call before, and a call recomputes only the instructions that depend on
// a digit that may have changed, in program order, so the result is the same as a full
// evaluation: to the last bit in extended arithmetic.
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

  // firstChanged: the index of the first digit that differs from the previous call's; 0 on the
  // first call, which evaluates in full.
  const TNumber& operator()(const TDigitValues& digits, int firstChanged) {
    // A full evaluation redoes the instructions that depend on no digit too, so that their
    // floating-point errors arise inside the search that reads the flags.
    if (firstChanged == 0) {
      for (const TFormula::TStep& step : Formula->FixedSteps()) Compute(step);
    }
    for (int k = firstChanged; k < 9; ++k)
      Values[static_cast<std::size_t>(k)] = TArithmetic::Digit(digits[k]);
    if (firstChanged < 9) {
      for (const TFormula::TStep& step : Formula->StepsAfterChange(firstChanged)) Compute(step);
    }
    return Values[Formula->ResultValue()];
  }
  const TNumber& Evaluate(const TDigitValues& digits) { return (*this)(digits, 0); }

 private:
  void Compute(const TFormula::TStep& step) {
    const TInstruction& code = step.Code;
    TNumber& result = Values[step.Result];
    switch (code.Operation) {
      case TOperation::Constant:
        result = Constants[code.Left];
        return;
      case TOperation::Add:
        result = Values[code.Left] + Values[code.Right];
        return;
      case TOperation::Subtract:
        result = Values[code.Left] - Values[code.Right];
        return;
      case TOperation::Multiply:
        result = Values[code.Left] * Values[code.Right];
        return;
      case TOperation::Divide:
        result = Values[code.Left] / Values[code.Right];
        return;
      case TOperation::Power:
        result = TArithmetic::Power(Values[code.Left], Values[code.Right]);
        return;
      case TOperation::Negate:
        result = -Values[code.Left];
        return;
    }
  }

  const TFormula* Formula;
  std::vector<TNumber> Constants;
  std::vector<TNumber> Values;
};

struct TExtendedArithmetic {
  using TNumber = Extended;
  static Extended Literal(const TDecimalLiteral& literal) { return literal.Value; }
  static Extended Digit(Extended digit) { return digit; }
  static Extended Power(Extended base, Extended exponent) { return ninesum::Power(base, exponent); }
};

using TFormulaEvaluator = TProgramEvaluator<TExtendedArithmetic>;

}  // namespace ninesum
