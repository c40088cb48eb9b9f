// The time that ninesum-cli's progress line says a search has left.
#include "cli/progress.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace ninesum {
namespace {

struct TRateCase {
  std::string Name;
  // Seconds after the start, and the assignments done by then.
  std::vector<std::pair<double, std::int64_t>> Counts;
  std::int64_t Total;
  double SecondsLeft;
};

class TimeLeft : public testing::TestWithParam<TRateCase> {};

TEST_P(TimeLeft, FollowsThePresentRate) {
  detail::TRate rate;
  for (const auto& [seconds, done] : GetParam().Counts) rate.Add(seconds, done);
  EXPECT_DOUBLE_EQ(rate.SecondsLeft(GetParam().Total), GetParam().SecondsLeft);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, TimeLeft,
    testing::Values(
        // 100 a second: 1,000 left take 10 s.
        TRateCase{"SteadySinceTheStart", {{1, 100}, {2, 200}}, 1200, 10},
        // 100 a second for 10 s, then 50 a second: 1,500 left take 30 s, not the 20 s of the
        // average.
        TRateCase{"SlowerLately", {{5, 500}, {10, 1000}, {15, 1250}, {20, 1500}}, 3000, 30},
        // 10 a second for 10 s, then 100 a second: 4,000 left take 40 s.
        TRateCase{"FasterLately", {{10, 100}, {15, 600}, {20, 1100}}, 5100, 40},
        TRateCase{"NothingDoneYet", {{1, 0}}, 1000, 0},
        TRateCase{"Finished", {{1, 50}, {2, 100}}, 100, 0}),
    [](const testing::TestParamInfo<TRateCase>& info) { return info.param.Name; });

}  // namespace
}  // namespace ninesum
