// Exact operations that give a missing value where exact arithmetic cannot do them.
#include "exact/partial.h"

#include <algorithm>

namespace ninesum {
namespace {

// The result of an operation on known operands; a failure becomes the reason it is missing.
template <class Operation>
TPartial Exactly(Operation operation) {
  try {
    return {operation()};
  } catch (const TExactDivisionByZero&) {
    return {{}, TMissing::DivisionByZero};
  } catch (const TExactInvalid&) {
    return {{}, TMissing::NegativeRoot};
  } catch (const TIrrational&) {
    return {{}, TMissing::Irrational};
  } catch (const TNotRational&) {
    return {{}, TMissing::NotWholePower};
  } catch (const TExactTooLarge&) {
    return {{}, TMissing::TooLarge};
  }
}

// Where an operand is missing, so is the result, for the more telling of the reasons.
TMissing MissingOf(const TPartial& a, const TPartial& b) {
  if (a.IsKnown()) return b.Missing;
  if (b.IsKnown()) return a.Missing;
  return std::min(a.Missing, b.Missing);
}

template <class Operation>
TPartial Binary(const TPartial& a, const TPartial& b, Operation operation) {
  const TMissing missing = MissingOf(a, b);
  if (missing != TMissing::None) return {{}, missing};
  return Exactly([&] { return operation(a.Value, b.Value); });
}

TPartial Truth(bool holds) { return {TRational::FromInteger(holds ? 1 : 0)}; }

bool IsTrue(const TPartial& a) { return a.IsKnown() && !a.Value.IsZero(); }
bool IsFalse(const TPartial& a) { return a.IsKnown() && a.Value.IsZero(); }

}  // namespace

TPartial operator+(const TPartial& a, const TPartial& b) {
  return Binary(a, b, [](const TRational& x, const TRational& y) { return x + y; });
}
TPartial operator-(const TPartial& a, const TPartial& b) {
  return Binary(a, b, [](const TRational& x, const TRational& y) { return x - y; });
}
TPartial operator*(const TPartial& a, const TPartial& b) {
  return Binary(a, b, [](const TRational& x, const TRational& y) { return x * y; });
}
TPartial operator/(const TPartial& a, const TPartial& b) {
  return Binary(a, b, [](const TRational& x, const TRational& y) { return x / y; });
}
TPartial operator-(const TPartial& a) {
  if (!a.IsKnown()) return a;
  return Exactly([&] { return -a.Value; });
}

TPartial TPartialArithmetic::Literal(const TDecimalLiteral& literal) {
  return Exactly([&] { return TExactArithmetic::Literal(literal); });
}

TPartial TPartialArithmetic::Power(const TPartial& base, const TPartial& exponent) {
  return Binary(base, exponent, TExactArithmetic::Power);
}

TPartial TPartialArithmetic::Remainder(const TPartial& a, const TPartial& b) {
  return Binary(a, b, TExactArithmetic::Remainder);
}

TPartial TPartialArithmetic::SquareRoot(const TPartial& a) {
  if (!a.IsKnown()) return a;
  return Exactly([&] { return TExactArithmetic::SquareRoot(a.Value); });
}

TPartial TPartialArithmetic::Absolute(const TPartial& a) {
  if (!a.IsKnown()) return a;
  return {TExactArithmetic::Absolute(a.Value)};
}

TPartial TPartialArithmetic::Compare(TOperation comparison, const TPartial& a, const TPartial& b) {
  const TMissing missing = MissingOf(a, b);
  if (missing != TMissing::None) return {{}, missing};
  return Truth(Holds(comparison, a.Value, b.Value));
}

TPartial TPartialArithmetic::And(const TPartial& a, const TPartial& b) {
  if (IsFalse(a) || IsFalse(b)) return Truth(false);
  const TMissing missing = MissingOf(a, b);
  if (missing != TMissing::None) return {{}, missing};
  return Truth(true);
}

TPartial TPartialArithmetic::Or(const TPartial& a, const TPartial& b) {
  if (IsTrue(a) || IsTrue(b)) return Truth(true);
  const TMissing missing = MissingOf(a, b);
  if (missing != TMissing::None) return {{}, missing};
  return Truth(false);
}

template class TProgramEvaluator<TPartialArithmetic>;

}  // namespace ninesum
