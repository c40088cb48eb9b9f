// Hands out the combinations or permutations of R out of the numbers 1 to N, one at a time, in
// lexicographic order.
#pragma once

#include <cstdint>

namespace ninesum {

// Held in one byte; every value other than ckCombinations enumerates permutations.
enum TComboKind : std::uint8_t { ckCombinations = 0, ckPermutations = 1 };

// The largest N, and the capacity of the position arrays.
inline constexpr std::uint16_t MaxComboItems = 100;

// n! for n >= 2 and 1 below, multiplied modulo 2^64: exact up to 20!, wrapped beyond.
std::int64_t Factorial(std::uint16_t n);

// A run starts with Prepare; Advance then moves to the next selection until it returns false.
// Positions count from 1, so element 0 of each array is never used. A run with R = 0 (also N = 0,
// and an instance never prepared) yields nothing; a finished run keeps returning false until
// the next Prepare.
class TComboSet {
 public:
  // N above MaxComboItems is cut to it, and R above N to N. Calling it mid-run starts over.
  void Prepare(std::uint16_t R, std::uint16_t N, TComboKind Kind);

  // True: Picks[1..R] hold a selection not yet seen in this run. False: the run is over.
  bool Advance();

  // For a run of permutations of all N numbers (R = N) past its first Advance: does the work of
  // `steps` further Advance calls, all of which return true. A search uses it to reach the state
  // of an assignment without stepping through the ones before it.
  void AdvanceBy(std::int64_t steps);

  std::uint16_t ItemCount = 0;  // N
  std::uint16_t PickCount = 0;  // R
  // The number of selections the run yields; the largest int64 value where it does not fit.
  std::int64_t Total = 0;
  TComboKind Kind = ckCombinations;
  // Permutations: how many values each position has held since it was last cleared.
  std::uint8_t TryCount[MaxComboItems + 1] = {};
  std::uint8_t Picks[MaxComboItems + 1] = {};

 private:
  bool NextCombination();
  bool NextPermutation();
  bool NextPermutationOfAll();
  int LowestFreeValueFrom(int value) const;
  void PlaceNext(int position, int value) {
    Picks[position] = static_cast<std::uint8_t>(value);
    ++TryCount[position];
    Take(value);
  }
  void Take(int value) { TakenValues[value >> 6] |= std::uint64_t{1} << (value & 63); }
  void Release(int value) { TakenValues[value >> 6] &= ~(std::uint64_t{1} << (value & 63)); }

  // Permutations of fewer than all N: bit v is set when the value v is held by Picks[1..i - 1]
  // while a step works on position i, or by Picks[1..R - 1] between steps. Finding the next value
  // not taken is then one bit scan where it would otherwise be a scan of the positions for each
  // candidate.
  std::uint64_t TakenValues[2] = {};
  // Set by Prepare until the first Advance, whose step starts from a state that is no selection.
  bool Starting = false;
  bool Finished = false;
};

// The enumerator the searches share; it lives as long as the program.
extern TComboSet SharedComboSet;

// Advance calls since the last Prepare, counted across all instances on the calling thread. Each
// thread has a count of its own, so that a search on another thread (a puzzle's) never moves the
// count that the search on this one follows.
extern thread_local std::int64_t AdvanceCalls;

}  // namespace ninesum
