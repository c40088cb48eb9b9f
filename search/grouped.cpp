// The fast way's evaluator in extended arithmetic, compiled once here.
#include "search/grouped-inl.h"

namespace ninesum {

template class TGroupedEvaluator<TExtendedArithmetic>;

}  // namespace ninesum
