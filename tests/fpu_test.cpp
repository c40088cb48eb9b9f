// The floating-point mode and the errors read from its flags.
#include "rtl/fpu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace ninesum {
namespace {

struct TErrorCase {
  // Becomes the last part of the generated test's name, so it must be unique among the cases and
  // hold only letters, digits and underscores.
  std::string Name;
  // The pair selects the flag the division raises: 1/0 is a division by zero, but 0/0 is an
  // invalid operation, and 2^16000 / 2^-1000 = 2^17000 overflows, since an Extended ends just
  // below 2^16384.
  Extended Numerator, Denominator;
  TFloatingPointErrorKind Kind;
  const char* Message;
};

class FloatingPointError : public testing::TestWithParam<TErrorCase> {};

// The operands come through volatiles, so the division happens at run time, after the flags
// were cleared and before they are read.
TEST_P(FloatingPointError, IsReportedAndNeverKillsTheProcess) {
  const TErrorCase& c = GetParam();
  volatile Extended numerator = c.Numerator, denominator = c.Denominator;
  ClearFloatingPointErrors();
  const Extended quotient = numerator / denominator;
  try {
    CheckFloatingPointErrors(quotient);
    // Reached only when the check returns normally. FAIL records the failure and returns from the
    // test without throwing, so the catch below cannot swallow it.
    FAIL() << "no error raised";
  } catch (const TFloatingPointError& error) {
    EXPECT_EQ(error.Kind(), c.Kind);
    EXPECT_STREQ(error.what(), c.Message);
  }
  // The flags outlast the test, so they are lowered here for whatever runs next in the same
  // process.
  ClearFloatingPointErrors();
}

INSTANTIATE_TEST_SUITE_P(
    Errors, FloatingPointError,
    testing::Values(TErrorCase{"DivisionByZero", 1.0L, 0.0L,
                               TFloatingPointErrorKind::DivisionByZero,
                               "Floating point division by zero"},
                    TErrorCase{"ZeroByZero", 0.0L, 0.0L, TFloatingPointErrorKind::InvalidOperation,
                               "Invalid floating point operation"},
                    TErrorCase{"Overflow", 0x1p16000L, 0x1p-1000L,
                               TFloatingPointErrorKind::Overflow, "Floating point overflow"}),
    [](const testing::TestParamInfo<TErrorCase>& info) { return info.param.Name; });

struct TFlagsCase {
  std::string Name;
  // Which operations the test performs before its single check; Named is the one kind that check
  // must report for them together.
  bool DivideByZero, Overflow, Invalid;
  TFloatingPointErrorKind Named;
};

class SeveralFlags : public testing::TestWithParam<TFlagsCase> {};

// The flags are sticky, so one evaluation can leave several up. A division by zero or an overflow
// makes the infinities from which invalid operations follow, never the other way round, so those
// two are named before an invalid operation, and a division by zero before an overflow.
TEST_P(SeveralFlags, NameTheLikeliestFirstCause) {
  const TFlagsCase& c = GetParam();
  // Finite operands only, so that no operation feeds on another's infinity: 2^16000 squared is
  // 2^32000, which overflows by itself.
  volatile Extended zero = 0, one = 1, huge = 0x1p16000L;
  ClearFloatingPointErrors();
  // Keeps the result of the last operation performed. With overflow and invalid both set it ends
  // as a NaN, yet Overflow is expected, so the value alone cannot settle the kind.
  Extended last = 0;
  if (c.DivideByZero) last = one / zero;
  if (c.Overflow) last = huge * huge;
  if (c.Invalid) last = zero / zero;
  try {
    CheckFloatingPointErrors(last);
    FAIL() << "no error raised";
  } catch (const TFloatingPointError& error) {
    EXPECT_EQ(error.Kind(), c.Named) << error.what();
  }
  ClearFloatingPointErrors();
}

INSTANTIATE_TEST_SUITE_P(Errors, SeveralFlags,
                         testing::Values(TFlagsCase{"DivisionByZeroAndOverflow", true, true, false,
                                                    TFloatingPointErrorKind::DivisionByZero},
                                         TFlagsCase{"OverflowAndInvalid", false, true, true,
                                                    TFloatingPointErrorKind::Overflow},
                                         TFlagsCase{"DivisionByZeroAndInvalid", true, false, true,
                                                    TFloatingPointErrorKind::DivisionByZero},
                                         TFlagsCase{"AllThree", true, true, true,
                                                    TFloatingPointErrorKind::DivisionByZero}),
                         [](const testing::TestParamInfo<TFlagsCase>& info) {
                           return info.param.Name;
                         });

TEST(FloatingPointMode, LetsUnderflowDenormalsAndInexactResultsPass) {
  volatile Extended tiny = std::numeric_limits<Extended>::min(), three = 3;
  ClearFloatingPointErrors();
  // The smallest normal number divided by 3 is denormal and has no exact binary form, which raises
  // underflow and inexact together.
  const Extended underflow = tiny / three;
  EXPECT_NO_THROW(CheckFloatingPointErrors(underflow));
  // Here the denormal is an operand rather than a result, which raises a flag of its own.
  const Extended denormalOperand = underflow * three;
  EXPECT_NO_THROW(CheckFloatingPointErrors(denormalOperand));
}

TEST(FloatingPointMode, ClearingForgetsAnEarlierError) {
  volatile Extended zero = 0;
  const Extended quotient = 1 / zero;
  EXPECT_THROW(CheckFloatingPointErrors(quotient), TFloatingPointError);
  ClearFloatingPointErrors();
  // The quotient is still infinite, so this passes only if the check goes by the flags and not by
  // an infinite value.
  EXPECT_NO_THROW(CheckFloatingPointErrors(quotient));
}

TEST(FloatingPointMode, RoundsToNearestWithA64BitSignificand) {
  std::uint16_t control = 0;
  asm volatile("fnstcw %0" : "=m"(control));
  // Bits 8 and 9 hold the precision, both set for 64 bits; bits 10 and 11 hold the rounding, both
  // clear for nearest.
  EXPECT_EQ(control & 0x0f00, 0x0300) << "64-bit significand, round to nearest";
  EXPECT_EQ(control & 0x3f, 0x3f) << "every exception masked, so none traps";
  volatile Extended one = 1, tieBit = 0x1p-64L;
  // Neighbours of 1 lie 2^-63 above it, so 2^-64 is exactly half a step; 1 has the even last bit
  // and wins. Rounding up would give 1 + 2^-63.
  EXPECT_EQ(one + tieBit, 1.0L) << "a tie rounds to even";
  // Now the lower neighbour, 1 + 2^-63, is the odd one, so the tie goes up. Truncation would pass
  // the check above but fail here, as would a 53-bit significand, which loses the 2^-63.
  EXPECT_EQ((one + 0x1p-63L) + tieBit, 1.0L + 0x1p-62L) << "a tie rounds to even";
}

}  // namespace
}  // namespace ninesum
