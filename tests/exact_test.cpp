// Exact rational arithmetic and the exact check beside the extended search.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "search/formulas.h"
#include "exact/check.h"
#include "exact/rational.h"

namespace ninesum {
namespace {

TRational Int(long long value) { return TRational::FromInteger(value); }
TRational Decimal(const char* literal) { return TRational::FromDecimal(literal); }
TRational TwoTo(int power) { return Int(2).RaisedTo(Int(power)); }

class NullList : public TResultList {
 public:
  void Clear() override {}
  bool Add(const std::string&) override { return true; }
};

TEST(Rational, ComputesExactly) {
  EXPECT_EQ((Int(1) / Int(3) + Int(1) / Int(6)).ToString(), "1/2");
  EXPECT_EQ((Int(2) / Int(3)).RaisedTo(Int(-3)).ToString(), "27/8");
  EXPECT_EQ((-(Int(7) / Int(4))).ToString(), "-7/4");
  EXPECT_EQ((Int(3) - Int(10)).ToString(), "-7");
  EXPECT_TRUE((Int(6) / Int(3)).IsWhole()) << "whole before it is reduced";
  EXPECT_FALSE((Int(7) / Int(2)).IsWhole());
  EXPECT_TRUE(Int(-1) / Int(3) < Int(0));
  EXPECT_EQ(Int(1) / Int(-2), Int(-1) / Int(2));
}

TEST(Rational, OverflowGoesToGmpAndComesBack) {
  const TRational big = TwoTo(100) * TwoTo(100);
  EXPECT_FALSE(big.IsSmall());
  EXPECT_EQ(big.ToString(), "1606938044258990275541962092341162602522202993782792835301376");
  const TRational back = big / TwoTo(150);
  EXPECT_TRUE(back.IsSmall());
  EXPECT_EQ(back, TwoTo(50));
  EXPECT_EQ((big + Int(1) - big).ToString(), "1");
  EXPECT_EQ(Int(3).RaisedTo(Int(100)).ToString(),
            "515377520732011331036461129765621272702107522001");
}

TEST(Rational, ReadsDecimalLiteralsExactly) {
  EXPECT_EQ(Decimal("0.1"), Int(1) / Int(10));
  EXPECT_EQ(Decimal("2.5e-3"), Int(1) / Int(400));
  EXPECT_EQ(Decimal("1e3"), Int(1000));
  EXPECT_EQ(Decimal("1.5e1"), Int(15));
  EXPECT_EQ(Decimal("1e-40").ToString(), "1/" + std::string("1") + std::string(40, '0'));
}

TEST(Rational, ReadsExtendedValuesExactly) {
  EXPECT_EQ(TRational::FromExtended(0.5L), Int(1) / Int(2));
  EXPECT_EQ(TRational::FromExtended(-12.0L), Int(-12));
  EXPECT_FALSE(TRational::FromExtended(0.1L) == Decimal("0.1"));
  EXPECT_EQ(TRational::FromExtended(6.0L - 0x1p-61L), Int(6) - Int(1) / TwoTo(61));
  EXPECT_EQ(TRational::FromExtended(std::numeric_limits<Extended>::denorm_min()),
            Int(1) / TwoTo(16445));
  EXPECT_TRUE(TRational::FromExtended(std::numeric_limits<Extended>::max()).IsWhole());
}

TEST(Rational, RefusesWhatCannotBeDoneExactly) {
  EXPECT_THROW(Int(1) / Int(0), TExactDivisionByZero);
  EXPECT_THROW(Int(0).RaisedTo(Int(-1)), TExactDivisionByZero);
  EXPECT_THROW(Int(2).RaisedTo(TwoTo(40)), TExactTooLarge);
  EXPECT_EQ(Int(-1).RaisedTo(TwoTo(200) + Int(1)), Int(-1)) << "1 and -1 stay small";
  EXPECT_EQ(Int(0).RaisedTo(Int(0)), Int(1));
}

struct CheckCase {
  int Button;
  long ExactlyWhole, Missed;
};

class ButtonCheck : public testing::TestWithParam<CheckCase> {};

TEST_P(ButtonCheck, CountsMissesAndAgreesWithTheList) {
  const TFormula formula = TFormula::Parse(ButtonCaptions[GetParam().Button - 1]);
  TFormulaSearch search;
  NullList list;
  const TExactReport report = RunExactCheck(formula, search, list);
  // With the built-in formula giving the extended values, everything is the same.
  const TExactReport builtIn = WithButtonFormula(GetParam().Button, [&](auto evaluate) {
    return RunExactCheck(formula, evaluate, search, list);
  });
  EXPECT_EQ(builtIn.Missed, report.Missed);
  EXPECT_EQ(builtIn.ExactlyWhole, report.ExactlyWhole);
  EXPECT_EQ(builtIn.ExtendedList, report.ExtendedList);
  EXPECT_EQ(report.Assignments, 362880);
  EXPECT_EQ(report.Missed, GetParam().Missed);
  EXPECT_EQ(report.FalselyAccepted, 0);
  EXPECT_EQ(report.MissesBelowBest, 0);
  EXPECT_EQ(report.ExactlyWhole, report.PassingTest + report.Missed);
  EXPECT_TRUE(report.ListsAgree());
  EXPECT_EQ(report.FirstMiss.has_value(), GetParam().Missed > 0);
}

INSTANTIATE_TEST_SUITE_P(Buttons, ButtonCheck,
                         testing::Values(CheckCase{1, 6, 0}, CheckCase{2, 336, 0},
                                         CheckCase{3, 16896, 396}, CheckCase{4, 1200, 0}),
                         [](const testing::TestParamInfo<CheckCase>& info) {
                           return std::string("Button").append(std::to_string(info.param.Button));
                         });

TEST(ExactCheck, FindsTheKnownMissOfTheThirdFormula) {
  const TFormula formula = TFormula::Parse(ButtonCaptions[2]);
  TExactEvaluator exact(formula);
  const TDigitValues digits = {1, 4, 8, 7, 9, 3, 5, 6, 2};
  EXPECT_EQ(exact(digits, 0), Int(6));
  EXPECT_FALSE(PassesWholeTest(EvaluateButton3(digits)));
}

TEST(ExactCheck, UsesGmpWhereValuesOutgrow128Bits) {
  // Exactly ABCDEFGHI for every assignment; the fifth power is far beyond 2^128.
  const TFormula formula = TFormula::Parse("ABCDEFGHI^5/ABCDEFGHI^4");
  TExactEvaluator exact(formula);
  const TDigitValues digits = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(exact(digits, 0), Int(123456789));
  TFormulaSearch search;
  NullList list;
  const TExactReport report = RunExactCheck(formula, search, list);
  EXPECT_EQ(report.ExactlyWhole, 362880);
  EXPECT_GT(report.Missed, 0);
  EXPECT_EQ(report.FirstMiss->ExactValue, "123456789");
}

TEST(ExactCheck, ReportsAListThatExactArithmeticWouldNotGive) {
  // The extended sum loses the 1e-20, so whole values pass that are not whole at all.
  const TFormula formula = TFormula::Parse("(A/B)*C+(D/E)*F+(G/H)*I-1e-20");
  TFormulaSearch search;
  NullList list;
  const TExactReport report = RunExactCheck(formula, search, list);
  EXPECT_EQ(report.ExactlyWhole, 0);
  EXPECT_GT(report.FalselyAccepted, 0);
  EXPECT_FALSE(report.ListsAgree());
  EXPECT_EQ(report.ExtendedList.size(), 5u);
  EXPECT_TRUE(report.ExactList.empty());
}

TEST(ExactCheck, RefusesFormulasThatAreNotRational) {
  const auto prepare = [](const char* text) {
    const TFormula formula = TFormula::Parse(text);
    TExactEvaluator exact(formula);
  };
  for (const char* text : {"(A-B)^0.5", "A^(B/C)", "A^-(B/C)", "A^(B-C)^(D-E)"})
    EXPECT_THROW(prepare(text), TNotRational) << text;
  for (const char* text : {"A^(B-C)", "A^2.0", "A^1.5e1", "A^(B^C)", "(A/B)^C", "A^-B"})
    EXPECT_NO_THROW(prepare(text)) << text;
}

TEST(ExactCheck, StopsOnAnExactDivisionByZeroThatRoundingHid) {
  // 0.3 - 0.1 - 0.2 is 2^-65 in extended arithmetic, and 0 exactly.
  const TFormula formula = TFormula::Parse("A/(0.3-0.1-0.2)");
  TFormulaSearch search;
  NullList list;
  EXPECT_THROW(RunExactCheck(formula, search, list), TExactDivisionByZero);
  EXPECT_EQ(search.DigitValues[0], 1);
}

}  // namespace
}  // namespace ninesum
