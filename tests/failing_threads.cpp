// Preloaded into ninesum-cli by its tests: the thread numbered NINESUM_FAIL_THREAD and every one
// after it cannot start, as where memory runs short.
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {

bool MayStart() {
  static const long failAt = [] {
    const char* text = std::getenv("NINESUM_FAIL_THREAD");
    return text != nullptr ? std::atol(text) : 0L;
  }();
  static std::atomic<long> made{0};
  return failAt <= 0 || ++made < failAt;
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*start)(void*), void* argument) {
  using TCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const auto create = reinterpret_cast<TCreate>(dlsym(RTLD_NEXT, "pthread_create"));
  if (!MayStart()) return EAGAIN;
  return create(thread, attributes, start, argument);
}
