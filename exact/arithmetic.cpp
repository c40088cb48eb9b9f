// The exact evaluator, compiled once here.
#include "exact/arithmetic.h"

namespace ninesum {

template class TProgramEvaluator<TExactArithmetic>;

}  // namespace ninesum
