// ninesum-bench: the enumerator, the four searches, and a plain brute force to compare them with.
//
// The reference is the obvious hand-written search: std::next_permutation over the nine digits,
// the same formula in long double, the same whole-number test. After the runs each search's time
// is printed as a ratio to the reference for the same formula, and the search of each built-in
// formula's text typed as a formula and its exact check each as a ratio to the built-in search, all
// measured in the same process.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "combo/combo.h"
#include "exact/check.h"
#include "formula/formula.h"
#include "rtl/fpu.h"
#include "search/formulas.h"
#include "search/search.h"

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
  const int number = static_cast<int>(state.range(0));
  TFormulaSearch search;
  CountingList list;
  for (auto _ : state) {
    search.RunBuiltIn(number, list);
    benchmark::DoNotOptimize(search.BestValue);
  }
  state.counters["lines"] = list.Lines;
}
BENCHMARK(Search)->DenseRange(1, BuiltInFormulaCount)->Unit(benchmark::kMillisecond);

void TypedSearch(benchmark::State& state) {
  const int number = static_cast<int>(state.range(0));
  const TFormula formula = TFormula::Parse(BuiltInFormulaTexts[number - 1]);
  TFormulaSearch search;
  CountingList list;
  for (auto _ : state) {
    search.Run(TFormulaEvaluator(formula), list);
    benchmark::DoNotOptimize(search.BestValue);
  }
  state.counters["lines"] = list.Lines;
}
BENCHMARK(TypedSearch)->DenseRange(1, BuiltInFormulaCount)->Unit(benchmark::kMillisecond);

void ExactCheck(benchmark::State& state) {
  const int number = static_cast<int>(state.range(0));
  const TFormula formula = TFormula::Parse(BuiltInFormulaTexts[number - 1]);
  TFormulaSearch search;
  CountingList list;
  for (auto _ : state) {
    const TExactReport report = WithBuiltInFormula(
        number, [&](auto builtIn) { return RunExactCheck(formula, builtIn, search, list); });
    benchmark::DoNotOptimize(report.Missed);
  }
  state.counters["lines"] = list.Lines;
}
BENCHMARK(ExactCheck)->DenseRange(1, BuiltInFormulaCount)->Unit(benchmark::kMillisecond);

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
  const int number = static_cast<int>(state.range(0));
  int reported = 0;
  for (auto _ : state) {
    Extended best = 0;
    switch (number) {
      case 1:
        best = BruteForce([](const TDigitValues& d) { return EvaluateOverTwoDigitNumbers(d); },
                          reported);
        break;
      case 2:
        best = BruteForce([](const TDigitValues& d) { return EvaluateOverProducts(d); }, reported);
        break;
      case 3:
        best =
            BruteForce([](const TDigitValues& d) { return EvaluateQuotientsTimes(d); }, reported);
        break;
      default:
        best =
            BruteForce([](const TDigitValues& d) { return EvaluateQuotientPowers(d); }, reported);
        break;
    }
    benchmark::DoNotOptimize(best);
  }
  state.counters["lines"] = reported;
}
BENCHMARK(Reference)->DenseRange(1, BuiltInFormulaCount)->Unit(benchmark::kMillisecond);

// Collects the time of each benchmark while the console reporter prints as usual: the median
// where it was repeated (also when only the aggregates are reported), its one run otherwise.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      if (median || single) Seconds[run.run_name.str()] = run.GetAdjustedRealTime();
    }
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
    for (int number = 1; number <= BuiltInFormulaCount; ++number) {
      const std::string suffix = std::string("/").append(std::to_string(number));
      const auto top = reporter.Seconds.find(measured + suffix);
      const auto bottom = reporter.Seconds.find(base + suffix);
      if (top == reporter.Seconds.end() || bottom == reporter.Seconds.end()) continue;
      std::printf("  formula %d  %-27s %.2f\n", number,
                  std::string(BuiltInFormulaTexts[number - 1]).c_str(),
                  top->second / bottom->second);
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
