// How ninesum starts: its command line, and what it says when no window can open.
#include "app/startup.h"

#include <QFile>
#include <QProcess>
#include <QTest>
#include <vector>

using ninesum::TQtMessage;
using ninesum::TStartRequest;

// Tests how the window program starts, at two levels. ReadCommandLine and DescribeStartFailure are
// called directly with tables of arguments and of logged Qt messages, so their answers are checked
// without starting a process. The other tests run the executable at NINESUM_WINDOW and check its
// exit status and what it prints. RunWindow does a whole run and returns a TRun, while StartWindow
// only starts the process, for the test that must watch it keep running; both drop the display
// variables first, so the desktop running the tests does not decide the result. The metatype
// declarations let data tables carry the program's own types.
Q_DECLARE_METATYPE(TStartRequest)
Q_DECLARE_METATYPE(std::vector<TQtMessage>)

namespace {

// The ending shared by the expected lines below, both those built from messages and those printed
// by a real run.
const QString NoDisplay = "ninesum-cli runs the same searches without a display";

// An X display number with no server behind it.
QString UnusedDisplay() {
  // Counts up from 99 past each display that has a socket file: with X99 and X100 present the
  // result is ":101".
  int number = 99;
  while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))) ++number;
  return QStringLiteral(":%1").arg(number);
}

// What one run left behind. Status stays -1 unless the process ended by itself and normally, so a
// crash, a timeout or a failed start cannot pass for one of the program's own statuses.
struct TRun {
  int Status = -1;
  QString Out, Err;
};

// Runs ninesum with no display in its environment, plus `environment`.
QProcess* StartWindow(const QStringList& arguments, const QStringList& environment,
                      QObject* parent) {
  // The child keeps the rest of the environment, such as library paths, and loses only what steers
  // Qt's choice of platform.
  QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
  // The removal has to come before the loop that inserts: the other way round, a DISPLAY passed by
  // a test would be dropped again.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
    variables.remove(name);
  // Only the first '=' separates name from value: "QT_QPA_PLATFORM=linuxfb:fb=/nonexistent/fb0"
  // sets QT_QPA_PLATFORM to "linuxfb:fb=/nonexistent/fb0".
  for (const QString& variable : environment)
    variables.insert(variable.section('=', 0, 0), variable.section('=', 1));
  // The parent owns the process; a caller that passes null has to delete it.
  auto* process = new QProcess(parent);
  process->setProcessEnvironment(variables);
  // This returns without waiting, so the caller must wait for the start or the end before it looks
  // at any result.
  process->start(NINESUM_WINDOW, arguments);
  return process;
}

// Passes no parent to StartWindow and therefore deletes the process itself once both streams are
// copied out.
TRun RunWindow(const QStringList& arguments, const QStringList& environment = {}) {
  QProcess* process = StartWindow(arguments, environment, nullptr);
  TRun run;
  // waitForFinished is false after a minute or when the program never started; exitCode is read
  // only after a normal end, because it means nothing after a crash.
  if (process->waitForFinished(60000) && process->exitStatus() == QProcess::NormalExit)
    run.Status = process->exitCode();
  run.Out = QString::fromLocal8Bit(process->readAllStandardOutput());
  run.Err = QString::fromLocal8Bit(process->readAllStandardError());
  // Has no effect on a process that has ended. After a timeout it stops the child, and the second
  // wait lets it go before the QProcess is deleted.
  process->kill();
  process->waitForFinished();
  delete process;
  return run;
}

}  // namespace

// Qt Test calls the private slots; a slot whose name ends in _data fills a table, and the slot of
// the same name then runs once for each row.
class StartupTest : public QObject {
  Q_OBJECT

