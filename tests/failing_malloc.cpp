// Preloaded into ninesum-cli by its tests: the allocation numbered NINESUM_FAIL_ALLOCATION and
// every one after it fail, as they would when memory runs out, in C++, in GMP and in the C library.
#include <cstddef>
#include <cstdlib>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
}

namespace {

long Remaining() {
  static const long failAt = [] {
    const char* text = std::getenv("NINESUM_FAIL_ALLOCATION");
    return text != nullptr ? std::atol(text) : 0L;
  }();
  static long made = 0;
  return failAt <= 0 ? 1 : failAt - ++made;
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) { return Remaining() > 0 ? __libc_malloc(size) : nullptr; }

void* calloc(std::size_t count, std::size_t size) {
  return Remaining() > 0 ? __libc_calloc(count, size) : nullptr;
}

void* realloc(void* memory, std::size_t size) {
  return Remaining() > 0 ? __libc_realloc(memory, size) : nullptr;
}
}
