// Formulas that users type: parsed once into a postfix program that evaluates without allocating.
//
// The language: the letters A to I stand for the digits of an assignment, and a run of adjacent
// letters is a number read left to right (BCD is (B*10 + C)*10 + D). Decimal literals (10, 0.5,
// 1e3) convert to the nearest extended value. The operators are + - * / with the usual precedence,
// ^ for Power (binding tighter than * / and unary minus, right to left), unary minus and
// parentheses. A trailing "=?" or "=" is ignored, so each button's caption is itself a formula.
// Every operation is one extended operation in the order written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "search/formulas.h"
#include "rtl/extended.h"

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
  std::uint16_t Left;   // Constant: the index of its value in Constants()
  std::uint16_t Right;  // unused by Constant and Negate
};

// The value of one instruction in any number type: `values` holds the values numbered so far,
// `constants` the formula's constants in that type, and `raise` is its power function.
template <class Number, class Raise>
Number ComputeInstruction(const TInstruction& code, const Number* values, const Number* constants,
                          Raise raise) {
  switch (code.Operation) {
    case TOperation::Constant:
      return constants[code.Left];
    case TOperation::Add:
      return values[code.Left] + values[code.Right];
    case TOperation::Subtract:
      return values[code.Left] - values[code.Right];
    case TOperation::Multiply:
      return values[code.Left] * values[code.Right];
    case TOperation::Divide:
      return values[code.Left] / values[code.Right];
    case TOperation::Power:
      return raise(values[code.Left], values[code.Right]);
    case TOperation::Negate:
      break;
  }
  return -values[code.Left];
}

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
  const std::vector<Extended>& Constants() const { return ConstantValues; }
  // Each constant as written: a literal, or the 10 of a run of letters.
  const std::vector<std::string>& ConstantTexts() const { return ConstantWritten; }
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
  std::vector<Extended> ConstantValues;
  std::vector<std::string> ConstantWritten;
  std::uint16_t Result = 0;
  std::vector<TStep> Fixed;
  std::vector<TStep> DependingFrom[9];
};

// Evaluates a formula for assignment after assignment. Each value is kept from the call before,
// and a call recomputes only the instructions that depend on a digit that may have changed, in
// program order, so the result is the same to the last bit as a full evaluation. A first call
// (firstChanged 0) computes everything.
class TFormulaEvaluator {
 public:
  explicit TFormulaEvaluator(const TFormula& formula);
  // The evaluator reads the formula's program on every call, so the formula must outlive it.
  explicit TFormulaEvaluator(const TFormula&& formula) = delete;

  // firstChanged: the index of the first digit that differs from the previous call's; 0 on the
  // first call, which evaluates in full.
  Extended operator()(const TDigitValues& digits, int firstChanged);
  Extended Evaluate(const TDigitValues& digits) { return (*this)(digits, 0); }

 private:
  void Compute(const TFormula::TStep& step);

  const TFormula* Formula;
  std::vector<Extended> Values;
};

}  // namespace ninesum
