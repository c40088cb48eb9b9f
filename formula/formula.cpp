// Parsing typed formulas into programs, and evaluating the programs.
#include "formula/formula.h"

#include <locale.h>
#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>

namespace ninesum {
namespace {

const char* const OperandExpected = "expected a letter A to I, a number, '-' or '(' here";

// The base in which a run of letters is read as a number.
TDecimalLiteral LetterNumberBase() { return {"1", 1, 10}; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsPuzzleLetter(char c) { return c >= 'A' && c <= 'I'; }
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The bytes of stack below the caller's frame, as far as the thread's stack reaches; plenty where
// that is not known. The frame's address is the real stack's even where a sanitizer keeps local
// variables elsewhere.
std::size_t StackLeft() {
  thread_local const std::uintptr_t lowest = [] {
    std::uintptr_t address = 0;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
      void* stack = nullptr;
      std::size_t size = 0;
      if (pthread_attr_getstack(&attributes, &stack, &size) == 0)
        address = reinterpret_cast<std::uintptr_t>(stack);
      pthread_attr_destroy(&attributes);
    }
    return address;
  }();
  const auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (lowest == 0 || frame < lowest) return std::numeric_limits<std::size_t>::max();
  return frame - lowest;
}

// Enough for the deepest calls that parsing one level makes, with room to spare.
constexpr std::size_t StackReserve = 16 * 1024;
// What the C library takes to read the longest literals, with room to spare.
constexpr std::size_t LiteralStackReserve = 24 * 1024;

}  // namespace

// Recursive descent, one function per precedence level. Each returns the number of the value it
// parsed, writing the instructions that compute it as it goes.
class TFormulaParser {
 public:
  explicit TFormulaParser(std::string_view text) : Text(text) {}

