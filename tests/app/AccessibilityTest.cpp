// What a screen reader finds in the program's windows, and whether the text the
// program and the sample sheet colour can be read under a light and a dark theme.
#include "ShellTestSupport.h"
#include "diagnostics/ChangesPage.h"
#include "diagnostics/CommunicationLogView.h"
#include "diagnostics/EventLogDelegate.h"
#include "diagnostics/LogFindBar.h"
#include "diagnostics/TfDebug.h"
#include "diagnostics/log/LogEntryFormat.h"
#include "platform/components/Reflection.h"
#include "platform/widgets/Contrast.h"
#include "platform/widgets/Edit.h"
#include "platform/widgets/Form.h"
#include "sheets/SheetLogColours.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTreeWidget>
#include <functional>

namespace {

void walk(QAccessibleInterface* node, const std::function<void(QAccessibleInterface&)>& visit,
          int depth = 0) {
    // A fatal assertion returns only from the current call, so a branch deeper than 40 levels is
    // cut off while its siblings are still walked; an accessibility tree that loops back on itself
    // fails here instead of recursing without end.
    ASSERT_LT(depth, 40);
    // A child index can yield no interface, and the window itself may have none, so both are
    // skipped.
    if (!node)
        return;
    visit(*node);
    // Depth-first and pre-order: a node is visited before its children, in child-index order.
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), visit, depth + 1);
}

bool isInput(QAccessible::Role role) {
    // Only these three roles count as inputs; checkboxes and other controls are neither collected
    // nor checked.
    return role == QAccessible::EditableText || role == QAccessible::ComboBox ||
           role == QAccessible::SpinBox;
}

// The inputs under the window, by name; unnamed inputs and buttons fail the test.
QStringList namedInputs(QWidget* window) {
    QStringList names;
    walk(QAccessible::queryAccessibleInterface(window), [&](QAccessibleInterface& node) {
        const QString name = node.text(QAccessible::Name);
        const QAccessible::Role role = node.role();
        // Built only for the failure message: class, object name and parent name of the backing
        // object, or empty text for a node with no object.
        const QString what =
            node.object() ? QStringLiteral("%1 %2 in %3")
                                .arg(QString::fromLatin1(node.object()->metaObject()->className()),
                                     node.object()->objectName(),
                                     node.object()->parent() ? node.object()->parent()->objectName()
                                                             : QString())
                          : QString();
        // Inputs are both checked and collected, even when unnamed, so an empty name still shows
        // up in the returned list.
        if (isInput(role)) {
            EXPECT_FALSE(name.isEmpty()) << "unnamed input " << what.toStdString();
            names.append(name);
        } else if (role == QAccessible::Button || role == QAccessible::PushButton) {
            EXPECT_FALSE(name.isEmpty()) << "unnamed button " << what.toStdString();
        }
    });
    return names;
}

QString nameOf(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

QPalette darkPalette() {
    QPalette dark;
    const QColor window(53, 53, 53);
    const QColor base(42, 42, 42);
    // Only these roles are set; a dark window with white text, plus a blue highlight, gives the
    // checks below a second background to test against.
    for (const auto& [role, colour] :
         {std::pair{QPalette::Window, window}, std::pair{QPalette::Button, window},
          std::pair{QPalette::Base, base}, std::pair{QPalette::AlternateBase, window},
          std::pair{QPalette::WindowText, QColor(Qt::white)},
          std::pair{QPalette::Text, QColor(Qt::white)},
          std::pair{QPalette::ButtonText, QColor(Qt::white)},
          std::pair{QPalette::Highlight, QColor(42, 130, 218)},
          std::pair{QPalette::HighlightedText, QColor(Qt::white)}})
        dark.setColor(role, colour);
    return dark;
}

void expectReadable(const QColor& text, const QColor& background, const std::string& what) {
    // On failure, both colours are printed by name next to the label, so the failing pair can be
    // read from the log.
    EXPECT_GE(Contrast::ratio(text, background), Contrast::MinimumRatio)
        << what << ": " << text.name().toStdString() << " on " << background.name().toStdString();
}

class AccessibilityTest : public ShellTest {
protected:
    // The sample sheet built offline; `act` runs once its window is shown.
    void withSampleSheet(const std::function<void(TForm& sheet)>& act) {
        StartOptions options;
        // The sheet directory is the one holding the sample device file, so the sheets that file
        // refers to are found beside it.
        options.sheetDirectory = QFileInfo(QStringLiteral(KONFIDOR_SAMPLE_DEVICE)).path();
        start(options);
        fMain().Show();
        QPointer<TCustomForm> shown;
        // The headless hook hands over the form that would have been shown modally; the QPointer
        // turns null if that form is destroyed before use.
        TCustomForm::setHeadlessModal([&](TCustomForm& form) { shown = &form; });
        // The hook is cleared on every exit, including the early return from a failed assertion
        // below.
        const auto restore = qScopeGuard([] { TCustomForm::setHeadlessModal({}); });
        session().LoadOffline(QStringLiteral(KONFIDOR_SAMPLE_DEVICE));
        // A fatal assertion here returns from this helper, so `act` never runs when loading showed
        // no form.
        ASSERT_FALSE(shown.isNull());
        act(static_cast<TForm&>(*shown));
    }

    QWidget* sheetWidget(const char* name) {
        return qobject_cast<TControl*>(session().FindSheetComponent(name))->Widget();
    }
};

} // namespace

