// The selection enumerator: sequences, counts, clamps, and the runs that yield nothing.
#include "combo/combo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace ninesum {
namespace {

using TSelection = std::vector<int>;

std::vector<TSelection> Drain(TComboSet& set, std::size_t limit = 1000) {
  std::vector<TSelection> selections;
  while (selections.size() < limit && set.Advance())
    selections.emplace_back(set.Picks + 1, set.Picks + 1 + set.PickCount);
  return selections;
}

struct TSequenceCase {
  std::string Name;
  std::uint16_t R, N;
  TComboKind Kind;
  std::vector<TSelection> Expected;
};

class ComboSequence : public testing::TestWithParam<TSequenceCase> {};

TEST_P(ComboSequence, YieldsEverySelectionInLexicographicOrderThenStops) {
  const TSequenceCase& c = GetParam();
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
    testing::Values(TSequenceCase{"ThreeOfFiveCombinations",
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
                    TSequenceCase{"TwoOfThreePermutations",
                                  2,
                                  3,
                                  ckPermutations,
                                  {{1, 2}, {1, 3}, {2, 1}, {2, 3}, {3, 1}, {3, 2}}},
                    TSequenceCase{"OneOfOneCombinations", 1, 1, ckCombinations, {{1}}},
                    TSequenceCase{"OneOfOnePermutations", 1, 1, ckPermutations, {{1}}},
                    TSequenceCase{"OneOfThreePermutations", 1, 3, ckPermutations, {{1}, {2}, {3}}},
                    TSequenceCase{"ThreeOfThreeCombinations", 3, 3, ckCombinations, {{1, 2, 3}}},
                    TSequenceCase{
                        "ThreeOfThreePermutations",
                        3,
                        3,
                        ckPermutations,
                        {{1, 2, 3}, {1, 3, 2}, {2, 1, 3}, {2, 3, 1}, {3, 1, 2}, {3, 2, 1}}},
                    TSequenceCase{"KindByteTwoPermutes",
                                  2,
                                  3,
                                  static_cast<TComboKind>(2),
                                  {{1, 2}, {1, 3}, {2, 1}, {2, 3}, {3, 1}, {3, 2}}},
                    TSequenceCase{"RAboveNIsCutToN", 12, 2, ckPermutations, {{1, 2}, {2, 1}}},
                    TSequenceCase{"NoPicksYieldNothing", 0, 5, ckPermutations, {}},
                    TSequenceCase{"NoItemsYieldNothing", 3, 0, ckCombinations, {}}),
    [](const testing::TestParamInfo<TSequenceCase>& info) { return info.param.Name; });

// Compares with an independent generator: a selection is any distinct R-tuple over 1..N, and
// lexicographic order is the order of a plain odometer over all R-tuples.
std::vector<TSelection> ByOdometer(int r, int n, bool ordered) {
  std::vector<TSelection> result;
  TSelection tuple(r, 1);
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

TEST(ComboSet, AgreesWithAnOdometer) {
  TComboSet set;
  // Every run up to N = 6, and runs whose values cross the 64-bit words of the set of used values.
  std::vector<std::pair<int, int>> runs;
  for (int n = 1; n <= 6; ++n)
    for (int r = 1; r <= n; ++r) runs.emplace_back(r, n);
  for (int n : {63, 64, 65, 70, 100}) runs.emplace_back(2, n);
  runs.emplace_back(3, 66);
  for (const auto& [r, n] : runs) {
    for (TComboKind kind : {ckCombinations, ckPermutations}) {
      SCOPED_TRACE("R=" + std::to_string(r) + " N=" + std::to_string(n) +
                   " kind=" + std::to_string(kind));
      set.Prepare(static_cast<std::uint16_t>(r), static_cast<std::uint16_t>(n), kind);
      const auto expected = ByOdometer(r, n, kind == ckPermutations);
      EXPECT_EQ(set.Total, static_cast<std::int64_t>(expected.size()));
      EXPECT_EQ(Drain(set, 1000000), expected);
    }
  }
}

// The enumerator as its definition states it, step by step: the reference that every state of
// TComboSet is compared with. Where the definition leaves a case open, it does what TComboSet
// promises: R = 0 yields nothing, and a finished run stays finished.
class TLiteralComboSet {
 public:
  void Prepare(std::uint16_t R, std::uint16_t N, TComboKind kind) {
    ItemCount = N > 100 ? 100 : N;
    PickCount = R > ItemCount ? ItemCount : R;
    Kind = kind;
    for (int k = 1; k <= PickCount; ++k) {
      Picks[k] = static_cast<std::uint8_t>(k);
      TryCount[k] = 0;
    }
    if (PickCount > 0) Picks[PickCount] = static_cast<std::uint8_t>(PickCount - 1);
    Finished = PickCount == 0;
    Calls = 0;
  }

  bool Advance() {
    bool result = false;
    if (!Finished) {
      result = Kind == ckCombinations ? NextCombination() : NextPermutation();
      Finished = !result;
    }
    ++Calls;
    return result;
  }

  // Factorial(N) / Factorial(N - R), and for combinations that divided by Factorial(R) in
  // extended precision, truncated; exact for N up to 20.
  std::int64_t Total() const {
    const auto factorial = [](int n) {
      std::int64_t product = 1;
      for (int k = 2; k <= n; ++k) product *= k;
      return product;
    };
    if (PickCount == 0) return 0;
    const std::int64_t permutations = factorial(ItemCount) / factorial(ItemCount - PickCount);
    if (Kind != ckCombinations) return permutations;
    return static_cast<std::int64_t>(static_cast<long double>(permutations) /
                                     static_cast<long double>(factorial(PickCount)));
  }

  std::uint16_t ItemCount = 0, PickCount = 0;
  TComboKind Kind = ckCombinations;
  std::uint8_t TryCount[101] = {}, Picks[101] = {};
  std::int64_t Calls = 0;

 private:
  bool NextCombination() {
    const int n = ItemCount, r = PickCount;
    int i = r;
    for (;;) {
      int j = Picks[i] + 1;
      if (j <= n) {
        do {
          Picks[i] = static_cast<std::uint8_t>(j);
          ++i;
          if (i <= r) j = Picks[i - 1] + 1;
        } while (i <= r && j <= n);
      }
      if (j > n) {
        --i;
      } else {
        return true;
      }
      if (i == 0) return false;
    }
  }

  bool NextPermutation() {
    const int n = ItemCount, r = PickCount;
    int i = r;
    for (;;) {
      int j = Picks[i] + 1;
      if (n - i < TryCount[i]) j = n + 1;
      if (j <= n) {
        do {
          bool taken = false;
          for (int k = 1; k <= i; ++k) taken = taken || Picks[k] == j;
          if (taken) {
            ++j;
          } else {
            Picks[i] = static_cast<std::uint8_t>(j);
            ++TryCount[i];
            ++i;
            if (i <= r) j = 1;
          }
        } while (i <= r && j <= n);
      }
      if (j > n) {
        Picks[i] = 0;
        TryCount[i] = 0;
        --i;
      } else {
        return true;
      }
      if (i == 0) return false;
    }
  }

  bool Finished = true;
};

// The whole visible state after one call: the counts, the kind, and every used position.
void ExpectSameState(const TComboSet& set, const TLiteralComboSet& literal, bool checkTotal) {
  ASSERT_EQ(set.ItemCount, literal.ItemCount);
  ASSERT_EQ(set.PickCount, literal.PickCount);
  ASSERT_EQ(set.Kind, literal.Kind);
  ASSERT_EQ(AdvanceCalls, literal.Calls);
  if (checkTotal) {
    ASSERT_EQ(set.Total, literal.Total());
  }
  for (int k = 1; k <= set.PickCount; ++k) {
    ASSERT_EQ(set.Picks[k], literal.Picks[k]) << "Picks[" << k << "]";
    if (set.Kind != ckCombinations) {
      ASSERT_EQ(set.TryCount[k], literal.TryCount[k]) << "TryCount[" << k << "]";
    }
  }
}

// Prepares both, then advances both up to `steps` times and twice past the end, comparing the
// whole state after every call.
void CompareRun(TComboSet& set, TLiteralComboSet& literal, int r, int n, TComboKind kind,
                std::int64_t steps) {
  SCOPED_TRACE("R=" + std::to_string(r) + " N=" + std::to_string(n) +
               " kind=" + std::to_string(kind));
  const auto R = static_cast<std::uint16_t>(r), N = static_cast<std::uint16_t>(n);
  set.Prepare(R, N, kind);
  literal.Prepare(R, N, kind);
  const bool checkTotal = literal.ItemCount <= 20;
  ExpectSameState(set, literal, checkTotal);
  int pastTheEnd = 0;
  for (std::int64_t step = 0; step < steps && pastTheEnd < 3; ++step) {
    const bool more = set.Advance();
    ASSERT_EQ(more, literal.Advance()) << "call " << step + 1;
    ExpectSameState(set, literal, checkTotal);
    if (testing::Test::HasFatalFailure()) return;
    pastTheEnd += !more;
  }
}

TEST(ComboSet, EveryStateMatchesTheStepByStepDefinition) {
  TComboSet set;
  TLiteralComboSet literal;
  const TComboKind kinds[] = {ckCombinations, ckPermutations, static_cast<TComboKind>(2)};
  for (TComboKind kind : kinds) {
    for (int n = 0; n <= 7; ++n)
      for (int r = 0; r <= n + 1; ++r) CompareRun(set, literal, r, n, kind, 1 << 20);
    CompareRun(set, literal, 9, 9, kind, 1 << 20);
    for (int n : {63, 64, 65, 70, 100}) CompareRun(set, literal, 2, n, kind, 1 << 20);
    CompareRun(set, literal, 3, 150, kind, 1 << 20);  // N cut to 100
    CompareRun(set, literal, 12, 11, kind, 1 << 20);  // R cut to N
    // Long runs, compared over their first steps. The step-by-step definition ends a combination
    // run of R near N only after exponentially many tries, so those are compared up to the end.
    CompareRun(set, literal, 100, 100, kind, kind == ckCombinations ? 1 : 20000);
    CompareRun(set, literal, 10, 100, kind, 20000);
    CompareRun(set, literal, 20, 20, kind, 20000);
  }
}

// From many points of permutation runs of all N, a jump against the same number of steps of the
// definition, comparing the whole state after it and after the Advance calls that follow it, to
// the end of the run or for a while.
TEST(ComboSet, AdvanceByEqualsTheAdvanceCallsItReplaces) {
  TComboSet set;
  TLiteralComboSet literal;
  std::mt19937 random(20261223);
  for (int n : {1, 2, 3, 4, 5, 6, 9}) {
    std::int64_t total = 1;
    for (int k = 2; k <= n; ++k) total *= k;
    const int trials = n == 9 ? 12 : 300;
    for (int trial = 0; trial < trials; ++trial) {
      const auto N = static_cast<std::uint16_t>(n);
      const auto kind = static_cast<TComboKind>(1 + random() % 2);
      set.Prepare(N, N, kind);
      literal.Prepare(N, N, kind);
      set.Advance();
      literal.Advance();
      // From the run's first selection, whose counts start at 0, or from a later one; short jumps
      // within the last positions and long ones, some to the last selection.
      const std::int64_t start = trial % 3 == 0 ? 1 : 1 + random() % total;
      const std::int64_t left = total - start;
      const std::int64_t steps = trial % 5 == 0   ? left
                                 : trial % 5 == 1 ? std::min<std::int64_t>(left, random() % 6)
                                                  : (left == 0 ? 0 : random() % (left + 1));
      SCOPED_TRACE("N=" + std::to_string(n) + " from selection " + std::to_string(start) + ", " +
                   std::to_string(steps) + " steps");
      set.AdvanceBy(start - 1);
      for (std::int64_t call = 1; call < start; ++call) literal.Advance();
      ExpectSameState(set, literal, true);
      set.AdvanceBy(steps);
      for (std::int64_t call = 0; call < steps; ++call) ASSERT_TRUE(literal.Advance());
      ExpectSameState(set, literal, true);
      if (testing::Test::HasFatalFailure()) return;
      bool more = true;
      for (int call = 0; more && call < 2000; ++call) {
        more = set.Advance();
        ASSERT_EQ(more, literal.Advance());
        ExpectSameState(set, literal, true);
        if (testing::Test::HasFatalFailure()) return;
      }
    }
  }
}

TEST(ComboSet, EndsACombinationRunOfManyPicksAtOnce) {
  TComboSet set;
  for (std::uint16_t r : {99, 100}) {
    set.Prepare(r, 100, ckCombinations);
    EXPECT_EQ(Drain(set).size(), r == 100 ? 1u : 100u);
    EXPECT_EQ(AdvanceCalls, r == 100 ? 2 : 101);
    for (int k = 1; k <= r; ++k) ASSERT_EQ(set.Picks[k], 100) << "R=" << r << " position " << k;
  }
}

TEST(ComboSet, PrepareMidRunMatchesTheDefinitionToo) {
  // Random stopping points in runs of random sizes, each followed by a fresh Prepare of another.
  std::mt19937 random(20261222);
  TComboSet set;
  TLiteralComboSet literal;
  for (int trial = 0; trial < 200; ++trial) {
    const int n = 1 + static_cast<int>(random() % 9);
    const int r = 1 + static_cast<int>(random() % n);
    const auto kind = static_cast<TComboKind>(random() % 3);
    CompareRun(set, literal, r, n, kind, static_cast<std::int64_t>(random() % 400));
    if (testing::Test::HasFatalFailure()) return;
  }
}

TEST(ComboSet, WalksAllNineDigitPermutations) {
  TComboSet set;
  set.Prepare(9, 9, ckPermutations);
  EXPECT_EQ(set.Total, 362880);
  std::int64_t count = 0;
  TSelection first, second, last;
  while (set.Advance()) {
    TSelection current(set.Picks + 1, set.Picks + 10);
    if (count == 0) first = current;
    if (count == 1) second = current;
    last = current;
    ++count;
  }
  EXPECT_EQ(count, 362880);
  EXPECT_EQ(AdvanceCalls, 362881);
  EXPECT_EQ(first, (TSelection{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(second, (TSelection{1, 2, 3, 4, 5, 6, 7, 9, 8}));
  EXPECT_EQ(last, (TSelection{9, 8, 7, 6, 5, 4, 3, 2, 1}));
  for (int k = 1; k <= 9; ++k) {
    EXPECT_EQ(set.Picks[k], 0) << "position " << k;
    EXPECT_EQ(set.TryCount[k], 0) << "position " << k;
  }
}

TEST(ComboSet, FinishedCombinationRunLeavesEveryPickAtN) {
  TComboSet set;
  set.Prepare(3, 5, ckCombinations);
  Drain(set);
  EXPECT_EQ((TSelection(set.Picks + 1, set.Picks + 4)), (TSelection{5, 5, 5}));
}

TEST(ComboSet, PrepareMidRunStartsOver) {
  TComboSet set;
  set.Prepare(2, 3, ckPermutations);
  set.Advance();
  set.Advance();
  set.Advance();
  set.Prepare(2, 3, ckPermutations);
  EXPECT_EQ(AdvanceCalls, 0);
  EXPECT_EQ(Drain(set).front(), (TSelection{1, 2}));
  set.Prepare(2, 4, ckCombinations);
  EXPECT_EQ(Drain(set).size(), 6u);
}

// A puzzle window searches on a thread of its own, and a large puzzle on many, while the main
// window's search follows its own count of Advance calls.
TEST(ComboSet, CountsTheAdvanceCallsOfItsOwnThreadOnly) {
  TComboSet set;
  set.Prepare(9, 9, ckPermutations);
  set.Advance();
  std::thread other([] {
    TComboSet elsewhere;
    elsewhere.Prepare(5, 9, ckPermutations);
    while (elsewhere.Advance()) {
    }
  });
  other.join();
  set.Advance();
  EXPECT_EQ(AdvanceCalls, 2);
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
  EXPECT_EQ((TSelection(set.Picks + 1, set.Picks + 3)), (TSelection{100, 100}));
}

constexpr std::int64_t MaxInt64 = std::numeric_limits<std::int64_t>::max();

struct TTotalCase {
  std::string Name;
  std::uint16_t R, N;
  TComboKind Kind;
  std::int64_t Expected;
};

class ComboTotal : public testing::TestWithParam<TTotalCase> {};

TEST_P(ComboTotal, IsTheExactCountOrSaturates) {
  const TTotalCase& c = GetParam();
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
        TTotalCase{"TwentyFactorial", 20, 20, ckPermutations, 2432902008176640000},
        TTotalCase{"TenOfTwentyCombinations", 10, 20, ckCombinations, 184756},
        TTotalCase{"NineOfNinePermutations", 9, 9, ckPermutations, 362880},
        TTotalCase{"TwoOfHundredCombinations", 2, 100, ckCombinations, 4950},
        TTotalCase{"HundredOfHundredCombinations", 100, 100, ckCombinations, 1},
        TTotalCase{"NineOfHundredPermutationsFit", 9, 100, ckPermutations, 690281878632192000},
        TTotalCase{"TenOfHundredPermutationsSaturate", 10, 100, ckPermutations, MaxInt64},
        TTotalCase{"TwentyOneFactorialSaturates", 21, 21, ckPermutations, MaxInt64},
        TTotalCase{"HundredFactorialSaturates", 100, 100, ckPermutations, MaxInt64},
        TTotalCase{"ThirtyThreeOfSixtySixFits", 33, 66, ckCombinations, 7219428434016265740},
        TTotalCase{"ThirtyThreeOfSixtySevenSaturates", 33, 67, ckCombinations, MaxInt64},
        TTotalCase{"FiftyOfHundredSaturates", 50, 100, ckCombinations, MaxInt64},
        TTotalCase{"NinetyNineOfHundredCombinations", 99, 100, ckCombinations, 100},
        TTotalCase{"SeventyOfHundredIsNoDivisionByZero", 70, 100, ckCombinations, MaxInt64}),
    [](const testing::TestParamInfo<TTotalCase>& info) { return info.param.Name; });

struct TFactorialCase {
  std::uint16_t N;
  std::int64_t Expected;
};

class FactorialValue : public testing::TestWithParam<TFactorialCase> {};

TEST_P(FactorialValue, IsExactThenWrapsModulo2To64) {
  EXPECT_EQ(Factorial(GetParam().N), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, FactorialValue,
    testing::Values(TFactorialCase{0, 1}, TFactorialCase{1, 1}, TFactorialCase{2, 2},
                    TFactorialCase{5, 120}, TFactorialCase{20, 2432902008176640000},
                    TFactorialCase{21, -4249290049419214848},
                    TFactorialCase{25, 7034535277573963776},
                    TFactorialCase{65, std::numeric_limits<std::int64_t>::min()},
                    TFactorialCase{66, 0}, TFactorialCase{100, 0}),
    [](const testing::TestParamInfo<TFactorialCase>& info) {
      return std::string("N").append(std::to_string(info.param.N));
    });

}  // namespace
}  // namespace ninesum
