/*
 * Checks the Qt message boxes and file dialog the operator sees, driving each one from a queued
 * callback. A call such as showError blocks in the box's own event loop. The timer scheduled
 * before it fires inside that loop, finds the active modal widget, records its caption, text, icon
 * and buttons, and presses a button by label. The last test also needs Qt's Czech translations to
 * be installed.
 */
#include "platform/dialogs/MessageBoxDialogs.h"

#include "platform/dialogs/ApplicationTitle.h"
#include "platform/dialogs/QtTranslations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// What one message box showed, filled in by answerNextBox once the box has opened.
struct SeenBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
};

// Waits for the message box that the call under test opens, notes what it shows
// and presses the button with the given label.
void answerNextBox(SeenBox& seen, const QString& press) {
    // A zero-delay timer runs only after the blocking call has entered the box's modal loop, which
    // lets it see the box.
    QTimer::singleShot(0, [&seen, press] {
        QMessageBox* box = nullptr;
        // Polls, because the box may become the active modal widget only after a few more events.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            return box != nullptr;
        }));
        seen.caption = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton* button : box->buttons())
            seen.buttons << button->text();
        // Presses only after every label has been recorded, because the click closes the box.
        for (QAbstractButton* button : box->buttons())
            if (button->text() == press)
                button->click();
    });
}

} // namespace

TEST(MessageBoxDialogs, ErrorBoxHasStopIconOneButtonAndTheApplicationTitle) {
    MessageBoxDialogs boxes;
    SeenBox seen;
    answerNextBox(seen, QStringLiteral("OK"));
    boxes.showError(QStringLiteral("Chyba komunikace - Chybový kod Windows socket API:10065"));

    EXPECT_EQ(seen.caption, ApplicationTitle::current());
    // The error box adds a full stop after the trailing digit.
    EXPECT_EQ(seen.text,
              QStringLiteral("Chyba komunikace - Chybový kod Windows socket API:10065."));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, QStringList{QStringLiteral("OK")});
}

TEST(MessageBoxDialogs, QuestionAnswersWithTheButtonPressed) {
    MessageBoxDialogs boxes;
    for (const bool pressYes : {true, false}) {
        SeenBox seen;
        // The button labels are Czech, so the test finds them by that text.
        answerNextBox(seen, pressYes ? QStringLiteral("Ano") : QStringLiteral("Ne"));
        EXPECT_EQ(boxes.askYesNo(QStringLiteral("Znovu přihlásit"), QStringLiteral("Přejete si?")),
                  pressYes);
        EXPECT_EQ(seen.caption, QStringLiteral("Znovu přihlásit"));
        EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
        // The question shows two buttons and no icon.
        EXPECT_EQ(seen.buttons.size(), 2);
    }
}

// Everything Qt draws is Czech too: the file dialog's own texts and the edits'
// context menu come from Qt's translations.
TEST(MessageBoxDialogs, QtsOwnTextsAreCzech) {
    // Fails when Qt's translation files are not installed; the assertions below depend on them.
    ASSERT_TRUE(QtTranslations::installCzech(*qApp))
        << "Qt's translations are missing (Debian: qt6-translations-l10n)";
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "Select All"), QStringLiteral("Vybrat vše"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Detail View"),
              QStringLiteral("Podrobný pohled"));

    QString seenCaption;
    // The file dialog is modal too. Closing it cancels the choice, so the call returns an empty
    // path.
    QTimer::singleShot(0, [&seenCaption] {
        QWidget* dialog = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = QApplication::activeModalWidget()); }));
        seenCaption = dialog->windowTitle();
        dialog->close();
    });
    MessageBoxDialogs boxes;
    EXPECT_EQ(boxes.chooseFileToRead(QStringLiteral("Porovnat s uloženou konfigurací"), QString(),
                                     QString()),
              QString());
    EXPECT_EQ(seenCaption, QStringLiteral("Porovnat s uloženou konfigurací"));
}
