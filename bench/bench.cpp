// ninesum-bench: the enumerator, the four searches, and a plain brute force to compare them with.
//
// The reference is the obvious hand-written search: std::next_permutation over the nine digits,
// the same formula in long double, the same whole-number test. After the runs each search's time
// is printed as a ratio to the reference for the same formula, and the search of each button's
// caption typed as a formula and its exact check each as a ratio to the built-in search, all
// measured in the same process.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "search/formulas.h"
#include "search/search.h"
#include "combo/combo.h"
#include "exact/check.h"
#include "formula/formula.h"
#include "rtl/fpu.h"

namespace {

using namespace ninesum;

class CountingList : public TResultList {
 public:
  void Clear() override { Lines = 0; }
  bool Add(const std::string&) override {
    ++Lines;
    return true;
  }
  int Lines = 0;
};

void Enumerator(benchmark::State& state) {
  for (auto _ : state) {
    SharedComboSet.Prepare(9, 9, ckPermutations);
    while (SharedComboSet.Advance()) benchmark::DoNotOptimize(SharedComboSet.Picks[9]);
  }
  state.SetItemsProcessed(state.iterations() * 362880);
}
BENCHMARK(Enumerator)->Unit(benchmark::kMillisecond);

void Search(benchmark::State& state) {
  const int button = static_cast<int>(state.range(0));
  TFormulaSearch search;
  CountingList list;
  for (auto _ : state) {
    search.RunButton(button, list);
    benchmark::DoNotOptimize(search.BestValue);
  }
  state.counters["lines"] = list.Lines;
}
BENCHMARK(Search)->DenseRange(1, ButtonCount)->Unit(benchmark::kMillisecond);

void TypedSearch(benchmark::State& state) {
  const int button = static_cast<int>(state.range(0));
  const TFormula formula = TFormula::Parse(ButtonCaptions[button - 1]);
  TFormulaSearch search;
  CountingList list;
  for (auto _ : state) {
    search.Run(TFormulaEvaluator(formula), list);
    benchmark::DoNotOptimize(search.BestValue);
  }
  state.counters["lines"] = list.Lines;
}
BENCHMARK(TypedSearch)->DenseRange(1, ButtonCount)->Unit(benchmark::kMillisecond);

void ExactCheck(benchmark::State& state) {
  const int button = static_cast<int>(state.range(0));
  const TFormula formula = TFormula::Parse(ButtonCaptions[button - 1]);
  TFormulaSearch search;
  CountingList list;
  for (auto _ : state) {
    const TExactReport report = WithButtonFormula(
        button, [&](auto builtIn) { return RunExactCheck(formula, builtIn, search, list); });
    benchmark::DoNotOptimize(report.Missed);
  }
  state.counters["lines"] = list.Lines;
}
BENCHMARK(ExactCheck)->DenseRange(1, ButtonCount)->Unit(benchmark::kMillisecond);

template <class Evaluate>
Extended BruteForce(Evaluate evaluate, int& reported) {
  int digits[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  Extended best = InitialBest;
  reported = 0;
  do {
    TDigitValues values;
    for (int k = 0; k < 9; ++k) values[k] = digits[k];
    const Extended value = evaluate(values);
    if (std::fabs(value - std::trunc(value)) < IntegerTolerance && value < best) {
      best = value;
      ++reported;
    }
  } while (std::next_permutation(digits, digits + 9));
  return best;
}

void Reference(benchmark::State& state) {
  const int button = static_cast<int>(state.range(0));
  int reported = 0;
  for (auto _ : state) {
    Extended best = 0;
    switch (button) {
      case 1:
        best = BruteForce([](const TDigitValues& d) { return EvaluateButton1(d); }, reported);
        break;
      case 2:
        best = BruteForce([](const TDigitValues& d) { return EvaluateButton2(d); }, reported);
        break;
      case 3:
        best = BruteForce([](const TDigitValues& d) { return EvaluateButton3(d); }, reported);
        break;
      default:
        best = BruteForce([](const TDigitValues& d) { return EvaluateButton4(d); }, reported);
        break;
    }
    benchmark::DoNotOptimize(best);
  }
  state.counters["lines"] = reported;
}
BENCHMARK(Reference)->DenseRange(1, ButtonCount)->Unit(benchmark::kMillisecond);

// Collects the mean time of each run while the console reporter prints as usual.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration)
        Seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
  }
  std::map<std::string, double> Seconds;
};

}  // namespace

int main(int argc, char** argv) {
  SetFloatingPointMode();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto printRatios = [&](const char* title, const std::string& measured,
                               const std::string& base) {
    std::printf("\n%s\n", title);
    for (int button = 1; button <= ButtonCount; ++button) {
      const std::string suffix = std::string("/").append(std::to_string(button));
      const auto top = reporter.Seconds.find(measured + suffix);
      const auto bottom = reporter.Seconds.find(base + suffix);
      if (top == reporter.Seconds.end() || bottom == reporter.Seconds.end()) continue;
      std::printf("  button %d  %-27s %.2f\n", button,
                  std::string(ButtonCaptions[button - 1]).c_str(), top->second / bottom->second);
    }
  };
  printRatios("Search time as a ratio to the plain brute force (goal: 1.0 or below)", "Search",
              "Reference");
  printRatios("Typed caption's search as a ratio to the built-in search (goal: 1.5 or below)",
              "TypedSearch", "Search");
  printRatios("Exact check as a ratio to the built-in search (goal: 5 or below)", "ExactCheck",
              "Search");
  benchmark::Shutdown();
  return 0;
}
