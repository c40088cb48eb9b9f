// ninesum-cli: runs a search over the assignments of A to I from the command line.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "search/formulas.h"
#include "search/search.h"
#include "exact/check.h"
#include "formula/formula.h"
#include "rtl/fpu.h"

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
  for (int button = 1; button <= ButtonCount; ++button)
    buttons +=
        "  " + std::to_string(button) + "  " + std::string(ButtonCaptions[button - 1]) + "\n";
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

int ButtonNumber(std::string_view formula) {
  if (formula.size() == 1 && formula[0] >= '1' && formula[0] <= '0' + ButtonCount)
    return formula[0] - '0';
  return 0;
}

// The formula as typed, with control characters shown as '?', and a caret under the byte at
// `position`, counting each UTF-8 character as one column.
std::string MarkPosition(const std::string& formula, std::size_t position) {
  std::string shown = "  ";
  std::string caret = "  ";
  for (std::size_t k = 0; k < formula.size(); ++k) {
    const auto byte = static_cast<unsigned char>(formula[k]);
    const bool continuation = (byte & 0xc0) == 0x80;
    shown += byte < 0x20 || byte == 0x7f ? '?' : formula[k];
    if (k < position && !continuation) caret += ' ';
  }
  return shown + "\n" + caret + "^\n";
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
// returns the exit status. `typed` is the formula as parsed, needed by the exact check.
template <class Evaluate>
int RunSearch(const TOptions& options, const std::optional<TFormula>& typed, Evaluate evaluate,
              TFormulaSearch& search) {
  int status = 0;
  switch (options.Mode) {
    case TMode::Listing: {
      TStandardOutputList output;
      search.Run(evaluate, output, options.Below.value_or(InitialBest));
      break;
    }
    case TMode::Whole:
      search.ForEachAssignment(evaluate, [&](Extended value) {
        if (PassesWholeTest(value)) WriteLine(FormatResultLine(search.DigitValues, value));
      });
      break;
    case TMode::Every:
      search.ForEachAssignment(evaluate, [&](Extended value) {
        WriteLine(FormatAssignment(search.DigitValues) + "=" + HexadecimalOf(value));
      });
      break;
    case TMode::Exact: {
      TStandardOutputList output;
      const TExactReport report =
          RunExactCheck(*typed, evaluate, search, output, options.Below.value_or(InitialBest));
      std::fputs(FormatExactReport(report).c_str(), stdout);
      if (!report.ListsAgree()) status = ExitExactListDiffers;
      break;
    }
  }
  if (std::fflush(stdout) != 0) throw TListInsertError();
  return status;
}

// An error that arose at the assignment the search stands at.
int ReportAtAssignment(const char* message, const char* prefix, const TFormulaSearch& search,
                       int status) {
  std::fflush(stdout);
  std::fprintf(stderr, "ninesum-cli: %s%s at the assignment %s\n", prefix, message,
               FormatAssignment(search.DigitValues).c_str());
  return status;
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
  int button = 0;
  std::optional<TFormula> typed;
  try {
    options = ReadOptions(arguments);
    button = ButtonNumber(options.Formula);
    // The exact check works on typed formulas; each caption gives the built-in values exactly.
    if (button == 0 || options.Mode == TMode::Exact)
      typed = TFormula::Parse(button == 0 ? std::string_view(options.Formula)
                                          : ButtonCaptions[button - 1]);
  } catch (const TUsageError& error) {
    std::fprintf(stderr, "ninesum-cli: %s\nTry 'ninesum-cli --help' for more information.\n",
                 error.Message.c_str());
    return ExitUsage;
  } catch (const TFormulaSyntaxError& error) {
    std::fprintf(stderr, "ninesum-cli: the formula does not parse at column %zu: %s\n%s",
                 error.Position + 1, error.what(),
                 MarkPosition(options.Formula, error.Position).c_str());
    return ExitUsage;
  }

  TFormulaSearch search;
  try {
    // A button's own formula gives its extended values, a typed formula its evaluator.
    if (button == 0) return RunSearch(options, typed, TFormulaEvaluator(*typed), search);
    return WithButtonFormula(
        button, [&](auto formula) { return RunSearch(options, typed, formula, search); });
  } catch (const TFloatingPointError& error) {
    return ReportAtAssignment(error.what(), "", search, ExitSearchError);
  } catch (const TExactDivisionByZero& error) {
    return ReportAtAssignment(error.what(), "", search, ExitSearchError);
  } catch (const TExactTooLarge& error) {
    return ReportAtAssignment(error.what(), "the formula cannot be checked exactly: ", search,
                              ExitUsage);
  } catch (const TNotRational& error) {
    std::fprintf(stderr, "ninesum-cli: %s\n", error.what());
    return ExitUsage;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "ninesum-cli: %s\n", error.what());
    return ExitSearchError;
  }
}
