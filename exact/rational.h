// Exact rational numbers: signed 128-bit numerator and denominator while they fit, GMP beyond.
#pragma once

#include <gmpxx.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "rtl/extended.h"

namespace ninesum {

// An exact value whose numerator or denominator would pass this many bits is not computed.
inline constexpr std::size_t MaxExactBits = 1 << 20;

class TExactDivisionByZero : public std::runtime_error {
 public:
  TExactDivisionByZero() : std::runtime_error("division by zero in exact arithmetic") {}
};

class TExactTooLarge : public std::runtime_error {
 public:
  TExactTooLarge()
      : std::runtime_error("an exact value grows beyond " + std::to_string(MaxExactBits) +
                           " bits") {}
};

// A rational number, not necessarily in lowest terms; the denominator is always positive. Small
// values live in two 128-bit integers; an operation whose result would not fit there is done
// again with GMP, and a GMP result that fits comes back to the small form.
class TRational {
 public:
  TRational() = default;
  static TRational FromInteger(long long value);
  // The exact value of a decimal literal of the formula language, such as 0.1 or 2.5e-3.
  static TRational FromDecimal(std::string_view literal);
  // The exact value of a finite extended value.
  static TRational FromExtended(Extended value);

  friend TRational operator+(const TRational& a, const TRational& b);
  friend TRational operator-(const TRational& a, const TRational& b);
  friend TRational operator*(const TRational& a, const TRational& b);
  // Throws TExactDivisionByZero.
  friend TRational operator/(const TRational& a, const TRational& b);
  TRational operator-() const;
  // A whole exponent; throws TExactDivisionByZero for 0 to a negative power.
  TRational RaisedTo(const TRational& exponent) const;

  bool IsWhole() const;
  bool IsZero() const;
  friend bool operator<(const TRational& a, const TRational& b);
  friend bool operator==(const TRational& a, const TRational& b);

  // Lowest terms: "n" for a whole number, "n/d" otherwise.
  std::string ToString() const;
  // A whole value with its digits grouped by three, as the result lines print numbers.
  std::string ToGroupedInteger(std::string_view separator) const;

  bool IsSmall() const { return Big == nullptr; }

 private:
  __extension__ using TInt = __int128;

  TRational(TInt numerator, TInt denominator) : Numerator(numerator), Denominator(denominator) {}
  mpq_class ToBig() const;
  // Canonical, checked against MaxExactBits, and small again where it fits.
  static TRational FromBig(mpq_class big);

  TInt Numerator = 0;
  TInt Denominator = 1;
  // Set for a value too large for the two integers; such values are never changed, so copies
  // share them.
  std::shared_ptr<const mpq_class> Big;
};

}  // namespace ninesum
