// Exact rational arithmetic on 128-bit integers with GMP behind them.
#include "exact/rational.h"

#include <gmpxx.h>

#include <algorithm>
#include <cstdint>

#include "rtl/format.h"
#include "rtl/whole.h"

namespace ninesum {

// A GMP rational for values that outgrow the two 128-bit integers. Big operations lift their
// operands with ToBig, compute in GMP and hand the result to FromBig, which reduces it, enforces
// MaxExactBits and goes back to the small form where both parts fit. Numerator and Denominator
// mean something only while IsSmall holds.
struct TRational::TBig : mpq_class {
  using mpq_class::mpq_class;
  // Implicit, so that a plain mpq_class can be returned from ToBig or passed to FromBig as it is.
  TBig(mpq_class value) : mpq_class(std::move(value)) {}
};

namespace {

using TInt = detail::TRationalInt;
__extension__ using TUnsigned = unsigned __int128;

using detail::FitsInt64;
using detail::MultiplySmall;
constexpr int SmallBits = detail::SmallRationalBits;
// Miller–Rabin rounds after GMP's Baillie–PSW test, for primes beyond 2^64.
constexpr int ProbablePrimeRounds = 30;

mpz_class MpzOf(TInt value) {
  const bool negative = value < 0;
  // Negated as unsigned, because the lowest 128-bit integer, -2^127, has no positive counterpart
  // in the signed type.
  TUnsigned magnitude = negative ? -static_cast<TUnsigned>(value) : static_cast<TUnsigned>(value);
  mpz_class result(static_cast<unsigned long>(static_cast<std::uint64_t>(magnitude >> 64)));
  result <<= 64;
  result += mpz_class(static_cast<unsigned long>(static_cast<std::uint64_t>(magnitude)));
  return negative ? mpz_class(-result) : result;
}

// Measures the magnitude alone, since GMP's size ignores the sign; zero counts as one bit.
bool FitsSmall(const mpz_class& value) { return mpz_sizeinbase(value.get_mpz_t(), 2) <= SmallBits; }

// The inverse of MpzOf, in two 64-bit halves: 2^64 + 5 splits into high 1 and low 5. Bits above
// the 128th would be lost, so callers check the size first.
TInt IntOf(const mpz_class& value) {
  mpz_class magnitude = abs(value);
  const mpz_class high = magnitude >> 64;
  const mpz_class low = magnitude - (high << 64);
  const TUnsigned combined = (static_cast<TUnsigned>(high.get_ui()) << 64) | low.get_ui();
  const auto result = static_cast<TInt>(combined);
  return sgn(value) < 0 ? -result : result;
}

}  // namespace

TRational TRational::FromInteger(long long value) { return TRational(value, 1); }

TRational TRational::FromDecimal(std::string_view digits, std::int64_t exponent) {
  // No digits means zero, whatever the exponent says.
  if (digits.empty()) return FromInteger(0);
  // 10^k takes more than 3k bits, and cancelling against the digits saves fewer than 4 bits a
  // digit: beyond this the value cannot fit, and its power of ten is not worth computing.
  const auto digitCount = static_cast<std::int64_t>(digits.size());
  // With 2 digits the limit is (1048576 + 8) / 3 = 349528, so an exponent of 400000 is refused
  // before its power of ten is built.
  const auto scaleLimit = (static_cast<std::int64_t>(MaxExactBits) + 4 * digitCount) / 3;
  if (exponent > scaleLimit || -exponent > scaleLimit) throw TExactTooLarge();
  mpz_class scale;
  mpz_ui_pow_ui(scale.get_mpz_t(), 10,
                static_cast<unsigned long>(exponent < 0 ? -exponent : exponent));
  const mpz_class significand(std::string(digits), 10);
  // The fraction may be unreduced here: "25" with exponent -1 gives 25/10, which FromBig turns
  // into 5/2.
  return FromBig(exponent >= 0 ? mpq_class(significand * scale) : mpq_class(significand, scale));
}

TRational TRational::FromExtended(Extended value) {
  const detail::ExtendedBits bits = detail::BitsOf(value);
  const bool negative = (bits.SignAndExponent & 0x8000) != 0;
  // The significand's lowest bit is worth 2^scale; denormals share the smallest exponent.
  const int biased = bits.SignAndExponent & 0x7fff;
  const int scale = (biased == 0 ? 1 : biased) - 16383 - 63;
  const TInt sign = negative ? -1 : 1;
  // The significand has up to 64 bits, so a shift of at most SmallBits - 64 keeps the numerator
  // within SmallBits.
  if (scale >= 0 && scale <= SmallBits - 64)
    return TRational(sign * (static_cast<TInt>(bits.Significand) << scale), 1);
  // The fraction is stored unreduced: 1.0 has significand 2^63 and scale -63, and becomes 2^63 /
  // 2^63. Readers of the small form must therefore not take a denominator other than 1 as a sign
  // of a fraction.
  if (scale < 0 && -scale < SmallBits)
    return TRational(sign * static_cast<TInt>(bits.Significand), static_cast<TInt>(1) << -scale);
  mpz_class significand(static_cast<unsigned long>(bits.Significand));
  if (negative) significand = -significand;
  mpq_class result(significand);
  if (scale >= 0) {
    mpz_mul_2exp(result.get_num_mpz_t(), result.get_num_mpz_t(), static_cast<unsigned long>(scale));
  } else {
    // Shifting the denominator from 1 to 2^-scale can leave common factors of two, which FromBig
    // cancels.
    mpz_mul_2exp(result.get_den_mpz_t(), result.get_den_mpz_t(),
                 static_cast<unsigned long>(-scale));
  }
  return FromBig(result);
}

TRational::TBig TRational::ToBig() const {
  if (Big) return *Big;
  mpq_class result(MpzOf(Numerator), MpzOf(Denominator));
  // Small values may be unreduced, while GMP's rational arithmetic and comparison expect lowest
  // terms with a positive denominator.
  result.canonicalize();
  return result;
}

TRational TRational::FromBig(TBig big) {
  // Reducing comes first, so that both the size limit and the choice of form judge the value in
  // lowest terms.
  big.canonicalize();
  if (mpz_sizeinbase(big.get_num_mpz_t(), 2) > MaxExactBits ||
      mpz_sizeinbase(big.get_den_mpz_t(), 2) > MaxExactBits)
    throw TExactTooLarge();
  if (FitsSmall(big.get_num()) && FitsSmall(big.get_den()))
    return TRational(IntOf(big.get_num()), IntOf(big.get_den()));
  TRational result;
  result.Big = std::make_shared<const TBig>(std::move(big));
  return result;
}

TRational TRational::AddBig(const TRational& a, const TRational& b) {
  return FromBig(a.ToBig() + b.ToBig());
}

TRational TRational::NegateBig() const { return FromBig(-ToBig()); }

TRational TRational::MultiplyBig(const TRational& a, const TRational& b) {
  const std::size_t bits =
      mpz_sizeinbase(a.ToBig().get_num_mpz_t(), 2) + mpz_sizeinbase(b.ToBig().get_num_mpz_t(), 2);
  if (bits > 2 * MaxExactBits) throw TExactTooLarge();
  return FromBig(a.ToBig() * b.ToBig());
}

TRational TRational::DivideBig(const TRational& a, const TRational& b) {
  // Checked before GMP sees it, as GMP answers a zero divisor with an arithmetic trap, not a C++
  // exception.
  if (b.IsZero()) throw TExactDivisionByZero();
  return FromBig(a.ToBig() / b.ToBig());
}

namespace {

// base^exponent in 128 bits, or false where it would leave the small range.
bool RaiseSmall(TInt base, TInt exponent, TInt& result) {
  result = 1;
  // One multiplication per unit of the exponent, which is affordable because RaisedToSmall caps it
  // at 64. An exponent of 0 leaves 1, even for base 0.
  for (TInt k = 0; k < exponent; ++k)
    if (!MultiplySmall(result, base, result)) return false;
  return true;
}

}  // namespace

TRational TRational::RaisedTo(const TRational& exponent) const {
  if (!exponent.IsWhole()) throw TNotRational();
  // An empty result means only that the small path declined: the power may be too large, or 0 may
  // be raised to a negative power, which RaisedToBig then reports.
  if (const std::optional<TRational> small = RaisedToSmall(exponent)) return *small;
  return RaisedToBig(exponent);
}

std::optional<TRational> TRational::RaisedToSmall(const TRational& exponent) const {
  constexpr TInt LargestSmallExponent = 64;
  if (!IsSmall() || !exponent.IsSmall()) return std::nullopt;
  // The exponent may be unreduced, such as 6/2, and the division gives 3 exactly because RaisedTo
  // has already checked that it is whole.
  const TInt power = exponent.Numerator / exponent.Denominator;
  const TInt magnitude = power < 0 ? -power : power;
  if (magnitude > LargestSmallExponent || (power < 0 && Numerator == 0)) return std::nullopt;
  TInt numerator, denominator;
  if (!RaiseSmall(Numerator, magnitude, numerator) ||
      !RaiseSmall(Denominator, magnitude, denominator))
    return std::nullopt;
  // For (-2/3)^-3 the powers are -8 and 27, and the result is -27/8, which keeps the denominator
  // positive.
  if (power >= 0) return TRational(numerator, denominator);
  // The reciprocal, with the sign moved to the new numerator.
  return numerator < 0 ? TRational(-denominator, -numerator) : TRational(denominator, numerator);
}

TRational TRational::RaisedToBig(const TRational& wholeExponent) const {
  const mpz_class exponent = wholeExponent.ToBig().get_num();
  // Tested before the base, so that 0^0 is 1 here as it is on the small path.
  if (sgn(exponent) == 0) return FromInteger(1);
  if (IsZero()) {
    if (sgn(exponent) < 0) throw TExactDivisionByZero();
    return *this;
  }
  const mpq_class base = ToBig();
  if (abs(base.get_num()) == 1 && base.get_den() == 1) {
    // 1 and -1 stay small whatever the exponent.
    return FromInteger(sgn(base.get_num()) < 0 && mpz_odd_p(exponent.get_mpz_t()) ? -1 : 1);
  }
  const std::size_t baseBits =
      std::max(mpz_sizeinbase(base.get_num_mpz_t(), 2), mpz_sizeinbase(base.get_den_mpz_t(), 2));
  const mpz_class magnitude = abs(exponent);
  // A number of b bits is at least 2^(b-1), so this refuses only powers sure to pass the limit.
  // 3^1000000 gets through, as (2 - 1) * 1000000 is below 1048576, but has about 1.58 million bits
  // and is refused by FromBig. Bounding the exponent first keeps the product from overflowing.
  if (!magnitude.fits_ulong_p() || magnitude.get_ui() > MaxExactBits ||
      (baseBits - 1) * magnitude.get_ui() > MaxExactBits)
    throw TExactTooLarge();
  mpq_class result;
  // Powers of coprime numbers stay coprime, so the result is already in lowest terms when it is
  // inverted below.
  mpz_pow_ui(result.get_num_mpz_t(), base.get_num_mpz_t(), magnitude.get_ui());
  mpz_pow_ui(result.get_den_mpz_t(), base.get_den_mpz_t(), magnitude.get_ui());
  if (sgn(exponent) < 0) result = 1 / result;
  return FromBig(result);
}

// The mask test works for unreduced and negative values alike: 12/4 gives 12 & 3 = 0 and is whole,
// -6/4 gives 2 and is not. A big value is in lowest terms, so its denominator alone decides.
bool TRational::IsWhole() const {
  if (IsSmall()) {
    // 128-bit division is a library call. Values read from extended ones have a power of two
    // below, and most others fit in 64 bits.
    if ((Denominator & (Denominator - 1)) == 0) return (Numerator & (Denominator - 1)) == 0;
    if (FitsInt64(Numerator) && FitsInt64(Denominator))
      return static_cast<long long>(Numerator) % static_cast<long long>(Denominator) == 0;
    return Numerator % Denominator == 0;
  }
  return Big->get_den() == 1;
}

namespace {

// The digits of a whole number of at least 0; GMP writes them beyond 64 bits.
TDigitTally DigitsOfWhole(const mpz_class& whole, int base) {
  if (mpz_sizeinbase(whole.get_mpz_t(), 2) <= 64)
    return DigitsOfShifted(static_cast<std::uint64_t>(IntOf(whole)), 0, base);
  const std::string written = whole.get_str(base);
  TDigitTally digits{0, static_cast<std::int64_t>(written.size())};
  // GMP writes digits above 9 in lower case for bases up to 36, so 'f' adds 15.
  for (const char digit : written) digits.Sum += digit <= '9' ? digit - '0' : digit - 'a' + 10;
  return digits;
}

}  // namespace

TRational TRational::DigitSum(int base) const {
  if (!IsWhole() || IsNegative()) throw TNotWholeDigits();
  // A whole value can still be stored as 6/2; it then takes the path below, where ToBig reduces
  // it.
  if (IsSmall() && Denominator == 1 && FitsInt64(Numerator))
    return FromInteger(DigitsOfShifted(static_cast<std::uint64_t>(Numerator), 0, base).Sum);
  return FromInteger(DigitsOfWhole(ToBig().get_num(), base).Sum);
}

TRational TRational::ConcatenatedWith(const TRational& next, int base) const {
  if (!IsWhole() || IsNegative() || !next.IsWhole() || next.IsNegative()) throw TNotWholeDigits();
  const std::int64_t count =
      next.IsSmall() && next.Denominator == 1 && FitsInt64(next.Numerator)
          ? DigitsOfShifted(static_cast<std::uint64_t>(next.Numerator), 0, base).Count
          : DigitsOfWhole(next.ToBig().get_num(), base).Count;
  // Shifts this value left by the digit count of the next: 12 and 345 in base 10 give 12 * 10^3 +
  // 345 = 12345.
  return *this * FromInteger(base).RaisedTo(FromInteger(count)) + next;
}

bool TRational::IsOfKind(TOperation test) const {
  if (!IsWhole()) return false;
  const mpz_class whole = ToBig().get_num();
  const bool negative = sgn(whole) < 0;
  switch (test) {
    case TOperation::IsPrime:
      if (negative) return false;
      if (mpz_sizeinbase(whole.get_mpz_t(), 2) <= 64)
        return IsPrimeInteger(static_cast<std::uint64_t>(IntOf(whole)));
      // GMP answers 2 for a proven prime and 1 for a probable one, and both count as prime here.
      return mpz_probab_prime_p(whole.get_mpz_t(), ProbablePrimeRounds) != 0;
    case TOperation::IsSquare:
      return mpz_perfect_square_p(whole.get_mpz_t()) != 0;
    case TOperation::IsCube: {
      mpz_class root;
      // mpz_root reports whether the root is exact, and takes odd roots of negative numbers, so
      // -27 is a cube.
      return mpz_root(root.get_mpz_t(), whole.get_mpz_t(), 3) != 0;
    }
    case TOperation::IsTriangular: {
      // x = k(k+1)/2 exactly where 8x + 1 = (2k+1)^2.
      const mpz_class shifted = 8 * whole + 1;
      return !negative && mpz_perfect_square_p(shifted.get_mpz_t()) != 0;
    }
    default:
      return false;
  }
}

bool TRational::IsZero() const { return IsSmall() ? Numerator == 0 : sgn(*Big) == 0; }

bool TRational::IsNegative() const { return IsSmall() ? Numerator < 0 : sgn(*Big) < 0; }

// Rounds toward zero in both forms, so -7/2 becomes -3.
TRational TRational::Truncated() const {
  if (IsSmall()) return TRational(Numerator / Denominator, 1);
  mpz_class whole;
  mpz_tdiv_q(whole.get_mpz_t(), Big->get_num_mpz_t(), Big->get_den_mpz_t());
  return FromBig(mpq_class(whole));
}

TRational TRational::SquareRoot() const {
  if (IsNegative()) throw TExactInvalid();
  // Lowest terms matter here: 8/18 has no square above or below, but reduces to 4/9, whose root is
  // 2/3.
  const mpq_class value = ToBig();
  if (mpz_perfect_square_p(value.get_num_mpz_t()) == 0 ||
      mpz_perfect_square_p(value.get_den_mpz_t()) == 0)
    throw TIrrational();
  mpq_class root;
  mpz_sqrt(root.get_num_mpz_t(), value.get_num_mpz_t());
  mpz_sqrt(root.get_den_mpz_t(), value.get_den_mpz_t());
  return FromBig(root);
}

std::strong_ordering operator<=>(const TRational& a, const TRational& b) {
  if (a.IsSmall() && b.IsSmall()) {
    // Denominators are positive, so cross-multiplying keeps the order.
    TInt left, right;
    // 1/3 against 2/5 compares 1 * 5 with 2 * 3, so 1/3 is less. A product that does not fit sends
    // the comparison to GMP.
    if (MultiplySmall(a.Numerator, b.Denominator, left) &&
        MultiplySmall(b.Numerator, a.Denominator, right))
      return left <=> right;
  }
  return cmp(a.ToBig(), b.ToBig()) <=> 0;
}

std::string TRational::ToString() const { return ToBig().get_str(); }

// Writes the reduced numerator only, so the value must be whole: a denominator would be dropped
// without notice.
std::string TRational::ToIntegerInBase(int base) const {
  // GMP spells the digits above 9 in capitals where the base is given negative.
  return ToBig().get_num().get_str(-base);
}

std::string TRational::ToGroupedInteger(std::string_view separator) const {
  const mpz_class whole = ToBig().get_num();
  std::string text = sgn(whole) < 0 ? "-" : "";
  // The sign is written beforehand and the magnitude grouped alone, so '-' never counts as a digit
  // of a group.
  text += GroupDigits(mpz_class(abs(whole)).get_str(), separator);
  return text;
}

}  // namespace ninesum
