// ninesum-picture FILE [BUTTON | puzzle]: renders a window to a PNG as a user sees it: the main
// window after clicking a button (4 unless given), or the puzzle window after solving one of its
// examples.
#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/u_ninesum.h"
#include "app/u_puzzle.h"
#include "rtl/fpu.h"

namespace {

bool Save(QWidget& window, const char* path) {
  if (window.grab().save(QString::fromLocal8Bit(path), "PNG")) return true;
  std::fprintf(stderr, "ninesum-picture: cannot write %s\n", path);
  return false;
}

// The status bar lays out its panel and size grip only once the window's events have run.
bool Open(QWidget& window) {
  window.show();
  window.activateWindow();
  if (QTest::qWaitForWindowActive(&window)) return true;
  std::fputs("ninesum-picture: the window did not open\n", stderr);
  return false;
}

int MainWindow(const char* path, int button) {
  ninesum::TForm1 form;
  if (!Open(form)) return 1;
  QPushButton* buttons[] = {form.Button1, form.Button2, form.Button3, form.Button4};
  QTest::mouseClick(buttons[button - 1], Qt::LeftButton);
  QCoreApplication::processEvents();
  return Save(form, path) ? 0 : 1;
}

int PuzzleWindow(const char* path) {
  ninesum::TPuzzleForm form;
  if (!Open(form)) return 1;
  form.findChild<QPlainTextEdit*>("ConditionsEdit")->setPlainText("ABC % 7 = 1\nABC % 11 = 2");
  form.findChild<QLineEdit*>("DigitsEdit")->setText("0-9");
  form.findChild<QLineEdit*>("AnswerEdit")->setText("ABC");
  QSignalSpy ended(&form, &ninesum::TPuzzleForm::SearchEnded);
  QTest::mouseClick(form.findChild<QPushButton*>("SolveButton"), Qt::LeftButton);
  if (!ended.wait(60000)) {
    std::fputs("ninesum-picture: the puzzle was not solved\n", stderr);
    return 1;
  }
  QCoreApplication::processEvents();
  return Save(form, path) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  ninesum::SetFloatingPointMode();
  if (argc < 2 || argc > 3) {
    std::fputs("Usage: ninesum-picture FILE [BUTTON | puzzle]\n", stderr);
    return 2;
  }
  const bool puzzle = argc == 3 && std::strcmp(argv[2], "puzzle") == 0;
  const int button = argc == 3 && !puzzle ? std::atoi(argv[2]) : 4;
  if (button < 1 || button > 4) {
    std::fputs("ninesum-picture: BUTTON must be 1 to 4, or puzzle\n", stderr);
    return 2;
  }
  // The puzzle window keeps what was typed in the user's settings; a picture leaves them alone.
  QTemporaryDir settings;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  QApplication application(argc, argv);
  return puzzle ? PuzzleWindow(argv[1]) : MainWindow(argv[1], button);
}
