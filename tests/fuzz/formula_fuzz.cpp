// libFuzzer target: any text either parses into a formula or is refused with a position inside
// the text, and a formula that parses has these properties:
// - printed fully parenthesised and parsed again, it is the same program;
// - evaluated incrementally from assignment to assignment, it gives the bits of a full evaluation;
// - evaluated exactly, the 128-bit path with GMP behind it gives what plain GMP gives;
// - evaluated with error bounds, the exact value lies within the bound of the extended value, and a
//   verdict the bounds call known is the exact one;
// - a condition over a few letters, solved as a puzzle by setting one letter at a time, with
//   letters all different and sharing digits, gives what judging every assignment gives.
#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "exact/arithmetic.h"
#include "exact/bounds.h"
#include "exact/rational.h"
#include "formula/formula.h"
#include "puzzle/prune.h"
#include "puzzle/puzzle.h"
#include "rtl/fpu.h"
#include "search/group.h"
#include "search/grouped.h"
#include "search/lookup.h"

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
std::string ValueText(const TFormula& formula, TValueNumber value) {
  if (value < TFormula::FirstResult) return std::string(1, static_cast<char>('A' + value));
  const TInstruction& code = formula.Code()[value - TFormula::FirstResult];
  const auto binary = [&](const char* operation) {
    return "(" + ValueText(formula, code.Left) + operation + ValueText(formula, code.Right) + ")";
  };
  const auto function = [&](const char* name) {
    return std::string(name) + "(" + ValueText(formula, code.Left) + ")";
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
    case TOperation::Remainder:
      return binary("%");
    case TOperation::Power:
      return binary("^");
    case TOperation::Negate:
      return "(-" + ValueText(formula, code.Left) + ")";
    case TOperation::SquareRoot:
      return function("sqrt");
    case TOperation::Absolute:
      return function("abs");
    case TOperation::Minimum:
      return "min(" + ValueText(formula, code.Left) + "," + ValueText(formula, code.Right) + ")";
    case TOperation::Maximum:
      return "max(" + ValueText(formula, code.Left) + "," + ValueText(formula, code.Right) + ")";
    case TOperation::TruthValue:
      return function("count");
    case TOperation::DigitSum:
      return function("digit_sum");
    case TOperation::Concat:
      return "concat(" + ValueText(formula, code.Left) + "," + ValueText(formula, code.Right) + ")";
    case TOperation::IsPrime:
      return function("is_prime");
    case TOperation::IsSquare:
      return function("is_square");
    case TOperation::IsCube:
      return function("is_cube");
    case TOperation::IsTriangular:
      return function("is_triangular");
    case TOperation::Equal:
      return binary("=");
    case TOperation::NotEqual:
      return binary("<>");
    case TOperation::Less:
      return binary("<");
    case TOperation::LessOrEqual:
      return binary("<=");
    case TOperation::Greater:
      return binary(">");
    case TOperation::GreaterOrEqual:
      return binary(">=");
    case TOperation::And:
      return binary(" and ");
    case TOperation::Or:
      break;
  }
  return binary(" or ");
}

