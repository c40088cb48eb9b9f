// The floating-point mode of the program and the errors its status flags report.
//
// The x87 unit runs with a 64-bit significand and rounding to nearest, ties to even. Every
// exception stays masked, so no operation ever traps; instead a search reads the x87 status flags
// after each evaluation and turns an invalid operation, a division by zero or an overflow into a
// TFloatingPointError. Underflow, denormal operands and inexact results pass silently. The C
// library's logarithm and exponential report some errors in the SSE unit's MXCSR instead;
// MoveLibraryErrorsToX87 brings those over after each such call.
#pragma once

#include <cstdint>
#include <stdexcept>

#include "rtl/extended.h"

namespace ninesum {

enum class TFloatingPointErrorKind { InvalidOperation, DivisionByZero, Overflow };

class TFloatingPointError : public std::runtime_error {
 public:
  explicit TFloatingPointError(TFloatingPointErrorKind kind);
  TFloatingPointErrorKind Kind() const { return ErrorKind; }

 private:
  TFloatingPointErrorKind ErrorKind;
};

// Sets the x87 and SSE units to the program's mode and clears their flags. Every executable
// calls this first thing.
void SetFloatingPointMode();

void ClearFloatingPointErrors();

// Raises on the x87 unit the errors that MXCSR shows, and clears them there.
void MoveLibraryErrorsToX87();

namespace detail {

// Invalid operation, division by zero and overflow, at the same bits of the x87 status word and
// of MXCSR.
inline constexpr std::uint32_t ErrorFlags = 0x01 | 0x04 | 0x08;

[[noreturn]] void ThrowFloatingPointError(std::uint32_t flags);

}  // namespace detail

// The x87 status word, read after `justComputed` is (see CheckFloatingPointErrors).
inline std::uint16_t X87StatusAfter(Extended justComputed) {
  std::uint16_t status;
  asm volatile("fnstsw %0" : "=m"(status) : "f"(justComputed));
  return status;
}

// The x87 status word, read after every store before it, so after the operations whose results
// were stored.
inline std::uint16_t X87Status() {
  std::uint16_t status;
  asm volatile("fnstsw %0" : "=m"(status) : : "memory");
  return status;
}

// Clears the x87 flags only; cheaper than ClearFloatingPointErrors where MXCSR cannot be involved.
inline void ClearX87Flags() { asm volatile("fnclex" : : : "memory"); }

inline constexpr std::uint16_t X87InexactFlag = 0x20;

// Throws if an error flag is raised. The value just computed is an operand of the flag read, so
// the compiler cannot move the arithmetic that produced it past the read.
inline void CheckFloatingPointErrors(Extended justComputed) {
  const std::uint32_t raised = X87StatusAfter(justComputed) & detail::ErrorFlags;
  if (raised != 0) detail::ThrowFloatingPointError(raised);
}

}  // namespace ninesum
