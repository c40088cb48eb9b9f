// Setting the floating-point mode and naming the errors its flags report.
#include "rtl/fpu.h"

#include <limits>

namespace ninesum {
namespace {

// All six exceptions masked (bits 0-5), 64-bit significand (bits 8-9), round to nearest (10-11).
constexpr std::uint16_t X87ControlWord = 0x037f;
// All six exceptions masked, round to nearest, denormals neither flushed nor treated as zero.
constexpr std::uint32_t SseControl = 0x1f80;
constexpr std::uint32_t SseFlagBits = 0x3f;

constexpr std::uint32_t InvalidFlag = 0x01;
constexpr std::uint32_t DivisionByZeroFlag = 0x04;
constexpr std::uint32_t OverflowFlag = 0x08;

// Keeps an operation whose only purpose is the flag it raises.
void KeepResult(Extended value) { asm volatile("" : : "f"(value)); }

const char* MessageOf(TFloatingPointErrorKind kind) {
  switch (kind) {
    case TFloatingPointErrorKind::InvalidOperation:
      return "Invalid floating point operation";
    case TFloatingPointErrorKind::DivisionByZero:
      return "Floating point division by zero";
    case TFloatingPointErrorKind::Overflow:
      return "Floating point overflow";
  }
  return "Floating point error";
}

}  // namespace

TFloatingPointError::TFloatingPointError(TFloatingPointErrorKind kind)
    : std::runtime_error(MessageOf(kind)), ErrorKind(kind) {}

void SetFloatingPointMode() {
  const std::uint16_t control = X87ControlWord;
  const std::uint32_t sseControl = SseControl;
  asm volatile("fnclex\n\tfldcw %0\n\tldmxcsr %1" : : "m"(control), "m"(sseControl));
}

void ClearFloatingPointErrors() {
  std::uint32_t sseStatus;
  asm volatile("fnclex\n\tstmxcsr %0" : "=m"(sseStatus));
  sseStatus &= ~SseFlagBits;
  asm volatile("ldmxcsr %0" : : "m"(sseStatus));
}

void MoveLibraryErrorsToX87() {
  std::uint32_t sseStatus;
  asm volatile("stmxcsr %0" : "=m"(sseStatus));
  const std::uint32_t errors = sseStatus & detail::ErrorFlags;
  if (errors == 0) return;
  sseStatus &= ~errors;
  asm volatile("ldmxcsr %0" : : "m"(sseStatus));
  // The same errors made again by x87 operations on run-time operands.
  volatile Extended zero = 0, largest = std::numeric_limits<Extended>::max();
  if ((errors & InvalidFlag) != 0) KeepResult(zero / zero);
  if ((errors & DivisionByZeroFlag) != 0) KeepResult(1 / zero);
  if ((errors & OverflowFlag) != 0) KeepResult(largest * largest);
}

namespace detail {

// The flags are sticky, so several may be up. An invalid operation usually follows from an
// infinity made by one of the other two (inf - inf), while those never follow from a NaN, so they
// are the likelier first cause and are named first.
void ThrowFloatingPointError(std::uint32_t flags) {
  if ((flags & DivisionByZeroFlag) != 0)
    throw TFloatingPointError(TFloatingPointErrorKind::DivisionByZero);
  if ((flags & OverflowFlag) != 0) throw TFloatingPointError(TFloatingPointErrorKind::Overflow);
  throw TFloatingPointError(TFloatingPointErrorKind::InvalidOperation);
}

}  // namespace detail
}  // namespace ninesum
