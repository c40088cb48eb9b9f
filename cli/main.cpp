// ninesum-cli: runs a search over the assignments of A to I from the command line.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exact/check.h"
#include "exact/rational.h"
#include "formula/formula.h"
#include "rtl/fpu.h"
#include "search/formulas.h"
#include "search/search.h"

namespace {

using namespace ninesum;

constexpr int ExitSearchError = 1;
constexpr int ExitUsage = 2;
constexpr int ExitExactListDiffers = 3;

const char* const HelpText = R"(Usage: ninesum-cli [--whole | --every | --exact] [--below X] FORMULA

The letters A to I stand for the digits 1 to 9, each used once. ninesum-cli tries all
362,880 assignments in lexicographic order, evaluates FORMULA for each in 80-bit extended
floating point, and prints every whole result smaller than all whole results before it,
one line each, as f(A,B,C,D,E,F,G,H,I)=X. The last line holds the smallest whole value.

FORMULA is 1 to 4 for the formula of one of the window's buttons:
%s
or a formula of your own:
  A to I       the digits of the assignment; adjacent letters make a number read left to
               right, so BC is B*10+C and BCD is (B*10+C)*10+D
  10 0.5 1e3   decimal numbers (the exponent marker is a lower-case e)
  + - * /      the usual precedence, left to right
  ^            power: binds tighter than * / and a leading minus, right to left, so
               -A^2 is -(A^2) and A^B^C is A^(B^C); whole exponents square repeatedly
  - ( )        unary minus and parentheses; spaces anywhere between tokens
  =? or =      at the end, ignored, so each button's caption is a formula as it stands
Two operands side by side (A B, 2A, A2) are an error: write * for a product. Every
operation is one extended operation in the order written, nothing regrouped.

Examples:
  ninesum-cli 3
  ninesum-cli 'A/BC+D/EF+G/HI'
  ninesum-cli --below 100 '(A+B)*C - D/E'
  ninesum-cli --every 'A/B' | head
  ninesum-cli --exact 3

Options:
  --whole      print every assignment whose value passes the whole-number test, in search
               order, in the same line format
  --every      print every assignment with its value written losslessly in C's hexadecimal
               floating format (as printf's %%La prints it): f(1,2,3,4,5,6,7,8,9)=0x...
  --exact      list as usual, evaluate every assignment in exact rational arithmetic
               beside it, and report how many whole values rounding missed or made up,
               and whether that changed the list (exit status 3 if it did); refused with
               status 2 for a formula whose exponents are not always whole
  --below X    start from X instead of 1,000,000: only values below X are listed
  --help       show this text and exit
  --version    show the version and exit

Exit status: 0 when the search finished; 1 when it stopped on an error (division by zero,
overflow, an invalid operation, or output that cannot be written), after the lines found
before it; 2 for a bad command line, a formula that does not parse, or one that --exact
cannot check; 3 when --exact finds that exact arithmetic gives another list.
)";

enum class TMode { Listing, Whole, Every, Exact };

struct TOptions {
  TMode Mode = TMode::Listing;
  std::optional<Extended> Below;
  std::string Formula;
};

struct TUsageError {
  std::string Message;
};

void PrintHelp() {
  std::string buttons;
  for (int number = 1; number <= BuiltInFormulaCount; ++number)
    buttons +=
        "  " + std::to_string(number) + "  " + std::string(BuiltInFormulaTexts[number - 1]) + "\n";
  std::printf(HelpText, buttons.c_str());
}

Extended ReadBelow(const std::string& text) {
  const std::optional<Extended> value = ReadDecimalNumber(text);
  if (!value) throw TUsageError{"--below needs a finite decimal number, not '" + text + "'"};
  return *value;
}

TOptions ReadOptions(const std::vector<std::string>& arguments) {
  TOptions options;
  bool haveFormula = false;
  bool optionsEnded = false;
  for (std::size_t k = 0; k < arguments.size(); ++k) {
    const std::string& argument = arguments[k];
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (!optionsEnded &&
               (argument == "--whole" || argument == "--every" || argument == "--exact")) {
      const TMode mode = argument == "--whole"   ? TMode::Whole
                         : argument == "--every" ? TMode::Every
                                                 : TMode::Exact;
      if (options.Mode != TMode::Listing && options.Mode != mode)
        throw TUsageError{"--whole, --every and --exact cannot be combined"};
      options.Mode = mode;
    } else if (!optionsEnded && argument == "--below") {
      if (k + 1 == arguments.size()) throw TUsageError{"--below needs a number after it"};
      options.Below = ReadBelow(arguments[++k]);
    } else if (!optionsEnded && argument.rfind("--", 0) == 0) {
      throw TUsageError{"unknown option '" + argument + "'"};
    } else if (haveFormula) {
      throw TUsageError{"expected one FORMULA, got '" + options.Formula + "' and '" + argument +
                        "' (quote a formula that has spaces)"};
    } else {
      options.Formula = argument;
      haveFormula = true;
    }
  }
  if (!haveFormula)
    throw TUsageError{"expected a FORMULA: a button number from 1 to 4 or a formula"};
  if (options.Below && options.Mode != TMode::Listing && options.Mode != TMode::Exact)
    throw TUsageError{
        "--below applies to the listing of new smallest values, not to --whole or --every"};
  return options;
}

// The number of the built-in formula that FORMULA names, or 0 for a typed one.
int BuiltInNumber(std::string_view formula) {
  if (formula.size() == 1 && formula[0] >= '1' && formula[0] <= '0' + BuiltInFormulaCount)
    return formula[0] - '0';
  return 0;
}

bool IsContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xc0) == 0x80; }

