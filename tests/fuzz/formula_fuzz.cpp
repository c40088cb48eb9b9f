// libFuzzer target: any text either parses into a formula that evaluates, or is refused with a
// position inside the text; nothing crashes, hangs or reads out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "formula/formula.h"
#include "rtl/fpu.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ninesum::SetFloatingPointMode();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const ninesum::TFormula formula = ninesum::TFormula::Parse(text);
    ninesum::TFormulaEvaluator evaluate(formula);
    ninesum::TDigitValues digits = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // A few assignments, each differing from the one before from some digit on.
    for (int firstChanged : {0, 7, 3, 8, 0}) {
      for (int k = firstChanged; k < 9; ++k) digits[k] = 10 - digits[k];
      ninesum::ClearFloatingPointErrors();
      const ninesum::Extended value = evaluate(digits, firstChanged);
      try {
        ninesum::CheckFloatingPointErrors(value);
      } catch (const ninesum::TFloatingPointError&) {
      }
    }
  } catch (const ninesum::TFormulaSyntaxError& error) {
    if (error.Position > size) std::abort();
  }
  return 0;
}
