// Parsing typed formulas into postfix programs, and running the programs.
#include "formula/formula.h"

#include <locale.h>

#include <cassert>
#include <cmath>
#include <cstdlib>

namespace ninesum {
namespace {

const char* const OperandExpected = "expected a letter A to I, a number, '-' or '(' here";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsPuzzleLetter(char c) { return c >= 'A' && c <= 'I'; }
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Decimal literals always read with a '.' as the decimal point, whatever the user's locale.
Extended ReadLiteral(const std::string& literal) {
  static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t{});
  return strtold_l(literal.c_str(), nullptr, cLocale);
}

// One step of the interpreter; `top` is the index of the value on top of the stack.
inline void Execute(const TInstruction& instruction, const TDigitValues& digits, Extended* stack,
                    int& top) {
  switch (instruction.Operation) {
    case TOperation::Digit:
      stack[++top] = digits[instruction.Digit];
      break;
    case TOperation::Constant:
      stack[++top] = instruction.Constant;
      break;
    case TOperation::Add:
      --top;
      stack[top] = stack[top] + stack[top + 1];
      break;
    case TOperation::Subtract:
      --top;
      stack[top] = stack[top] - stack[top + 1];
      break;
    case TOperation::Multiply:
      --top;
      stack[top] = stack[top] * stack[top + 1];
      break;
    case TOperation::Divide:
      --top;
      stack[top] = stack[top] / stack[top + 1];
      break;
    case TOperation::Power:
      --top;
      stack[top] = Power(stack[top], stack[top + 1]);
      break;
    case TOperation::Negate:
      stack[top] = -stack[top];
      break;
  }
}

int StackEffect(TOperation operation) {
  switch (operation) {
    case TOperation::Digit:
    case TOperation::Constant:
      return 1;
    case TOperation::Negate:
      return 0;
    default:
      return -1;
  }
}

}  // namespace

// Recursive descent, one function per precedence level, writing postfix code as it goes.
class TFormulaParser {
 public:
  explicit TFormulaParser(std::string_view text) : Text(text) {}

  TFormula Parse() {
    if (Text.size() > MaxFormulaLength)
      Fail(MaxFormulaLength,
           "the formula is too long: at most " + std::to_string(MaxFormulaLength) + " characters");
    SkipSpaces();
    if (AtEnd() || Peek() == '=') Fail(Position, "the formula is empty");
    ParseExpression();
    if (!AtEnd() && Peek() == '=') {
      ++Position;
      SkipSpaces();
      if (!AtEnd() && Peek() == '?') ++Position;
      SkipSpaces();
      if (!AtEnd()) Fail(Position, "nothing may follow a closing '=' or '=?'");
    }
    if (!AtEnd()) FailAfterOperand();
    return std::move(Result);
  }

 private:
  bool AtEnd() const { return Position >= Text.size(); }
  char Peek() const { return Text[Position]; }

