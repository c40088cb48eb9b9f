// The integral part and the power function of extended values.
#include "rtl/extended.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "rtl/fpu.h"

namespace ninesum {
namespace {

// Checks truncation to a whole number and the power function in the 80-bit extended format, by
// exact comparison rather than within a tolerance. Tables of named cases feed shared test bodies,
// and separate tests cover what a row of numbers can't show, such as NaN and the points at which a
// chain of products is rounded. The tests of flags keep one order: clear them, compute the power,
// then check them. A flag left standing from earlier work would otherwise be blamed on the new
// case.
constexpr Extended Infinity = std::numeric_limits<Extended>::infinity();
constexpr Extended Smallest = std::numeric_limits<Extended>::denorm_min();

struct TIntegralCase {
  std::string Name;
  Extended Value, Expected;
};

class IntegralPartOf : public testing::TestWithParam<TIntegralCase> {};

TEST_P(IntegralPartOf, TruncatesTowardZero) {
  const TIntegralCase& c = GetParam();
  const Extended result = IntegralPart(c.Value);
  EXPECT_EQ(result, c.Expected);
  // The comparison above takes -0.0 and 0.0 as equal, so the sign bit is compared as well: -0.5
  // must give -0.0.
  EXPECT_EQ(std::signbit(result), std::signbit(c.Expected)) << "the sign is kept";
}

// The edge cases follow the spacing of a 64-bit significand. From 4 to 8 neighbours lie 2^-61
// apart, so 6 - 2^-61 is the last value below 6 and must give 5. From 2^62 to 2^63 the step is
// 0.5, and from 2^63 on a finite value has no fraction left to cut.
INSTANTIATE_TEST_SUITE_P(
    Values, IntegralPartOf,
    testing::Values(TIntegralCase{"Zero", 0.0L, 0.0L}, TIntegralCase{"NegativeZero", -0.0L, -0.0L},
                    TIntegralCase{"BelowOne", 0.75L, 0.0L},
                    TIntegralCase{"NegativeBelowOne", -0.5L, -0.0L},
                    TIntegralCase{"Denormal", Smallest, 0.0L}, TIntegralCase{"One", 1.0L, 1.0L},
                    TIntegralCase{"Fraction", 6.99L, 6.0L},
                    TIntegralCase{"NegativeFraction", -6.99L, -6.0L},
                    TIntegralCase{"OneUlpBelowSix", 6.0L - 0x1p-61L, 5.0L},
                    TIntegralCase{"LastFractionalBit", 0x1p62L + 0.5L, 0x1p62L},
                    TIntegralCase{"WholeAtTwoTo63", 0x1p63L, 0x1p63L},
                    TIntegralCase{"Huge", 0x1p16000L, 0x1p16000L},
                    TIntegralCase{"Infinity", Infinity, Infinity},
                    TIntegralCase{"NegativeInfinity", -Infinity, -Infinity}),
    [](const testing::TestParamInfo<TIntegralCase>& info) { return info.param.Name; });

// NaN is unequal even to itself, so it can't be a row of the table above, whose body compares with
// EXPECT_EQ.
TEST(IntegralPartOf, KeepsNaN) {
  EXPECT_TRUE(std::isnan(IntegralPart(std::numeric_limits<Extended>::quiet_NaN())));
}

struct TPowerCase {
  std::string Name;
  Extended Base, Exponent, Expected;
};

class PowerOf : public testing::TestWithParam<TPowerCase> {};

TEST_P(PowerOf, DecidesInOrder) {
  const TPowerCase& c = GetParam();
  ClearFloatingPointErrors();
  const Extended result = Power(c.Base, c.Exponent);
  EXPECT_EQ(result, c.Expected);
  // Underflow must not count as an error: 0.5^20000 is 2^-20000, below the smallest denormal, and
  // has to come back as a plain 0.
  EXPECT_NO_THROW(CheckFloatingPointErrors(result));
}

// The exponents 2^31 - 1 and 2^31 stand on either side of the change from squaring to logarithms.
// The low 32 bits of -2^32 are all zero, so an exponent cut to 32 bits would become 0 and give 1
// instead of the expected 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, PowerOf,
    testing::Values(TPowerCase{"ZeroExponentBeatsZeroBase", 0.0L, 0.0L, 1.0L},
                    TPowerCase{"ZeroExponentBeatsInfinity", Infinity, 0.0L, 1.0L},
                    TPowerCase{"ZeroBaseWholeExponent", 0.0L, 3.0L, 0.0L},
                    TPowerCase{"ZeroBaseFractionalExponent", 0.0L, 2.5L, 0.0L},
                    TPowerCase{"NegativeBaseOddExponent", -2.0L, 3.0L, -8.0L},
                    TPowerCase{"NegativeWholeExponent", 2.0L, -2.0L, 0.25L},
                    TPowerCase{"LargestSquaredExponent", 1.0L, 2147483647.0L, 1.0L},
                    TPowerCase{"BeyondSquaringTakesLogarithms", 1.0L, 2147483648.0L, 1.0L},
                    TPowerCase{"FractionalExponentTakesLogarithms", 4.0L, 0.5L, 2.0L},
                    TPowerCase{"Underflow", 0.5L, 20000.0L, 0.0L},
                    // Whole exponents beyond 32 bits go through logarithms, never cut to 32 bits.
                    TPowerCase{"NegativeTwoTo32", 2.0L, -4294967296.0L, 0.0L},
                    TPowerCase{"HugeNegativeWhole", 2.0L, -5e9L, 0.0L},
                    TPowerCase{"HugePositiveWholeOfAHalf", 0.5L, 4294967296.0L, 0.0L},
                    TPowerCase{"OneToAHugeWhole", 1.0L, 4294967297.0L, 1.0L}),
    [](const testing::TestParamInfo<TPowerCase>& info) { return info.param.Name; });

// Repeated squaring from the lowest exponent bit: p0 = base, each next p the rounded square of
// the one before, and one multiplication per set bit into a result that starts at 1.
TEST(PowerOf, SquaresRepeatedlyForExponentsOneToNine) {
  // Reading volatile values keeps the compiler from folding the division, so it is rounded at run
  // time like the products in Power.
  volatile Extended seven = 7, nine = 9;
  const Extended p0 = seven / nine;
  const Extended p1 = p0 * p0;
  const Extended p2 = p1 * p1;
  const Extended p3 = p2 * p2;
  const Extended expected[] = {p0, p1, p0 * p1, p2, p0 * p2, p1 * p2, (p0 * p1) * p2, p3, p0 * p3};
  int differsFromPlainProduct = 0;
  Extended plainProduct = 1;
  for (int exponent = 1; exponent <= 9; ++exponent) {
    const Extended result = Power(p0, exponent);
    EXPECT_EQ(result, expected[exponent - 1]) << "exponent " << exponent;
    plainProduct = plainProduct * p0;
    differsFromPlainProduct += result != plainProduct;
  }
  // If repeated multiplication gave the same bits for all nine exponents, the comparisons above
  // could not tell it from squaring.
  EXPECT_GT(differsFromPlainProduct, 0) << "the base must make the order of products visible";
}

TEST(PowerOf, NegativeExponentDividesOneByTheSquaring) {
  volatile Extended seven = 7, nine = 9;
  const Extended base = seven / nine;
  // The reciprocal is taken last. Raising 1 / base to the 7th would round at other points and
  // could differ in the last bit.
  EXPECT_EQ(Power(base, -7.0L), 1 / Power(base, 7.0L));
}

TEST(PowerOf, FractionalExponentUsesExpOfLog) {
  volatile Extended three = 3;
  const Extended exponent = 1 / three;
  EXPECT_EQ(Power(2.0L, exponent), std::exp(exponent * std::log(2.0L)));
}

struct TPowerErrorCase {
  std::string Name;
  Extended Base, Exponent;
  TFloatingPointErrorKind Kind;
};

class PowerError : public testing::TestWithParam<TPowerErrorCase> {};

TEST_P(PowerError, RaisesTheFlagOfItsError) {
  const TPowerErrorCase& c = GetParam();
  ClearFloatingPointErrors();
  try {
    // The power is computed first, as the argument, and the check then turns the flag it raised
    // into the exception caught below.
    CheckFloatingPointErrors(Power(c.Base, c.Exponent));
    FAIL() << "no error raised";
  } catch (const TFloatingPointError& error) {
    EXPECT_EQ(error.Kind(), c.Kind) << error.what();
  }
  // The error was provoked on purpose; its flag must not reach the next test.
  ClearFloatingPointErrors();
}

// Both ways of computing have to report overflow: 387420489 is below 2^31 and goes through
// squaring, while 3e9 is above it and goes through logarithms.
INSTANTIATE_TEST_SUITE_P(Errors, PowerError,
                         testing::Values(TPowerErrorCase{"ZeroToNegativeWhole", 0.0L, -2.0L,
                                                         TFloatingPointErrorKind::DivisionByZero},
                                         TPowerErrorCase{"ZeroToNegativeFraction", 0.0L, -0.5L,
                                                         TFloatingPointErrorKind::DivisionByZero},
                                         TPowerErrorCase{"NegativeToFraction", -2.0L, 0.5L,
                                                         TFloatingPointErrorKind::InvalidOperation},
                                         TPowerErrorCase{"SquaringOverflows", 9.0L, 387420489.0L,
                                                         TFloatingPointErrorKind::Overflow},
                                         TPowerErrorCase{"LogarithmsOverflow", 2.0L, 3e9L,
                                                         TFloatingPointErrorKind::Overflow}),
                         [](const testing::TestParamInfo<TPowerErrorCase>& info) {
                           return info.param.Name;
                         });

}  // namespace
}  // namespace ninesum
