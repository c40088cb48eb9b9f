// Tests of whole numbers: cheap residue filters first, since most numbers fail them, then exact
// integer roots and Miller–Rabin.
#include "rtl/whole.h"

#include <array>

namespace ninesum {
namespace {

// Whether each residue modulo `Modulus` is a residue of some k^Power.
template <int Modulus, int Power>
constexpr std::array<bool, Modulus> PowerResidues() {
  std::array<bool, Modulus> residues{};
  for (int k = 0; k < Modulus; ++k) {
    int power = 1;
    for (int p = 0; p < Power; ++p) power = power * k % Modulus;
    residues[static_cast<std::size_t>(power)] = true;
  }
  return residues;
}

constexpr auto SquaresModulo64 = PowerResidues<64, 2>();
constexpr auto SquaresModulo63 = PowerResidues<63, 2>();
constexpr auto SquaresModulo65 = PowerResidues<65, 2>();
constexpr auto CubesModulo63 = PowerResidues<63, 3>();
constexpr auto CubesModulo13 = PowerResidues<13, 3>();

int BitLength(TUnsigned128 n) {
  const auto high = static_cast<std::uint64_t>(n >> 64);
  if (high != 0) return 128 - __builtin_clzll(high);
  const auto low = static_cast<std::uint64_t>(n);
  return low == 0 ? 0 : 64 - __builtin_clzll(low);
}

// The largest r with r^2 <= n, by Newton's method from above: from a start at least the root,
// each step stays at least the root and decreases until it reaches it.
std::uint64_t FloorSquareRoot(TUnsigned128 n) {
  if (n == 0) return 0;
  TUnsigned128 root = TUnsigned128{1} << ((BitLength(n) + 1) / 2);
  for (;;) {
    const TUnsigned128 next = (root + n / root) / 2;
    if (next >= root) return static_cast<std::uint64_t>(root);
    root = next;
  }
}

// The largest r with r^3 <= n, by the same method.
std::uint64_t FloorCubeRoot(std::uint64_t n) {
  if (n == 0) return 0;
  TUnsigned128 root = TUnsigned128{1} << ((BitLength(n) + 2) / 3);
  for (;;) {
    const TUnsigned128 next = (2 * root + n / (root * root)) / 3;
    if (next >= root) return static_cast<std::uint64_t>(root);
    root = next;
  }
}

std::uint64_t MultiplyModulo(std::uint64_t a, std::uint64_t b, std::uint64_t modulus) {
  return static_cast<std::uint64_t>(TUnsigned128{a} * b % modulus);
}

std::uint64_t PowerModulo(std::uint64_t base, std::uint64_t exponent, std::uint64_t modulus) {
  std::uint64_t result = 1;
  base %= modulus;
  for (; exponent != 0; exponent >>= 1) {
    if ((exponent & 1) != 0) result = MultiplyModulo(result, base, modulus);
    base = MultiplyModulo(base, base, modulus);
  }
  return result;
}

// Whether odd n > 2 passes the strong probable-prime test to `base`.
bool IsStrongProbablePrime(std::uint64_t n, std::uint64_t base) {
  const int twos = __builtin_ctzll(n - 1);
  const std::uint64_t odd = (n - 1) >> twos;
  std::uint64_t x = PowerModulo(base, odd, n);
  if (x == 1 || x == n - 1) return true;
  for (int k = 1; k < twos; ++k) {
    x = MultiplyModulo(x, x, n);
    if (x == n - 1) return true;
  }
  return false;
}

TDigitTally DigitsOfInteger(std::uint64_t n, int base) {
  const auto divisor = static_cast<std::uint64_t>(base);
  TDigitTally digits{0, 0};
  do {
    digits.Sum += static_cast<std::int64_t>(n % divisor);
    ++digits.Count;
    n /= divisor;
  } while (n != 0);
  return digits;
}

// Whole extended values reach 2^16384, in 64-bit words.
constexpr int MaxWords = 16384 / 64 + 1;

constexpr std::uint64_t SmallPrimes[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};

}  // namespace

bool IsPrimeInteger(std::uint64_t n) {
  if (n < 2) return false;
  for (const std::uint64_t prime : SmallPrimes) {
    if (n == prime) return true;
    if (n % prime == 0) return false;
  }
  // No factor up to 37, so prime below 41^2.
  if (n < 41 * 41) return true;
  // Bases 2, 7 and 61 leave no strong pseudoprime below 4,759,123,141; the first twelve primes
  // none below 2^64.
  if (n < 4759123141) {
    for (const std::uint64_t base : {2, 7, 61})
      if (!IsStrongProbablePrime(n, base)) return false;
    return true;
  }
  for (const std::uint64_t base : SmallPrimes)
    if (!IsStrongProbablePrime(n, base)) return false;
  return true;
}

TDigitTally DigitsOfShifted(std::uint64_t odd, int shift, int base) {
  if (odd == 0) return {0, 1};
  const int bits = 64 - __builtin_clzll(odd) + shift;
  if (bits <= 64) return DigitsOfInteger(odd << shift, base);
  // The number in words, lowest first, divided again and again by the largest power of the base
  // that a word holds: each remainder is that many of the lowest digits, with its leading zeros,
  // but for the last, the leading digits.
  std::uint64_t words[MaxWords] = {};
  int size = (bits + 63) / 64;
  words[shift / 64] = odd << (shift % 64);
  if (shift % 64 != 0 && shift / 64 + 1 < size) words[shift / 64 + 1] = odd >> (64 - shift % 64);
  const auto divisor = static_cast<std::uint64_t>(base);
  std::uint64_t chunk = divisor;
  int chunkDigits = 1;
  while (chunk <= UINT64_MAX / divisor) {
    chunk *= divisor;
    ++chunkDigits;
  }
  TDigitTally digits{0, 0};
  while (size > 0) {
    TUnsigned128 remainder = 0;
    for (int k = size - 1; k >= 0; --k) {
      const TUnsigned128 current = remainder << 64 | words[k];
      words[k] = static_cast<std::uint64_t>(current / chunk);
      remainder = current % chunk;
    }
    while (size > 0 && words[size - 1] == 0) --size;
    const TDigitTally low = DigitsOfInteger(static_cast<std::uint64_t>(remainder), base);
    digits.Sum += low.Sum;
    digits.Count += size > 0 ? chunkDigits : low.Count;
  }
  return digits;
}

bool IsSquareInteger(TUnsigned128 n) {
  if (!SquaresModulo64[static_cast<std::size_t>(n % 64)] ||
      !SquaresModulo63[static_cast<std::size_t>(n % 63)] ||
      !SquaresModulo65[static_cast<std::size_t>(n % 65)])
    return false;
  // The root is below 2^64, so its square cannot overflow.
  const TUnsigned128 root = FloorSquareRoot(n);
  return root * root == n;
}

bool IsCubeInteger(std::uint64_t n) {
  if (!CubesModulo63[n % 63] || !CubesModulo13[n % 13]) return false;
  const TUnsigned128 root = FloorCubeRoot(n);
  return root * root * root == n;
}

bool IsPronicInteger(TUnsigned128 n) {
  // k(k+1) lies between k^2 and (k+1)^2, so k is the floor of the square root.
  const TUnsigned128 root = FloorSquareRoot(n);
  return root * (root + 1) == n;
}

}  // namespace ninesum
