// The listing of new smallest whole values: the whole-number test, and the best value so far.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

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

// The best value so far of a listing: a value is a new smallest whole value where it passes the
// whole-number test and is strictly smaller than every value listed before it, or than where the
// listing started.
class TBestWholeValue {
 public:
  explicit TBestWholeValue(Extended start = InitialBest) : Value(start) {}

  // The rule, for a search that keeps its best value in a field of its own.
  [[gnu::always_inline]] static bool IsNewSmallest(Extended value, Extended best) {
    return value < best && PassesWholeTest(value);
  }
  [[gnu::always_inline]] bool Admits(Extended value) const { return IsNewSmallest(value, Value); }
  // Takes the value as the best where it admits it; returns whether it did.
  bool Offer(Extended value) {
    if (!Admits(value)) return false;
    Value = value;
    return true;
  }

  Extended Value;
};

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
