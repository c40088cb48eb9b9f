// Searching a formula's values over any letters and digits.
#include "puzzle/values.h"

#include "rtl/fpu.h"
#include "search/search.h"

namespace ninesum {
namespace {

// How often the progress is told, in assignments.
constexpr std::int64_t ProgressEvery = 4096;

}  // namespace

bool SearchValues(const TFormula& formula, const TAssignmentSpace& space, TValueListing listing,
                  Extended startingBest, const TValueVisit& visit, const TValueProgress& progress) {
  TFormulaEvaluator evaluate(formula);
  Extended best = startingBest;
  std::int64_t done = 0;
  ClearFloatingPointErrors();
  return space.ForEach([&](const TLetterValues& values, int firstChanged) {
    const Extended value = evaluate(values, firstChanged);
    try {
      CheckFloatingPointErrors(value);
    } catch (const TFloatingPointError& error) {
      throw TSearchError(error, values);
    }
    // The nine-letter search's rule for new smallest values: whole and strictly below the best.
    const bool listed =
        listing == TValueListing::Every ||
        ((listing == TValueListing::EveryWhole || value < best) && PassesWholeTest(value));
    if (listed) {
      visit(values, value);
      if (listing == TValueListing::NewSmallest) best = value;
    }
    return !progress || ++done % ProgressEvery != 0 || progress(done);
  });
}

}  // namespace ninesum
