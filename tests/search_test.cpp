// The four buttons' searches, line for line, and how a search stops on an error.
#include "search/search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace ninesum {
namespace {

using Lines = std::vector<std::string>;

// A list that keeps its lines, and refuses every line after the first `capacity`.
class RecordingList : public TResultList {
 public:
  explicit RecordingList(std::size_t capacity = 1000) : Capacity(capacity) {}
  void Clear() override {
    Items.clear();
    ++Clears;
  }
  bool Add(const std::string& line) override {
    if (Items.size() >= Capacity) return false;
    Items.push_back(line);
    return true;
  }
  Lines Items;
  int Clears = 0;

 private:
  std::size_t Capacity;
};

struct ButtonCase {
  int Button;
  Lines Expected;
};

const ButtonCase ButtonLists[] = {
    {1, {"f(5,3,4,7,6,8,9,1,2)=1"}},
    {2, {"f(1,3,6,5,8,9,7,2,4)=1"}},
    {3,
     {"f(1,2,3,5,4,7,6,8,9)=17", "f(1,2,4,3,9,5,7,6,8)=13", "f(1,2,4,3,9,7,5,6,8)=11",
      "f(1,2,5,3,9,6,4,8,7)=8", "f(1,4,5,2,8,7,3,9,6)=5"}},
    {4,
     {"f(2,1,5,6,3,7,8,4,9)=672", "f(2,1,6,8,4,7,9,3,5)=435", "f(4,2,7,5,8,1,9,6,3)=132",
      "f(5,9,1,7,3,2,8,4,6)=70"}},
};

class ButtonSearch : public testing::TestWithParam<ButtonCase> {};

TEST_P(ButtonSearch, ListsEveryNewSmallestWholeValue) {
  TFormulaSearch search;
  RecordingList list;
  search.RunButton(GetParam().Button, list);
  EXPECT_EQ(list.Items, GetParam().Expected);
  EXPECT_EQ(list.Clears, 1);
}

TEST_P(ButtonSearch, GivesTheSameListWhenRunAgain) {
  TFormulaSearch search;
  RecordingList list;
  search.RunButton(GetParam().Button, list);
  search.RunButton(GetParam().Button, list);
  EXPECT_EQ(list.Items, GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Buttons, ButtonSearch, testing::ValuesIn(ButtonLists),
                         [](const testing::TestParamInfo<ButtonCase>& info) {
                           return "Button" + std::to_string(info.param.Button);
                         });

TEST(FormulaSearch, SwitchingButtonsReplacesTheList) {
  TFormulaSearch search;
  RecordingList list;
  search.RunButton(4, list);
  search.RunButton(1, list);
  EXPECT_EQ(list.Items, ButtonLists[0].Expected);
}

TEST(FormulaSearch, RejectsAButtonThatDoesNotExist) {
  TFormulaSearch search;
  RecordingList list;
  EXPECT_THROW(search.RunButton(5, list), std::invalid_argument);
}

TEST(FormulaSearch, MissesAValueThatRoundingMovedOffItsWholeNumber) {
  // Exactly 1/4*8 + 7/9*3 + 5/6*2 = 6, but the extended value is one unit in the last place low.
  const TDigitValues digits = {1, 4, 8, 7, 9, 3, 5, 6, 2};
  const Extended value = EvaluateButton3(digits);
  EXPECT_EQ(value, 6.0L - 0x1p-61L);
  EXPECT_FALSE(PassesWholeTest(value));
}

// The test as defined: |x - integral part of x| < IntegerTolerance.
bool PassesByDefinition(Extended value) {
  return std::fabs(value - IntegralPart(value)) < IntegerTolerance;
}

TEST(WholeTest, AgreesWithItsDefinition) {
  std::vector<Extended> values = {0.0L,
                                  -0.0L,
                                  1e-33L,
                                  -1e-33L,
                                  1e-32L,
                                  2e-32L,
                                  0.5L,
                                  1.0L,
                                  -7.0L,
                                  6.0L - 0x1p-61L,
                                  0x1p62L + 0.5L,
                                  0x1p63L,
                                  -0x1p63L,
                                  0x1p64L,
                                  1e4000L,
                                  std::numeric_limits<Extended>::max(),
                                  std::numeric_limits<Extended>::denorm_min(),
                                  std::numeric_limits<Extended>::quiet_NaN()};
  // A spread of magnitudes with whole numbers and their neighbours.
  for (Extended magnitude = 0x1p-70L; magnitude < 0x1p80L; magnitude *= 1.37L) {
    const Extended whole = IntegralPart(magnitude);
    for (Extended v : {magnitude, whole, std::nextafter(whole, Extended{0}),
                       std::nextafter(whole, std::numeric_limits<Extended>::infinity())}) {
      values.push_back(v);
      values.push_back(-v);
    }
  }
  for (Extended value : values)
    EXPECT_EQ(PassesWholeTest(value), PassesByDefinition(value)) << static_cast<double>(value);
}

TEST(WholeTest, RejectsInfinity) {
  EXPECT_FALSE(PassesWholeTest(std::numeric_limits<Extended>::infinity()));
  EXPECT_FALSE(PassesWholeTest(-std::numeric_limits<Extended>::infinity()));
}

TEST(FormulaSearch, ReportsAValueEqualToTheBestOnlyOnce) {
  TFormulaSearch search;
  RecordingList list;
  search.Run([](const TDigitValues&) { return Extended{5}; }, list);
  EXPECT_EQ(list.Items, (Lines{"f(1,2,3,4,5,6,7,8,9)=5"}));
}

TEST(FormulaSearch, NeverReportsTheStartingBestOrMore) {
  TFormulaSearch search;
  RecordingList list;
  search.Run([](const TDigitValues& d) { return d[0] * InitialBest; }, list);
  EXPECT_TRUE(list.Items.empty());
  search.Run([](const TDigitValues& d) { return EvaluateButton3(d); }, list, 12);
  EXPECT_EQ(list.Items,
            (Lines{"f(1,2,4,3,9,7,5,6,8)=11", "f(1,2,5,3,9,6,4,8,7)=8", "f(1,4,5,2,8,7,3,9,6)=5"}));
}

TEST(FormulaSearch, StopsOnAFloatingPointErrorAndKeepsTheEarlierLines) {
  TFormulaSearch search;
  RecordingList list;
  // Button 3's formula until A reaches 2, then a division by zero computed at run time.
  const auto failing = [](const TDigitValues& d) {
    return d[0] >= 2 ? d[1] / (d[0] - d[0]) : EvaluateButton3(d);
  };
  try {
    search.Run(failing, list);
    FAIL() << "the division by zero went unnoticed";
  } catch (const TFloatingPointError& error) {
    EXPECT_EQ(error.Kind(), TFloatingPointErrorKind::DivisionByZero);
  }
  EXPECT_EQ(list.Items, ButtonLists[2].Expected);
  const TDigitValues firstFailing = {2, 1, 3, 4, 5, 6, 7, 8, 9};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(search.DigitValues[k], firstFailing[k]) << k;

  search.RunButton(1, list);
  EXPECT_EQ(list.Items, ButtonLists[0].Expected) << "the next search starts clean";
}

TEST(FormulaSearch, StopsWhenTheListRefusesALine) {
  TFormulaSearch search;
  RecordingList list(2);
  try {
    search.RunButton(3, list);
    FAIL() << "the refused line went unnoticed";
  } catch (const TListInsertError& error) {
    EXPECT_STREQ(error.what(), "Unable to insert a line");
  }
  EXPECT_EQ(list.Items, (Lines{ButtonLists[2].Expected[0], ButtonLists[2].Expected[1]}));
  EXPECT_EQ(search.BestValue, 13) << "the refused value is not taken as the best";
}

TEST(ResultLine, FormatsDigitsAndValue) {
  const TDigitValues digits = {5, 3, 4, 7, 6, 8, 9, 1, 2};
  EXPECT_EQ(FormatResultLine(digits, 1), "f(5,3,4,7,6,8,9,1,2)=1");
}

}  // namespace
}  // namespace ninesum
