// The main block's command line, and the explanation of a window that cannot open.
#include "app/startup.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QRegularExpression>

namespace ninesum {

namespace {

// Qt's own options, which QApplication takes out of the arguments. The parser knows them only to
// let them through.
const char* const QtOptionsWithValue[] = {"platform",
                                          "platformpluginpath",
                                          "platformtheme",
                                          "plugin",
                                          "qwindowgeometry",
                                          "geometry",
                                          "qwindowtitle",
                                          "title",
                                          "qwindowicon",
                                          "icon",
                                          "session",
                                          "display",
                                          "name",
                                          "visual",
                                          "style",
                                          "stylesheet",
                                          "qmljsdebugger"};
const char* const QtFlagOptions[] = {"reverse", "testability", "widgetcount", "nograb", "dograb"};

// The argument as typed that the parser reports by its bare name.
QString TypedOption(const QStringList& arguments, const QString& name) {
  for (const QString& argument : arguments.mid(1)) {
    if (argument == QLatin1String("--")) break;
    QString bare = argument.section(QLatin1Char('='), 0, 0);
    while (bare.startsWith(QLatin1Char('-'))) bare.remove(0, 1);
    if (argument.startsWith(QLatin1Char('-')) && bare == name) return argument;
  }
  return name;
}

// "Missing value after '-platform'." reads as the program's own messages do.
QString AsMessage(QString text) {
  if (!text.isEmpty()) text[0] = text[0].toLower();
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  return text;
}

// The first line of a message, without the full stop that ends it.
QString Reason(const QString& text) {
  QString line = text.section(QLatin1Char('\n'), 0, 0).trimmed();
  if (line.endsWith(QLatin1Char('.'))) line.chop(1);
  return line;
}

}  // namespace

TCommandLine ReadCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
  parser.addOptions({help, version});
  for (const char* name : QtOptionsWithValue)
    parser.addOption(
        QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
  for (const char* name : QtFlagOptions)
    parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString()));

  TCommandLine commandLine;
  if (!parser.parse(arguments)) {
    commandLine.Request = TStartRequest::Refuse;
    const QStringList unknown = parser.unknownOptionNames();
    commandLine.Error =
        unknown.isEmpty()
            ? AsMessage(parser.errorText())
            : QStringLiteral("unknown option '%1'").arg(TypedOption(arguments, unknown.first()));
    return commandLine;
  }
  if (parser.isSet(help)) {
    commandLine.Request = TStartRequest::ShowHelp;
  } else if (parser.isSet(version)) {
    commandLine.Request = TStartRequest::ShowVersion;
  } else if (!parser.positionalArguments().isEmpty()) {
    commandLine.Request = TStartRequest::Refuse;
    commandLine.Error =
        QStringLiteral(
            "unexpected argument '%1': the window takes none; ninesum-cli FORMULA runs a search "
            "in a terminal")
            .arg(parser.positionalArguments().first());
  }
  commandLine.Platform = parser.value(QStringLiteral("platform"));
  return commandLine;
}

QString HelpText() {
  return QStringLiteral(
      "Usage: ninesum [OPTION]... [QT-OPTION]...\n"
      "Open the Ninesum window. Ninesum settles digit puzzles by exhaustive search: the letters\n"
      "A to I stand for the digits 1 to 9, each used once, and each of the window's four\n"
      "buttons tries all 362,880 assignments for its formula, in 80-bit extended floating\n"
      "point, and lists every whole value smaller than all before it, so the last line holds\n"
      "the smallest. ninesum-cli runs the same searches, and formulas of your own, in a\n"
      "terminal, with no display.\n"
      "\n"
      "Options:\n"
      "  -h, --help       show this text and exit\n"
      "  -v, --version    show the version and exit\n"
      "\n"
      "Qt's own options work as in every Qt program, for example:\n"
      "  -platform NAME   the window system to use: xcb (X11), wayland, or offscreen (none)\n"
      "  -display NAME    the X display to open, in place of $DISPLAY\n"
      "  -style NAME      the widget style, such as Fusion\n"
      "\n"
      "Exit status: 0 when the window was closed; 1 when no window could be opened, or this\n"
      "text could not be written; 2 for a bad command line.\n");
}

QString DescribeStartFailure(const std::vector<TQtMessage>& messages, const QString& platform,
                             bool displaySet) {
  // Qt logs what stopped a platform last before it says that it could not load it, or last of
  // all where a platform fails after it has loaded.
  static const QRegularExpression notFound(
      QStringLiteral("^Could not find the Qt platform plugin \"([^\"]*)\""));
  static const QRegularExpression notLoaded(
      QStringLiteral("^Could not load the Qt platform plugin \"([^\"]*)\""));
  static const QRegularExpression available(
      QStringLiteral("Available platform plugins are: ([^\\n]*?)\\.?\\s*$"));
  QStringList attempts;
  QStringList pending;
  QString installed;
  bool allMissing = true;
  for (const TQtMessage& message : messages) {
    const QRegularExpressionMatch missing = notFound.match(message.Text);
    const QRegularExpressionMatch failed = notLoaded.match(message.Text);
    const QRegularExpressionMatch list = available.match(message.Text);
    if (missing.hasMatch()) {
      attempts << QStringLiteral("Qt platform \"%1\": not installed").arg(missing.captured(1));
      pending.clear();
    } else if (failed.hasMatch()) {
      attempts << QStringLiteral("Qt platform \"%1\": %2")
                      .arg(failed.captured(1),
                           pending.isEmpty() ? QStringLiteral("failed to start") : pending.last());
      pending.clear();
      allMissing = false;
    } else if (list.hasMatch()) {
      installed = list.captured(1);
    } else if (!Reason(message.Text).isEmpty()) {
      pending << Reason(message.Text);
    }
  }
  // A platform that started but then failed, or failed inside its own set-up, is not named.
  if (attempts.isEmpty()) {
    allMissing = false;
    attempts << QStringLiteral("Qt platform \"%1\": %2")
                    .arg(platform.isEmpty() ? QStringLiteral("default") : platform,
                         pending.isEmpty() ? QStringLiteral("failed to start") : pending.last());
  }
  if (allMissing && !installed.isEmpty()) attempts << QStringLiteral("installed: ") + installed;
  if (!displaySet && platform.isEmpty())
    attempts << QStringLiteral("DISPLAY and WAYLAND_DISPLAY are unset");
  return QStringLiteral(
             "ninesum: cannot open the window (%1); ninesum-cli runs the same searches without a "
             "display")
      .arg(attempts.join(QStringLiteral("; ")));
}

}  // namespace ninesum
