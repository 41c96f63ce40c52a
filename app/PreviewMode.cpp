/*
 * Runs the preview. It builds the sheet, with a device configuration when one is given, and shows
 * the findings panel beside it. Each build's findings and summary, and each press of "Set", are
 * printed to standard output. The event loop runs until the panel closes.
 */
#include "app/PreviewMode.h"

#include "app/ProgramSetUp.h"
#include "app/run/CheckRecords.h"
#include "app/preview/FindingsPanel.h"
#include "app/preview/SheetPreview.h"
#include "app/session/DeviceSession.h"

#include <QApplication>
#include <QScreen>
#include <cstdio>

namespace {

// Flushed after every line, so that an editor reading through a pipe sees each build at once.
void print(const QString& line) {
    std::fputs(line.toUtf8().append('\n').constData(), stdout);
    std::fflush(stdout);
}

} // namespace

int PreviewMode::run(const StartOptions& options) {
    // A sheet's failing script ends in the error box, as in the program; the findings
    // window's close ends the run.
    const ProgramSetUp::WindowsRun windowsRun;
    SheetPreview preview(options.previewFile, options.previewDevice);
    FindingsPanel panel(preview, !options.previewDevice.isEmpty());
    QObject::connect(&preview, &SheetPreview::built, [](const SheetPreview::Build& build) {
        for (const LintFinding& finding : build.findings)
            print(finding.file + u':' + FindingText(finding));
        // A stale build adds a note that the last good build is still shown.
        print(QStringLiteral("preview: built %1 widgets, %2 errors, %3 warnings%4")
                  .arg(build.widgets)
                  .arg(build.errors)
                  .arg(build.warnings)
                  .arg(build.stale ? QStringLiteral(" (stale: the last good build stays)")
                                   : QString()));
    });
    QObject::connect(
        &preview, &SheetPreview::setPressed, [&preview](const std::vector<SettingChange>& changes) {
            print(QStringLiteral("preview: Set would send %1 changes, sent nothing")
                      .arg(changes.size()));
            for (const SettingChange& change : changes)
                print(CheckRecords::changeRecord(change, preview.session()->secrets()));
        });
    QObject::connect(&panel, &FindingsPanel::closed, qApp, &QCoreApplication::quit);
    // At the screen's right edge, beside the sheet's windows, which open centred.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect room = screen->availableGeometry();
        // With the right edge at 1919 and a panel 400 wide, the panel goes to x = 1919 − 400 − 24
        // = 1495, and 24 below the top.
        panel.move(room.right() - panel.width() - 24, room.top() + 24);
    }
    panel.show();
    // The first build comes after the connections, so its findings are printed too.
    preview.rebuild();
    return QApplication::exec();
}
