// The walk of the formulas of the fast way, compiled here once for every caller.
#include "search/grouped.h"
#include "search/search.h"

namespace ninesum {

void TFormulaSearch::Run(const TFastFormula& formula, TResultList& list, Extended startingBest) {
  list.Clear();
  BestValue = startingBest;
  VisitAssignments(formula, TValueScreen{TValueScreen::TKind::WholeBelow, &BestValue},
                   [&](const TDigitValues&, Extended value) { ReportCandidate(value, list); });
}

void TFormulaSearch::VisitAssignments(const TFastFormula& formula, const TValueScreen& screen,
                                      const TAssignmentVisit& visit) {
  const auto walk = [&](const auto& evaluate) { ForEachAssignment(evaluate, screen, visit); };
  if (formula.Evaluate != nullptr) return walk(*formula.Evaluate);
  WithBuiltInFormula(formula.Number, walk);
}

}  // namespace ninesum
