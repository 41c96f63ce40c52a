/*
 * Builds the application object a run mode needs and holds the process-wide settings a windowed
 * run changes. Core gets a bare core application; both window modes get a widgets application with
 * version, Czech Qt texts, style and icon, and HeadlessWindows first switches to the offscreen
 * display and captures Qt's messages. WindowsRun pairs each setting with the setter that installs
 * it.
 */
#include "app/ProgramSetUp.h"

#include "app/HeadlessQtMessages.h"
#include "app/ProgramIcon.h"
#include "platform/HeadlessDisplay.h"
#include "platform/EntryGuard.h"
#include "platform/dialogs/OperatorDialogs.h"
#include "platform/dialogs/QtTranslations.h"
#include "platform/widgets/ApplicationStyle.h"

#include <QApplication>
#include <QGuiApplication>

namespace ProgramSetUp {

std::unique_ptr<QCoreApplication> makeApplication(Application application, int& argc,
                                                  char** argv, const QString& qtStyle) {
    // Core returns before every window step, so it gets no translations, style or icon.
    if (application == Application::Core)
        return std::make_unique<QCoreApplication>(argc, argv);
    // Before the application object, which speaks first.
    if (application == Application::HeadlessWindows) {
        HeadlessDisplay::use();
        HeadlessQtMessages::install();
    }
    auto app = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(KONFIDOR_VERSION));
    QtTranslations::installCzech(*app);
    SetUpApplicationStyle(*app, qtStyle);
    QApplication::setWindowIcon(programIcon());
    return app;
}

namespace {

// Returns the setting it replaced, so whoever calls it can set that value again later.
bool replaceQuitOnLastWindowClosed(bool quit) {
    const bool previous = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(quit);
    return previous;
}

} // namespace

WindowsRun::WindowsRun()
    : errorBox_(EntryGuard::setReporter, errorBoxReporter()),
      quitOnLastWindowClosed_(replaceQuitOnLastWindowClosed, false) {}

} // namespace ProgramSetUp
