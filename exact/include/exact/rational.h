// Exact rational numbers: signed 128-bit numerator and denominator while they fit, GMP beyond.
#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "formula/formula.h"
#include "rtl/extended.h"

namespace ninesum {

// An exact value whose numerator or denominator would pass this many bits is not computed.
inline constexpr std::size_t MaxExactBits = 1 << 20;

class TExactDivisionByZero : public std::runtime_error {
 public:
  TExactDivisionByZero() : std::runtime_error("division by zero in exact arithmetic") {}
};

// A power whose exponent is not a whole number need not have a rational value.
class TNotRational : public std::runtime_error {
 public:
  TNotRational()
      : std::runtime_error(
            "it raises to a power whose exponent is not a whole number, so its value need not be "
            "rational") {}
};

// A square root whose value is no rational number.
class TIrrational : public std::runtime_error {
 public:
  TIrrational() : std::runtime_error("a square root is not a rational number") {}
};

// A square root of a negative number, which has no real value.
class TExactInvalid : public std::runtime_error {
 public:
  TExactInvalid() : std::runtime_error("square root of a negative number in exact arithmetic") {}
};

// digit_sum or concat of a number that is not a whole number of at least 0, which has no digits.
class TNotWholeDigits : public std::runtime_error {
 public:
  TNotWholeDigits()
      : std::runtime_error(
            "digit_sum or concat of a number that is not a whole number of at least 0") {}
};

class TExactTooLarge : public std::runtime_error {
 public:
  TExactTooLarge()
      : std::runtime_error("an exact value grows beyond " + std::to_string(MaxExactBits) +
                           " bits") {}
};

namespace detail {

__extension__ using TRationalInt = __int128;

// Small values keep both parts below 2^126, so that negation and the sign of a denominator can
// never overflow.
inline constexpr int SmallRationalBits = 126;

inline bool WithinSmall(TRationalInt value) {
  const TRationalInt limit = static_cast<TRationalInt>(1) << SmallRationalBits;
  return value < limit && value > -limit;
}

inline bool FitsInt64(TRationalInt value) { return static_cast<long long>(value) == value; }

// a * b where the product stays small; false otherwise. Most operands fit in 64 bits, and their
// product needs no overflow check, which for 128 bits is a library call.
inline bool MultiplySmall(TRationalInt a, TRationalInt b, TRationalInt& product) {
  if (FitsInt64(a) && FitsInt64(b)) {
    product = static_cast<TRationalInt>(static_cast<long long>(a)) * static_cast<long long>(b);
    return true;
  }
  return !__builtin_mul_overflow(a, b, &product) && WithinSmall(product);
}

}  // namespace detail

// A rational number, not necessarily in lowest terms; the denominator is always positive. Small
// values live in two 128-bit integers; an operation whose result would not fit there is done
// again with GMP, and a GMP result that fits comes back to the small form.
class TRational {
 public:
  TRational() = default;
  static TRational FromInteger(long long value);
  // digits * 10^exponent, where digits is a string of decimal digits ("" for zero). Throws
  // TExactTooLarge.
  static TRational FromDecimal(std::string_view digits, std::int64_t exponent);
  // The exact value of a finite extended value.
  static TRational FromExtended(Extended value);