 private slots:
  void ReadsItsOwnOptionsAndLetsQtsThrough_data() {
    // Columns come before rows, and each row streams its values in column order with matching
    // types; a string literal is stored as a QString.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<TStartRequest>("request");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("error");
    QTest::newRow("none") << QStringList() << TStartRequest::OpenWindow << ""
                          << "";
    QTest::newRow("--help") << QStringList{"--help"} << TStartRequest::ShowHelp << ""
                            << "";
    QTest::newRow("-h") << QStringList{"-h"} << TStartRequest::ShowHelp << ""
                        << "";
    QTest::newRow("--version") << QStringList{"--version"} << TStartRequest::ShowVersion << ""
                               << "";
    QTest::newRow("-v") << QStringList{"-v"} << TStartRequest::ShowVersion << ""
                        << "";
    // Help is shown even though another option comes first, and the platform given before it is
    // still recorded.
    QTest::newRow("help beside a Qt option")
        << QStringList{"-platform", "offscreen", "--help"} << TStartRequest::ShowHelp << "offscreen"
        << "";
    QTest::newRow("-platform offscreen")
        << QStringList{"-platform", "offscreen"} << TStartRequest::OpenWindow << "offscreen"
        << "";
    QTest::newRow("--platform=xcb")
        << QStringList{"--platform=xcb"} << TStartRequest::OpenWindow << "xcb"
        << "";
    // Mixes options with a separate value, one joined by '=' and a bare flag. Values such as ":1"
    // and "640x480" must be consumed with their option, or they would be refused as unexpected
    // arguments.
    QTest::newRow("Qt's style and X11 options")
        << QStringList{"-style", "fusion",    "-stylesheet=a.qss", "-reverse", "-display",
                       ":1",     "-geometry", "640x480",           "-name",    "ninesum"}
        << TStartRequest::OpenWindow << ""
        << "";
    QTest::newRow("unknown long option") << QStringList{"--bogus"} << TStartRequest::Refuse << ""
                                         << "unknown option '--bogus'";
    // The first unknown option is the one reported; "-y" does not appear in the error.
    QTest::newRow("unknown single-dash option")
        << QStringList{"-x", "-y"} << TStartRequest::Refuse << ""
        << "unknown option '-x'";
    // The option is the last argument, so nothing is left to serve as its value.
    QTest::newRow("Qt option without its value")
        << QStringList{"-platform"} << TStartRequest::Refuse << ""
        << "missing value after '-platform'";
    QTest::newRow("a formula") << QStringList{"3"} << TStartRequest::Refuse << ""
                               << "unexpected argument '3': the window takes none; ninesum-cli "
                                  "FORMULA runs a search in a terminal";
  }
  void ReadsItsOwnOptionsAndLetsQtsThrough() {
    QFETCH(QStringList, arguments);
    QFETCH(TStartRequest, request);
    QFETCH(QString, platform);
    QFETCH(QString, error);
    // The program name goes first, as in argv, so the rows list only what a user types after it.
    const ninesum::TCommandLine commandLine =
        ninesum::ReadCommandLine(QStringList{"ninesum"} + arguments);
    QCOMPARE(commandLine.Request, request);
    // A refused line opens nothing, so its platform is left out of the comparison; the error is
    // compared in either case.
    if (request != TStartRequest::Refuse) QCOMPARE(commandLine.Platform, platform);
    QCOMPARE(commandLine.Error, error);
  }

