// How ninesum-cli tells a stack that ran out from other segmentation faults.
#include "cli/limits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace ninesum {
namespace {

using detail::TFault;

// An 8 MiB stack at 1.75 GiB, and a fault up to 1 MiB below it still counted as its growth.
constexpr std::uintptr_t Lowest = 0x70000000, Highest = Lowest + (8 << 20), Reach = 1 << 20;

struct TFaultCase {
  std::string Name;
  std::uintptr_t Address;
  TFault Expected;
};

class StackFault : public testing::TestWithParam<TFaultCase> {};

TEST_P(StackFault, IsToldByItsAddress) {
  EXPECT_EQ(detail::FaultAt(GetParam().Address, Lowest, Highest), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, StackFault,
    testing::Values(TFaultCase{"NullPointer", 0, TFault::Other},
                    TFaultCase{"BeyondTheGuardsReach", Lowest - Reach - 1, TFault::Other},
                    TFaultCase{"AtTheGuardsReach", Lowest - Reach, TFault::StackLimit},
                    TFaultCase{"JustBelowTheStack", Lowest - 1, TFault::StackLimit},
                    TFaultCase{"AtTheLowestAddress", Lowest, TFault::StackMemory},
                    TFaultCase{"AtTheTop", Highest - 1, TFault::StackMemory},
                    TFaultCase{"AboveTheStack", Highest, TFault::Other}),
    [](const testing::TestParamInfo<TFaultCase>& info) { return info.param.Name; });

}  // namespace
}  // namespace ninesum