  // The small cases inline, the rest out of line.
  friend TRational operator+(const TRational& a, const TRational& b) {
    if (a.IsSmall() && b.IsSmall()) {
      TInt left, right, numerator, denominator;
      if (a.Denominator == b.Denominator) {
        if (!__builtin_add_overflow(a.Numerator, b.Numerator, &numerator) &&
            detail::WithinSmall(numerator))
          return TRational(numerator, a.Denominator);
      } else if (detail::MultiplySmall(a.Numerator, b.Denominator, left) &&
                 detail::MultiplySmall(b.Numerator, a.Denominator, right) &&
                 !__builtin_add_overflow(left, right, &numerator) &&
                 detail::WithinSmall(numerator) &&
                 detail::MultiplySmall(a.Denominator, b.Denominator, denominator)) {
        return TRational(numerator, denominator);
      }
    }
    return AddBig(a, b);
  }
  friend TRational operator-(const TRational& a, const TRational& b) { return a + -b; }
  friend TRational operator*(const TRational& a, const TRational& b) {
    TInt numerator, denominator;
    if (a.IsSmall() && b.IsSmall() && detail::MultiplySmall(a.Numerator, b.Numerator, numerator) &&
        detail::MultiplySmall(a.Denominator, b.Denominator, denominator))
      return TRational(numerator, denominator);
    return MultiplyBig(a, b);
  }
  // Throws TExactDivisionByZero.
  friend TRational operator/(const TRational& a, const TRational& b) {
    TInt numerator, denominator;
    if (a.IsSmall() && b.IsSmall() && b.Numerator != 0 &&
        detail::MultiplySmall(a.Numerator, b.Denominator, numerator) &&
        detail::MultiplySmall(a.Denominator, b.Numerator, denominator)) {
      if (denominator < 0) return TRational(-numerator, -denominator);
      return TRational(numerator, denominator);
    }
    return DivideBig(a, b);
  }
  TRational operator-() const {
    return IsSmall() ? TRational(-Numerator, Denominator) : NegateBig();
  }
  // Throws TNotRational where the exponent is not whole, TExactDivisionByZero for 0 to a negative
  // power, and TExactTooLarge.
  TRational RaisedTo(const TRational& exponent) const;

  // The whole part, truncated toward zero.
  TRational Truncated() const;
  // The square root; throws TExactInvalid for a negative value and TIrrational where the root
  // is not rational, that is where the lowest terms are not both squares.
  TRational SquareRoot() const;

  bool IsWhole() const;
  // The sum of the digits in a base from 2 to 36, and the number whose digits are this one's and
  // then those of `next`; both throw TNotWholeDigits where a number is not whole or is negative,
  // and the second TExactTooLarge.
  TRational DigitSum(int base) const;
  TRational ConcatenatedWith(const TRational& next, int base) const;
  // Whether the value is a whole number of the kind that the number test names (see IsOfKind in
  // formula/formula.h): certain below 2^64; beyond, a prime is a probable prime by GMP's
  // Baillie–PSW test with Miller–Rabin rounds, which no composite is known to pass.
  bool IsOfKind(TOperation test) const;
  bool IsZero() const;
  bool IsNegative() const;
  friend std::strong_ordering operator<=>(const TRational& a, const TRational& b);
  friend bool operator==(const TRational& a, const TRational& b) { return (a <=> b) == 0; }

  // Lowest terms: "n" for a whole number, "n/d" otherwise.
  std::string ToString() const;
  // A whole value with its digits grouped by three, as the result lines print numbers.
  std::string ToGroupedInteger(std::string_view separator) const;
  // A whole value in base 2 to 36, the digits above 9 as the capital letters.
  std::string ToIntegerInBase(int base) const;

  bool IsSmall() const { return Big == nullptr; }

 private:
  using TInt = detail::TRationalInt;

  TRational(TInt numerator, TInt denominator) : Numerator(numerator), Denominator(denominator) {}
  static TRational AddBig(const TRational& a, const TRational& b);
  static TRational MultiplyBig(const TRational& a, const TRational& b);
  static TRational DivideBig(const TRational& a, const TRational& b);
  TRational NegateBig() const;
  // Both parts small and the exponent whole and small, so that the power is done by repeated
  // multiplication in 128 bits; nothing where it would leave that range.
  std::optional<TRational> RaisedToSmall(const TRational& exponent) const;
  // GMP's rational number, which only rational.cpp sees.
  struct TBig;
  // The exponent whole.
  TRational RaisedToBig(const TRational& exponent) const;
  TBig ToBig() const;
  // Canonical, checked against MaxExactBits, and small again where it fits.
  static TRational FromBig(TBig big);

  TInt Numerator = 0;
  TInt Denominator = 1;
  // Set for a value too large for the two integers; such values are never changed, so copies
  // share them.
  std::shared_ptr<const TBig> Big;
};

}  // namespace ninesum
