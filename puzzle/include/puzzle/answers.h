// The answers of a puzzle's solutions: each answer's value or why it has none, and their tally,
// kept in memory that grows only by a small key for each distinct value.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "exact/rational.h"
#include "rtl/extended.h"

namespace ninesum {

// Why an answer has no value at a solution: none exists (a divisor of 0, a square root of a
// negative number, digits of a number that is not a whole number of at least 0), or extended
// arithmetic, which stands in where no exact value is found, has none (it overflows, underflows to
// 0, or is not a number).
enum class TNoValue : std::uint8_t {
  None,
  DivisionByZero,
  NegativeRoot,
  NotWholeDigits,
  Overflow,
  Underflow,
  NotANumber,
};

// Each reason for an answer without a value, in the order the summary lists them, with the name
// that output for other programs and the Python module give its count.
inline constexpr std::pair<const char*, TNoValue> NoValueNames[] = {
    {"division_by_zero", TNoValue::DivisionByZero},
    {"negative_root", TNoValue::NegativeRoot},
    {"not_whole_digits", TNoValue::NotWholeDigits},
    {"overflow", TNoValue::Overflow},
    {"underflow", TNoValue::Underflow},
    {"not_a_number", TNoValue::NotANumber}};

// An answer's value: exact where exact arithmetic finds it, and always the extended value, which
// stands for it where there is no exact one; NoValue says why there is none at all.
struct TAnswerValue {
  std::optional<TRational> Exact;
  Extended Plain = 0;
  TNoValue NoValue = TNoValue::None;
};

// The answers of one solution, one for each of the puzzle's answers, in the order they are given.
using TAnswerValues = std::vector<TAnswerValue>;

// The answers of the solutions: the smallest distinct values with how often each occurs, how
// many distinct values there are, their totals, and how many solutions have no answer. Where a
// puzzle has several answers, a value is the tuple of a solution's answers: distinct where any of
// them differs, ordered by the first that differs, and without a value where any has none (for
// the reason of the first that has none); the totals are each answer's own, over the solutions
// whose answers all have a value.
class TAnswerTally {
 public:
  // How many of the smallest distinct values are kept with their counts.
  static constexpr std::size_t Listed = 20;
  struct TListed {
    TAnswerValues Values;
    std::int64_t Solutions = 0;
    // Each answer's exact value where there is one, the extended value's exact value otherwise:
    // the order.
    std::vector<TRational> Order;
  };
  struct TExactTotals {
    TRational Sum, Smallest, Largest;
  };
  struct TPlainTotals {
    Extended Sum = 0, Smallest = 0, Largest = 0;
  };

  void Add(const TAnswerValues& answers);
  // Adds the answers of solutions that come after all those added so far.
  void Merge(const TAnswerTally& later);

  // The smallest distinct values in ascending order, at most Listed; where an exact value and an
  // extended one are equal, the exact one first.
  const std::vector<TListed>& Smallest() const { return Kept; }
  // How many distinct values there are. Each is told by a 128-bit hash of its exact value, so two
  // would have to collide to be counted once.
  std::int64_t Distinct() const;
  std::int64_t WithValue() const { return Valued; }
  std::int64_t WithoutValue() const { return Unvalued; }
  // How many have no value for the reason.
  std::int64_t WithoutValue(TNoValue reason) const {
    return UnvaluedBy[static_cast<std::size_t>(reason)];
  }
  // How many answers each value has; 0 before the first is added.
  std::size_t Width() const { return Totals.size(); }
  // Of the answer numbered `answer` from 0, over the values that have one: exactly where each of
  // its answers has an exact value; nothing where none has a value or some have only an extended
  // one.
  std::optional<TExactTotals> ExactTotals(std::size_t answer) const;
  // The same in extended arithmetic in the order of the solutions.
  const TPlainTotals& PlainTotals(std::size_t answer) const { return Totals[answer].Plain; }

 private:
  void Keep(const TListed& listed);
  void AddKey(const std::array<std::uint64_t, 2>& key);
  // Sorts the keys and drops those that come twice.
  void Compact() const;

  std::vector<TListed> Kept;
  mutable std::vector<std::array<std::uint64_t, 2>> Keys;
  // How many of the keys are sorted and distinct.
  mutable std::size_t CompactKeys = 0;
  std::int64_t Valued = 0, Unvalued = 0;
  std::array<std::int64_t, static_cast<std::size_t>(TNoValue::NotANumber) + 1> UnvaluedBy{};
  // One answer's totals.
  struct TTotals {
    bool AllExact = true;
    std::optional<TExactTotals> Exact;
    TPlainTotals Plain;
  };
  std::vector<TTotals> Totals;
};

}  // namespace ninesum
