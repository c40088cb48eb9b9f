// The floating-point mode and the errors read from its flags.
#include "rtl/fpu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace ninesum {
namespace {

struct ErrorCase {
  std::string Name;
  Extended Numerator, Denominator;
  TFloatingPointErrorKind Kind;
  const char* Message;
};

class FloatingPointError : public testing::TestWithParam<ErrorCase> {};

// The operands come through volatiles, so the division happens at run time, after the flags
// were cleared and before they are read.
TEST_P(FloatingPointError, IsReportedAndNeverKillsTheProcess) {
  const ErrorCase& c = GetParam();
  volatile Extended numerator = c.Numerator, denominator = c.Denominator;
  ClearFloatingPointErrors();
  const Extended quotient = numerator / denominator;
  try {
    CheckFloatingPointErrors(quotient);
    FAIL() << "no error raised";
  } catch (const TFloatingPointError& error) {
    EXPECT_EQ(error.Kind(), c.Kind);
    EXPECT_STREQ(error.what(), c.Message);
  }
  ClearFloatingPointErrors();
}

INSTANTIATE_TEST_SUITE_P(
    Errors, FloatingPointError,
    testing::Values(ErrorCase{"DivisionByZero", 1.0L, 0.0L, TFloatingPointErrorKind::DivisionByZero,
                              "Floating point division by zero"},
                    ErrorCase{"ZeroByZero", 0.0L, 0.0L, TFloatingPointErrorKind::InvalidOperation,
                              "Invalid floating point operation"},
                    ErrorCase{"Overflow", 0x1p16000L, 0x1p-1000L, TFloatingPointErrorKind::Overflow,
                              "Floating point overflow"}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return info.param.Name; });

TEST(FloatingPointMode, LetsUnderflowDenormalsAndInexactResultsPass) {
  volatile Extended tiny = std::numeric_limits<Extended>::min(), three = 3;
  ClearFloatingPointErrors();
  const Extended underflow = tiny / three;
  EXPECT_NO_THROW(CheckFloatingPointErrors(underflow));
  const Extended denormalOperand = underflow * three;
  EXPECT_NO_THROW(CheckFloatingPointErrors(denormalOperand));
}

TEST(FloatingPointMode, ClearingForgetsAnEarlierError) {
  volatile Extended zero = 0;
  const Extended quotient = 1 / zero;
  EXPECT_THROW(CheckFloatingPointErrors(quotient), TFloatingPointError);
  ClearFloatingPointErrors();
  EXPECT_NO_THROW(CheckFloatingPointErrors(quotient));
}

TEST(FloatingPointMode, RoundsToNearestWithA64BitSignificand) {
  std::uint16_t control = 0;
  asm volatile("fnstcw %0" : "=m"(control));
  EXPECT_EQ(control & 0x0f00, 0x0300) << "64-bit significand, round to nearest";
  EXPECT_EQ(control & 0x3f, 0x3f) << "every exception masked, so none traps";
  volatile Extended one = 1, tieBit = 0x1p-64L;
  EXPECT_EQ(one + tieBit, 1.0L) << "a tie rounds to even";
  EXPECT_EQ((one + 0x1p-63L) + tieBit, 1.0L + 0x1p-62L) << "a tie rounds to even";
}

}  // namespace
}  // namespace ninesum
