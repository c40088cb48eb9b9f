// Analyses of a formula over all the assignments at once: each runs the formula's program through
// the evaluator once, in an arithmetic whose numbers stand for every value that a part of the
// formula can take where the letters range over their digits.
#pragma once

#include <cstdint>
#include <optional>

#include "formula/formula.h"

namespace ninesum {

// The letters that an analysis lets range over the digits from Lowest to Highest (bit k for the
// letter 'A' + k); every other letter is 0, as a search that gives it no digit leaves it.
struct TLetterRange {
  std::uint32_t Letters;
  int Lowest, Highest;
};

// The nine-letter search's assignments: A to I over 1 to 9.
inline constexpr TLetterRange NineLetterRange{(1u << 9) - 1, 1, 9};

// One bound for every assignment on how far the bounded evaluation's extended value can lie from
// the exact one (see exact/bounds.h), from the four operations, negation, absolute values, the
// smaller and larger of two values, and powers of bases above 0 to exact whole exponents from 0
// to 2^11; infinite where the formula has any other operation or a divisor may come within its
// bound of 0.
double UniformBound(const TFormula& formula, const TLetterRange& letters);

// Upper bounds on the bits of the numerators and denominators, in lowest terms, of the exact
// values of a formula, and on their magnitudes; infinite where nothing keeps them down; a part of
// b bits is below 2^b in magnitude. Each operation adds at most what its form says to its
// operands' bits, and a value in lowest terms has no more bits than the same value in any other
// terms, so the bounds are never too small.
struct TExactSize {
  double Numerator = 1, Denominator = 1, Magnitude = 0;
};

// The size of the formula's exact value where no exact value of it grows beyond the exact
// arithmetic's limit and it takes no square root (whose rationality only exact arithmetic shows);
// none otherwise.
std::optional<TExactSize> ExactSizeWithinLimit(const TFormula& formula, const TLetterRange& letters);

// Whether the formula's extended evaluation is exact at every assignment: it adds, subtracts,
// multiplies and takes remainders of whole numbers whose magnitudes stay below 2^62, where every
// such operation is exact, and no remainder's divisor can be 0. Comparisons and their joins of
// exact values are then the exact verdicts, and no value can be missing. Alphametics are made of
// nothing else.
bool ComputesExactly(const TFormula& formula, const TLetterRange& letters);

}  // namespace ninesum
