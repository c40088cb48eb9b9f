// Typed formulas: the language's precedence and forms, bit-identical built-in formulas, and
// every kind of syntax error with its position.
#include "formula/formula.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "search/search.h"

namespace ninesum {
namespace {

bool SameBits(Extended a, Extended b) { return std::memcmp(&a, &b, 10) == 0; }

// A to I = 1 to 9.
const TDigitValues Ascending = {1, 2, 3, 4, 5, 6, 7, 8, 9};

Extended EvaluateOnce(const std::string& text, const TDigitValues& digits) {
  const TFormula formula = TFormula::Parse(text);
  return TFormulaEvaluator(formula).Evaluate(digits);
}

struct ValueCase {
  std::string Name;
  std::string Formula;
  Extended Expected;
};

class FormulaValue : public testing::TestWithParam<ValueCase> {};

TEST_P(FormulaValue, EvaluatesAsWritten) {
  EXPECT_EQ(EvaluateOnce(GetParam().Formula, Ascending), GetParam().Expected) << GetParam().Formula;
}

INSTANTIATE_TEST_SUITE_P(
    Language, FormulaValue,
    testing::Values(
        ValueCase{"ProductBeforeSum", "A+B*C", 7}, ValueCase{"Parentheses", "(A+B)*C", 9},
        ValueCase{"SubtractionFromTheLeft", "I-C-B", 4},
        ValueCase{"DivisionFromTheLeft", "H/B/B", 2}, ValueCase{"PowerFromTheRight", "B^C^B", 512},
        ValueCase{"PowerBeforeProduct", "B*C^B", 18},
        ValueCase{"PowerBeforeUnaryMinus", "-B^B", -4}, ValueCase{"NegatedBase", "(-B)^C", -8},
        ValueCase{"NegativeExponent", "B^-A", 0.5L}, ValueCase{"MinusAfterOperator", "B*-C", -6},
        ValueCase{"DoubleMinus", "A--B", 3}, ValueCase{"LeadingMinus", "-A-B", -3},
        ValueCase{"NestedParentheses", "((A))", 1}, ValueCase{"TwoLetters", "BC", 23},
        ValueCase{"ThreeLetters", "ABC", 123}, ValueCase{"NineLetters", "IHGFEDCBA", 987654321},
        ValueCase{"LettersThenSum", "BC+D", 27}, ValueCase{"Integer", "2*A", 2},
        ValueCase{"Fraction", "0.5*B", 1}, ValueCase{"Exponent", "1e3", 1000},
        ValueCase{"SignedExponent", "2.5e+1", 25}, ValueCase{"InexactLiteral", "0.1", 0.1L},
        ValueCase{"NegativeExponentLiteral", "1e-3", 1e-3L}, ValueCase{"Spaces", "  A +\tB  ", 3},
        ValueCase{"TrailingEquals", "A+B=", 3}, ValueCase{"TrailingQuestion", "A+B = ?", 3},
        ValueCase{"LargePower", "D^C^B", 262144}),
    [](const testing::TestParamInfo<ValueCase>& info) { return info.param.Name; });

TEST(FormulaValue, FractionalExponentGoesThroughLogarithms) {
  EXPECT_TRUE(SameBits(EvaluateOnce("B^0.5", Ascending), Power(2, 0.5L)));
}

// The four captions as typed against the built-in formulas, for every assignment, through the
// search's own loop with the incremental evaluator and by full evaluation.
class CaptionFormula : public testing::TestWithParam<int> {};

TEST_P(CaptionFormula, IsBitIdenticalToTheBuiltInFormula) {
  const int button = GetParam();
  const TFormula formula = TFormula::Parse(ButtonCaptions[button - 1]);
  Extended (*const builtIn[])(const TDigitValues&) = {EvaluateButton1, EvaluateButton2,
                                                      EvaluateButton3, EvaluateButton4};
  TFormulaSearch search;
  TFormulaEvaluator full(formula);
  int assignments = 0, differences = 0;
  search.ForEachAssignment(TFormulaEvaluator(formula), [&](Extended value) {
    const Extended expected = builtIn[button - 1](search.DigitValues);
    differences +=
        !SameBits(value, expected) + !SameBits(full.Evaluate(search.DigitValues), expected);
    ++assignments;
  });
  EXPECT_EQ(assignments, 362880);
  EXPECT_EQ(differences, 0);
}

INSTANTIATE_TEST_SUITE_P(Buttons, CaptionFormula, testing::Values(1, 2, 3, 4),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string("Button").append(std::to_string(info.param));
                         });

TEST(FormulaEvaluator, AgreesWithFullEvaluationWhereDigitsAreUsedOutOfOrder) {
  const TFormula formula = TFormula::Parse("I/A - 2*(E+B)^C + 3 - HG/D");
  TFormulaSearch search;
  TFormulaEvaluator full(formula);
  int differences = 0;
  search.ForEachAssignment(TFormulaEvaluator(formula), [&](Extended value) {
    differences += !SameBits(value, full.Evaluate(search.DigitValues));
  });
  EXPECT_EQ(differences, 0);
}

TEST(FormulaEvaluator, HandlesAFormulaWithoutLetters) {
  const TFormula formula = TFormula::Parse("2^10 - 24");
  TFormulaEvaluator evaluate(formula);
  EXPECT_EQ(evaluate(Ascending, 0), 1000);
  EXPECT_EQ(evaluate(Ascending, 5), 1000);
}

struct ErrorCase {
  std::string Name;
  std::string Formula;
  std::size_t Position;
  std::string MessagePart;
};

class FormulaError : public testing::TestWithParam<ErrorCase> {};

TEST_P(FormulaError, NamesWhatWasExpectedWhere) {
  const ErrorCase& c = GetParam();
  try {
    TFormula::Parse(c.Formula);
    FAIL() << "parsed: " << c.Formula;
  } catch (const TFormulaSyntaxError& error) {
    EXPECT_EQ(error.Position, c.Position) << error.what();
    EXPECT_NE(std::string(error.what()).find(c.MessagePart), std::string::npos) << error.what();
  }
}

const std::string Deep(int levels) {
  return std::string(levels, '(') + "A" + std::string(levels, ')');
}

INSTANTIATE_TEST_SUITE_P(
    Syntax, FormulaError,
    testing::Values(ErrorCase{"Empty", "", 0, "empty"}, ErrorCase{"Blank", "   ", 3, "empty"},
                    ErrorCase{"OnlyEquals", "=?", 0, "empty"},
                    ErrorCase{"MissingOperand", "A+", 2, "expected a letter A to I"},
                    ErrorCase{"TwoOperators", "A+*B", 2, "expected a letter A to I"},
                    ErrorCase{"LetterOutsideTheRange", "A+J", 2, "'J' is not one of the letters"},
                    ErrorCase{"LowerCaseLetter", "a", 0, "'a' is not one of the letters"},
                    ErrorCase{"StrayExponentMarker", "Ae", 1, "'e' belongs to a number"},
                    ErrorCase{"OperandsSideBySide", "A B", 2, "not a product"},
                    ErrorCase{"NumberBeforeLetter", "2A", 1, "not a product"},
                    ErrorCase{"LetterBeforeNumber", "A2", 1, "not a product"},
                    ErrorCase{"OperandBeforeParenthesis", "A(B)", 1, "not a product"},
                    ErrorCase{"UnclosedParenthesis", "A+(B", 2, "never closed"},
                    ErrorCase{"UnclosedBeforeEquals", "(A=?", 0, "never closed"},
                    ErrorCase{"UnopenedParenthesis", "A)", 1, "has no '('"},
                    ErrorCase{"EmptyParentheses", "()", 1, "not ')'"},
                    ErrorCase{"StrayCharacter", "A#B", 1, "expected an operator"},
                    ErrorCase{"NonAsciiCharacter", "A\u00d7B", 1, "expected an operator"},
                    ErrorCase{"SomethingAfterEquals", "A=B", 2, "nothing may follow"},
                    ErrorCase{"SecondEquals", "A=?=?", 3, "nothing may follow"},
                    ErrorCase{"ExponentWithoutDigits", "1e", 2, "digits of the exponent"},
                    ErrorCase{"PointWithoutDigits", ".", 0, "at least one digit"},
                    ErrorCase{"NumberTooLarge", "A+1e5000", 2, "too large"},
                    ErrorCase{"TooLong", std::string(1001, 'A'), 1000, "too long"},
                    ErrorCase{"ParenthesesTooDeep", Deep(MaxNesting + 1), MaxNesting + 1,
                              "nests too deeply"},
                    ErrorCase{"SignsTooDeep", std::string(MaxNesting + 1, '-') + "A",
                              MaxNesting + 1, "nests too deeply"}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return info.param.Name; });

TEST(FormulaError, AcceptsNestingUpToTheLimit) {
  EXPECT_EQ(EvaluateOnce(Deep(MaxNesting), Ascending), 1);
  EXPECT_EQ(EvaluateOnce(std::string(MaxNesting, '-') + "A", Ascending), 1);
  std::string powers = "A";
  for (int k = 0; k < MaxNesting; ++k) powers += "^A";
  EXPECT_EQ(EvaluateOnce(powers, Ascending), 1);
}

}  // namespace
}  // namespace ninesum