// Every input of the sample sheet is named after its label, combo boxes and spin
// edits too; the main window's fields likewise, the password field as a password
// field, the test button below the window and the sheet's bevel out of the tree; the
// diagnostics window has no unnamed input or button.
TEST_F(AccessibilityTest, EveryInputIsNamedAfterItsLabel) {
    withSampleSheet([&](TForm& sheet) {
        const QStringList names = namedInputs(sheet.Widget());
        // The joined names go into the message, so a count mismatch shows which inputs were found.
        EXPECT_EQ(names.size(), 21) << names.join(u',').toStdString();
        EXPECT_EQ(nameOf(sheetWidget("cDHCP")), QStringLiteral("Adresa z DHCP"));
        EXPECT_EQ(nameOf(sheetWidget("sePort")), QStringLiteral("Datový port TCP"));
        EXPECT_EQ(nameOf(sheetWidget("seBits2")), QStringLiteral("Datové bity"));
        EXPECT_EQ(nameOf(sheetWidget("cFlow1")), QStringLiteral("Řízení toku"));
        EXPECT_EQ(nameOf(sheetWidget("eFirmware")), QStringLiteral("Verze firmwaru"));
        int bevels = 0;
        walk(QAccessible::queryAccessibleInterface(sheet.Widget()), [&](QAccessibleInterface& node) {
            // A node counts when its object carries the decorative flag; any such node means the
            // bevel reached the tree.
            bevels += node.object() && node.object()->property("konfidorDecorative").toBool();
        });
        EXPECT_EQ(bevels, 0);
    });

    // The main window's inputs must be exactly these two names, in tree order.
    EXPECT_EQ(namedInputs(fMain().Widget()),
              (QStringList{QStringLiteral("IP adresa"), QStringLiteral("Heslo")}));
    QAccessibleInterface* password = QAccessible::queryAccessibleInterface(fMain().ePassword()->Editor());
    EXPECT_TRUE(password->state().passwordEdit);
    // The reported value must not leak the password text.
    EXPECT_FALSE(password->text(QAccessible::Value).contains(fMain().passwordText()));
    bool testButtonSeen = false;
    walk(QAccessible::queryAccessibleInterface(fMain().Widget()), [&](QAccessibleInterface& node) {
        // Any node whose name starts with "Create" marks the test button as reachable.
        testButtonSeen = testButtonSeen || node.text(QAccessible::Name).startsWith(u"Create");
    });
    EXPECT_FALSE(testButtonSeen);

    program().fDebug().showAndRaise();
    // The find bar is opened so its inputs are in the tree; namedInputs is called only for the
    // expectations it runs on each node.
    program().fDebug().logFind()->open();
    namedInputs(&program().fDebug());
}

// The texts the program and the sample sheet colour stand out from their backgrounds
// by at least 4.5:1, under the light palette and a dark one: the sheet's fixed light
// grey field, the communication trace, the event log's rows, the "Změny" page's
// changed rows.
TEST_F(AccessibilityTest, ColouredTextCanBeReadUnderALightAndADarkPalette) {
    const QPalette light = QApplication::palette();
    // The application palette is put back after both passes, even when an assertion fails.
    const auto restore = qScopeGuard([light] { QApplication::setPalette(light); });
    for (const auto& [paletteName, palette] : {std::pair{"light", light}, std::pair{"dark", darkPalette()}}) {
        // Failures are tagged with the palette's name, so a light-only failure can be told from a
        // dark-only one.
        SCOPED_TRACE(paletteName);
        QApplication::setPalette(palette);
        // The sheet is rebuilt under each palette, so its fixed field colour is checked against
        // both.
        withSampleSheet([&](TForm&) {
            const QPalette firmware = sheetWidget("eFirmware")->palette();
            expectReadable(firmware.color(QPalette::Text), firmware.color(QPalette::Base),
                           "firmware field");
        });

        program().log().LogComm(0x000080, "Connect");
        program().log().LogComm(0x008000, "S >");
        TfDebug& debug = program().fDebug();
        // Brings the two logged lines into the trace view before its text formats are read.
        debug.catchUp();
        const QColor base = debug.reCommunication()->palette().color(QPalette::Base);
        for (QTextBlock block = debug.reCommunication()->document()->begin(); block.isValid();
             block = block.next()) {
            // Each coloured run of each line is checked against the view's one base colour.
            for (const QTextLayout::FormatRange& range : block.textFormats())
                expectReadable(range.format.foreground().color(), base, block.text().toStdString());
        }

        for (const std::uint32_t colour :
             {SheetLogColours::Red, SheetLogColours::Yellow, std::uint32_t(0x00FF00), std::uint32_t(0xFF0000)}) {
            const LogEntryFormat::EntryLook look{colour, "x"};
            for (const bool selected : {false, true}) {
                const auto colours = EventLogDelegate::coloursOf(look, palette, selected);
                expectReadable(colours.text, colours.background, "log row");
            }
        }

        // Changing one field's text gives exactly one changed row on the changes page, which the
        // count below expects.
        SetPropValue(session().FindSheetComponent("eName"), "Text", Variant::fromText("jiny"));
        debug.PageControl1()->setCurrentWidget(debug.changesPage());
        debug.showAndRaise();
        QTreeWidget* table = debug.changesPage()->table();
        EXPECT_EQ(table->topLevelItemCount(), 1);
        for (int row = 0; row < table->topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = table->topLevelItem(row);
            for (int column = 0; column < table->columnCount(); ++column) {
                const QBrush background = item->background(column);
                const QBrush text = item->foreground(column);
                // An item with no brush of its own is drawn with the palette's Text on Base, so
                // that is the pair checked.
                expectReadable(text.style() == Qt::NoBrush ? palette.color(QPalette::Text) : text.color(),
                               background.style() == Qt::NoBrush ? palette.color(QPalette::Base)
                                                                 : background.color(),
                               "Změny " + item->text(0).toStdString());
            }
        }
        // The diagnostics window is closed before the next palette's pass.
        debug.close();
    }
}
