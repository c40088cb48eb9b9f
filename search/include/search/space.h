// The assignments of digits to any letters: each of R letters takes a different one of N digits.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "combo/combo.h"
#include "search/assignment.h"
#include "search/group.h"

namespace ninesum {

class TAssignmentSpace {
 public:
  // `letters`: letter codes (0 for A), in alphabetical order; `digits`: different digits from 0
  // to 9, in ascending order; `notZero`: the letters (bit k for 'A' + k) that may not take 0, as
  // a number's first letter may not. At most as many letters as digits.
  TAssignmentSpace(std::vector<std::uint8_t> letters, std::vector<int> digits,
                   std::uint32_t notZero);

  // The letters A to I over the digits 1 to 9, the nine-letter search's assignments.
  static TAssignmentSpace NineLetters();

  const std::vector<std::uint8_t>& Letters() const { return LetterCodes; }
  const std::vector<int>& Digits() const { return DigitList; }
  bool IsNineLetters() const;
  // The letters by name, "A,B,C" for the letters A, B and C.
  std::string LetterNames() const;
  // How many assignments ForEach visits.
  std::int64_t Size() const;

  // Calls visit(values, firstChanged) for each assignment, in lexicographic order of the letters'
  // digits taken in alphabetical order of the letters, leaving out those where a letter that may
  // not be 0 is. `values` holds each letter's digit; firstChanged is the code of the first letter
  // whose digit differs from the one visited before (0 at the first). A visitor that returns a
  // bool stops the walk by returning false; ForEach returns whether it went to the end. A step
  // allocates nothing.
  template <class Visit>
  bool ForEach(Visit visit) const {
    bool first = true;
    for (std::size_t part = 0; part < PartCount(); ++part) {
      const bool whole = ForEachInPart(part, [&](const TLetterValues& values, int firstChanged) {
        // A part's first assignment changes every letter from the first on.
        const int changed = first || firstChanged != 0 ? firstChanged : LetterCodes[0];
        first = false;
        return GoesOn(visit, values, changed);
      });
      if (!whole) return false;
    }
    return true;
  }

  // The nine-letter space's fast way (see search/group.h): calls group(picks, firstChanged) for
  // its groups of six assignments in order, as long as it returns true; returns whether it went
  // to the end. Only where IsNineLetters().
  template <class Group>
  bool ForEachGroup(Group group) const {
    TDigitPicks picks = {};
    int firstChanged = 0;
    return ninesum::ForEachGroup(group, picks, firstChanged);
  }

  // The assignments fall into parts, one for each digit of the first letter, which together are
  // all of them in order: each part can be searched on its own, as by another thread.
  std::size_t PartCount() const { return LetterCodes.empty() ? 1 : DigitList.size(); }

  // The same as ForEach for the assignments of one part; firstChanged counts from its first.
  template <class Visit>
  bool ForEachInPart(std::size_t part, Visit visit) const {
    TLetterValues values{};
    // No letters at all make one assignment, of nothing.
    if (LetterCodes.empty()) return GoesOn(visit, values, 0);
    if (DigitList[part] == 0 && !NotZeroPositions.empty() && NotZeroPositions[0] == 0) return true;
    values[LetterCodes[0]] = DigitList[part];
    std::vector<int> rest = DigitList;
    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(part));
    const std::size_t count = LetterCodes.size();
    if (count == 1) return GoesOn(visit, values, 0);
    TComboSet combinations;
    combinations.Prepare(static_cast<std::uint16_t>(count - 1),
                         static_cast<std::uint16_t>(rest.size()), ckPermutations);
    std::uint8_t visited[MaxComboItems + 1] = {};
    bool first = true;
    while (combinations.Advance()) {
      if (HasZeroWhereNotAllowed(combinations, rest)) continue;
      // Position p of the assignment is pick p of the rest's combination.
      std::size_t changed = 1;
      while (!first && changed < count && combinations.Picks[changed] == visited[changed])
        ++changed;
      for (std::size_t position = changed; position < count; ++position) {
        visited[position] = combinations.Picks[position];
        values[LetterCodes[position]] = rest[visited[position] - 1];
      }
      // Assignments all differ, so some position has changed since the one visited before.
      if (!GoesOn(visit, values, first ? 0 : static_cast<int>(LetterCodes[changed]))) return false;
      first = false;
    }
    return true;
  }

 private:
  template <class Visit>
  static bool GoesOn(Visit& visit, const TLetterValues& values, int firstChanged) {
    if constexpr (std::is_same_v<decltype(visit(values, firstChanged)), bool>) {
      return visit(values, firstChanged);
    } else {
      visit(values, firstChanged);
      return true;
    }
  }

  bool HasZeroWhereNotAllowed(const TComboSet& combinations, const std::vector<int>& rest) const {
    for (const std::size_t position : NotZeroPositions)
      if (position > 0 && rest[combinations.Picks[position] - 1] == 0) return true;
    return false;
  }

  std::vector<std::uint8_t> LetterCodes;
  std::vector<int> DigitList;
  std::vector<std::size_t> NotZeroPositions;
};

// f(1,2,3) for the letters of `space`, each digit through the whole-number format.
std::string FormatAssignment(const TLetterValues& values, const TAssignmentSpace& space);

}  // namespace ninesum
