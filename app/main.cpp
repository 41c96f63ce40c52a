#include "app/CheckMode.h"
#include "app/CommandLine.h"
#include "app/HeadlessQtMessages.h"
#include "app/LintMode.h"
#include "app/Program.h"
#include "app/ProgramIcon.h"
#include "app/TfMain.h"
#include "app/session/DeviceSession.h"
#include "platform/EntryGuard.h"
#include "platform/HeadlessDisplay.h"
#include "platform/console/Console.h"
#include "platform/Error.h"
#include "platform/TerminationRequests.h"
#include "platform/dialogs/QtTranslations.h"
#include "platform/widgets/ApplicationStyle.h"
#include "sheets/SheetClasses.h"
#include "app/ScanMode.h"
#include "app/preview/PreviewMode.h"
#include "app/recent/RecentDevices.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>

namespace {

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toUtf8().constData(), stream);
}

// Every mode but the windowed program talks to the console it was started from.
bool usesConsole(const StartOptions& options) {
    return options.action != StartOptions::Action::Run || options.check || options.lint ||
           !options.scanRange.isEmpty() || !options.previewFile.isEmpty();
}

} // namespace

int main(int argc, char** argv) {
    // The command line is read before the windowing system is needed, so --help and
    // --version work without a display.
    StartOptions options;
    const QStringList arguments = Console::arguments(argc, argv);
    try {
        options = CommandLine::parse(arguments);
    } catch (const Error& e) {
        Console::attachToCaller();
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
    if (usesConsole(options))
        Console::attachToCaller();
    if (options.action == StartOptions::Action::ShowHelp) {
        print(stdout, options.helpText);
        return 0;
    }
    if (options.action == StartOptions::Action::ShowVersion) {
        print(stdout, QStringLiteral("konfidor %1\n").arg(QStringLiteral(KONFIDOR_VERSION)));
        return 0;
    }
    if (options.action == StartOptions::Action::ForgetDevices) {
        QCoreApplication app(argc, argv);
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
        QCoreApplication app(argc, argv);
        try {
            return ScanMode::run(options);
        } catch (const Error& e) {
            print(stderr, QStringLiteral("konfidor: %1\n").arg(e.message()));
            return 3;
        }
    }
    // The linter builds no widget: it needs no display and no windowing system.
    if (options.lint) {
        QCoreApplication app(argc, argv);
        RegisterSheetClasses();
        return LintMode::run(options);
    }
    // The headless mode needs no display: its windows live on the offscreen platform.
    if (options.check) {
        HeadlessDisplay::use();
        HeadlessQtMessages::install();
    }
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(KONFIDOR_VERSION));
    QtTranslations::installCzech(app);
    SetUpApplicationStyle(app, options.qtStyle);
    QApplication::setWindowIcon(programIcon());
    if (!options.previewFile.isEmpty())
        return PreviewMode::run(options);

    try {
        if (options.check)
            return CheckMode(options).run();
        Program program(options);
        QObject::connect(&program.fMain(), &TfMain::mainWindowClosed, &app, &QCoreApplication::quit,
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
