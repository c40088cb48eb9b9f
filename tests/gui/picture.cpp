// ninesum-picture FILE [BUTTON]: renders the main window to a PNG as a user sees it after
// clicking a button.
#include <QApplication>
#include <QPixmap>
#include <QTest>
#include <cstdio>
#include <cstdlib>

#include "app/u_ninesum.h"
#include "rtl/fpu.h"

int main(int argc, char** argv) {
  ninesum::SetFloatingPointMode();
  if (argc < 2 || argc > 3) {
    std::fputs("Usage: ninesum-picture FILE [BUTTON]\n", stderr);
    return 2;
  }
  const int button = argc == 3 ? std::atoi(argv[2]) : 4;
  if (button < 1 || button > 4) {
    std::fputs("ninesum-picture: BUTTON must be 1 to 4\n", stderr);
    return 2;
  }
  QApplication application(argc, argv);
  ninesum::TForm1 form;
  form.show();
  form.activateWindow();
  // The status bar lays out its panel and size grip only once the window's events have run.
  if (!QTest::qWaitForWindowActive(&form)) {
    std::fputs("ninesum-picture: the window did not open\n", stderr);
    return 1;
  }
  QPushButton* buttons[] = {form.Button1, form.Button2, form.Button3, form.Button4};
  QTest::mouseClick(buttons[button - 1], Qt::LeftButton);
  QCoreApplication::processEvents();
  if (!form.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "ninesum-picture: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