void CheckReadsBack(const TFormula& formula) {
  const std::string printed = ValueText(formula, formula.ResultValue());
  try {
    const TFormula again = TFormula::Parse(printed);
    if (again.Code() != formula.Code() || again.Literals() != formula.Literals() ||
        again.ResultValue() != formula.ResultValue() || again.Kind() != formula.Kind())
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
  static mpq_class Remainder(const mpq_class& a, const mpq_class& b) {
    const mpq_class quotient = a / b;
    mpz_class whole;
    mpz_tdiv_q(whole.get_mpz_t(), quotient.get_num_mpz_t(), quotient.get_den_mpz_t());
    return a - b * whole;
  }
  // Called only where the exact evaluation succeeded, so the root is rational.
  static mpq_class SquareRoot(const mpq_class& a) {
    mpq_class root;
    mpz_sqrt(root.get_num_mpz_t(), a.get_num_mpz_t());
    mpz_sqrt(root.get_den_mpz_t(), a.get_den_mpz_t());
    return root;
  }
  static mpq_class Absolute(const mpq_class& a) { return abs(a); }
  static mpq_class Minimum(const mpq_class& a, const mpq_class& b) { return b < a ? b : a; }
  static mpq_class Maximum(const mpq_class& a, const mpq_class& b) { return b > a ? b : a; }
  static mpq_class TruthValue(const mpq_class& truth) { return truth; }
  // Called only where the exact evaluation succeeded, so the numbers are whole and at least 0;
  // the digits as GMP writes them.
  static mpq_class DigitSum(const mpq_class& a, int base) {
    long sum = 0;
    for (const char digit : a.get_num().get_str(base))
      sum += digit <= '9' ? digit - '0' : digit - 'a' + 10;
    return sum;
  }
  static mpq_class Concat(const mpq_class& a, const mpq_class& b, int base) {
    const std::string left = a.get_num().get_str(base), right = b.get_num().get_str(base);
    return mpq_class(mpz_class(left == "0" ? right : left + right, base));
  }
  // GMP's Baillie–PSW test is certain below 2^64, as the exact test claims to be there.
  static mpq_class NumberTest(TOperation test, const mpq_class& a) {
    if (a.get_den() != 1) return 0;
    const mpz_class& whole = a.get_num();
    mpz_class root;
    switch (test) {
      case TOperation::IsPrime:
        return sgn(whole) > 0 && mpz_probab_prime_p(whole.get_mpz_t(), 30) != 0 ? 1 : 0;
      case TOperation::IsSquare:
        return sgn(whole) >= 0 && mpz_root(root.get_mpz_t(), whole.get_mpz_t(), 2) != 0 ? 1 : 0;
      case TOperation::IsCube:
        return mpz_root(root.get_mpz_t(), whole.get_mpz_t(), 3) != 0 ? 1 : 0;
      default: {
        // k(k+1)/2 for the k that the square root of 2x gives.
        if (sgn(whole) < 0) return 0;
        mpz_class twice = 2 * whole;
        mpz_sqrt(root.get_mpz_t(), twice.get_mpz_t());
        return root * (root + 1) == twice ? 1 : 0;
      }
    }
  }
  static mpq_class Compare(TOperation comparison, const mpq_class& a, const mpq_class& b) {
    return Holds(comparison, a, b) ? 1 : 0;
  }
  static mpq_class And(const mpq_class& a, const mpq_class& b) {
    return sgn(a) != 0 && sgn(b) != 0 ? 1 : 0;
  }
  static mpq_class Or(const mpq_class& a, const mpq_class& b) {
    return sgn(a) != 0 || sgn(b) != 0 ? 1 : 0;
  }
};

// The bounded value against the exact one, as the bounds promise.
void CheckBounds(const TFormula& formula, const TBounded& bounded, const TRational& exact) {
  if (!(bounded.Bound < std::numeric_limits<Extended>::infinity())) return;
  if (formula.Kind() == TValueKind::Truth) {
    if ((exact.IsZero() ? 0 : 1) != bounded.Value) Fail("a known verdict is the exact one");
    return;
  }
  const TRational distance = exact - TRational::FromExtended(bounded.Value);
  const TRational limit = TRational::FromExtended(bounded.Bound);
  if (distance > limit || -distance > limit) Fail("the exact value lies within the bound");
}

bool SameBits(Extended a, Extended b) { return std::memcmp(&a, &b, 10) == 0; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetFloatingPointMode();
  return 0;
}

// The fast way's group of six, looked up in tables, against a full evaluation of each of its
// orders: the same bits, for the first group and one that changes from the fourth digit on.
void CheckGroupedEvaluation(const TFormula& formula) {
  if ((formula.Letters() >> TLookupPlan::SearchLetters) != 0) return;
  TGroupedFormulaEvaluator grouped(formula);
  TFormulaEvaluator full(formula);
  ClearFloatingPointErrors();
  grouped.Tabulate();
  for (const auto& [picks, firstChanged] :
       {std::pair{TDigitPicks{1, 2, 3, 4, 5, 6, 7, 8, 9}, 0},
        std::pair{TDigitPicks{1, 2, 3, 9, 5, 4, 6, 7, 8}, 3}}) {
    TGroupedFormulaEvaluator::TGroupValues values;
    grouped.EvaluateGroup(picks, firstChanged, values);
    for (int order = 0; order < GroupSize; ++order) {
      TDigitValues digits;
      for (int k = 0; k < 6; ++k) digits[k] = picks[k];
      for (int k = 0; k < 3; ++k) digits[6 + k] = picks[6 + GroupOrders[order][k]];
      if (!SameBits(values[order], full.Evaluate(digits)))
        Fail("the grouped evaluation gives the bits of a full one");
    }
  }
  ClearFloatingPointErrors();
}

// The counts and solutions that a caller sees.
struct TSolvedPuzzle {
  TSolveReport Report;
  std::vector<TLetterValues> Solutions;
};

template <class Solve>
TSolvedPuzzle SolvedBy(Solve solve, const TPuzzle& puzzle, const TAssignmentSpace& space) {
  TSolvedPuzzle solved;
  solved.Report = solve(puzzle, space, [&](const TLetterValues& values, const TAnswerValues*) {
    solved.Solutions.push_back(values);
  });
  return solved;
}

void CheckPruning(const TFormula& condition) {
  if (condition.Kind() != TValueKind::Truth || __builtin_popcount(condition.Letters()) > 4) return;
  TPuzzle puzzle;
  puzzle.Conditions.push_back(condition);
  for (const TDistinctRule& rule : {TDistinctRule::All(), TDistinctRule::Within({})}) {
    const TAssignmentSpace space = PuzzleSpace(puzzle, {0, 1, 2, 3, 4}, false, rule);
    const TSolvedPuzzle pruned = SolvedBy(
        [](const TPuzzle& p, const TAssignmentSpace& s, const TSolutionVisit& visit) {
          std::optional<TSolveReport> report = SolveByPruning(p, s, visit, {});
          return report ? *report : SolveOneByOne(p, s, visit);
        },
        puzzle, space);
    const TSolvedPuzzle each = SolvedBy(
        [](const TPuzzle& p, const TAssignmentSpace& s, const TSolutionVisit& visit) {
          return SolveOneByOne(p, s, visit);
        },
        puzzle, space);
    const TSolveReport &a = pruned.Report, &b = each.Report;
    if (pruned.Solutions != each.Solutions || a.Assignments != b.Assignments ||
        a.PlainSolutions != b.PlainSolutions || a.MissedByPlain != b.MissedByPlain ||
        a.AcceptedByPlain != b.AcceptedByPlain || a.FirstDisagreement != b.FirstDisagreement ||
        a.SkippedForDivisionByZero != b.SkippedForDivisionByZero ||
        a.SkippedForNegativeRoot != b.SkippedForNegativeRoot ||
        a.SkippedForNotWholeDigits != b.SkippedForNotWholeDigits ||
        a.DecidedByPlainForIrrationalRoot != b.DecidedByPlainForIrrationalRoot ||
        a.DecidedByPlainForPower != b.DecidedByPlainForPower ||
        a.DecidedByPlainForSize != b.DecidedByPlainForSize ||
        a.FirstDecidedByPlain != b.FirstDecidedByPlain)
      Fail("setting one letter at a time gives what judging every assignment gives");
  }
}

// The digits that a '?' stands for here.
const TWildcardDigits SmallDigits{{0, 1, 2, 3, 4}, false};

bool IsRunCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '?'; }

