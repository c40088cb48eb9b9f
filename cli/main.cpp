// ninesum-cli: runs the window's searches from the command line and prints their result lines.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "app/formulas.h"
#include "app/search.h"
#include "rtl/fpu.h"

namespace {

using namespace ninesum;

constexpr int ExitSearchError = 1;
constexpr int ExitUsage = 2;

void PrintHelp() {
  std::string help =
      "Usage: ninesum-cli FORMULA\n"
      "\n"
      "The letters A to I stand for the digits 1 to 9, each used once. ninesum-cli tries all\n"
      "362,880 assignments, evaluates the formula in 80-bit extended floating point, and prints\n"
      "every whole result smaller than all whole results before it, one line each, in the form\n"
      "f(A,B,C,D,E,F,G,H,I)=X. The last line holds the smallest whole value.\n"
      "\n"
      "FORMULA is the number of one of the window's buttons:\n";
  for (int button = 1; button <= ButtonCount; ++button)
    help += "  " + std::to_string(button) + "  " + std::string(ButtonCaptions[button - 1]) + "\n";
  help +=
      "\n"
      "Options:\n"
      "  --help     show this text and exit\n"
      "  --version  show the version and exit\n"
      "\n"
      "Exit status: 0 when the search finished, 1 when it stopped on an error (the lines found\n"
      "before it are printed), 2 for a bad command line.\n";
  std::fputs(help.c_str(), stdout);
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "ninesum-cli: %s\nTry 'ninesum-cli --help' for more information.\n",
               message.c_str());
  return ExitUsage;
}

// Each line goes out as soon as it is found, so the lines before an error are never lost.
class TStandardOutputList : public TResultList {
 public:
  void Clear() override {}
  bool Add(const std::string& line) override {
    return std::fputs(line.c_str(), stdout) >= 0 && std::fputc('\n', stdout) != EOF &&
           std::fflush(stdout) == 0;
  }
};

int ButtonNumber(std::string_view argument) {
  if (argument.size() == 1 && argument[0] >= '1' && argument[0] <= '0' + ButtonCount)
    return argument[0] - '0';
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  SetFloatingPointMode();
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    PrintHelp();
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("ninesum-cli %s\n", NINESUM_VERSION);
    return 0;
  }
  if (argc != 2) return UsageError("expected one FORMULA, a button number from 1 to 4");
  const int button = ButtonNumber(argv[1]);
  if (button == 0)
    return UsageError(std::string("'").append(argv[1]).append("' is not a button number from 1 to 4"));

  TFormulaSearch search;
  TStandardOutputList output;
  try {
    search.RunButton(button, output);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "ninesum-cli: %s\n", error.what());
    return ExitSearchError;
  }
  return 0;
}
