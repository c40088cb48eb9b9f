// The progress of a long search, shown on standard error while it is a terminal.
#pragma once

#include <chrono>
#include <cstdint>

namespace ninesum {

// Counts the assignments done. Once a search has run for a second, a line on standard error says
// how many of how many are done and about how long the rest will take, redrawn a few times a
// second; nothing is shown where standard error is no terminal.
class TProgress {
 public:
  explicit TProgress(std::int64_t total);
  TProgress(const TProgress&) = delete;
  TProgress& operator=(const TProgress&) = delete;
  ~TProgress() { Clear(); }

  void SetTotal(std::int64_t total) { Total = total; }
  // The count of assignments done so far.
  void Update(std::int64_t done) {
    Done = done;
    if (Terminal && Done > 0) Show();
  }
  // Takes the line away, before other output and at the end.
  void Clear();

 private:
  using TClock = std::chrono::steady_clock;

  void Show();

  std::int64_t Total;
  std::int64_t Done = 0;
  const bool Terminal;
  bool Shown = false;
  const TClock::time_point Start;
  TClock::time_point LastShown;
};

}  // namespace ninesum