// A condition with a '?' or two holds where the same text with some digits in their place does:
// its solutions are those of all the texts together.
void CheckChosenDigits(std::string_view text, const TFormula& condition) {
  // A closing "=?" is no digit of its own: it is one where the text reads the same with a
  // closing '=' alone.
  std::string own(text);
  const std::size_t last = own.find_last_not_of(" \t");
  if (last != std::string::npos && own[last] == '?') {
    std::string closed = own;
    closed[last] = ' ';
    try {
      if (TFormula::Parse(closed, 10, &SmallDigits).Code() == condition.Code()) own = closed;
    } catch (const TFormulaSyntaxError&) {
    }
  }
  text = own;
  std::vector<std::size_t> sites;
  for (std::size_t at = 0; at < text.size(); ++at)
    if (text[at] == '?') sites.push_back(at);
  if (sites.empty() || sites.size() > 2 || condition.Kind() != TValueKind::Truth ||
      __builtin_popcount(condition.Letters()) > 4)
    return;
  // A text that reads without digits of their own ends in a closing '=?'.
  try {
    TFormula::Parse(text);
    return;
  } catch (const TFormulaSyntaxError&) {
  }
  TPuzzle puzzle;
  puzzle.Conditions.push_back(condition);
  const TAssignmentSpace space = PuzzleSpace(puzzle, SmallDigits.Digits, false);
  std::set<TLetterValues> expected;
  std::vector<std::size_t> choice(sites.size(), 0);
  for (;;) {
    std::string chosen(text);
    bool allowed = true;
    for (std::size_t k = 0; k < sites.size(); ++k) {
      const std::size_t at = sites[k];
      const bool leading = (at == 0 || !IsRunCharacter(text[at - 1])) && at + 1 < text.size() &&
                           IsRunCharacter(text[at + 1]);
      allowed = allowed && !(leading && choice[k] == 0);
      chosen[at] = static_cast<char>('0' + SmallDigits.Digits[choice[k]]);
    }
    if (allowed) {
      TPuzzle one;
      try {
        one.Conditions.push_back(TFormula::Parse(chosen));
      } catch (const TFormulaSyntaxError&) {
        Fail("a condition with digits for its '?'s parses");
      }
      if (one.Conditions[0].Kind() != TValueKind::Truth) Fail("digits for '?'s keep a condition");
      SolveOneByOne(one, space, [&](const TLetterValues& values, const TAnswerValues*) {
        expected.insert(values);
      });
    }
    std::size_t k = 0;
    while (k < sites.size() && ++choice[k] == SmallDigits.Digits.size()) choice[k++] = 0;
    if (k == sites.size()) break;
  }
  std::set<TLetterValues> found;
  SolveOneByOne(puzzle, space, [&](const TLetterValues& values, const TAnswerValues*) {
    found.insert(values);
  });
  if (found != expected) Fail("a condition with '?' holds where some digits in their place make it hold");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TFormula formula;
  try {
    formula = TFormula::Parse(text, 10, &SmallDigits);
  } catch (const TFormulaSyntaxError& error) {
    if (error.Position > size) Fail("an error's position lies inside the text");
    return 0;
  }
  // Choices of digits for '?'s share what depends on none, which printing writes out anew.
  if (text.find('?') == std::string_view::npos) CheckReadsBack(formula);
  CheckChosenDigits(text, formula);
  CheckGroupedEvaluation(formula);
  CheckPruning(formula);

  TFormulaEvaluator incremental(formula), full(formula);
  TBoundedEvaluator bounded(formula);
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
    const TBounded withBound = bounded.Evaluate(digits);
    try {
      const TRational& value = exact->Evaluate(digits);
      CheckBounds(formula, withBound, value);
      TProgramEvaluator<TGmpArithmetic> plain(formula);
      if (value.ToString() != plain.Evaluate(digits).get_str())
        Fail("the exact evaluation gives what plain GMP gives");
    } catch (const TExactDivisionByZero&) {
    } catch (const TExactTooLarge&) {
    } catch (const TNotRational&) {
    } catch (const TIrrational&) {
    } catch (const TExactInvalid&) {
    } catch (const TNotWholeDigits&) {
    }
  }
  ClearFloatingPointErrors();
  return 0;
}