  // Qt's own messages, as Qt 6.4 logs them for each way of failing, and the line made of them.
  void OneLineSaysWhatWasTried_data() {
    // The message that closes most of these failures. Its plugin list is used only where a
    // requested platform is missing, and there the final full stop is gone.
    const TQtMessage generic{
        "default",
        "This application failed to start because no Qt platform plugin could be initialized. "
        "Reinstalling the application may fix this problem.\n\nAvailable platform plugins are: "
        "minimal, offscreen, xcb.\n"};
    // A warning that has nothing to do with the display. The eglfs and linuxfb rows put it first
    // to show that it is not taken for the reason.
    const TQtMessage paths{"default",
                           "QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/x'"};
    QTest::addColumn<std::vector<TQtMessage>>("messages");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("displaySet");
    QTest::addColumn<QString>("line");
    // The name and the reason come from different messages: "xcb" is taken from the qt.qpa.plugin
    // text and the reason from the qt.qpa.xcb message before it.
    QTest::newRow("X server missing")
        << std::vector<TQtMessage>{{"qt.qpa.xcb", "could not connect to display :99"},
                                   {"qt.qpa.plugin",
                                    "Could not load the Qt platform plugin \"xcb\" in \"\" even "
                                    "though it was found."},
                                   generic}
        << "" << true
        << "ninesum: cannot open the window (Qt platform \"xcb\": could not connect to display "
           ":99); " +
               NoDisplay;
    // With no display name the message ends in a space, which must not show before the semicolon.
    // As displaySet is false, the line also says that both variables are unset.
    QTest::newRow("no display at all")
        << std::vector<TQtMessage>{{"qt.qpa.xcb", "could not connect to display "},
                                   {"qt.qpa.plugin",
                                    "Could not load the Qt platform plugin \"xcb\" in \"\" even "
                                    "though it was found."},
                                   generic}
        << "" << false
        << "ninesum: cannot open the window (Qt platform \"xcb\": could not connect to display; "
           "DISPLAY and WAYLAND_DISPLAY are unset); " +
               NoDisplay;
    // The variables are unset here too, but the line does not mention them: the cause is a missing
    // plugin, so it lists the installed ones instead.
    QTest::newRow("platform not installed")
        << std::vector<TQtMessage>{{"qt.qpa.plugin",
                                    "Could not find the Qt platform plugin \"bogus\" in \"\""},
                                   generic}
        << "bogus" << false
        << "ninesum: cannot open the window (Qt platform \"bogus\": not installed; installed: "
           "minimal, offscreen, xcb); " +
               NoDisplay;
    // Two platforms were tried, so both appear in the order of their messages, each with its own
    // reason. The list of installed plugins is left out.
    QTest::newRow("Wayland missing, then X")
        << std::vector<TQtMessage>{{"qt.qpa.plugin",
                                    "Could not find the Qt platform plugin \"wayland\" in \"\""},
                                   {"qt.qpa.xcb", "could not connect to display "},
                                   {"qt.qpa.plugin",
                                    "Could not load the Qt platform plugin \"xcb\" in \"\" even "
                                    "though it was found."},
                                   generic}
        << "" << true
        << "ninesum: cannot open the window (Qt platform \"wayland\": not installed; Qt platform "
           "\"xcb\": could not connect to display); " +
               NoDisplay;
    // The reason is logged under the "default" category, yet it still belongs to the platform
    // named by the plugin message after it.
    QTest::newRow("Wayland socket missing")
        << std::vector<TQtMessage>{{"default",
                                    "Failed to create wl_display (No such file or directory)"},
                                   {"qt.qpa.plugin",
                                    "Could not load the Qt platform plugin \"wayland\" in \"\" "
                                    "even though it was found."},
                                   generic}
        << "wayland" << true
        << "ninesum: cannot open the window (Qt platform \"wayland\": Failed to create wl_display "
           "(No such file or directory)); " +
               NoDisplay;
    // No message names a platform here, so the name comes from the platform argument.
    QTest::newRow("eglfs without DRM")
        << std::vector<TQtMessage>{paths, {"default", "Could not find DRM device!"}} << "eglfs"
        << false
        << "ninesum: cannot open the window (Qt platform \"eglfs\": Could not find DRM device!); " +
               NoDisplay;
    // Of several messages without a plugin name, the last one becomes the reason; the three before
    // it are dropped.
    QTest::newRow("linuxfb without a framebuffer")
        << std::vector<
               TQtMessage>{paths,
                           {"default",
                            "Unable to figure out framebuffer device. Specify it manually."},
                           {"default", "linuxfb: Failed to initialize screen"},
                           {"default", "no screens available, assuming 24-bit color"},
                           {"default", "Cannot create window: no screens available"}}
        << "linuxfb" << false
        << "ninesum: cannot open the window (Qt platform \"linuxfb\": Cannot create window: no "
           "screens available); " +
               NoDisplay;
    // With no messages to draw on, the line falls back to the platform name "default" and the
    // reason "failed to start".
    QTest::newRow("nothing said")
        << std::vector<TQtMessage>{} << "" << true
        << "ninesum: cannot open the window (Qt platform \"default\": failed to start); " +
               NoDisplay;
  }
  void OneLineSaysWhatWasTried() {
    QFETCH(std::vector<TQtMessage>, messages);
    QFETCH(QString, platform);
    QFETCH(bool, displaySet);
    QFETCH(QString, line);
    QCOMPARE(ninesum::DescribeStartFailure(messages, platform, displaySet), line);
  }