// The column of the byte at `position`, counting each UTF-8 character as one, from 1.
std::size_t ColumnOf(const std::string& formula, std::size_t position) {
  std::size_t column = 1;
  for (std::size_t k = 0; k < position && k < formula.size(); ++k)
    column += !IsContinuationByte(formula[k]);
  return column;
}

// The formula as typed, with control characters shown as '?', and a caret under `column`.
std::string MarkColumn(const std::string& formula, std::size_t column) {
  std::string shown = "  ";
  for (const char byte : formula)
    shown += static_cast<unsigned char>(byte) < 0x20 || byte == 0x7f ? '?' : byte;
  return shown + "\n" + std::string(column + 1, ' ') + "^\n";
}

bool PutLine(const std::string& line) {
  return std::fputs(line.c_str(), stdout) >= 0 && std::fputc('\n', stdout) != EOF;
}

// Each listed line goes out at once, so the lines before an error are never lost.
class TStandardOutputList : public TResultList {
 public:
  void Clear() override {}
  bool Add(const std::string& line) override { return PutLine(line) && std::fflush(stdout) == 0; }
};

void WriteLine(const std::string& line) {
  if (!PutLine(line)) throw TListInsertError();
}

std::string HexadecimalOf(Extended value) {
  char text[64];
  std::snprintf(text, sizeof text, "%La", value);
  return text;
}

// Runs the search that the options ask for with `evaluate` giving the extended values, and
// returns the exit status. `text` is the formula as parsed, which the exact check evaluates.
template <class Evaluate>
int RunSearch(const TOptions& options, const TFormula* text, Evaluate evaluate,
              TFormulaSearch& search) {
  int status = 0;
  switch (options.Mode) {
    case TMode::Listing: {
      TStandardOutputList output;
      search.Run(evaluate, output, options.Below.value_or(InitialBest));
      break;
    }
    case TMode::Whole:
      search.ForEachAssignment(evaluate, [](const TDigitValues& digits, Extended value) {
        if (PassesWholeTest(value)) WriteLine(FormatResultLine(digits, value));
      });
      break;
    case TMode::Every:
      search.ForEachAssignment(evaluate, [](const TDigitValues& digits, Extended value) {
        WriteLine(FormatAssignment(digits) + "=" + HexadecimalOf(value));
      });
      break;
    case TMode::Exact: {
      TStandardOutputList output;
      const TExactReport report =
          RunExactCheck(*text, evaluate, search, output, options.Below.value_or(InitialBest));
      std::fputs(FormatExactReport(report).c_str(), stdout);
      if (!report.ListsAgree()) status = ExitExactListDiffers;
      break;
    }
  }
  if (std::fflush(stdout) != 0) throw TListInsertError();
  return status;
}

void ReportError(const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "ninesum-cli: %s\n", message.c_str());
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

int ReportSearchError(const TSearchError& error) {
  const bool refusal = IsRefusalToCheck(error);
  std::string message = refusal ? "the formula cannot be checked exactly: " : "";
  message += error.what();
  if (error.Assignment) message += " at the assignment " + FormatAssignment(*error.Assignment);
  ReportError(message);
  return refusal ? ExitUsage : ExitSearchError;
}

// The built-in formula's own code gives the extended values of a built-in formula, which the
// exact check compares with the exact values of its text; a typed formula's evaluator gives
// those of a typed one.
int Run(const TOptions& options, TFormulaSearch& search) {
  const int number = BuiltInNumber(options.Formula);
  if (number == 0) {
    const TFormula typed = TFormula::Parse(options.Formula);
    return RunSearch(options, &typed, TFormulaEvaluator(typed), search);
  }
  const TFormula text = TFormula::Parse(BuiltInFormulaTexts[number - 1]);
  return WithBuiltInFormula(
      number, [&](auto formula) { return RunSearch(options, &text, formula, search); });
}

}  // namespace

int main(int argc, char** argv) {
  SetFloatingPointMode();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    PrintHelp();
    return 0;
  }
  if (arguments.size() == 1 && arguments[0] == "--version") {
    std::printf("ninesum-cli %s\n", NINESUM_VERSION);
    return 0;
  }

  TOptions options;
  try {
    options = ReadOptions(arguments);
    TFormulaSearch search;
    return Run(options, search);
  } catch (const TUsageError& error) {
    ReportError(error.Message + "\nTry 'ninesum-cli --help' for more information.");
    return ExitUsage;
  } catch (const TFormulaSyntaxError& error) {
    const std::size_t column = ColumnOf(options.Formula, error.Position);
    ReportError("the formula does not parse at column " + std::to_string(column) + ": " +
                error.what() + "\n" + MarkColumn(options.Formula, column));
    return ExitUsage;
  } catch (const TSearchError& error) {
    return ReportSearchError(error);
  } catch (const std::exception& error) {
    ReportError(error.what());
    return ExitSearchError;
  }
}
