// Builds a sheet with a stored device configuration, as a connection would, and
// saves a picture of its form for the documentation; with a page control named,
// each of its pages side by side. Run it under xvfb-run so real fonts are used:
//
//   konfidor_sheet_screenshot OUT.png SHEET_FOLDER DEVICE.xm FORM [PAGE_CONTROL]
#include "SheetScriptRig.h"
#include "sheets/ComponentObjects.h"
#include "diagnostics/log/DiagnosticLog.h"
#include "platform/widgets/ApplicationStyle.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/PageControl.h"
#include "platform/xml/TXMLDocument.h"
#include "script/TScript.h"
#include "sheets/LoadSheet.h"
#include "sheets/SheetClasses.h"
#include "sheets/SheetContext.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QtTest/QTest>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    SetUpApplicationStyle(app);
    // Fewer than four arguments after the program name is a usage error, reported as 2 so it
    // differs from the 1 returned when the picture was not saved.
    if (argc < 5) {
        qWarning("usage: %s OUT.png SHEET_FOLDER DEVICE.xm FORM [PAGE_CONTROL]", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString sheets = QString::fromLocal8Bit(argv[2]);
    const QByteArray formName = argv[4];
    // With no fifth argument the name is empty; when no page control is found, pages is null below
    // and the form is taken once as it stands.
    const QByteArray pagesName = argc > 5 ? argv[5] : "";
    RegisterSheetClasses();

    TXMLDocument device;
    TXMLDocument sheet;
    SheetRegistry registry;
    DiagnosticLog log;
    SheetHost host(registry);
    ComponentObjects objects;
    TScript script(host, objects, nullptr);
    device.loadFromFile(QString::fromLocal8Bit(argv[3]));
    SheetContext context{device, sheet, registry, log, script, {}, {sheets}, {}};

    bool saved = false;
    QTimer shooter;
    // Nothing here runs an event loop of its own, so this timer only fires inside one that
    // LoadSheet runs while the form is shown modally. It polls every 20 ms until the form exists,
    // is modal and is exposed.
    QObject::connect(&shooter, &QTimer::timeout, [&] {
        auto* form = qobject_cast<TForm*>(registry.FindSheetComponent(formName).Component);
        if (!form || !form->IsModal() || !QTest::qWaitForWindowExposed(form->Widget()))
            return;
        // Stopped before the qWait calls below, which process events and would otherwise let the
        // timer fire this handler again.
        shooter.stop();
        auto* pages = qobject_cast<TPageControl*>(registry.FindSheetComponent(pagesName).Component);
        QList<QPixmap> shots;
        for (int page = 0; page < (pages ? pages->PageCount() : 1); ++page) {
            if (pages)
                pages->SetTabIndex(page);
            // Gives the page switch time to repaint before the grab.
            QTest::qWait(50);
            shots << form->Widget()->grab();
        }
        // Shots are placed side by side with an 8 px gap, sized from the first shot. For example,
        // 3 pages 400 px wide give 3·400 + 8·2 = 1216 px.
        QPixmap all(shots[0].width() * shots.size() + 8 * (shots.size() - 1), shots[0].height());
        all.fill(Qt::white);
        QPainter painter(&all);
        for (int i = 0; i < shots.size(); ++i)
            painter.drawPixmap(i * (shots[0].width() + 8), 0, shots[i]);
        painter.end();
        saved = all.save(out);
        // Closing the form ends the modal loop, which lets LoadSheet return.
        form->Close();
    });
    shooter.start(20);

    ConfigurationIdentity identity;
    LoadSheet(context, identity);
    registry.DestroySheetComponents();
    // Success only when the picture was written.
    return saved ? 0 : 1;
}
