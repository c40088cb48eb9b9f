// ninesum-cli: runs a search over the assignments of A to I from the command line.
//
// The options say which search to run (options.cpp); its lines go to standard output through
// TOutput (output.cpp) while TProgress counts the assignments (progress.cpp); whatever stops the
// search becomes one message and an exit status here, and running out of memory or stack ends
// the program with one (limits.cpp).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "exact/check.h"
#include "exact/rational.h"
#include "formula/formula.h"
#include "limits.h"
#include "options.h"
#include "output.h"
#include "progress.h"
#include "rtl/format.h"
#include "rtl/fpu.h"
#include "search/formulas.h"
#include "search/search.h"

namespace {

using namespace ninesum;

constexpr int ExitSearchError = 1;
constexpr int ExitUsage = 2;
constexpr int ExitExactListDiffers = 3;

constexpr std::int64_t Assignments = 362880;

std::string HexadecimalOf(Extended value) {
  char text[64];
  std::snprintf(text, sizeof text, "%La", value);
  return text;
}

// Runs the search that the options ask for with `evaluate` giving the extended values, and
// returns the exit status. `text` is the formula as parsed, which the exact check evaluates.
template <class Evaluate>
int RunSearch(const TOptions& options, const TFormula& text, Evaluate evaluate, TOutput& output) {
  const auto counted = [&](const TDigitValues& digits, int firstChanged) {
    output.Progress.Tick();
    return evaluate(digits, firstChanged);
  };
  TFormulaSearch search;
  int status = 0;
  switch (options.Mode) {
    case TMode::Listing: {
      TStandardOutputList list(output);
      search.Run(counted, list, options.Below.value_or(InitialBest));
      break;
    }
    case TMode::Whole:
      search.ForEachAssignment(counted, [&](const TDigitValues& digits, Extended value) {
        if (PassesWholeTest(value)) output.Line(FormatResultLine(digits, value));
      });
      break;
    case TMode::Every:
      search.ForEachAssignment(counted, [&](const TDigitValues& digits, Extended value) {
        output.Line(FormatAssignment(digits) + "=" + HexadecimalOf(value));
      });
      break;
    case TMode::Exact: {
      TStandardOutputList list(output);
      const TExactReport report =
          RunExactCheck(text, counted, search, list, options.Below.value_or(InitialBest));
      output.Text(FormatExactReport(report));
      if (!report.ListsAgree()) status = ExitExactListDiffers;
      break;
    }
  }
  output.Flush();
  return status;
}

// A formula without letters has one value for every assignment; a user who typed a bare number
// may well have meant a built-in formula.
void NoteConstantFormula(TOutput& output, const TFormula& formula, const std::string& text) {
  if (formula.Code().size() == 1 && formula.Code()[0].Operation == TOperation::Constant)
    ReportError(output, "note: '" + text +
                            "' has no letters, so every assignment has the same value; the "
                            "built-in formulas are numbered 1 to " +
                            std::to_string(BuiltInFormulaCount));
}

// The built-in formula's own code gives the extended values of a built-in formula, which the
// exact check compares with the exact values of its text; a typed formula's evaluator gives
// those of a typed one.
int Run(const TOptions& options, TOutput& output) {
  const int number = BuiltInNumber(options.Formula);
  if (number == 0) {
    const TFormula typed = TFormula::Parse(options.Formula);
    NoteConstantFormula(output, typed, options.Formula);
    return RunSearch(options, typed, TFormulaEvaluator(typed), output);
  }
  const TFormula text = TFormula::Parse(BuiltInFormulaTexts[number - 1]);
  return WithBuiltInFormula(
      number, [&](auto formula) { return RunSearch(options, text, formula, output); });
}

// Whether the error that stopped the search says the formula cannot be checked exactly, rather
// than that the search failed.
bool IsRefusalToCheck(const TSearchError& error) {
  try {
    error.rethrow_nested();
  } catch (const TExactTooLarge&) {
    return true;
  } catch (const TNotRational&) {
    return true;
  } catch (...) {
  }
  return false;
}

int ReportSearchError(TOutput& output, const TSearchError& error) {
  const bool refusal = IsRefusalToCheck(error);
  std::string message = refusal ? "the formula cannot be checked exactly: " : "";
  message += error.what();
  if (error.Assignment) message += " at the assignment " + FormatAssignment(*error.Assignment);
  ReportError(output, message);
  return refusal ? ExitUsage : ExitSearchError;
}

// Prints the help or the version; a failed write is an error like any other.
int Answer(TRequest request, TOutput& output) {
  try {
    output.Text(request == TRequest::Help ? HelpText()
                                          : std::string("ninesum-cli ") + NINESUM_VERSION + "\n");
    output.Flush();
    return 0;
  } catch (const TOutputError& error) {
    ReportError(output, error.what());
    return ExitSearchError;
  }
}

}  // namespace

int main(int argc, char** argv) {
  SetFloatingPointMode();
  EndOnExhaustion(ExitSearchError);
  SelectTextEncoding(TTextEncoding::UserCharset);

  const std::vector<std::string> arguments(argv + 1, argv + argc);
  TProgress progress(Assignments);
  TOutput output(progress);
  TOptions options;
  try {
    options = ReadOptions(arguments);
    if (options.Request != TRequest::Search) return Answer(options.Request, output);
    return Run(options, output);
  } catch (const TUsageError& error) {
    ReportError(output, error.Message + "\nTry 'ninesum-cli --help' for more information.");
    return ExitUsage;
  } catch (const TFormulaSyntaxError& error) {
    const TMarkedFormula marked = MarkFormula(options.Formula, error.Position);
    ReportError(output, "the formula does not parse at column " + std::to_string(marked.Column) +
                            ": " + error.what() + "\n" + marked.Marked);
    return ExitUsage;
  } catch (const TSearchError& error) {
    return ReportSearchError(output, error);
  } catch (const std::exception& error) {
    ReportError(output, error.what());
    return ExitSearchError;
  }
}
