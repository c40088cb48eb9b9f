// Ninesum: the main block. Sets the floating-point mode, reads the command line, brings up the
// application and its main window, and runs the event loop until the window closes.
#include <QApplication>
#include <QByteArray>
#include <QIcon>
#include <QMessageLogger>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "app/startup.h"
#include "app/u_ninesum.h"
#include "rtl/fpu.h"

namespace {

using namespace ninesum;

// No window could open, or --help or --version could not write.
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

// Qt ends the process with an abort when it finds no display it can use. While the window opens,
// Qt's messages are held back: a fatal one ends the program with one line that says why, and
// after a good start the held ones go out as Qt would have written them.
class TStartWatch {
 public:
  explicit TStartWatch(const QString& platform) {
    State().Platform = platform;
    Previous() = qInstallMessageHandler(&Hold);
  }
  TStartWatch(const TStartWatch&) = delete;
  TStartWatch& operator=(const TStartWatch&) = delete;
  ~TStartWatch() { Started(); }

  void Started() {
    std::vector<THeld> held;
    {
      const std::lock_guard lock(State().Lock);
      if (!State().Watching) return;
      State().Watching = false;
      held.swap(State().Held);
    }
    qInstallMessageHandler(Previous());
    for (const THeld& message : held) {
      QMessageLogger logger(nullptr, 0, nullptr, message.Category.constData());
      const QByteArray text = message.Text.toLocal8Bit();
      switch (message.Type) {
        case QtDebugMsg:
          logger.debug("%s", text.constData());
          break;
        case QtInfoMsg:
          logger.info("%s", text.constData());
          break;
        case QtWarningMsg:
          logger.warning("%s", text.constData());
          break;
        default:
          logger.critical("%s", text.constData());
          break;
      }
    }
  }

 private:
  struct THeld {
    QtMsgType Type;
    QByteArray Category;
    QString Text;
  };
  struct TState {
    std::mutex Lock;
    bool Watching = true;
    QString Platform;
    std::vector<THeld> Held;
  };
  static TState& State() {
    static TState state;
    return state;
  }
  static QtMessageHandler& Previous() {
    static QtMessageHandler previous = nullptr;
    return previous;
  }

  static void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    std::unique_lock lock(State().Lock);
    if (!State().Watching) {
      lock.unlock();
      if (Previous() != nullptr) Previous()(type, context, text);
      return;
    }
    State().Held.push_back({type, QByteArray(context.category), text});
    if (type != QtFatalMsg) return;
    State().Watching = false;
    std::vector<TQtMessage> messages;
    for (const THeld& held : State().Held)
      messages.push_back({QString::fromLatin1(held.Category), held.Text});
    const QString asked = State().Platform;
    lock.unlock();

    const QString platform = asked.isEmpty() ? qEnvironmentVariable("QT_QPA_PLATFORM") : asked;
    const bool displaySet =
        !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    const QByteArray line =
        DescribeStartFailure(
            messages, platform.isEmpty() ? QGuiApplication::platformName() : platform, displaySet)
            .toLocal8Bit();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(nullptr);
    // Qt is half set up here: leave at once rather than run its exit handlers.
    std::_Exit(ExitFailure);
  }
};

QStringList ArgumentList(int argc, char** argv) {
  QStringList arguments;
  for (int index = 0; index < argc; ++index) arguments << QString::fromLocal8Bit(argv[index]);
  return arguments;
}

// Writes the help or version text; a failed write is an error, as in ninesum-cli.
int Print(const QString& text) {
  const QByteArray bytes = text.toLocal8Bit();
  if (std::fputs(bytes.constData(), stdout) < 0 || std::fflush(stdout) != 0) {
    std::perror("ninesum: cannot write to standard output");
    return ExitFailure;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  SetFloatingPointMode();
  const TCommandLine commandLine = ReadCommandLine(ArgumentList(argc, argv));
  switch (commandLine.Request) {
    case TStartRequest::ShowHelp:
      return Print(HelpText());
    case TStartRequest::ShowVersion:
      return Print(QStringLiteral("ninesum " NINESUM_VERSION "\n"));
    case TStartRequest::Refuse:
      std::fprintf(stderr, "ninesum: %s\nTry 'ninesum --help' for more information.\n",
                   commandLine.Error.toLocal8Bit().constData());
      return ExitUsage;
    case TStartRequest::OpenWindow:
      break;
  }

  TStartWatch watch(commandLine.Platform);
  QApplication application(argc, argv);
  // The desktop entry and the icon of an installed Ninesum, so that a desktop shows its windows
  // with the menu entry's icon and name.
  QGuiApplication::setDesktopFileName(QStringLiteral("ninesum"));
  QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("ninesum")));
  const auto form = std::make_unique<TForm1>();
  Form1 = form.get();
  form->KeepOnScreen();
  form->show();
  watch.Started();
  const int status = QApplication::exec();
  Form1 = nullptr;
  return status;
}
