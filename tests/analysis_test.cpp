// The analyses of a formula over all its assignments at once: where extended arithmetic is exact,
// where exact values stay within the limit, and over which letters and digits.
#include "exact/analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "exact/arithmetic.h"
#include "exact/rational.h"

namespace ninesum {
namespace {

constexpr TLetterRange AToJOverZeroToNine{(1u << 10) - 1, 0, 9};

struct TAnalysisCase {
  std::string Name;
  std::string Formula;
  TLetterRange Letters;
  bool Exact;
  bool SizeWithinLimit;
};

class Analysis : public testing::TestWithParam<TAnalysisCase> {};

TEST_P(Analysis, DecidesAsWorkedOutByHand) {
  const TAnalysisCase& c = GetParam();
  const TFormula formula = TFormula::Parse(c.Formula);
  EXPECT_EQ(ComputesExactly(formula, c.Letters), c.Exact);
  EXPECT_EQ(ExactSizeWithinLimit(formula, c.Letters).has_value(), c.SizeWithinLimit);
}

INSTANTIATE_TEST_SUITE_P(
    Formulas, Analysis,
    testing::Values(
        TAnalysisCase{"Alphametic", "SEND + MORE = MONEY", AToJOverZeroToNine, true, true},
        TAnalysisCase{"Quotient", "A/B = C", NineLetterRange, false, true},
        TAnalysisCase{"RemainderByWhatMayBeZero", "A % B = 1", AToJOverZeroToNine, false, true},
        TAnalysisCase{"RemainderByNoZero", "A % B = 1", NineLetterRange, true, true},
        TAnalysisCase{"NegatedRemainderOfAbsolute", "-(abs(A - B) % C) < D", NineLetterRange, true,
                      true},
        // 9,876,543,210 squared is beyond 2^62.
        TAnalysisCase{"ProductBeyondTwoTo62", "ABCDEFGHIJ * ABCDEFGHIJ > 1", AToJOverZeroToNine,
                      false, true},
        TAnalysisCase{"LiteralNotWhole", "0.5 * A = B", NineLetterRange, false, true},
        TAnalysisCase{"SquareRootInsideAComparison", "sqrt(A) < B", NineLetterRange, false, false},
        TAnalysisCase{"SmallPower", "A^B = C", NineLetterRange, false, true},
        // 4 bits of a base to the power 987,654,321 is far beyond a million bits.
        TAnalysisCase{"PowerBeyondTheLimit", "A^ABCDEFGHI > 0", NineLetterRange, false, false},
        TAnalysisCase{"LiteralBeyondTheLimit", "1e-400000 * A < B", NineLetterRange, false,
                      false},
        // A test's truth is as exact as its number, and joins conditions as a comparison does.
        TAnalysisCase{"TestOfAWholeNumber", "is_prime(ABC) and A < B", NineLetterRange, true, true},
        TAnalysisCase{"TestOfAQuotient", "is_square(A/B)", NineLetterRange, false, true},
        TAnalysisCase{"TestOfARoot", "is_cube(sqrt(A))", NineLetterRange, false, false},
        TAnalysisCase{"TestOfAProductBeyondTwoTo62", "is_triangular(ABCDEFGHIJ * ABCDEFGHIJ)",
                      AToJOverZeroToNine, false, true},
        // The smaller and larger of values are as exact as both, and a count as its conditions.
        TAnalysisCase{"SmallerOfWholeNumbers", "min(ABC, D*E) + max(F, G - H) = I", NineLetterRange,
                      true, true},
        TAnalysisCase{"LargerOfAQuotient", "max(A/B, C) = D", NineLetterRange, false, true},
        TAnalysisCase{"SmallerBeyondTwoTo62", "min(ABCDEFGHIJ * ABCDEFGHIJ, A) > 0",
                      AToJOverZeroToNine, false, true},
        TAnalysisCase{"CountOfExactConditions", "count(A < B, is_prime(CD), E = F) = G",
                      NineLetterRange, true, true},
        TAnalysisCase{"CountOfARoot", "count(sqrt(A) < B, C = D) = 1", NineLetterRange, false,
                      false},
        // Digits of whole numbers are exact; a value that may have none is not.
        TAnalysisCase{"DigitsOfWholeNumbers", "digit_sum(ABCDEFGHI) = concat(A, B, C) % D",
                      NineLetterRange, true, true},
        TAnalysisCase{"DigitSumOfWhatMayBeNegative", "digit_sum(A - B) = 1", NineLetterRange,
                      false, true},
        TAnalysisCase{"ConcatOfAQuotient", "concat(A/B, C) = 12", NineLetterRange, false, true},
        TAnalysisCase{"ConcatBeyondTwoTo62", "concat(ABCDEFGHIJ, ABCDEFGHIJ) > 1",
                      AToJOverZeroToNine, false, true},
        TAnalysisCase{"DigitSumOfARoot", "digit_sum(sqrt(A)) = 1", NineLetterRange, false,
                      false}),
    [](const testing::TestParamInfo<TAnalysisCase>& info) { return info.param.Name; });

TEST(Analysis, LetsOnlyTheGivenLettersRangeOverTheGivenDigits) {
  const TFormula formula = TFormula::Parse("1/(A-5)");
  EXPECT_TRUE(std::isinf(UniformBound(formula, NineLetterRange)));
  EXPECT_TRUE(std::isfinite(UniformBound(formula, {1u, 1, 4})));
  // J is 0 where only A to I are given digits.
  EXPECT_TRUE(std::isinf(UniformBound(TFormula::Parse("B/J"), NineLetterRange)));
  EXPECT_TRUE(std::isfinite(UniformBound(TFormula::Parse("B/J"), {(1u << 10) - 1, 1, 9})));
  EXPECT_FALSE(ComputesExactly(TFormula::Parse("A % (B - 3) = 1"), {3u, 1, 9}));
  EXPECT_TRUE(ComputesExactly(TFormula::Parse("A % (B - 3) = 1"), {3u, 4, 9}));
}

// Either side's bound bounds the side chosen; a side without a bound leaves none.
TEST(Analysis, BoundsTheSmallerAndLargerOfBoundedValues) {
  EXPECT_TRUE(std::isfinite(UniformBound(TFormula::Parse("min(A/3, B/7) + max(C, D/9)"),
                                         NineLetterRange)));
  EXPECT_EQ(UniformBound(TFormula::Parse("max(A*B, C) - min(D, E)"), NineLetterRange), 0);
  EXPECT_TRUE(std::isinf(UniformBound(TFormula::Parse("max(A, 1/(B-5))"), NineLetterRange)));
}

// At every assignment of four letters to 0 to 9: where the analysis calls a formula exact, its
// extended value is the exact one, and the exact one is within the size the analysis gives.
TEST(Analysis, HoldsForDigitsAtEveryAssignment) {
  constexpr TLetterRange FourLetters{0xfu, 0, 9};
  for (const char* text : {"digit_sum(ABCD) + concat(A, B, C)", "concat(AB, CD, A) - digit_sum(D)",
                           "concat(A, 0, B*C) * concat(D, D) + digit_sum(concat(A, B, C, D))"}) {
    const TFormula formula = TFormula::Parse(text);
    ASSERT_TRUE(ComputesExactly(formula, FourLetters)) << text;
    const std::optional<TExactSize> size = ExactSizeWithinLimit(formula, FourLetters);
    ASSERT_TRUE(size) << text;
    TFormulaEvaluator extended(formula);
    TExactEvaluator exact(formula);
    TLetterValues letters{};
    for (int digits = 0; digits < 10000; ++digits) {
      for (int k = 0, rest = digits; k < 4; ++k, rest /= 10) letters[k] = rest % 10;
      const TRational value = exact.Evaluate(letters);
      ASSERT_EQ(TRational::FromExtended(extended.Evaluate(letters)), value) << text << digits;
      const TRational magnitude = value.IsNegative() ? -value : value;
      ASSERT_LE(magnitude, TRational::FromExtended(size->Magnitude)) << text << digits;
      ASSERT_LT(magnitude, TRational::FromInteger(2).RaisedTo(
                               TRational::FromInteger(static_cast<long long>(size->Numerator))));
    }
  }
}

}  // namespace
}  // namespace ninesum
