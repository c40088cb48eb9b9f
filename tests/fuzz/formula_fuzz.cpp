// libFuzzer target: any text either parses into a formula or is refused with a position inside
// the text, and a formula that parses has these properties:
// - printed fully parenthesised and parsed again, it is the same program;
// - evaluated incrementally from assignment to assignment, it gives the bits of a full evaluation;
// - evaluated exactly, the 128-bit path with GMP behind it gives what plain GMP gives.
#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "exact/check.h"
#include "exact/rational.h"
#include "formula/formula.h"
#include "rtl/fpu.h"

namespace {

using namespace ninesum;

[[noreturn]] void Fail(const char* property) {
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

std::string LiteralText(const TDecimalLiteral& literal) {
  if (literal.Significand.empty()) return "0";
  return literal.Significand + "e" + std::to_string(literal.Exponent);
}

// The value as text, every operation in parentheses, so that it reads back to the same program.
std::string ValueText(const TFormula& formula, std::uint16_t value) {
  if (value < TFormula::FirstResult) return std::string(1, static_cast<char>('A' + value));
  const TInstruction& code = formula.Code()[value - TFormula::FirstResult];
  const auto binary = [&](const char* operation) {
    return "(" + ValueText(formula, code.Left) + operation + ValueText(formula, code.Right) + ")";
  };
  switch (code.Operation) {
    case TOperation::Constant:
      return LiteralText(formula.Literals()[code.Left]);
    case TOperation::Add:
      return binary("+");
    case TOperation::Subtract:
      return binary("-");
    case TOperation::Multiply:
      return binary("*");
    case TOperation::Divide:
      return binary("/");
    case TOperation::Power:
      return binary("^");
    case TOperation::Negate:
      break;
  }
  return "(-" + ValueText(formula, code.Left) + ")";
}

void CheckReadsBack(const TFormula& formula) {
  const std::string printed = ValueText(formula, formula.ResultValue());
  try {
    const TFormula again = TFormula::Parse(printed);
    if (again.Code() != formula.Code() || again.Literals() != formula.Literals() ||
        again.ResultValue() != formula.ResultValue())
      Fail("parse, print, parse gives the same program");
  } catch (const TFormulaSyntaxError& error) {
    // The parentheses may take the printed text past the limits of length and nesting.
    const std::string_view message = error.what();
    if (message.find("too long") == std::string_view::npos &&
        message.find("nests too deeply") == std::string_view::npos)
      Fail("the printed formula parses");
  }
}

// Rational arithmetic in GMP alone, for the exact evaluation to be compared with.
struct TGmpArithmetic {
  using TNumber = mpq_class;
  static mpq_class Literal(const TDecimalLiteral& literal) {
    if (literal.Significand.empty()) return 0;
    mpz_class scale;
    const auto magnitude = static_cast<unsigned long>(std::llabs(literal.Exponent));
    mpz_ui_pow_ui(scale.get_mpz_t(), 10, magnitude);
    const mpz_class digits(literal.Significand, 10);
    mpq_class value = literal.Exponent >= 0 ? mpq_class(digits * scale) : mpq_class(digits, scale);
    value.canonicalize();
    return value;
  }
  static mpq_class Digit(Extended digit) { return mpq_class(static_cast<long>(digit)); }
  // Called only where the exact evaluation of the same values succeeded, so the exponent is whole
  // and the power within reach.
  static mpq_class Power(const mpq_class& base, const mpq_class& exponent) {
    const mpz_class& power = exponent.get_num();
    if (sgn(power) == 0) return 1;
    if (sgn(base) == 0) return 0;
    if (abs(base.get_num()) == 1 && base.get_den() == 1)
      return sgn(base) < 0 && mpz_odd_p(power.get_mpz_t()) ? -1 : 1;
    const unsigned long magnitude = mpz_class(abs(power)).get_ui();
    mpq_class result;
    mpz_pow_ui(result.get_num_mpz_t(), base.get_num_mpz_t(), magnitude);
    mpz_pow_ui(result.get_den_mpz_t(), base.get_den_mpz_t(), magnitude);
    result.canonicalize();
    if (sgn(power) < 0) result = 1 / result;
    return result;
  }
};

bool SameBits(Extended a, Extended b) { return std::memcmp(&a, &b, 10) == 0; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetFloatingPointMode();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TFormula formula;
  try {
    formula = TFormula::Parse(text);
  } catch (const TFormulaSyntaxError& error) {
    if (error.Position > size) Fail("an error's position lies inside the text");
    return 0;
  }
  CheckReadsBack(formula);

  TFormulaEvaluator incremental(formula), full(formula);
  std::optional<TExactEvaluator> exact;
  try {
    exact.emplace(formula);
  } catch (const TExactTooLarge&) {
  }
  TDigitValues digits = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  // A few assignments, each differing from the one before from some digit on.
  for (int firstChanged : {0, 7, 3, 8, 0, 5}) {
    for (int k = firstChanged; k < 9; ++k) digits[k] = 10 - digits[k];
    ClearFloatingPointErrors();
    if (!SameBits(incremental(digits, firstChanged), full.Evaluate(digits)))
      Fail("the incremental evaluation gives the bits of a full one");
    if (!exact) continue;
    try {
      const std::string value = exact->Evaluate(digits).ToString();
      TProgramEvaluator<TGmpArithmetic> plain(formula);
      if (value != plain.Evaluate(digits).get_str())
        Fail("the exact evaluation gives what plain GMP gives");
    } catch (const TExactDivisionByZero&) {
    } catch (const TExactTooLarge&) {
    } catch (const TNotRational&) {
    }
  }
  ClearFloatingPointErrors();
  return 0;
}