  // Only the beginning of the output is fixed: the help text may change after its usage line,
  // while the newline in the version rows pins the end of the version.
  void HelpAndVersionNeedNoDisplay_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("start");
    QTest::newRow("--help") << "--help"
                            << "Usage: ninesum ";
    QTest::newRow("-h") << "-h"
                        << "Usage: ninesum ";
    QTest::newRow("--version") << "--version"
                               << "ninesum " NINESUM_VERSION "\n";
    QTest::newRow("-v") << "-v"
                        << "ninesum " NINESUM_VERSION "\n";
  }
  void HelpAndVersionNeedNoDisplay() {
    QFETCH(QString, option);
    QFETCH(QString, start);
    // No display reaches the child, so these options must be answered before anything needs a
    // window system.
    const TRun run = RunWindow({option});
    QCOMPARE(run.Status, 0);
    QVERIFY2(run.Out.startsWith(start), qPrintable(run.Out));
    QCOMPARE(run.Err, QString());
    // Of the four options only "--help" and "-h" contain an 'h', so this check applies to the help
    // text and not to the version.
    if (option.contains('h')) QVERIFY(run.Out.contains("ninesum-cli"));
  }

  void HelpThatCannotBeWrittenIsAnError() {
    QProcess process;
    // Writing to /dev/full fails on Linux as if the disk were full, so the program has to check
    // that its output really went out before it reports success.
    process.setStandardOutputFile("/dev/full");
    process.start(NINESUM_WINDOW, {"--help"});
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(process.readAllStandardError().startsWith("ninesum: cannot write to standard output"));
  }

  void ABadCommandLineIsRefused() {
    const TRun run = RunWindow({"--bogus"});
    // Status 2 marks a wrong command line, apart from the 1 used when output or a window fails.
    QCOMPARE(run.Status, 2);
    QCOMPARE(run.Out, QString());
    QCOMPARE(run.Err, QString("ninesum: unknown option '--bogus'\n"
                              "Try 'ninesum --help' for more information.\n"));
  }

  // Where Qt finds no display it can use, one line says so and the status is 1: no abort.
  void AWindowThatCannotOpenIsExplained_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("says");
    // Chosen once, so the variable given to the child and the text expected from it name the same
    // display.
    const QString display = UnusedDisplay();
    QTest::newRow("no display") << QStringList() << QStringList()
                                << "DISPLAY and WAYLAND_DISPLAY are unset";
    QTest::newRow("DISPLAY without a server") << QStringList() << QStringList{"DISPLAY=" + display}
                                              << "could not connect to display " + display;
    QTest::newRow("QT_QPA_PLATFORM=bogus") << QStringList() << QStringList{"QT_QPA_PLATFORM=bogus"}
                                           << "Qt platform \"bogus\": not installed";
    // The same words as in the row above, whether the platform comes from the environment or from
    // the command line.
    QTest::newRow("-platform bogus") << QStringList{"-platform", "bogus"} << QStringList()
                                     << "Qt platform \"bogus\": not installed";
    // The platform is quoted with its parameters, and the text stops where the reason begins, so
    // the reason itself is left open.
    QTest::newRow("linuxfb without a framebuffer")
        << QStringList() << QStringList{"QT_QPA_PLATFORM=linuxfb:fb=/nonexistent/fb0"}
        << "Qt platform \"linuxfb:fb=/nonexistent/fb0\": ";
    QTest::newRow("eglfs without a display")
        << QStringList() << QStringList{"QT_QPA_PLATFORM=eglfs", "QT_QPA_EGLFS_INTEGRATION=none"}
        << "Qt platform \"eglfs\": ";
    QTest::newRow("WAYLAND_DISPLAY naming a missing socket")
        << QStringList() << QStringList{"WAYLAND_DISPLAY=ninesum-no-such-socket"} << "";
  }
  void AWindowThatCannotOpenIsExplained() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(QString, says);
    const TRun run = RunWindow(arguments, environment);
    // An abort inside Qt would be a crash exit, which RunWindow reports as -1, so this comparison
    // also rules out an abort.
    QCOMPARE(run.Status, 1);
    QVERIFY2(run.Err.startsWith("ninesum: cannot open the window ("), qPrintable(run.Err));
    QVERIFY2(run.Err.endsWith("); " + NoDisplay + "\n"), qPrintable(run.Err));
    // With the beginning and end checked above, a single newline means that the explanation is all
    // of standard error and that none of Qt's own messages were printed beside it.
    QCOMPARE(run.Err.count('\n'), 1);
    QVERIFY2(run.Err.contains(says), qPrintable(run.Err));
  }

  // Qt's own -platform offscreen needs no display: the window opens, and runs until it is ended.
  void OffscreenNeedsNoDisplay() {
    // Owned by the test object, so the process is still cleaned up if a check below returns early.
    QProcess* process = StartWindow({"-platform", "offscreen"}, {}, this);
    QVERIFY(process->waitForStarted());
    // Here a timeout is the success: after three seconds the program must still be running. If it
    // has ended, its error output becomes the failure message.
    QVERIFY2(!process->waitForFinished(3000), process->readAllStandardError().constData());
    process->kill();
    process->waitForFinished();
  }
};

// Creates a QCoreApplication only, so the test program itself can run where there is no display.
QTEST_GUILESS_MAIN(StartupTest)

#include "startup_test.moc"
