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
  std::fill(std::begin(ValueUses), std::end(ValueUses), 0);
  for (std::uint16_t k = 1; k <= PickCount; ++k) {
    Picks[k] = static_cast<std::uint8_t>(k);
    TryCount[k] = 0;
  }
  // One below the first selection's last value, so the first Advance yields 1, 2, ..., R.
  if (PickCount > 0) Picks[PickCount] = static_cast<std::uint8_t>(PickCount - 1);
  for (std::uint16_t k = 1; k <= PickCount; ++k) ++ValueUses[Picks[k]];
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

bool TComboSet::NextCombination() {
  const std::uint16_t n = ItemCount;
  const std::uint16_t r = PickCount;
  std::uint16_t i = r;
  for (;;) {
    int j = Picks[i] + 1;
    while (j <= n) {
      Picks[i] = static_cast<std::uint8_t>(j);
      ++i;
      if (i > r) break;
      j = Picks[i - 1] + 1;
    }
    if (j <= n) return true;
    --i;  // this position cannot move on: step back one
    if (i == 0) return false;
  }
}

void TComboSet::PlacePick(std::uint16_t position, std::uint8_t value) {
  --ValueUses[Picks[position]];
  ++ValueUses[value];
  Picks[position] = value;
}

bool TComboSet::NextPermutation() {
  const std::uint16_t n = ItemCount;
  const std::uint16_t r = PickCount;
  std::uint16_t i = r;
  for (;;) {
    int j = Picks[i] + 1;
    // Every value still free for position i has been placed there already: give it up at once.
    if (n - i < TryCount[i]) j = n + 1;
    while (j <= n) {
      // Positions above i are clear and position i holds a value below j, so a use of j
      // anywhere means one of Picks[1..i - 1] holds it.
      if (ValueUses[j] != 0) {
        ++j;
        continue;
      }
      PlacePick(i, static_cast<std::uint8_t>(j));
      ++TryCount[i];
      ++i;
      if (i > r) break;
      j = 1;
    }
    if (j <= n) return true;
    PlacePick(i, 0);
    TryCount[i] = 0;
    --i;
    if (i == 0) return false;
  }
}

}  // namespace ninesum
