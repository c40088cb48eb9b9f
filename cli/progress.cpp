// Drawing the progress line.
#include "cli/progress.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "rtl/format.h"

namespace ninesum {
namespace {

constexpr std::chrono::milliseconds QuietStart(1000);
constexpr std::chrono::milliseconds Redraw(250);

std::string Duration(double seconds) {
  if (seconds < 90) return std::to_string(static_cast<int>(seconds + 0.5)) + " s";
  if (seconds < 90 * 60) return std::to_string(static_cast<int>(seconds / 60 + 0.5)) + " min";
  return std::to_string(static_cast<int>(seconds / 3600 + 0.5)) + " h";
}

}  // namespace

TProgress::TProgress(std::int64_t total)
    : Total(total), Terminal(isatty(STDERR_FILENO) == 1), Start(TClock::now()) {}

void TProgress::Show() {
  const TClock::time_point now = TClock::now();
  if (now - Start < QuietStart || (Shown && now - LastShown < Redraw)) return;
  const double elapsed = std::chrono::duration<double>(now - Start).count();
  const double left = elapsed * static_cast<double>(Total - Done) / static_cast<double>(Done);
  // Back to the line's start, and clear what an earlier, longer line left.
  std::fprintf(stderr, "\r%s of %s assignments, about %s left\033[K", FormatCount(Done).c_str(),
               FormatCount(Total).c_str(), Duration(left).c_str());
  std::fflush(stderr);
  Shown = true;
  LastShown = now;
}

void TProgress::Clear() {
  if (!Shown) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  Shown = false;
}

}  // namespace ninesum