  TFormula Parse() {
    if (Text.size() > MaxFormulaLength)
      Fail(MaxFormulaLength,
           "the formula is too long: at most " + std::to_string(MaxFormulaLength) + " bytes");
    SkipSpaces();
    if (AtEnd() || Peek() == '=') Fail(Position, "the formula is empty");
    Formula.Result = ParseExpression();
    if (!AtEnd() && Peek() == '=') {
      ++Position;
      SkipSpaces();
      if (!AtEnd() && Peek() == '?') ++Position;
      SkipSpaces();
      if (!AtEnd()) Fail(Position, "nothing may follow a closing '=' or '=?'");
    }
    if (!AtEnd()) FailAfterOperand();
    ReadLiteralValues();
    Formula.Analyse();
    return std::move(Formula);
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

  std::uint16_t Emit(TOperation operation, std::uint16_t left, std::uint16_t right = 0) {
    Formula.Program.push_back({operation, left, right});
    return static_cast<std::uint16_t>(TFormula::FirstResult + Formula.Program.size() - 1);
  }

  std::uint16_t EmitConstant(TDecimalLiteral literal) {
    Formula.LiteralList.push_back(std::move(literal));
    return Emit(TOperation::Constant, static_cast<std::uint16_t>(Formula.LiteralList.size() - 1));
  }

  // Operands joined by the two left-associative operators of one precedence level; `operand`
  // parses the level above.
  std::uint16_t ParseChain(char first, TOperation firstOperation, char second,
                           TOperation secondOperation, std::uint16_t (TFormulaParser::*operand)()) {
    std::uint16_t value = (this->*operand)();
    for (;;) {
      SkipSpaces();
      if (AtEnd() || (Peek() != first && Peek() != second)) return value;
      const TOperation operation = Peek() == first ? firstOperation : secondOperation;
      ++Position;
      const std::uint16_t right = (this->*operand)();
      value = Emit(operation, value, right);
    }
  }

  std::uint16_t ParseExpression() {
    return ParseChain('+', TOperation::Add, '-', TOperation::Subtract, &TFormulaParser::ParseTerm);
  }

  std::uint16_t ParseTerm() {
    return ParseChain('*', TOperation::Multiply, '/', TOperation::Divide,
                      &TFormulaParser::ParseUnary);
  }

  // Every recursion passes through here, so the nesting is counted here, and checked against
  // the stack that is left: a program given a small stack refuses a formula it cannot parse.
  std::uint16_t ParseUnary() {
    SkipSpaces();
    if (Nesting++ > MaxNesting)
      Fail(Position, "the formula nests too deeply: at most " + std::to_string(MaxNesting) +
                         " levels of parentheses, powers and signs");
    if (StackLeft() < StackReserve)
      Fail(Position, "the formula nests too deeply for the stack this program was given");
    std::uint16_t value = 0;
    if (!AtEnd() && Peek() == '-') {
      ++Position;
      value = Emit(TOperation::Negate, ParseUnary());
    } else {
      value = ParsePower();
    }
    --Nesting;
    return value;
  }

  std::uint16_t ParsePower() {
    const std::uint16_t base = ParsePrimary();
    SkipSpaces();
    if (AtEnd() || Peek() != '^') return base;
    ++Position;
    const std::uint16_t exponent = ParseUnary();
    return Emit(TOperation::Power, base, exponent);
  }

  std::uint16_t ParsePrimary() {
    SkipSpaces();
    if (AtEnd()) Fail(Position, OperandExpected);
    const char c = Peek();
    if (c == '(') {
      const std::size_t opening = Position++;
      const std::uint16_t value = ParseExpression();
      SkipSpaces();
      if (AtEnd() || Peek() == '=') Fail(opening, "this '(' is never closed");
      if (Peek() != ')') FailAfterOperand();
      ++Position;
      return value;
    }
    if (IsDigit(c) || c == '.') return ParseNumber();
    if (IsAsciiLetter(c)) return ParseLetters();
    if (c == ')') Fail(Position, std::string(OperandExpected) + ", not ')'");
    Fail(Position, OperandExpected);
  }

  // A run of letters is a number whose digits are the letters' digits: ((B*10) + C)*10 + D.
  std::uint16_t ParseLetters() {
    std::uint16_t value = 0;
    for (bool first = true; !AtEnd() && IsAsciiLetter(Peek()); first = false, ++Position) {
      const char letter = Peek();
      if (!IsPuzzleLetter(letter)) {
        if (letter == 'e')
          Fail(Position, "'e' belongs to a number's exponent, as in 1e3; the letters are A to I");
        Fail(Position,
             std::string("'") + letter + "' is not one of the letters: use capital A to I");
      }
      const auto digit = static_cast<std::uint16_t>(letter - 'A');
      value =
          first ? digit
                : Emit(TOperation::Add,
                       Emit(TOperation::Multiply, value, EmitConstant(LetterNumberBase())), digit);
    }
    return value;
  }

  // Digits with an optional fraction and exponent. The digits and the exponent are kept as read,
  // so the exact check takes the literal at its written value.
  std::uint16_t ParseNumber() {
    const std::size_t start = Position;
    TDecimalLiteral literal;
    std::size_t digits = 0;
    for (; !AtEnd() && IsDigit(Peek()); ++Position, ++digits) literal.Significand += Peek();
    if (!AtEnd() && Peek() == '.') {
      for (++Position; !AtEnd() && IsDigit(Peek()); ++Position, ++digits) {
        literal.Significand += Peek();
        --literal.Exponent;
      }
    }
    if (digits == 0) Fail(start, "a number needs at least one digit");
    if (!AtEnd() && Peek() == 'e') {
      ++Position;
      const bool negative = !AtEnd() && Peek() == '-';
      if (!AtEnd() && (Peek() == '+' || Peek() == '-')) ++Position;
      if (AtEnd() || !IsDigit(Peek())) Fail(Position, "expected the digits of the exponent here");
      std::int64_t written = 0;
      for (; !AtEnd() && IsDigit(Peek()); ++Position)
        written = std::min(written * 10 + (Peek() - '0'), MaxWrittenExponent);
      literal.Exponent += negative ? -written : written;
    }
    Normalise(literal);
    WrittenLiterals.push_back({Formula.LiteralList.size(), start, Position});
    return EmitConstant(std::move(literal));
  }

  // Each literal's nearest extended value, read once the whole formula is parsed: the C library
  // needs far more stack for that than one level of nesting does.
  void ReadLiteralValues() {
    for (const TWrittenLiteral& written : WrittenLiterals) {
      if (StackLeft() < LiteralStackReserve)
        Fail(written.Start, "this program was given too little stack to read this number");
      const std::optional<Extended> value =
          ReadDecimalNumber(Text.substr(written.Start, written.End - written.Start));
      if (!value) Fail(written.Start, "this number is too large for an extended value");
      Formula.LiteralList[written.Index].Value = *value;
    }
  }

  // Leading zeros dropped, trailing ones moved into the exponent; zero has no digits at all.
  static void Normalise(TDecimalLiteral& literal) {
    std::string& digits = literal.Significand;
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    const std::size_t last = digits.find_last_not_of('0');
    const std::size_t trailing = last == std::string::npos ? 0 : digits.size() - last - 1;
    digits.resize(digits.size() - trailing);
    literal.Exponent = digits.empty() ? 0 : literal.Exponent + static_cast<std::int64_t>(trailing);
  }

  // Far beyond any exponent that matters, and far from overflowing once digits are counted in.
  static constexpr std::int64_t MaxWrittenExponent = std::int64_t{1} << 40;

  // Where a literal of the formula stands in the text.
  struct TWrittenLiteral {
    std::size_t Index, Start, End;
  };

  std::string_view Text;
  std::size_t Position = 0;
  int Nesting = 0;
  TFormula Formula;
  std::vector<TWrittenLiteral> WrittenLiterals;
};

TFormula TFormula::Parse(std::string_view text) { return TFormulaParser(text).Parse(); }

std::optional<Extended> ReadDecimalNumber(std::string_view text) {
  // Always with a '.' as the decimal point, whatever the user's locale.
  static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t{});
  const std::string copy(text);
  const bool plain = !copy.empty() && copy.find_first_not_of("+-0123456789.e") == std::string::npos;
  char* end = nullptr;
  const Extended value = plain ? strtold_l(copy.c_str(), &end, cLocale) : 0;
  if (!plain || end != copy.c_str() + copy.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

void TFormula::Analyse() {
  // The highest digit each value depends on, -1 for none.
  std::vector<int> highestDigit(FirstResult + Program.size(), -1);
  for (int digit = 0; digit < 9; ++digit) highestDigit[static_cast<std::size_t>(digit)] = digit;
  for (std::size_t k = 0; k < Program.size(); ++k) {
    const TInstruction& code = Program[k];
    const std::size_t result = FirstResult + k;
    int highest = -1;
    if (code.Operation != TOperation::Constant) highest = highestDigit[code.Left];
    if (code.Operation != TOperation::Constant && code.Operation != TOperation::Negate)
      highest = std::max(highest, highestDigit[code.Right]);
    highestDigit[result] = highest;
    const TStep step{code, static_cast<std::uint16_t>(result)};
    if (highest < 0) Fixed.push_back(step);
    for (int first = 0; first <= highest; ++first) DependingFrom[first].push_back(step);
  }
}

}  // namespace ninesum
