// The groups of six assignments in which the fast way evaluates.
//
// The assignments that share their first six digits follow each other in lexicographic order: a
// group. Its last three digits x < y < z come in the orders xyz, xzy, yxz, yzx, zxy, zyx, so the
// seventh digit stays for two orders at a time, and from one order to the next the first digit
// that changes is the eighth, the seventh, the eighth, the seventh, the eighth.
#pragma once

#include <utility>

#include "search/assignment.h"

namespace ninesum {

inline constexpr int GroupSize = 6;

// The places of x, y, z among the last three digits, for each order.
inline constexpr int GroupOrders[GroupSize][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2},
                                                  {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};

// Calls each(order) for the six orders in turn, with the order as a constant, so that a caller's
// work can be unrolled.
template <class Each>
void ForEachOrder(Each&& each) {
  [&]<int... Orders>(std::integer_sequence<int, Orders...>) {
    (each(std::integral_constant<int, Orders>{}), ...);
  }
  (std::make_integer_sequence<int, GroupSize>{});
}

// Calls group(picks, firstChanged) for the groups of six assignments in lexicographic order, as
// long as it returns true: picks[0..5] hold the group's first six digits and picks[6..8] its
// other three in ascending order; firstChanged is the index of the first digit that differs from
// the previous group's, 0 for the first. Each level's free digits are a bit set, walked upwards.
template <int Level = 0, class Group>
bool ForEachGroup(Group& group, TDigitPicks& picks, int& firstChanged, unsigned free = 0x3fe) {
  for (unsigned rest = free; rest != 0; rest &= rest - 1) {
    const int digit = __builtin_ctz(rest);
    picks[Level] = digit;
    const unsigned left = free & ~(1u << digit);
    if constexpr (Level == 5) {
      picks[6] = __builtin_ctz(left);
      picks[7] = __builtin_ctz(left & (left - 1));
      picks[8] = 31 - __builtin_clz(left);
      if (!group(picks, firstChanged)) return false;
    } else if (!ForEachGroup<Level + 1>(group, picks, firstChanged, left)) {
      return false;
    }
    firstChanged = Level;
  }
  return true;
}

}  // namespace ninesum
