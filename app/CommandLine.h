#pragma once

#include "app/run/StartOptions.h"
#include "platform/Error.h"
#include "platform/files/NamedFile.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace CommandLine {

// True for the diagnostics switch: "/" or "-" directly followed by "/debug", letter
// case ignored ("//debug", "-/DEBUG"). The bare "/debug" and "-debug" are no switch.
bool isDebugSwitch(const QString& parameter);

// How many arguments, from `index` on, are one of Qt's own options, which the
// application object takes (-style NAME, -style=NAME, -stylesheet FILE, -platform
// NAME, -reverse, -qwindowgeometry GEOMETRY, ...; with two dashes too): 1 or 2, or 0
// for an argument that is none. Raises Error for one that needs a value and has none.
int qtOptionLength(const QStringList& arguments, qsizetype index);

// A command line the program cannot use: the message, and the exit status of the mode
// the command line asked for, so that automation tells a wrong command line from a
// device that failed or from a sheet with warnings.
class UsageError : public Error {
public:
    UsageError(const QString& message, int status) : Error(message), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

// Reads the program's arguments (the program name first). The switch forms above are
// taken out before the option parser sees them, as the parser would take "-/debug" for
// an option; so are Qt's own options, which it would read as bundled letters. Raises
// UsageError for a missing or invalid option value.
StartOptions parse(const QStringList& arguments);

// An option whose value names a file or a folder, as the table of options marks it,
// and a mode that takes it: its option (none for the windowed program) and whether
// that option takes a value. For the tests that walk every such option.
struct PathOption {
    QString name; // without the dashes
    NamedFile::Kind kind;
    StartOptions::Mode mode;
    QString modeOption;
    bool modeOptionTakesValue;
};
std::vector<PathOption> pathOptions();

// The status a run of `mode` ends with when it did nothing: a command line it cannot
// use, or a failure before it could start.
int usageStatus(StartOptions::Mode mode);

} // namespace CommandLine
