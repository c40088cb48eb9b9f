// The listing of new smallest whole values: the whole-number test, and the best value so far.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <utility>

#include "formula/formula.h"
#include "rtl/extended.h"

namespace ninesum {

// A value of this or more is never reported.
inline constexpr Extended InitialBest = 1000000;
// Far below the spacing of extended numbers near the values that occur, so the test accepts
// exactly the values that come out whole after rounding.
inline constexpr Extended IntegerTolerance = 1e-32L;

// The whole-number test: the value lies within IntegerTolerance of its integral part. Below 2^63
// in magnitude, adding 2^63 rounds a value to its nearest whole number, and subtracting it again
// and the distance are exact. A value below 1/2 is nearest to 0, its integral part; any other one
// that is not whole lies at least 2^-64 from every whole number, far beyond the tolerance. So the
// test needs no integral part. The tolerance lies below the float 2^-106, which is compared first
// so that most values need no load of an extended constant, a slow instruction; from 2^63 on every
// finite value is whole.
[[gnu::always_inline]] inline bool PassesWholeTest(Extended value) {
  const Extended magnitude = std::fabs(value);
  if (magnitude < TwoTo63) [[likely]] {
    const Extended distance = std::fabs(magnitude - ((magnitude + TwoTo63) - TwoTo63));
    return distance < 0x1p-106f && distance < IntegerTolerance;
  }
  return magnitude <= std::numeric_limits<Extended>::max();
}

// Whether a value counts as whole: an extended one where it passes the whole-number test, an exact
// one where it is an integer.
[[gnu::always_inline]] inline bool CountsAsWhole(Extended value) { return PassesWholeTest(value); }
template <class TValue>
requires requires(const TValue& value) {
  { value.IsWhole() } -> std::same_as<bool>;
}
bool CountsAsWhole(const TValue& value) { return value.IsWhole(); }

// The best value so far of a listing, in extended or in exact arithmetic: a value is a new
// smallest whole value where it counts as whole and is strictly smaller than every value listed
// before it, or than where the listing started.
template <class TValue>
class TBestWhole {
 public:
  explicit TBestWhole(TValue start = TValue(InitialBest)) : Value(std::move(start)) {}

  // The rule, for a search that keeps its best value in a field of its own. The comparison comes
  // first, as it is the cheaper test.
  [[gnu::always_inline]] static bool IsNewSmallest(const TValue& value, const TValue& best) {
    return value < best && CountsAsWhole(value);
  }
  [[gnu::always_inline]] bool Admits(const TValue& value) const {
    return IsNewSmallest(value, Value);
  }
  // Takes the value as the best where it admits it; returns whether it did.
  bool Offer(const TValue& value) {
    if (!Admits(value)) return false;
    Value = value;
    return true;
  }

  TValue Value;
};

// The best value of the listings in extended arithmetic: the search's, the value listing's.
using TBestWholeValue = TBestWhole<Extended>;

// The few screens of the fast way as data, so that its evaluator can apply one while the value it
// tests is still in registers. Below points at the best value so far, which a listing lowers as
// it goes, or at NoBound.
struct TValueScreen {
  enum class TKind : std::uint8_t {
    Every,       // every value
    WholeBelow,  // a new smallest whole value, below *Below
    // A difference of two sides whose comparison, within Bound of the exact difference, the
    // extended value does not settle as false.
    Open,
    // A value that passes the whole-number test or lies within Bound of a whole number, or is
    // too large to tell: the others are not whole in exact arithmetic either.
    NearWhole,
  };
  TKind Kind;
  const Extended* Below = nullptr;
  double Bound = 0;
  // Open: whether the comparison holds where the difference is below 0, 0 or above 0, at bits 0
  // to 2.
  unsigned HoldsBySign = 0;

  static TValueScreen Open(double bound, TOperation comparison) {
    unsigned holds = 0;
    for (int sign = -1; sign <= 1; ++sign)
      holds |= static_cast<unsigned>(Holds(comparison, Extended(sign), Extended{0})) << (sign + 1);
    return {TKind::Open, nullptr, bound, holds};
  }

  [[gnu::always_inline]] bool operator()(Extended value) const {
    switch (Kind) {
      case TKind::Every:
        return true;
      case TKind::WholeBelow:
        return TBestWholeValue::IsNewSmallest(value, *Below);
      case TKind::NearWhole: {
        // Below 2^63, adding 2^63 rounds to the nearest whole number and the distance is exact.
        const Extended magnitude = std::fabs(value);
        if (!(magnitude < TwoTo63)) return true;
        const Extended distance = std::fabs(magnitude - ((magnitude + TwoTo63) - TwoTo63));
        return !(distance > Bound) || PassesWholeTest(value);
      }
      case TKind::Open:
        break;
    }
    // A NaN is never beyond the bound, so it stays open.
    const int sign = (value > 0) - (value < 0);
    return !(std::fabs(value) > Bound) || ((HoldsBySign >> (sign + 1)) & 1) != 0;
  }
};

// Above every finite value, for a screen of every whole value.
inline constexpr Extended NoBound = std::numeric_limits<Extended>::infinity();

}  // namespace ninesum
