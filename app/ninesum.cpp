// Ninesum: the main block. Sets the floating-point mode, brings up the application and its main
// window, and runs the event loop until the window closes.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/u_ninesum.h"
#include "rtl/fpu.h"

namespace {

bool HasEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Qt aborts when it finds no display; say so plainly instead.
bool DisplayAvailable() {
  return HasEnvironment("QT_QPA_PLATFORM") || HasEnvironment("DISPLAY") ||
         HasEnvironment("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char** argv) {
  ninesum::SetFloatingPointMode();
  if (!DisplayAvailable()) {
    std::fputs(
        "ninesum: no display found (DISPLAY and WAYLAND_DISPLAY are unset); "
        "ninesum-cli runs the same searches without one, e.g. 'ninesum-cli 1'\n",
        stderr);
    return 1;
  }
  QApplication application(argc, argv);
  const auto form = std::make_unique<ninesum::TForm1>();
  ninesum::Form1 = form.get();
  form->show();
  const int status = QApplication::exec();
  ninesum::Form1 = nullptr;
  return status;
}
