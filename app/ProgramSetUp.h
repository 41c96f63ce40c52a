#pragma once

#include "platform/ScopedHook.h"

#include <QString>
#include <memory>

class QCoreApplication;

// How the program sets up the process it runs in, written once for every mode.
namespace ProgramSetUp {

// The application object a mode needs.
enum class Application {
    // No display: the scan, the linter, --forget-devices.
    Core,
    // The windows: the program's version, Qt's texts in Czech, the program's style
    // (or the one -style names) and its icon.
    Windows,
    // The windows on the offscreen platform, which needs no display, and Qt's own
    // messages held for the run's records (HeadlessQtMessages): the check mode.
    HeadlessWindows,
};

// Makes the application object; `argc` and `argv` must outlive it.
std::unique_ptr<QCoreApplication> makeApplication(Application application, int& argc,
                                                  char** argv, const QString& qtStyle);

// What a run with windows (the windowed program, the check mode, the preview) sets in
// the process for as long as it lasts: an error that escapes a handler ends in the
// error box, and closing the last window does not end the run, which ends when its
// mode says. Both are put back as they were when it goes.
class WindowsRun {
public:
    WindowsRun();

private:
    ScopedHook errorBox_;
    ScopedHook quitOnLastWindowClosed_;
};

} // namespace ProgramSetUp
