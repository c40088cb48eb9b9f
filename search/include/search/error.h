// What stops a search over assignments, of the nine letters or of any others.
#pragma once

#include <exception>
#include <optional>
#include <stdexcept>

#include "formula/letters.h"

namespace ninesum {

// The message of the error that arose, and the assignment it arose at, by letter, or none where it
// arose before the first one. Made inside the handler of that error, which it keeps as its nested
// exception for callers that tell kinds of error apart.
class TSearchError : public std::runtime_error, public std::nested_exception {
 public:
  TSearchError(const std::exception& cause, std::optional<TLetterValues> assignment)
      : std::runtime_error(cause.what()), Assignment(assignment) {}
  TSearchError(const std::exception& cause, const TDigitValues& assignment)
      : TSearchError(cause, LettersOf(assignment)) {}
  std::optional<TLetterValues> Assignment;
};

}  // namespace ninesum