  void SkipSpaces() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t')) ++Position;
  }

  [[noreturn]] void Fail(std::size_t at, const std::string& message) {
    throw TFormulaSyntaxError(at, message);
  }

  // An operand stands complete where no operator follows.
  [[noreturn]] void FailAfterOperand() {
    const char c = Peek();
    if (IsAsciiLetter(c) || IsDigit(c) || c == '.' || c == '(')
      Fail(Position,
           "expected an operator here; two operands side by side are not a product: write '*'");
    if (c == ')') Fail(Position, "this ')' has no '(' before it");
    Fail(Position, "expected an operator (+ - * / ^), ')' or the end of the formula here");
  }

  void Emit(TInstruction instruction) {
    Height += StackEffect(instruction.Operation);
    assert(Height <= MaxStackDepth);
    Result.Program.push_back(instruction);
  }

  void ParseExpression() {
    ParseTerm();
    for (;;) {
      SkipSpaces();
      if (AtEnd() || (Peek() != '+' && Peek() != '-')) return;
      const TOperation operation = Peek() == '+' ? TOperation::Add : TOperation::Subtract;
      ++Position;
      ParseTerm();
      Emit({operation});
    }
  }

  void ParseTerm() {
    ParseUnary();
    for (;;) {
      SkipSpaces();
      if (AtEnd() || (Peek() != '*' && Peek() != '/')) return;
      const TOperation operation = Peek() == '*' ? TOperation::Multiply : TOperation::Divide;
      ++Position;
      ParseUnary();
      Emit({operation});
    }
  }

  // Every recursion passes through here, so the nesting is counted here.
  void ParseUnary() {
    SkipSpaces();
    if (Nesting++ > MaxNesting)
      Fail(Position, "the formula nests too deeply: at most " + std::to_string(MaxNesting) +
                         " levels of parentheses, powers and signs");
    if (!AtEnd() && Peek() == '-') {
      ++Position;
      ParseUnary();
      Emit({TOperation::Negate});
    } else {
      ParsePower();
    }
    --Nesting;
  }

  void ParsePower() {
    ParsePrimary();
    SkipSpaces();
    if (!AtEnd() && Peek() == '^') {
      ++Position;
      ParseUnary();
      Emit({TOperation::Power});
    }
  }

  void ParsePrimary() {
    SkipSpaces();
    if (AtEnd()) Fail(Position, OperandExpected);
    const char c = Peek();
    if (c == '(') {
      const std::size_t opening = Position++;
      ParseExpression();
      SkipSpaces();
      if (AtEnd()) Fail(opening, "this '(' is never closed");
      if (Peek() != ')') {
        if (Peek() == '=') Fail(opening, "this '(' is never closed");
        FailAfterOperand();
      }
      ++Position;
    } else if (IsDigit(c) || c == '.') {
      ParseNumber();
    } else if (IsAsciiLetter(c)) {
      ParseLetters();
    } else if (c == ')') {
      Fail(Position, std::string(OperandExpected) + ", not ')'");
    } else {
      Fail(Position, OperandExpected);
    }
  }

  // A run of letters is a number whose digits are the letters' digits: ((B*10) + C)*10 + D.
  void ParseLetters() {
    bool first = true;
    while (!AtEnd() && IsAsciiLetter(Peek())) {
      const char letter = Peek();
      if (!IsPuzzleLetter(letter)) {
        if (letter == 'e')
          Fail(Position, "'e' belongs to a number's exponent, as in 1e3; the letters are A to I");
        Fail(Position,
             std::string("'") + letter + "' is not one of the letters: use capital A to I");
      }
      if (!first) {
        Emit({TOperation::Constant, 0, detail::Ten});
        Emit({TOperation::Multiply});
      }
      Emit({TOperation::Digit, static_cast<std::uint8_t>(letter - 'A')});
      if (!first) Emit({TOperation::Add});
      first = false;
      ++Position;
    }
  }

  void ParseNumber() {
    const std::size_t start = Position;
    std::size_t digits = 0;
    while (!AtEnd() && IsDigit(Peek())) ++Position, ++digits;
    if (!AtEnd() && Peek() == '.') {
      ++Position;
      while (!AtEnd() && IsDigit(Peek())) ++Position, ++digits;
    }
    if (digits == 0) Fail(start, "a number needs at least one digit");
    if (!AtEnd() && Peek() == 'e') {
      ++Position;
      if (!AtEnd() && (Peek() == '+' || Peek() == '-')) ++Position;
      if (AtEnd() || !IsDigit(Peek())) Fail(Position, "expected the digits of the exponent here");
      while (!AtEnd() && IsDigit(Peek())) ++Position;
    }
    const Extended value = ReadLiteral(std::string(Text.substr(start, Position - start)));
    if (std::isinf(value)) Fail(start, "this number is too large for an extended value");
    Emit({TOperation::Constant, 0, value});
  }

  std::string_view Text;
  std::size_t Position = 0;
  int Nesting = 0;
  int Height = 0;
  TFormula Result;
};

TFormula TFormula::Parse(std::string_view text) { return TFormulaParser(text).Parse(); }

Extended TFormula::Evaluate(const TDigitValues& digits) const {
  Extended stack[MaxStackDepth];
  int top = -1;
  for (const TInstruction& instruction : Program) Execute(instruction, digits, stack, top);
  return stack[0];
}

TIncrementalEvaluator::TIncrementalEvaluator(const TFormula& formula) : Program(&formula.Code()) {
  const std::vector<TInstruction>& program = *Program;
  // A first call evaluates from the start, so only digits 1 to 8 need resume points of their own;
  // with none of the digits changed, the value is the one kept at the end.
  ResumeAt[0] = 0;
  for (int first = 1; first <= 9; ++first) {
    std::size_t at = 0;
    while (at < program.size() &&
           !(program[at].Operation == TOperation::Digit && program[at].Digit >= first))
      ++at;
    ResumeAt[first] = at;
  }
  std::vector<int> heightAt(program.size() + 1, 0);
  for (std::size_t at = 0; at < program.size(); ++at)
    heightAt[at + 1] = heightAt[at] + StackEffect(program[at].Operation);
  // ResumeAt never decreases with the digit, so equal points stand side by side.
  std::size_t offset = 0;
  for (int first = 0; first <= 9; ++first) {
    const std::size_t at = ResumeAt[first];
    if (ResumePoints.empty() || ResumePoints.back().Instruction != at) {
      ResumePoints.push_back({at, heightAt[at], offset});
      offset += static_cast<std::size_t>(heightAt[at]);
    }
    FirstResumePointAt[first] = ResumePoints.size() - 1;
  }
  SavedStacks.resize(offset);
}

Extended TIncrementalEvaluator::operator()(const TDigitValues& digits, int firstChanged) {
  const std::vector<TInstruction>& program = *Program;
  std::size_t point = FirstResumePointAt[firstChanged];
  const TResumePoint& resume = ResumePoints[point++];
  int top = resume.Height - 1;
  for (int k = 0; k <= top; ++k) Stack[k] = SavedStacks[resume.Offset + k];
  for (std::size_t at = resume.Instruction;; ++at) {
    if (point < ResumePoints.size() && ResumePoints[point].Instruction == at) {
      for (int k = 0; k <= top; ++k) SavedStacks[ResumePoints[point].Offset + k] = Stack[k];
      ++point;
    }
    if (at == program.size()) break;
    Execute(program[at], digits, Stack, top);
  }
  return Stack[0];
}

}  // namespace ninesum
