// Exact tests of whole numbers: whether one is a prime, a square, a cube or twice a triangular
// number; and the digits of one in a base. Integer operations only, so that they leave the
// floating-point flags alone.
#pragma once

#include <cstdint>

namespace ninesum {

__extension__ using TUnsigned128 = unsigned __int128;

// Deterministic for every 64-bit number: Miller–Rabin with bases known to leave no composite
// below 2^64 standing.
bool IsPrimeInteger(std::uint64_t n);
bool IsSquareInteger(TUnsigned128 n);
bool IsCubeInteger(std::uint64_t n);
// Whether n is k(k+1) for a whole k: twice a triangular number.
bool IsPronicInteger(TUnsigned128 n);

// The sum of a whole number's digits in a base, and how many digits it has (0 has one, 0).
struct TDigitTally {
  std::int64_t Sum;
  std::int64_t Count;
};

// The digits of odd * 2^shift in a base from 2 to 36, for odd < 2^64 and shift < 2^14: every
// whole extended value, read off its bits.
TDigitTally DigitsOfShifted(std::uint64_t odd, int shift, int base);

}  // namespace ninesum
