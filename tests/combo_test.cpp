// The selection enumerator: sequences, counts, clamps, and the runs that yield nothing.
#include "combo/combo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace ninesum {
namespace {

using Selection = std::vector<int>;

std::vector<Selection> Drain(TComboSet& set, std::size_t limit = 1000) {
  std::vector<Selection> selections;
  while (selections.size() < limit && set.Advance())
    selections.emplace_back(set.Picks + 1, set.Picks + 1 + set.PickCount);
  return selections;
}

struct SequenceCase {
  std::string Name;
  std::uint16_t R, N;
  TComboKind Kind;
  std::vector<Selection> Expected;
};

class ComboSequence : public testing::TestWithParam<SequenceCase> {};

TEST_P(ComboSequence, YieldsEverySelectionInLexicographicOrderThenStops) {
  const SequenceCase& c = GetParam();
  TComboSet set;
  set.Prepare(c.R, c.N, c.Kind);
  EXPECT_EQ(set.Total, static_cast<std::int64_t>(c.Expected.size()));
  EXPECT_EQ(Drain(set), c.Expected);
  EXPECT_EQ(AdvanceCalls, static_cast<std::int64_t>(c.Expected.size()) + 1);
  EXPECT_FALSE(set.Advance()) << "a finished run stays finished";
  EXPECT_FALSE(set.Advance());
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ComboSequence,
    testing::Values(SequenceCase{"ThreeOfFiveCombinations",
                                 3,
                                 5,
                                 ckCombinations,
                                 {{1, 2, 3},
                                  {1, 2, 4},
                                  {1, 2, 5},
                                  {1, 3, 4},
                                  {1, 3, 5},
                                  {1, 4, 5},
                                  {2, 3, 4},
                                  {2, 3, 5},
                                  {2, 4, 5},
                                  {3, 4, 5}}},
                    SequenceCase{"TwoOfThreePermutations",
                                 2,
                                 3,
                                 ckPermutations,
                                 {{1, 2}, {1, 3}, {2, 1}, {2, 3}, {3, 1}, {3, 2}}},
                    SequenceCase{"OneOfOneCombinations", 1, 1, ckCombinations, {{1}}},
                    SequenceCase{"OneOfOnePermutations", 1, 1, ckPermutations, {{1}}},
                    SequenceCase{"OneOfThreePermutations", 1, 3, ckPermutations, {{1}, {2}, {3}}},
                    SequenceCase{"ThreeOfThreeCombinations", 3, 3, ckCombinations, {{1, 2, 3}}},
                    SequenceCase{
                        "ThreeOfThreePermutations",
                        3,
                        3,
                        ckPermutations,
                        {{1, 2, 3}, {1, 3, 2}, {2, 1, 3}, {2, 3, 1}, {3, 1, 2}, {3, 2, 1}}},
                    SequenceCase{"KindByteTwoPermutes",
                                 2,
                                 3,
                                 static_cast<TComboKind>(2),
                                 {{1, 2}, {1, 3}, {2, 1}, {2, 3}, {3, 1}, {3, 2}}},
                    SequenceCase{"RAboveNIsCutToN", 12, 2, ckPermutations, {{1, 2}, {2, 1}}},
                    SequenceCase{"NoPicksYieldNothing", 0, 5, ckPermutations, {}},
                    SequenceCase{"NoItemsYieldNothing", 3, 0, ckCombinations, {}}),
    [](const testing::TestParamInfo<SequenceCase>& info) { return info.param.Name; });

// Compares with an independent generator: a selection is any distinct R-tuple over 1..N, and
// lexicographic order is the order of a plain odometer over all R-tuples.
std::vector<Selection> ByOdometer(int r, int n, bool ordered) {
  std::vector<Selection> result;
  Selection tuple(r, 1);
  for (;;) {
    bool accept = true;
    for (int a = 0; a < r && accept; ++a)
      for (int b = a + 1; b < r && accept; ++b)
        accept = ordered ? tuple[a] != tuple[b] : tuple[a] < tuple[b];
    if (accept) result.push_back(tuple);
    int k = r - 1;
    while (k >= 0 && tuple[k] == n) tuple[k--] = 1;
    if (k < 0) return result;
    ++tuple[k];
  }
}

TEST(ComboSet, AgreesWithAnOdometerForEverySmallRun) {
  TComboSet set;
  for (int n = 1; n <= 6; ++n) {
    for (int r = 1; r <= n; ++r) {
      for (TComboKind kind : {ckCombinations, ckPermutations}) {
        SCOPED_TRACE("R=" + std::to_string(r) + " N=" + std::to_string(n) +
                     " kind=" + std::to_string(kind));
        set.Prepare(static_cast<std::uint16_t>(r), static_cast<std::uint16_t>(n), kind);
        const auto expected = ByOdometer(r, n, kind == ckPermutations);
        EXPECT_EQ(set.Total, static_cast<std::int64_t>(expected.size()));
        EXPECT_EQ(Drain(set), expected);
      }
    }
  }
}

TEST(ComboSet, WalksAllNineDigitPermutations) {
  TComboSet set;
  set.Prepare(9, 9, ckPermutations);
  EXPECT_EQ(set.Total, 362880);
  std::int64_t count = 0;
  Selection first, second, last;
  while (set.Advance()) {
    Selection current(set.Picks + 1, set.Picks + 10);
    if (count == 0) first = current;
    if (count == 1) second = current;
    last = current;
    ++count;
  }
  EXPECT_EQ(count, 362880);
  EXPECT_EQ(AdvanceCalls, 362881);
  EXPECT_EQ(first, (Selection{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(second, (Selection{1, 2, 3, 4, 5, 6, 7, 9, 8}));
  EXPECT_EQ(last, (Selection{9, 8, 7, 6, 5, 4, 3, 2, 1}));
  for (int k = 1; k <= 9; ++k) {
    EXPECT_EQ(set.Picks[k], 0) << "position " << k;
    EXPECT_EQ(set.TryCount[k], 0) << "position " << k;
  }
}

TEST(ComboSet, FinishedCombinationRunLeavesEveryPickAtN) {
  TComboSet set;
  set.Prepare(3, 5, ckCombinations);
  Drain(set);
  EXPECT_EQ((Selection(set.Picks + 1, set.Picks + 4)), (Selection{5, 5, 5}));
}

TEST(ComboSet, PrepareMidRunStartsOver) {
  TComboSet set;
  set.Prepare(2, 3, ckPermutations);
  set.Advance();
  set.Advance();
  set.Advance();
  set.Prepare(2, 3, ckPermutations);
  EXPECT_EQ(AdvanceCalls, 0);
  EXPECT_EQ(Drain(set).front(), (Selection{1, 2}));
  set.Prepare(2, 4, ckCombinations);
  EXPECT_EQ(Drain(set).size(), 6u);
}

TEST(ComboSet, NeverPreparedYieldsNothingAndCountsTheCall) {
  TComboSet set;
  AdvanceCalls = 0;
  EXPECT_EQ(set.Total, 0);
  EXPECT_FALSE(set.Advance());
  EXPECT_FALSE(set.Advance());
  EXPECT_EQ(AdvanceCalls, 2);
}

TEST(ComboSet, EmptyRunsHaveNoTotal) {
  TComboSet set;
  set.Prepare(0, 5, ckCombinations);
  EXPECT_EQ(set.Total, 0);
  set.Prepare(4, 0, ckPermutations);
  EXPECT_EQ(set.PickCount, 0);
  EXPECT_EQ(set.Total, 0);
}

TEST(ComboSet, ClampsItemsToTheCapacityAndPicksToTheItems) {
  TComboSet set;
  set.Prepare(12, 5, ckCombinations);
  EXPECT_EQ(set.ItemCount, 5);
  EXPECT_EQ(set.PickCount, 5);
  set.Prepare(3, 150, ckCombinations);
  EXPECT_EQ(set.ItemCount, 100);
  EXPECT_EQ(set.PickCount, 3);
}

TEST(ComboSet, EnumeratesAtFullCapacity) {
  TComboSet set;
  set.Prepare(100, 100, ckPermutations);
  ASSERT_TRUE(set.Advance());
  for (int k = 1; k <= 100; ++k) EXPECT_EQ(set.Picks[k], k);
  ASSERT_TRUE(set.Advance());
  EXPECT_EQ(set.Picks[99], 100);
  EXPECT_EQ(set.Picks[100], 99);

  set.Prepare(2, 100, ckCombinations);
  EXPECT_EQ(Drain(set, 10000).size(), 4950u);
  EXPECT_EQ((Selection(set.Picks + 1, set.Picks + 3)), (Selection{100, 100}));
}

constexpr std::int64_t MaxInt64 = std::numeric_limits<std::int64_t>::max();

struct TotalCase {
  std::string Name;
  std::uint16_t R, N;
  TComboKind Kind;
  std::int64_t Expected;
};

class ComboTotal : public testing::TestWithParam<TotalCase> {};

TEST_P(ComboTotal, IsTheExactCountOrSaturates) {
  const TotalCase& c = GetParam();
  TComboSet set;
  AdvanceCalls = 7;
  set.Prepare(c.R, c.N, c.Kind);
  EXPECT_EQ(set.Total, c.Expected);
  EXPECT_EQ(AdvanceCalls, 0);
}

// Counts from an independent big-integer calculation.
INSTANTIATE_TEST_SUITE_P(
    Counts, ComboTotal,
    testing::Values(
        TotalCase{"TwentyFactorial", 20, 20, ckPermutations, 2432902008176640000},
        TotalCase{"TenOfTwentyCombinations", 10, 20, ckCombinations, 184756},
        TotalCase{"NineOfNinePermutations", 9, 9, ckPermutations, 362880},
        TotalCase{"TwoOfHundredCombinations", 2, 100, ckCombinations, 4950},
        TotalCase{"HundredOfHundredCombinations", 100, 100, ckCombinations, 1},
        TotalCase{"NineOfHundredPermutationsFit", 9, 100, ckPermutations, 690281878632192000},
        TotalCase{"TenOfHundredPermutationsSaturate", 10, 100, ckPermutations, MaxInt64},
        TotalCase{"TwentyOneFactorialSaturates", 21, 21, ckPermutations, MaxInt64},
        TotalCase{"HundredFactorialSaturates", 100, 100, ckPermutations, MaxInt64},
        TotalCase{"ThirtyThreeOfSixtySixFits", 33, 66, ckCombinations, 7219428434016265740},
        TotalCase{"ThirtyThreeOfSixtySevenSaturates", 33, 67, ckCombinations, MaxInt64},
        TotalCase{"FiftyOfHundredSaturates", 50, 100, ckCombinations, MaxInt64},
        TotalCase{"NinetyNineOfHundredCombinations", 99, 100, ckCombinations, 100},
        TotalCase{"SeventyOfHundredIsNoDivisionByZero", 70, 100, ckCombinations, MaxInt64}),
    [](const testing::TestParamInfo<TotalCase>& info) { return info.param.Name; });

TEST(ComboTotal, MatchesFactorialQuotientsUpToTwenty) {
  TComboSet set;
  for (std::uint16_t n = 1; n <= 20; ++n) {
    for (std::uint16_t r = 1; r <= n; ++r) {
      const std::int64_t permutations = Factorial(n) / Factorial(n - r);
      set.Prepare(r, n, ckPermutations);
      EXPECT_EQ(set.Total, permutations) << "P(" << n << "," << r << ")";
      set.Prepare(r, n, ckCombinations);
      EXPECT_EQ(set.Total, static_cast<std::int64_t>(static_cast<long double>(permutations) /
                                                     static_cast<long double>(Factorial(r))))
          << "C(" << n << "," << r << ")";
    }
  }
}

struct FactorialCase {
  std::uint16_t N;
  std::int64_t Expected;
};

class FactorialValue : public testing::TestWithParam<FactorialCase> {};

TEST_P(FactorialValue, IsExactThenWrapsModulo2To64) {
  EXPECT_EQ(Factorial(GetParam().N), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, FactorialValue,
    testing::Values(FactorialCase{0, 1}, FactorialCase{1, 1}, FactorialCase{2, 2},
                    FactorialCase{5, 120}, FactorialCase{20, 2432902008176640000},
                    FactorialCase{21, -4249290049419214848}, FactorialCase{25, 7034535277573963776},
                    FactorialCase{65, std::numeric_limits<std::int64_t>::min()},
                    FactorialCase{66, 0}, FactorialCase{100, 0}),
    [](const testing::TestParamInfo<FactorialCase>& info) {
      return std::string("N").append(std::to_string(info.param.N));
    });

}  // namespace
}  // namespace ninesum
