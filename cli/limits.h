// Running out of memory or stack ends ninesum-cli with a message and status 1, never by a signal.
#pragma once

namespace ninesum {

// Call first thing in main: from then on a failed allocation, in C++ or in GMP, and a stack that
// cannot grow (its limit, or the address space, used up) each end the program after what
// standard output holds, with "out of memory" or "out of stack space" on standard error and the
// exit status given.
void EndOnExhaustion(int status);

}  // namespace ninesum
