// The selection enumerator and its counts.
#include "combo/combo.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace ninesum {

TComboSet SharedComboSet;
thread_local std::int64_t AdvanceCalls = 0;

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
  Starting = true;
  Finished = PickCount == 0;
  AdvanceCalls = 0;
}

bool TComboSet::Advance() {
  // An instance never prepared has R = 0 and so counts as finished.
  bool found = false;
  if (!Finished && PickCount > 0) {
    if (Kind == ckCombinations) {
      found = NextCombination();
    } else {
      found = PickCount == ItemCount && !Starting ? NextPermutationOfAll() : NextPermutation();
    }
    Starting = false;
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

// With R = N every value is in use, and a step is the textbook successor: the last position whose
// value is smaller than the next one's takes the smallest larger value behind it, and the
// positions behind it, which hold their values in descending order, take them in ascending order.
// In the terms of the step-by-step scan: every position behind the moving one has held each value
// left to it, so it is cleared and then placed once, while the moving position is placed once more.
// The first step of a run starts from the prepared state, which is no selection, and takes the
// scan.
bool TComboSet::NextPermutationOfAll() {
  const int r = PickCount;
  int i = r - 1;
  while (i > 0 && Picks[i] > Picks[i + 1]) --i;
  if (i == 0) {
    std::fill(Picks + 1, Picks + 1 + r, 0);
    std::fill(TryCount + 1, TryCount + 1 + r, 0);
    return false;
  }
  int j = r;
  while (Picks[j] < Picks[i]) --j;
  std::swap(Picks[i], Picks[j]);
  std::reverse(Picks + i + 1, Picks + r + 1);
  ++TryCount[i];
  std::fill(TryCount + i + 1, TryCount + r + 1, 1);
  return true;
}

// The selections of a run of all N are the orders of the N values in lexicographic order. An
// order is a number in the factorial base whose digit at a position is how many of the values
// behind it are smaller: the position holds the digit-th smallest of the values that the ones in
// front of it leave. Each Advance adds one to the number, so the state `steps` calls later has
// the digits of the sum, and only the positions from the first one whose digit changes on are
// rewritten. Their counts follow from the step-by-step scan's rules: that first position was
// placed once more per rise of its digit; every one behind it was cleared on the way and then
// placed once for the smallest value left to it and once per rise after that, 1 + its digit.
void TComboSet::AdvanceBy(std::int64_t steps) {
  const int r = PickCount;
  int digits[MaxComboItems + 1];
  int first = r + 1;
  int firstOldDigit = 0;
  // From the back: a digit counts the values behind its position.
  for (std::int64_t carry = steps; carry > 0;) {
    --first;
    int smallerBehind = 0;
    for (int m = first + 1; m <= r; ++m) smallerBehind += Picks[m] < Picks[first];
    const std::int64_t base = r - first + 1;
    const std::int64_t sum = smallerBehind + carry;
    digits[first] = static_cast<int>(sum < base ? sum : sum % base);
    carry = sum < base ? 0 : sum / base;
    firstOldDigit = smallerBehind;
  }
  if (first > r) return;
  // The rewritten positions' values in ascending order, each inserted where it belongs.
  std::uint8_t values[MaxComboItems];
  int count = 0;
  for (int k = first; k <= r; ++k, ++count) {
    int slot = count;
    for (; slot > 0 && values[slot - 1] > Picks[k]; --slot) values[slot] = values[slot - 1];
    values[slot] = Picks[k];
  }
  for (int k = first; k <= r; ++k, --count) {
    const int digit = digits[k];
    TryCount[k] =
        static_cast<std::uint8_t>(k == first ? TryCount[k] + digit - firstOldDigit : 1 + digit);
    Picks[k] = values[digit];
    for (int m = digit + 1; m < count; ++m) values[m - 1] = values[m];
  }
  AdvanceCalls += steps;
}

}  // namespace ninesum
