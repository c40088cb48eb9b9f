// The test runner: sets the program's floating-point mode before any test runs.
#include <gtest/gtest.h>

#include "rtl/fpu.h"

int main(int argc, char** argv) {
  ninesum::SetFloatingPointMode();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
