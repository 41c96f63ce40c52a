#include "app/BatchMode.h"
#include "app/CheckMode.h"
#include "app/CommandLine.h"
#include "app/LintMode.h"
#include "app/PreviewMode.h"
#include "app/Program.h"
#include "app/ProgramSetUp.h"
#include "app/ScanMode.h"
#include "app/TfMain.h"
#include "app/recent/RecentDevices.h"
#include "app/session/DeviceSession.h"
#include "platform/EntryGuard.h"
#include "platform/Error.h"
#include "platform/TerminationRequests.h"
#include "platform/console/Console.h"
#include "sheets/SheetClasses.h"

#include <QApplication>
#include <cstdio>

namespace {

using Mode = StartOptions::Mode;
using ProgramSetUp::Application;

// The program's arguments (Console::arguments) and its output to the console: UTF-8
// on every system.
void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toUtf8().constData(), stream);
}

int forgetDevices(const StartOptions&) {
    RecentDevices().forget();
    return 0;
}

// The linter builds no widget: it needs no display and no windowing system.
int lint(const StartOptions& options) {
    RegisterSheetClasses();
    return LintMode::run(options);
}

int check(const StartOptions& options) {
    if (options.batchWorker)
        return BatchMode::work(options);
    return CheckMode(options).run();
}

int windowed(const StartOptions& options) {
    Program program(options);
    QObject::connect(&program.fMain(), &TfMain::mainWindowClosed, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // A logout ends the program as closing it does, unsent edits kept.
    const TerminationRequests termination([&program] { program.endOnRequest(); });
    EntryGuard::guardEntry([&program, &options] {
        program.fMain().Show();
        if (!options.offlineFile.isEmpty())
            program.session().LoadOffline(options.offlineFile);
    });
    if (program.endRequested())
        return 0;
    return QApplication::exec();
}

// How each mode that runs in an application object runs: the object it needs, and the
// run. An error that escapes the run (a log file that does not open, a range the scan
// cannot use) ends it with the mode's status for a run that did nothing.
struct ModeRun {
    Application application;
    int (*run)(const StartOptions& options);
};

ModeRun modeRun(Mode mode) {
    switch (mode) {
    case Mode::ForgetDevices:
        return {Application::Core, forgetDevices};
    case Mode::Scan:
        return {Application::Core, ScanMode::run};
    case Mode::Lint:
        return {Application::Core, lint};
    // Its runs are processes of their own: the batch itself needs no window.
    case Mode::Batch:
        return {Application::Core, BatchMode::run};
    // The headless mode needs no display: its windows live on the offscreen platform.
    case Mode::Check:
        return {Application::HeadlessWindows, check};
    case Mode::Preview:
        return {Application::Windows, PreviewMode::run};
    case Mode::Windowed:
    case Mode::Help:
    case Mode::Version:
        break;
    }
    return {Application::Windows, windowed};
}

// Output the caller never received (a full disk, a pipe closed early) fails a run
// that would have passed: automation must not take missing records for a pass.
int statusWithOutputWritten(int status, Mode mode) {
    if (mode == Mode::Windowed || (std::fflush(stdout) == 0 && !std::ferror(stdout)))
        return status;
    print(stderr, QStringLiteral("konfidor: the output could not be written\n"));
    return status != 0 ? status : CommandLine::usageStatus(mode);
}

} // namespace

int main(int argc, char** argv) {
    // The command line is read before the windowing system is needed, so --help and
    // --version work without a display.
    StartOptions options;
    try {
        options = CommandLine::parse(Console::arguments(argc, argv));
    } catch (const CommandLine::UsageError& e) {
        Console::attachToCaller();
        print(stderr, QStringLiteral("konfidor: %1\n").arg(e.message()));
        return e.status();
    }
    // Every mode but the windowed program talks to the console it was started from.
    if (options.mode != Mode::Windowed)
        Console::attachToCaller();
    if (options.mode == Mode::Help) {
        print(stdout, options.helpText);
        return statusWithOutputWritten(0, options.mode);
    }
    if (options.mode == Mode::Version) {
        print(stdout, QStringLiteral("konfidor %1\n").arg(QStringLiteral(KONFIDOR_VERSION)));
        return statusWithOutputWritten(0, options.mode);
    }
    if (options.mode == Mode::Windowed && !options.ignoredOptions.isEmpty())
        print(stderr, QStringLiteral("konfidor: unknown options ignored: %1\n")
                          .arg(options.ignoredOptions.join(QStringLiteral(", "))));
    const ModeRun mode = modeRun(options.mode);
    const auto app = ProgramSetUp::makeApplication(mode.application, argc, argv, options.qtStyle);
    try {
        return statusWithOutputWritten(mode.run(options), options.mode);
    } catch (const Error& e) {
        print(stderr, QStringLiteral("konfidor: %1\n").arg(e.message()));
        return CommandLine::usageStatus(options.mode);
    }
}
