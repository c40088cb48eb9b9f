// The walks of the formulas of the fast way, compiled here once for every caller.
#include "search/grouped.h"
#include "search/search.h"

namespace ninesum {
namespace {

// Calls action with the formula's evaluator.
template <class Action>
void WithEvaluator(const TFastFormula& formula, Action action) {
  if (formula.Evaluate != nullptr) return action(*formula.Evaluate);
  WithBuiltInFormula(formula.Number, action);
}

}  // namespace

void TFormulaSearch::Run(const TFastFormula& formula, TResultList& list, Extended startingBest) {
  WithEvaluator(formula, [&](const auto& evaluate) { Run(evaluate, list, startingBest); });
}

void TFormulaSearch::VisitAssignments(const TFastFormula& formula, const TValueScreen* screen,
                                      const TAssignmentVisit& visit) {
  WithEvaluator(formula, [&](const auto& evaluate) {
    if (screen != nullptr) {
      ForEachAssignment(evaluate, *screen, visit);
    } else {
      ForEachAssignment(evaluate, visit);
    }
  });
}

}  // namespace ninesum
