// Parsing typed formulas into programs, and evaluating the programs.
#include "formula/formula.h"

#include <locale.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace ninesum {
namespace {

const char* const OperandExpected = "expected a letter A to I, a number, '-' or '(' here";

// The base in which a run of letters is read as a number.
TDecimalLiteral LetterNumberBase() { return {"1", 1, 10}; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsPuzzleLetter(char c) { return c >= 'A' && c <= 'I'; }
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

// Recursive descent, one function per precedence level. Each returns the number of the value it
// parsed, writing the instructions that compute it as it goes.
class TFormulaParser {
 public:
  explicit TFormulaParser(std::string_view text) : Text(text) {}

  TFormula Parse() {
    if (Text.size() > MaxFormulaLength)
      Fail(MaxFormulaLength,
           "the formula is too long: at most " + std::to_string(MaxFormulaLength) + " characters");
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

  // Every recursion passes through here, so the nesting is counted here.
  std::uint16_t ParseUnary() {
    SkipSpaces();
    if (Nesting++ > MaxNesting)
      Fail(Position, "the formula nests too deeply: at most " + std::to_string(MaxNesting) +
                         " levels of parentheses, powers and signs");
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
    const std::optional<Extended> value = ReadDecimalNumber(Text.substr(start, Position - start));
    if (!value) Fail(start, "this number is too large for an extended value");
    literal.Value = *value;
    Normalise(literal);
    return EmitConstant(std::move(literal));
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

  std::string_view Text;
  std::size_t Position = 0;
  int Nesting = 0;
  TFormula Formula;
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
    const int operands = OperandCount(code.Operation);
    int highest = -1;
    if (operands >= 1) highest = highestDigit[code.Left];
    if (operands >= 2) highest = std::max(highest, highestDigit[code.Right]);
    highestDigit[result] = highest;
    const TStep step{code, static_cast<std::uint16_t>(result)};
    if (highest < 0) Fixed.push_back(step);
    for (int first = 0; first <= highest; ++first) DependingFrom[first].push_back(step);
  }
  PlanLookups();
}

namespace {

// The digits a value depends on, one bit each.
std::vector<unsigned> DigitSets(const std::vector<TInstruction>& program) {
  std::vector<unsigned> digits(TFormula::FirstResult + program.size(), 0);
  for (unsigned digit = 0; digit < 9; ++digit) digits[digit] = 1u << digit;
  for (std::size_t k = 0; k < program.size(); ++k) {
    const TInstruction& code = program[k];
    const int operands = OperandCount(code.Operation);
    unsigned set = 0;
    if (operands >= 1) set |= digits[code.Left];
    if (operands >= 2) set |= digits[code.Right];
    digits[TFormula::FirstResult + k] = set;
  }
  return digits;
}

// Tables over more digits would grow beyond the fast caches.
constexpr int MostTableDigits = 3;

}  // namespace

void TFormula::PlanLookups() {
  const std::vector<unsigned> digitsOf = DigitSets(Program);
  const auto isInstruction = [](std::uint16_t value) { return value >= FirstResult; };
  const auto instruction = [&](std::uint16_t value) -> const TInstruction& {
    return Program[value - FirstResult];
  };
  const auto operandsOf = [&](std::uint16_t value) {
    std::vector<std::uint16_t> operands;
    const TInstruction& code = instruction(value);
    if (OperandCount(code.Operation) >= 1) operands.push_back(code.Left);
    if (OperandCount(code.Operation) >= 2) operands.push_back(code.Right);
    return operands;
  };
  const auto isRoot = [&](std::uint16_t value) {
    const int count = __builtin_popcount(digitsOf[value]);
    return isInstruction(value) && count >= 1 && count <= MostTableDigits;
  };

  // From the result down, in reverse program order since operands come first: a value the
  // formula needs is a digit, depends on no digit, is a table root, or is live and needs its
  // operands.
  std::vector<bool> needed(digitsOf.size(), false), live(digitsOf.size(), false);
  needed[Result] = true;
  for (std::size_t value = digitsOf.size(); value-- > FirstResult;) {
    const auto number = static_cast<std::uint16_t>(value);
    if (!needed[number] || digitsOf[number] == 0 || isRoot(number)) continue;
    live[number] = true;
    for (std::uint16_t operand : operandsOf(number)) needed[operand] = true;
  }

  const std::uint32_t digitNumbers = DigitNumbersSlot(Program.size());
  SlotCount = digitNumbers + LookupSize;
  std::vector<std::size_t> tableOf(digitsOf.size(), 0);
  for (std::size_t value = FirstResult; value < digitsOf.size(); ++value) {
    const auto number = static_cast<std::uint16_t>(value);
    if (!needed[number] || !isRoot(number)) continue;
    TLookupTable table{number, {}, {}};
    table.Entry.Offset = SlotCount;
    table.Entry.LookupMask = ~std::uint32_t{0};
    const int missing = MostTableDigits - __builtin_popcount(digitsOf[number]);
    int position = missing;
    for (std::uint8_t digit = 0; digit < 9; ++digit)
      if ((digitsOf[number] >> digit & 1) != 0) table.Entry.Positions[position++] = digit;
    std::fill(table.Entry.Positions, table.Entry.Positions + missing,
              table.Entry.Positions[missing]);
    // The root's instructions that depend on a digit, found from the root down.
    std::vector<bool> part(value + 1, false);
    part[value] = true;
    for (std::size_t k = value + 1; k-- > FirstResult;) {
      if (!part[k]) continue;
      for (std::uint16_t operand : operandsOf(static_cast<std::uint16_t>(k))) part[operand] = true;
    }
    for (std::size_t k = FirstResult; k <= value; ++k)
      if (part[k] && digitsOf[k] != 0)
        table.Steps.push_back({Program[k - FirstResult], static_cast<std::uint16_t>(k)});
    SlotCount += LookupSize;
    tableOf[value] = Tables.size();
    Tables.push_back(std::move(table));
  }

  const auto operandFor = [&](std::uint16_t value) {
    TLookupOperand operand;
    if (!isInstruction(value)) {
      operand.Offset = digitNumbers;
      operand.LookupMask = ~std::uint32_t{0};
      std::fill(std::begin(operand.Positions), std::end(operand.Positions),
                static_cast<std::uint8_t>(value));
    } else if (needed[value] && isRoot(value)) {
      operand = Tables[tableOf[value]].Entry;
    } else {
      operand.Offset = value;
    }
    return operand;
  };
  ResultOperand = operandFor(Result);
  const auto highest = [&](std::uint16_t value) { return 31 - __builtin_clz(digitsOf[value]); };
  const auto perOrder = [&](std::uint16_t value) {
    return digitsOf[value] != 0 && highest(value) >= 6;
  };
  ResultOperand.PerOrder = perOrder(Result);
  // A late step keeps its value for each order in its lane, where another one reads it.
  std::vector<std::optional<TLookupOperand>> laneOf(digitsOf.size());
  const auto read = [&](std::uint16_t value) {
    TLookupOperand operand = laneOf[value] ? *laneOf[value] : operandFor(value);
    operand.PerOrder = perOrder(value);
    return operand;
  };
  for (std::size_t value = FirstResult; value < digitsOf.size(); ++value) {
    const auto number = static_cast<std::uint16_t>(value);
    if (!live[number]) continue;
    const TInstruction& code = instruction(number);
    const int last = highest(number);
    TLookupStep step{code.Operation, read(code.Left), read(code.Right), operandFor(number),
                     last == 6};
    if (last <= 5) {
      for (int first = 0; first <= last; ++first) EarlyFrom[first].push_back(step);
      continue;
    }
    if (number != Result) {
      TLookupOperand& lane = step.Result;
      lane.Offset = SlotCount;
      lane.LookupMask = ~std::uint32_t{0};
      const std::uint8_t positions[3] = {6, static_cast<std::uint8_t>(last == 6 ? 6 : 7),
                                         static_cast<std::uint8_t>(last == 6 ? 6 : 8)};
      std::copy(positions, positions + 3, lane.Positions);
      SlotCount += LookupSize;
      laneOf[number] = lane;
    }
    Late.push_back(step);
  }
}

}  // namespace ninesum
