#include "app/CheckMode.h"
#include "app/CommandLine.h"
#include "app/LintMode.h"
#include "app/Program.h"
#include "app/ProgramSetUp.h"
#include "app/TfMain.h"
#include "app/session/DeviceSession.h"
#include "platform/EntryGuard.h"
#include "platform/Error.h"
#include "platform/TerminationRequests.h"
#include "sheets/SheetClasses.h"
#include "app/ScanMode.h"
#include "app/PreviewMode.h"
#include "app/recent/RecentDevices.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>

namespace {

using ProgramSetUp::Application;
using ProgramSetUp::makeApplication;

QStringList argumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace

int main(int argc, char** argv) {
    // The command line is read before the windowing system is needed, so --help and
    // --version work without a display.
    StartOptions options;
    const QStringList arguments = argumentsOf(argc, argv);
    try {
        options = CommandLine::parse(arguments);
    } catch (const Error& e) {
        print(stderr, QStringLiteral("konfidor: %1\n").arg(e.message()));
        // The modes' status for "nothing was checked": automation tells a wrong
        // command line from a device that failed, or from a sheet with warnings.
        if (arguments.contains(QStringLiteral("--lint")))
            return LintMode::Usage;
        const bool modeAsked =
            std::any_of(arguments.begin(), arguments.end(), [](const QString& argument) {
                return argument == QLatin1String("--check") ||
                       argument.section(u'=', 0, 0) == QLatin1String("--scan") ||
                       argument.section(u'=', 0, 0) == QLatin1String("--preview");
            });
        return modeAsked ? CheckMode::NoConfiguration : 1;
    }
    if (options.action == StartOptions::Action::ShowHelp) {
        print(stdout, options.helpText);
        return 0;
    }
    if (options.action == StartOptions::Action::ShowVersion) {
        print(stdout, QStringLiteral("konfidor %1\n").arg(QStringLiteral(KONFIDOR_VERSION)));
        return 0;
    }
    if (options.action == StartOptions::Action::ForgetDevices) {
        const auto app = makeApplication(Application::Core, argc, argv, options.qtStyle);
        try {
            RecentDevices().forget();
        } catch (const Error& e) {
            print(stderr, QStringLiteral("konfidor: %1\n").arg(e.message()));
            return 1;
        }
        return 0;
    }
    if (!options.ignoredOptions.isEmpty())
        print(stderr, QStringLiteral("konfidor: unknown options ignored: %1\n")
                          .arg(options.ignoredOptions.join(QStringLiteral(", "))));

    // The scan shows nothing either.
    if (!options.scanRange.isEmpty()) {
        const auto app = makeApplication(Application::Core, argc, argv, options.qtStyle);
        try {
            return ScanMode::run(options);
        } catch (const Error& e) {
            print(stderr, QStringLiteral("konfidor: %1\n").arg(e.message()));
            return 3;
        }
    }
    // The linter builds no widget: it needs no display and no windowing system.
    if (options.lint) {
        const auto app = makeApplication(Application::Core, argc, argv, options.qtStyle);
        RegisterSheetClasses();
        return LintMode::run(options);
    }
    // The headless mode needs no display: its windows live on the offscreen platform.
    const auto app = makeApplication(
        options.check ? Application::HeadlessWindows : Application::Windows, argc, argv,
        options.qtStyle);
    if (!options.previewFile.isEmpty())
        return PreviewMode::run(options);

    try {
        if (options.check)
            return CheckMode(options).run();
        Program program(options);
        QObject::connect(&program.fMain(), &TfMain::mainWindowClosed, app.get(), &QCoreApplication::quit,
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
    } catch (const Error& e) {
        // Only the program's setup raises here (a log file that does not open); the
        // headless mode then had nothing to check.
        print(stderr, QStringLiteral("konfidor: %1\n").arg(e.message()));
        return options.check ? CheckMode::NoConfiguration : 1;
    }
}
