// The selection enumerator and its counts.
#include "combo/combo.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace ninesum {

TComboSet SharedComboSet;
std::int64_t AdvanceCalls = 0;

namespace {

// Wide enough for a count below 2^63 times a factor up to 100.
__extension__ using TWideCount = unsigned __int128;

constexpr auto MaxTotal = static_cast<TWideCount>(std::numeric_limits<std::int64_t>::max());

// The exact number of selections, saturated at the largest int64 value. Both counts only grow
// from step to step, so once one passes the bound the final count does too.
std::int64_t CountSelections(std::uint16_t n, std::uint16_t r, TComboKind kind) {
  if (r == 0) return 0;
  TWideCount count = 1;
  if (kind == ckCombinations) {
    const std::uint16_t smaller = std::min<std::uint16_t>(r, n - r);
    // After step k, count is C(n - smaller + k, k), a whole number at every step.
    for (std::uint16_t k = 1; k <= smaller; ++k) {
      count = count * (n - smaller + k) / k;
      if (count > MaxTotal) return std::numeric_limits<std::int64_t>::max();
    }
  } else {
    for (std::uint16_t factor = n - r + 1; factor <= n; ++factor) {
      count *= factor;
      if (count > MaxTotal) return std::numeric_limits<std::int64_t>::max();
    }
  }
  return static_cast<std::int64_t>(count);
}

}  // namespace

std::int64_t Factorial(std::uint16_t n) {
  std::uint64_t product = 1;
  for (std::uint16_t factor = 2; factor <= n; ++factor) product *= factor;
  return static_cast<std::int64_t>(product);
}

void TComboSet::Prepare(std::uint16_t R, std::uint16_t N, TComboKind Kind) {
  ItemCount = std::min(N, MaxComboItems);
  PickCount = std::min(R, ItemCount);
  this->Kind = Kind;
  for (std::uint16_t k = 1; k <= PickCount; ++k) {
    Picks[k] = static_cast<std::uint8_t>(k);
    TryCount[k] = 0;
  }
  // One below the first selection's last value, so the first Advance yields 1, 2, ..., R.
  if (PickCount > 0) Picks[PickCount] = static_cast<std::uint8_t>(PickCount - 1);
  std::fill(std::begin(TakenValues), std::end(TakenValues), 0);
  for (std::uint16_t k = 1; k < PickCount; ++k) Take(Picks[k]);
  Total = CountSelections(ItemCount, PickCount, Kind);
  Finished = PickCount == 0;
  AdvanceCalls = 0;
}

bool TComboSet::Advance() {
  // An instance never prepared has R = 0 and so counts as finished.
  bool found = false;
  if (!Finished && PickCount > 0) {
    found = Kind == ckCombinations ? NextCombination() : NextPermutation();
    Finished = !found;
  }
  ++AdvanceCalls;
  return found;
}

// The last position that can still move on moves by one, and the positions after it follow in
// ascending order. A scan that tries the values of each position in turn, stepping back where one
// cannot move, yields the same selections, but at the end of a run with R near N it tries
// exponentially many sequences that cannot be completed; its final state, every position at N,
// is set directly instead.
bool TComboSet::NextCombination() {
  const int n = ItemCount;
  const int r = PickCount;
  int i = r;
  while (i > 0 && Picks[i] >= n - r + i) --i;
  if (i == 0) {
    std::fill(Picks + 1, Picks + 1 + r, static_cast<std::uint8_t>(n));
    return false;
  }
  ++Picks[i];
  for (int k = i + 1; k <= r; ++k) Picks[k] = static_cast<std::uint8_t>(Picks[k - 1] + 1);
  return true;
}

// The smallest value from `value` (at most N + 1) on that no position below the current one holds,
// or N + 1 when there is none. Bits above 100 are never taken, so the high word always has one.
int TComboSet::LowestFreeValueFrom(int value) const {
  int lowest = 0;
  const std::uint64_t freeLow = value < 64 ? ~TakenValues[0] & (~std::uint64_t{0} << value) : 0;
  if (freeLow != 0) {
    lowest = __builtin_ctzll(freeLow);
  } else {
    const int from = value < 64 ? 0 : value - 64;
    lowest = 64 + __builtin_ctzll(~TakenValues[1] & (~std::uint64_t{0} << from));
  }
  return std::min(lowest, ItemCount + 1);
}

// Position i moves on to the next value that Picks[1..i - 1] leave free, unless it has held all
// of them already; once one moves, the positions after it take the smallest free values in
// ascending order, and there are always enough of them since R <= N. A position that cannot move
// is cleared and the step goes back one.
bool TComboSet::NextPermutation() {
  const int n = ItemCount;
  const int r = PickCount;
  int i = r;
  for (;;) {
    const int j = n - i < TryCount[i] ? n + 1 : LowestFreeValueFrom(Picks[i] + 1);
    if (j <= n) {
      PlaceNext(i, j);
      while (++i <= r) PlaceNext(i, LowestFreeValueFrom(1));
      Release(Picks[r]);
      return true;
    }
    Picks[i] = 0;
    TryCount[i] = 0;
    if (--i == 0) return false;
    Release(Picks[i]);
  }
}

}  // namespace ninesum
