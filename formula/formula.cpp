// Parsing typed formulas into programs, and evaluating the programs.
#include "formula/formula.h"

#include <locale.h>
#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <optional>

#include "rtl/whole.h"

namespace ninesum {
namespace {

const char* const OperandExpected =
    "expected a letter A to Z, a number, a function, '-' or '(' here";

// The base in which a run of letters is read as a number, as a literal.
TDecimalLiteral BaseLiteral(int base) {
  TDecimalLiteral literal{std::to_string(base), 0, static_cast<Extended>(base)};
  if (base % 10 == 0) literal = {std::to_string(base / 10), 1, static_cast<Extended>(base)};
  return literal;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  quoted.append(text);
  quoted += '\'';
  return quoted;
}
bool IsUpperCase(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLowerCase(char c) { return c >= 'a' && c <= 'z'; }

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

// Recursive descent, one function per precedence level, from the loosest: 'or', 'and', one
// comparison, + and -, * / and %, a leading minus, ^, and the operands. Each returns the number of
// the value it parsed and its kind, writing the instructions that compute it as it goes.
class TFormulaParser {
 public:
  TFormulaParser(std::string_view text, int base) : Text(text), Base(BaseLiteral(base)) {
    Formula.RunBase = base;
  }

  TFormula Parse() {
    if (Text.size() > MaxFormulaLength)
      Fail(MaxFormulaLength,
           "the formula is too long: at most " + std::to_string(MaxFormulaLength) +
               " bytes (1 MiB)");
    SkipSpaces();
    if (AtEnd() || AtClosingEquals()) Fail(Position, "the formula is empty");
    const TParsed whole = ParseOr();
    Formula.Result = whole.Value;
    Formula.ResultKind = whole.Kind;
    if (AtClosingEquals()) Position = Text.size();
    if (!AtEnd()) FailAfterOperand();
    ReadLiteralValues();
    Formula.Analyse();
    return std::move(Formula);
  }

 private:
  // A value the parser has made: its number, its kind, and where its text starts.
  struct TParsed {
    TValueNumber Value;
    TValueKind Kind;
    std::size_t Start;
  };

  bool AtEnd() const { return Position >= Text.size(); }
  char Peek() const { return Text[Position]; }

  void SkipSpaces() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t')) ++Position;
  }

  // A '=' or '=?' with nothing after it ends the formula and means nothing, so that each button's
  // caption is a formula as it stands.
  bool AtClosingEquals() const { return !AtEnd() && Peek() == '=' && AfterEquals() == Text.size(); }

  // Where the text goes on after a '=' here, past blanks and a '?' with blanks after it.
  std::size_t AfterEquals() const {
    std::size_t at = Position + 1;
    const auto skipBlanks = [&] {
      while (at < Text.size() && (Text[at] == ' ' || Text[at] == '\t')) ++at;
    };
    skipBlanks();
    if (at < Text.size() && Text[at] == '?') {
      ++at;
      skipBlanks();
    }
    return at;
  }

  // The lower-case word that starts here, such as "and", "sqrt" or "is_prime"; empty where none
  // does.
  std::string_view WordHere() const {
    if (AtEnd() || !IsLowerCase(Peek())) return {};
    std::size_t end = Position;
    while (end < Text.size() && (IsLowerCase(Text[end]) || Text[end] == '_')) ++end;
    return Text.substr(Position, end - Position);
  }

  [[noreturn]] void Fail(std::size_t at, const std::string& message) {
    throw TFormulaSyntaxError(at, message);
  }

  // An operand stands complete where no operator follows.
  [[noreturn]] void FailAfterOperand() {
    const char c = Peek();
    if (IsLowerCase(c) && !IsFunction(WordHere())) FailOnWord(WordHere());
    if (IsUpperCase(c) || IsLowerCase(c) || IsDigit(c) || c == '.' || c == '(')
      Fail(Position,
           "expected an operator here; two operands side by side are not a product: write '*'");
    if (c == ')') Fail(Position, "this ')' has no '(' before it");
    if (c == ',') Fail(Position, "',' separates the arguments of min, max, count and concat only");
    if (IsComparisonStart(c))
      Fail(Position, "one comparison at a time: join two with 'and', as in A < B and B < C");
    Fail(Position,
         "expected an operator (+ - * / % ^), a comparison, 'and', 'or', ')' or the end of the "
         "formula here");
  }

  void Expect(const TParsed& operand, TValueKind kind, std::string_view what) {
    if (operand.Kind == kind) return;
    Fail(operand.Start,
         kind == TValueKind::Number
             ? std::string(what) + " needs a number here, and this is a condition"
             : std::string(what) + " joins conditions such as A < B, and this is a number");
  }

  TValueNumber Emit(TOperation operation, TValueNumber left, TValueNumber right = 0) {
    Formula.Program.push_back({operation, left, right});
    return static_cast<TValueNumber>(TFormula::FirstResult + Formula.Program.size() - 1);
  }

  TValueNumber EmitConstant(TDecimalLiteral literal) {
    Formula.LiteralList.push_back(std::move(literal));
    return Emit(TOperation::Constant, static_cast<TValueNumber>(Formula.LiteralList.size() - 1));
  }

  // Conditions joined by one of the words 'and' and 'or'; `operand` parses the level below.
  TParsed ParseLogical(std::string_view word, TOperation operation,
                       TParsed (TFormulaParser::*operand)()) {
    TParsed value = (this->*operand)();
    for (;;) {
      SkipSpaces();
      if (WordHere() != word) return value;
      Expect(value, TValueKind::Truth, Quoted(word));
      Position += word.size();
      const TParsed right = (this->*operand)();
      Expect(right, TValueKind::Truth, Quoted(word));
      value = {Emit(operation, value.Value, right.Value), TValueKind::Truth, value.Start};
    }
  }

  TParsed ParseOr() { return ParseLogical("or", TOperation::Or, &TFormulaParser::ParseAnd); }
  TParsed ParseAnd() {
    return ParseLogical("and", TOperation::And, &TFormulaParser::ParseComparison);
  }

  static bool IsComparisonStart(char c) { return c == '=' || c == '<' || c == '>' || c == '!'; }

  // The comparison that starts here, and its length; nothing where none does.
  std::optional<std::pair<TOperation, std::size_t>> ComparisonHere() const {
    if (AtEnd() || AtClosingEquals()) return std::nullopt;
    const std::string_view rest = Text.substr(Position);
    constexpr std::pair<std::string_view, TOperation> Comparisons[] = {
        {"<>", TOperation::NotEqual},    {"!=", TOperation::NotEqual},
        {"<=", TOperation::LessOrEqual}, {">=", TOperation::GreaterOrEqual},
        {"=", TOperation::Equal},        {"<", TOperation::Less},
        {">", TOperation::Greater}};
    for (const auto& [written, operation] : Comparisons)
      if (rest.substr(0, written.size()) == written) return std::pair(operation, written.size());
    return std::nullopt;
  }

  TParsed ParseComparison() {
    const TParsed left = ParseSum();
    SkipSpaces();
    const auto comparison = ComparisonHere();
    if (!comparison) return left;
    if (comparison->first == TOperation::Equal && Text[AfterEquals() - 1] == '?')
      Fail(AfterEquals(), "nothing may follow a closing '=' or '=?'");
    const std::string written(Text.substr(Position, comparison->second));
    Expect(left, TValueKind::Number, "'" + written + "'");
    Position += comparison->second;
    const TParsed right = ParseSum();
    Expect(right, TValueKind::Number, "'" + written + "'");
    return {Emit(comparison->first, left.Value, right.Value), TValueKind::Truth, left.Start};
  }

  // Operands joined by the left-associative operators of one precedence level; `operand` parses
  // the level above.
  TParsed ParseChain(std::initializer_list<std::pair<char, TOperation>> operators,
                     TParsed (TFormulaParser::*operand)()) {
    TParsed value = (this->*operand)();
    for (;;) {
      SkipSpaces();
      const auto found =
          AtEnd() ? operators.end()
                  : std::find_if(operators.begin(), operators.end(),
                                 [&](const auto& entry) { return entry.first == Peek(); });
      if (found == operators.end()) return value;
      const std::string what = std::string("'") + found->first + "'";
      Expect(value, TValueKind::Number, what);
      ++Position;
      const TParsed right = (this->*operand)();
      Expect(right, TValueKind::Number, what);
      value = {Emit(found->second, value.Value, right.Value), TValueKind::Number, value.Start};
    }
  }

  TParsed ParseSum() {
    return ParseChain({{'+', TOperation::Add}, {'-', TOperation::Subtract}},
                      &TFormulaParser::ParseTerm);
  }

  TParsed ParseTerm() {
    return ParseChain(
        {{'*', TOperation::Multiply}, {'/', TOperation::Divide}, {'%', TOperation::Remainder}},
        &TFormulaParser::ParseUnary);
  }

  // Every recursion passes through here, so the nesting is counted here, and checked against
  // the stack that is left: a program given a small stack refuses a formula it cannot parse.
  TParsed ParseUnary() {
    SkipSpaces();
    if (Nesting++ > MaxNesting)
      Fail(Position, "the formula nests too deeply: at most " + std::to_string(MaxNesting) +
                         " levels of parentheses, powers and signs");
    if (StackLeft() < StackReserve)
      Fail(Position, "the formula nests too deeply for the stack this program was given");
    TParsed value{};
    if (!AtEnd() && Peek() == '-') {
      const std::size_t start = Position++;
      const TParsed negated = ParseUnary();
      Expect(negated, TValueKind::Number, "'-'");
      value = {Emit(TOperation::Negate, negated.Value), TValueKind::Number, start};
    } else {
      value = ParsePower();
    }
    --Nesting;
    return value;
  }

  TParsed ParsePower() {
    const TParsed base = ParsePrimary();
    SkipSpaces();
    if (AtEnd() || Peek() != '^') return base;
    Expect(base, TValueKind::Number, "'^'");
    ++Position;
    const TParsed exponent = ParseUnary();
    Expect(exponent, TValueKind::Number, "'^'");
    return {Emit(TOperation::Power, base.Value, exponent.Value), TValueKind::Number, base.Start};
  }

  TParsed ParsePrimary() {
    SkipSpaces();
    if (AtEnd()) Fail(Position, OperandExpected);
    const char c = Peek();
    if (c == '(') {
      const std::size_t opening = Position++;
      const TParsed inside = ParseOr();
      SkipSpaces();
      if (AtEnd() || AtClosingEquals()) Fail(opening, "this '(' is never closed");
      if (Peek() != ')') FailAfterOperand();
      ++Position;
      return {inside.Value, inside.Kind, opening};
    }
    if (IsUpperCase(c) || (IsDigit(c) && DigitsBeforeALetter())) {
      const std::size_t start = Position;
      return {ParseRun(), TValueKind::Number, start};
    }
    if (IsDigit(c) || c == '.') {
      const std::size_t start = Position;
      return {ParseNumber(), TValueKind::Number, start};
    }
    if (IsLowerCase(c)) return ParseFunction();
    if (c == ')') Fail(Position, std::string(OperandExpected) + ", not ')'");
    Fail(Position, OperandExpected);
  }

  static constexpr std::pair<std::string_view, TOperation> Functions[] = {
      {"sqrt", TOperation::SquareRoot},  {"abs", TOperation::Absolute},
      {"is_prime", TOperation::IsPrime}, {"is_square", TOperation::IsSquare},
      {"is_cube", TOperation::IsCube},   {"is_triangular", TOperation::IsTriangular},
      {"min", TOperation::Minimum},      {"max", TOperation::Maximum},
      {"count", TOperation::TruthValue}, {"digit_sum", TOperation::DigitSum},
      {"concat", TOperation::Concat}};

  static bool IsFunction(std::string_view word) {
    return std::any_of(std::begin(Functions), std::end(Functions),
                       [&](const auto& entry) { return entry.first == word; });
  }

  // A function's name, then its arguments in parentheses: one number, of which a number test
  // makes a condition; for min and max one number or more, for concat two or more, and for count
  // one condition or more, separated by commas.
  TParsed ParseFunction() {
    const std::size_t start = Position;
    const std::string_view word = WordHere();
    const auto function = std::find_if(std::begin(Functions), std::end(Functions),
                                       [&](const auto& entry) { return entry.first == word; });
    if (function == std::end(Functions)) FailOnWord(word);
    const TOperation operation = function->second;
    const bool severalArguments =
        operation == TOperation::Minimum || operation == TOperation::Maximum ||
        operation == TOperation::TruthValue || operation == TOperation::Concat;
    Position += word.size();
    SkipSpaces();
    if (AtEnd() || Peek() != '(')
      Fail(Position, "expected '(' after " + std::string(word) + ", as in " + std::string(word) +
                         (operation == TOperation::TruthValue ? "(A < B, C < D)"
                          : operation == TOperation::Concat   ? "(AB, C)"
                                                              : "(A)"));
    const std::size_t opening = Position++;
    std::optional<TValueNumber> value;
    for (;;) {
      const TParsed argument = ParseOr();
      if (operation == TOperation::TruthValue) {
        if (argument.Kind != TValueKind::Truth)
          Fail(argument.Start, "count counts conditions such as A < B, and this is a number");
        // count(c1, ..., cn) adds up the truths in the order written.
        const TValueNumber counted = Emit(TOperation::TruthValue, argument.Value);
        value = value ? Emit(TOperation::Add, *value, counted) : counted;
      } else {
        Expect(argument, TValueKind::Number, std::string(word));
        if (operation == TOperation::DigitSum || operation == TOperation::Concat)
          ExpectWholeLiteral(argument, word);
        value = !severalArguments ? Emit(operation, argument.Value)
                : value           ? Emit(operation, *value, argument.Value)
                                  : argument.Value;
      }
      SkipSpaces();
      if (AtEnd() || AtClosingEquals()) Fail(opening, "this '(' is never closed");
      if (Peek() == ',' && severalArguments) {
        ++Position;
        continue;
      }
      if (Peek() == ',')
        Fail(Position,
             std::string(word) + " takes one argument: min, max, count and concat take several");
      if (Peek() != ')') FailAfterOperand();
      if (operation == TOperation::Concat && *value == argument.Value)
        Fail(Position, "concat joins two numbers or more, as in concat(AB, C)");
      ++Position;
      break;
    }
    const TValueKind kind = IsNumberTest(operation) ? TValueKind::Truth : TValueKind::Number;
    return {*value, kind, start};
  }

  // A literal, or a negated one, that digit_sum or concat cannot read digits of: other values
  // that are no whole number of at least 0 leave them without a value where they arise.
  void ExpectWholeLiteral(const TParsed& argument, std::string_view word) {
    const auto codeOf = [&](TValueNumber value) -> const TInstruction* {
      return value < TFormula::FirstResult ? nullptr
                                           : &Formula.Program[value - TFormula::FirstResult];
    };
    const auto literalOf = [&](TValueNumber value) -> const TDecimalLiteral* {
      const TInstruction* const code = codeOf(value);
      return code != nullptr && code->Operation == TOperation::Constant
                 ? &Formula.LiteralList[code->Left]
                 : nullptr;
    };
    const TInstruction* const code = codeOf(argument.Value);
    const TDecimalLiteral* const negated =
        code != nullptr && code->Operation == TOperation::Negate ? literalOf(code->Left) : nullptr;
    if (negated != nullptr && !negated->Significand.empty())
      Fail(argument.Start, std::string(word) +
                               " reads the digits of whole numbers of at least 0, and this "
                               "number is negative");
    const TDecimalLiteral* const literal = literalOf(argument.Value);
    if (literal != nullptr && literal->Exponent < 0)
      Fail(argument.Start, std::string(word) +
                               " reads the digits of whole numbers of at least 0, and this "
                               "number is not whole");
  }

  [[noreturn]] void FailOnWord(std::string_view word) {
    if (word == "and" || word == "or")
      Fail(Position, "expected a condition before '" + std::string(word) + "'");
    if (word == "e")
      Fail(Position, "'e' belongs to a number's exponent, as in 1e3; the letters are A to Z");
    if (word.size() == 1)
      Fail(Position, "'" + std::string(word) + "' is not one of the letters: use capital A to Z");
    Fail(Position, "unknown word '" + std::string(word) +
                       "': the functions are sqrt, abs, min, max, count, digit_sum and concat, "
                       "the tests is_prime, is_square, is_cube and is_triangular, and 'and' and "
                       "'or' join conditions");
  }

  // Whether the digits from here on run straight into a letter, as in 7L, which makes them part
  // of a number of letters and digits rather than a literal.
  bool DigitsBeforeALetter() const {
    std::size_t at = Position;
    while (at < Text.size() && IsDigit(Text[at])) ++at;
    return at < Text.size() && IsUpperCase(Text[at]);
  }

  // A run of letters and digits is a number whose digits are the letters' digits and the digits
  // written: ((B*10) + C)*10 + D, ((K*10) + 7)*10 + L in base 10. A first letter is a leading
  // digit, which puzzles usually keep from being 0.
  TValueNumber ParseRun() {
    TValueNumber value = 0;
    TFormula::TLetterRun run;
    const int base = Formula.RunBase;
    for (bool first = true; !AtEnd() && (IsUpperCase(Peek()) || IsDigit(Peek()));
         first = false, ++Position) {
      // The number so far times the base first, then this part, in the order that the same run
      // written out as arithmetic gives.
      const TValueNumber shifted =
          first ? 0 : Emit(TOperation::Multiply, value, EmitConstant(Base));
      TValueNumber part = 0;
      if (IsUpperCase(Peek())) {
        const auto letter = static_cast<std::uint8_t>(Peek() - 'A');
        Formula.LetterSet |= std::uint32_t{1} << letter;
        run.Parts.push_back(letter);
        part = letter;
      } else {
        const int digit = Peek() - '0';
        if (digit >= base)
          Fail(Position, "the digit " + std::to_string(digit) + " is no digit in base " +
                             std::to_string(base));
        run.Parts.push_back(static_cast<std::uint8_t>(TFormula::LiteralDigit + digit));
        TDecimalLiteral literal{std::string(1, Peek()), 0, static_cast<Extended>(digit)};
        Normalise(literal);
        part = EmitConstant(std::move(literal));
      }
      value = first ? part : Emit(TOperation::Add, shifted, part);
    }
    if (run.Parts.size() > 1) {
      if (run.Parts.front() < TFormula::LiteralDigit)
        Formula.LeadingLetterSet |= std::uint32_t{1} << run.Parts.front();
      run.Value = value;
      Formula.RunList.push_back(std::move(run));
    }
    return value;
  }

  // Digits with an optional fraction and exponent. The digits and the exponent are kept as read,
  // so the exact check takes the literal at its written value.
  TValueNumber ParseNumber() {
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
    literal.Exponent = std::clamp(literal.Exponent, -MaxWrittenExponent, MaxWrittenExponent);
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

  // Far beyond any exponent that matters, and far from overflowing once digits are counted in; a
  // literal's exponent is cut to it once they are, so that it reads back the same.
  static constexpr std::int64_t MaxWrittenExponent = std::int64_t{1} << 40;

  // Where a literal of the formula stands in the text.
  struct TWrittenLiteral {
    std::size_t Index, Start, End;
  };

  std::string_view Text;
  TDecimalLiteral Base;
  std::size_t Position = 0;
  int Nesting = 0;
  TFormula Formula;
  std::vector<TWrittenLiteral> WrittenLiterals;
};

TFormula TFormula::Parse(std::string_view text, int base) {
  if (base < 2 || base > 36) throw std::invalid_argument("a base is from 2 to 36");
  return TFormulaParser(text, base).Parse();
}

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

std::optional<TFormulaComparison> TFormula::AsComparison() const {
  if (Result < FirstResult) return std::nullopt;
  const TOperation operation = Program[Result - FirstResult].Operation;
  if (!IsComparison(operation)) return std::nullopt;
  TFormula difference;
  difference.Program = Program;
  difference.Program[Result - FirstResult].Operation = TOperation::Subtract;
  difference.LiteralList = LiteralList;
  difference.Result = Result;
  difference.RunBase = RunBase;
  difference.RunList = RunList;
  difference.LetterSet = LetterSet;
  difference.LeadingLetterSet = LeadingLetterSet;
  difference.Analyse();
  return TFormulaComparison{operation, std::move(difference)};
}

TFormula TFormula::Part(TValueNumber value) const {
  TFormula part;
  part.RunBase = RunBase;
  part.LiteralList = LiteralList;
  part.Result = value;
  const auto isTruth = [&](TOperation operation) {
    return IsComparison(operation) || IsNumberTest(operation) || operation == TOperation::And ||
           operation == TOperation::Or;
  };
  part.ResultKind = value >= FirstResult && isTruth(Program[value - FirstResult].Operation)
                        ? TValueKind::Truth
                        : TValueKind::Number;
  if (value >= FirstResult)
    part.Program.assign(Program.begin(), Program.begin() + (value - FirstResult + 1));
  // The letters that the value depends on, from it down through the operands.
  std::vector<bool> needed(value + 1, false);
  needed[value] = true;
  for (TValueNumber number = value; number >= FirstResult; --number) {
    if (!needed[number]) continue;
    const TInstruction& code = Program[number - FirstResult];
    if (code.Operation == TOperation::Constant) continue;
    needed[code.Left] = true;
    if (IsBinary(code.Operation)) needed[code.Right] = true;
  }
  for (int letter = 0; letter < LetterCount; ++letter)
    if (static_cast<TValueNumber>(letter) <= value && needed[static_cast<std::size_t>(letter)])
      part.LetterSet |= std::uint32_t{1} << letter;
  for (const TLetterRun& run : RunList)
    if (run.Value <= value && needed[run.Value]) {
      part.RunList.push_back(run);
      if (run.Parts.front() < LiteralDigit)
        part.LeadingLetterSet |= std::uint32_t{1} << run.Parts.front();
    }
  part.Analyse();
  return part;
}

void TFormula::Analyse() {
  // The highest letter each value depends on, -1 for none.
  std::vector<int> highestLetter(FirstResult + Program.size(), -1);
  for (int letter = 0; letter < LetterCount; ++letter)
    highestLetter[static_cast<std::size_t>(letter)] = letter;
  for (std::size_t k = 0; k < Program.size(); ++k) {
    const TInstruction& code = Program[k];
    const std::size_t result = FirstResult + k;
    int highest = -1;
    if (code.Operation != TOperation::Constant) highest = highestLetter[code.Left];
    if (IsBinary(code.Operation)) highest = std::max(highest, highestLetter[code.Right]);
    highestLetter[result] = highest;
    const TStep step{code, static_cast<TValueNumber>(result), static_cast<std::int8_t>(highest)};
    (highest < 0 ? Fixed : Dependent).push_back(step);
  }
  for (int letter = 0; letter < LetterCount; ++letter)
    if ((LetterSet >> letter & 1) != 0) UsedLetters.push_back(static_cast<std::uint8_t>(letter));
}

namespace {

// A whole nonzero value as Odd * 2^Shift with Odd odd, and its sign.
struct TWholeParts {
  bool Negative;
  std::uint64_t Odd;
  int Shift;
};

// Read from the bits, so that no floating-point flag is raised; nothing for a value that is not
// whole, zero, an infinity or a NaN.
std::optional<TWholeParts> WholePartsOf(Extended value) {
  const detail::ExtendedBits bits = detail::BitsOf(value);
  const int biased = bits.SignAndExponent & 0x7fff;
  if (biased == 0x7fff || bits.Significand == 0) return std::nullopt;
  // The significand's lowest bit is worth 2^scale; denormals share the smallest exponent.
  const int scale = (biased == 0 ? 1 : biased) - 16383 - 63;
  const int zeros = __builtin_ctzll(bits.Significand);
  if (scale + zeros < 0) return std::nullopt;
  return TWholeParts{(bits.SignAndExponent & 0x8000) != 0, bits.Significand >> zeros,
                     scale + zeros};
}

}  // namespace

bool IsOfKind(TOperation test, Extended value) {
  if (value == 0) return test != TOperation::IsPrime;
  const std::optional<TWholeParts> whole = WholePartsOf(value);
  if (!whole) return false;
  const auto [negative, odd, shift] = *whole;
  switch (test) {
    case TOperation::IsPrime:
      // Every value from 2^64 on is even.
      if (negative) return false;
      return shift == 0 ? IsPrimeInteger(odd) : odd == 1 && shift == 1;
    case TOperation::IsSquare:
      return !negative && shift % 2 == 0 && IsSquareInteger(odd);
    case TOperation::IsCube:
      return shift % 3 == 0 && IsCubeInteger(odd);
    case TOperation::IsTriangular: {
      // Of the two factors of 2x = k(k+1), the odd one divides odd, and the other is 1 from it,
      // so both are at most 2^64 and 2x is below 2^128.
      if (negative || 64 - __builtin_clzll(odd) + shift + 1 > 128) return false;
      return IsPronicInteger(TUnsigned128{odd} << (shift + 1));
    }
    default:
      return false;
  }
}

std::optional<TDigitTally> WholeDigitsOf(Extended value, int base) {
  if (value == 0) return TDigitTally{0, 1};
  const std::optional<TWholeParts> whole = WholePartsOf(value);
  if (!whole || whole->Negative) return std::nullopt;
  return DigitsOfShifted(whole->Odd, whole->Shift, base);
}

namespace {

bool HasDigits(Extended value) {
  if (value == 0) return true;
  const std::optional<TWholeParts> whole = WholePartsOf(value);
  return whole && !whole->Negative;
}

}  // namespace

std::optional<Extended> ConcatOfWhole(Extended x, Extended y, int base) {
  const std::optional<TDigitTally> digits = WholeDigitsOf(y, base);
  if (!digits || !HasDigits(x)) return std::nullopt;
  // 0 shifted is 0, however far: a power that overflows must not make a NaN of it.
  if (x == 0) return y;
  return x * Power(static_cast<Extended>(base), static_cast<Extended>(digits->Count)) + y;
}

Extended NoValueFrom(Extended x, Extended y) {
  if (std::isnan(x)) return x;
  if (std::isnan(y)) return y;
  volatile Extended zero = 0;
  return zero / zero;
}

template class TProgramEvaluator<TExtendedArithmetic>;

}  // namespace ninesum
