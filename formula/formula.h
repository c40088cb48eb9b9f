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
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/formulas.h"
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
// Each level of nesting keeps at most one value waiting on the stack, and a run of letters needs
// one more, so this is never exceeded.
inline constexpr int MaxStackDepth = MaxNesting + 4;

enum class TOperation : std::uint8_t {
  Digit,
  Constant,
  Add,
  Subtract,
  Multiply,
  Divide,
  Power,
  Negate
};

struct TInstruction {
  TOperation Operation;
  std::uint8_t Digit = 0;  // Digit: the index 0 to 8 of A to I
  Extended Constant = 0;   // Constant: its value
};

class TFormula {
 public:
  // Throws TFormulaSyntaxError when the text is no formula.
  static TFormula Parse(std::string_view text);

  // The value for one assignment, evaluated in full.
  Extended Evaluate(const TDigitValues& digits) const;

  const std::vector<TInstruction>& Code() const { return Program; }

 private:
  friend class TFormulaParser;
  std::vector<TInstruction> Program;
};

// Evaluates one formula for assignment after assignment, starting at the first instruction that
// reads a digit that may have changed. The stack as it stood there is kept from the call before,
// so the value is the same to the last bit as a full evaluation.
class TIncrementalEvaluator {
 public:
  explicit TIncrementalEvaluator(const TFormula& formula);
  // firstChanged: the index of the first digit that differs from the previous call's; 0 on the
  // first call, which evaluates in full.
  Extended operator()(const TDigitValues& digits, int firstChanged);

 private:
  const std::vector<TInstruction>* Program;
  // ResumeAt[f]: the first instruction that reads a digit of index f or more.
  std::size_t ResumeAt[10] = {};
  // The distinct resume points in program order, each with the stack height there and the
  // offset of its saved stack in SavedStacks.
  struct TResumePoint {
    std::size_t Instruction;
    int Height;
    std::size_t Offset;
  };
  std::vector<TResumePoint> ResumePoints;
  std::size_t FirstResumePointAt[10] = {};  // index into ResumePoints for each ResumeAt[f]
  std::vector<Extended> SavedStacks;
  Extended Stack[MaxStackDepth] = {};
};

}  // namespace ninesum
