// The main block's start-up: what the command line asks for, and the one line that explains a
// window that cannot open.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace ninesum {

enum class TStartRequest { OpenWindow, ShowHelp, ShowVersion, Refuse };

struct TCommandLine {
  TStartRequest Request = TStartRequest::OpenWindow;
  // The value of Qt's -platform option, empty where it is not given.
  QString Platform;
  // Why the command line is refused.
  QString Error;
};

// Reads ninesum's own options and lets Qt's own through for QApplication; arguments[0] is the
// program's name.
TCommandLine ReadCommandLine(const QStringList& arguments);

// What --help prints.
QString HelpText();

// A message that Qt logged while the window was opening.
struct TQtMessage {
  QString Category;
  QString Text;
};

// One line that says why the window did not open, from Qt's messages up to its fatal one: each
// platform that Qt tried and what stopped it, and that ninesum-cli needs no display. `platform`
// names the platform that was asked for, for a failure whose messages do not name it.
// `displaySet` tells whether DISPLAY or WAYLAND_DISPLAY names a display.
QString DescribeStartFailure(const std::vector<TQtMessage>& messages, const QString& platform,
                             bool displaySet);

}  // namespace ninesum
