// The program's operations in extended arithmetic beyond the four rules, and its plain evaluator
// in extended arithmetic: what a search runs at every assignment, compiled apart from the parser.
#include <cmath>
#include <cstdint>
#include <optional>

#include "formula/formula.h"
#include "rtl/whole.h"

namespace ninesum {
namespace {

// A whole nonzero value as Odd * 2^Shift with Odd odd, and its sign.
struct TWholeParts {
  bool Negative;
  std::uint64_t Odd;
  int Shift;
};

// Read from the bits, so that no floating-point flag is raised; nothing for a value that is not
// whole, zero, an infinity or a NaN.
std::optional<TWholeParts> WholePartsOf(Extended value) {
  const detail::ExtendedBits bits = detail::BitsOf(value);
  const int biased = bits.SignAndExponent & 0x7fff;
  if (biased == 0x7fff || bits.Significand == 0) return std::nullopt;
  // The significand's lowest bit is worth 2^scale; denormals share the smallest exponent.
  const int scale = (biased == 0 ? 1 : biased) - 16383 - 63;
  const int zeros = __builtin_ctzll(bits.Significand);
  if (scale + zeros < 0) return std::nullopt;
  return TWholeParts{(bits.SignAndExponent & 0x8000) != 0, bits.Significand >> zeros,
                     scale + zeros};
}

}  // namespace

bool IsOfKind(TOperation test, Extended value) {
  if (value == 0) return test != TOperation::IsPrime;
  const std::optional<TWholeParts> whole = WholePartsOf(value);
  if (!whole) return false;
  const auto [negative, odd, shift] = *whole;
  switch (test) {
    case TOperation::IsPrime:
      // Every value from 2^64 on is even.
      if (negative) return false;
      return shift == 0 ? IsPrimeInteger(odd) : odd == 1 && shift == 1;
    case TOperation::IsSquare:
      return !negative && shift % 2 == 0 && IsSquareInteger(odd);
    case TOperation::IsCube:
      return shift % 3 == 0 && IsCubeInteger(odd);
    case TOperation::IsTriangular: {
      // Of the two factors of 2x = k(k+1), the odd one divides odd, and the other is 1 from it,
      // so both are at most 2^64 and 2x is below 2^128.
      if (negative || 64 - __builtin_clzll(odd) + shift + 1 > 128) return false;
      return IsPronicInteger(TUnsigned128{odd} << (shift + 1));
    }
    default:
      return false;
  }
}

std::optional<TDigitTally> WholeDigitsOf(Extended value, int base) {
  if (value == 0) return TDigitTally{0, 1};
  const std::optional<TWholeParts> whole = WholePartsOf(value);
  if (!whole || whole->Negative) return std::nullopt;
  return DigitsOfShifted(whole->Odd, whole->Shift, base);
}

namespace {

bool HasDigits(Extended value) {
  if (value == 0) return true;
  const std::optional<TWholeParts> whole = WholePartsOf(value);
  return whole && !whole->Negative;
}

}  // namespace

std::optional<Extended> ConcatOfWhole(Extended x, Extended y, int base) {
  const std::optional<TDigitTally> digits = WholeDigitsOf(y, base);
  if (!digits || !HasDigits(x)) return std::nullopt;
  // 0 shifted is 0, however far: a power that overflows must not make a NaN of it.
  if (x == 0) return y;
  return x * Power(static_cast<Extended>(base), static_cast<Extended>(digits->Count)) + y;
}

Extended NoValueFrom(Extended x, Extended y) {
  if (std::isnan(x)) return x;
  if (std::isnan(y)) return y;
  volatile Extended zero = 0;
  return zero / zero;
}

template class TProgramEvaluator<TExtendedArithmetic>;

}  // namespace ninesum
