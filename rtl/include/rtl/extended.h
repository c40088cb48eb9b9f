// The extended type (x87 80-bit) and its integral part and power function.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

#if !defined(__x86_64__) && !defined(__i386__)
#error "Ninesum computes on the x87 floating-point unit: build it for x86 or x86-64."
#endif

namespace ninesum {

// Every value of a formula is an extended value; each operation rounds to nearest, ties to even.
using Extended = long double;

static_assert(std::numeric_limits<Extended>::radix == 2 &&
                  std::numeric_limits<Extended>::digits == 64 &&
                  std::numeric_limits<Extended>::max_exponent == 16384,
              "Ninesum needs long double in the x87 80-bit extended format (64-bit significand, "
              "15-bit exponent); do not build with -mlong-double-64 or -mlong-double-128.");

namespace detail {

// The x87 layout: an explicit 64-bit significand, then the sign bit and 15 exponent bits.
struct ExtendedBits {
  std::uint64_t Significand;
  std::uint16_t SignAndExponent;
};

inline ExtendedBits BitsOf(Extended value) {
  ExtendedBits bits;
  std::memcpy(&bits.Significand, &value, sizeof bits.Significand);
  std::memcpy(&bits.SignAndExponent, reinterpret_cast<const char*>(&value) + 8,
              sizeof bits.SignAndExponent);
  return bits;
}

inline Extended ExtendedOf(ExtendedBits bits) {
  Extended value = 0;
  std::memcpy(&value, &bits.Significand, sizeof bits.Significand);
  std::memcpy(reinterpret_cast<char*>(&value) + 8, &bits.SignAndExponent,
              sizeof bits.SignAndExponent);
  return value;
}

// The power of two of the leading significand bit.
inline int UnbiasedExponent(ExtendedBits bits) { return (bits.SignAndExponent & 0x7fff) - 16383; }

}  // namespace detail

// The integral part: truncation toward zero, sign kept (IntegralPart(-0.5) is -0).
// Infinities and NaNs come back unchanged. Works on the bits, so the rounding mode is untouched.
inline Extended IntegralPart(Extended value) {
  detail::ExtendedBits bits = detail::BitsOf(value);
  const int exponent = detail::UnbiasedExponent(bits);
  if (exponent >= 63) return value;
  if (exponent < 0) {
    bits.Significand = 0;
    bits.SignAndExponent &= 0x8000;
  } else {
    bits.Significand &= ~std::uint64_t{0} << (63 - exponent);
  }
  return detail::ExtendedOf(bits);
}

inline constexpr Extended TwoTo63 = 9223372036854775808.0L;

// Whether the value is a finite whole number. Below 2^63, adding 2^63 rounds the value to a whole
// number in one exact rounding, and subtracting it again is exact; from 2^63 on every finite
// value is whole. Cheaper than comparing with IntegralPart, which goes through memory.
inline bool IsWhole(Extended value) {
  const Extended magnitude = value < 0 ? -value : value;
  if (magnitude < TwoTo63) return (magnitude + TwoTo63) - TwoTo63 == magnitude;
  return magnitude <= std::numeric_limits<Extended>::max();
}

// An extended value kept as two doubles whose sum is exactly that value. Loading the two and
// adding them takes a fraction of the time of an extended load, which the x87 unit does slowly.
// The high part is the value rounded to a double, so the low part, the difference, is exact and
// has at most 12 significant bits; for a magnitude from 2^-900 to 2^1000 both parts are normal
// doubles and hold them exactly. A zero keeps its sign in both parts, which add up to it.
struct TSplitExtended {
  double High = 0;
  double Low = 0;
};

// Whether Split holds the value exactly; false for infinities and NaNs. The bounds are doubles,
// which load faster than extended constants.
inline bool CanSplit(Extended value) {
  const Extended magnitude = __builtin_fabsl(value);
  return magnitude <= 0x1p1000 && (magnitude >= 0x1p-900 || value == 0);
}

inline TSplitExtended Split(Extended value) {
  const auto high = static_cast<double>(value);
  return {high, value == 0 ? high : static_cast<double>(value - high)};
}

inline Extended Join(const TSplitExtended& split) { return Extended{split.High} + split.Low; }

// A whole value of magnitude below 2^63 as an integer. The x87 store rounds in the current mode,
// which cannot matter for a whole value, and so needs no switch of the rounding mode.
inline std::int64_t WholeToInt64(Extended whole) {
  std::int64_t integer;
  asm("fistpll %0" : "=m"(integer) : "t"(whole) : "st");
  return integer;
}

// Base raised to Exponent, deciding in this order: an exponent of 0 gives 1; a base of 0 with a
// positive exponent gives 0; a whole exponent of magnitude at most 2^31 - 1 is done by repeated
// squaring (a negative one then divides 1 by the result); any other exponent gives
// e^(Exponent * ln Base). Errors surface as the floating-point status flags of the operations.
Extended Power(Extended Base, Extended Exponent);

}  // namespace ninesum
