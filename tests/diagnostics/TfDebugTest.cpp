/*
 * Tests the diagnostics window TfDebug and the parts it is built from: the event log list and its
 * model, the raw text memo, the coloured communication page (CommunicationLogView), the find bars,
 * the script function list, and the WindowPlacement rule. The fixture's log stamps every entry
 * 14:05:07. Entries reach the views through the Qt message loop, so each test either waits with
 * QTest::qWaitFor or calls catchUp or showPending to bring a view up to date at once. Several
 * tests log enough to make the log drop its oldest entries, then check that the views show a
 * dropped-count notice in their first row or line.
 */
#include "diagnostics/TfDebug.h"

#include "diagnostics/CommunicationLogView.h"
#include "diagnostics/log/DiagnosticLog.h"
#include "diagnostics/EventLogModel.h"
#include "diagnostics/LogFindBar.h"
#include "diagnostics/WindowPlacement.h"
#include "diagnostics/log/LogEntryFormat.h"
#include "platform/Win1250.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBlock>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

class TfDebugTest : public ::testing::Test {
protected:
    QTime time{14, 5, 7};
    DiagnosticLog log{[this] {
        return time;
    }};
};

// The text colour of each line of the communication log, read from the document.
std::vector<QColor> lineColours(const QPlainTextEdit& edit) {
    std::vector<QColor> colours;
    for (QTextBlock block = edit.document()->firstBlock(); block.isValid(); block = block.next()) {
        // Only the first format range of each block is read. A multi-line entry becomes several
        // blocks, and each of them carries the entry's colour.
        const QTextLayout::FormatRange& range = block.textFormats().first();
        colours.push_back(range.format.foreground().color());
    }
    return colours;
}

} // namespace

TEST_F(TfDebugTest, LayoutAndFirstTabShown) {
    TfDebug window(log);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Debug"));
    EXPECT_EQ(window.size(), QSize(409, 522));
    QStringList tabs;
    for (int i = 0; i < window.PageControl1()->count(); ++i)
        tabs << window.PageControl1()->tabText(i);
    // The tab indexes used below follow this order: 0 is Log and 2 is Communication.
    EXPECT_EQ(tabs,
              (QStringList{"Log", "ScriptFunctions", "Communication", "Device XML", "Sheet XML",
                           QStringLiteral("Změny")}));

    window.showAndRaise();
    // The page shown first is the one holding the communication view.
    EXPECT_TRUE(window.PageControl1()->currentWidget()->isAncestorOf(window.reCommunication()));
    EXPECT_EQ(window.VSTDeviceXML()->headerItem()->text(0), QStringLiteral("Name"));
    EXPECT_EQ(window.VSTDeviceXML()->headerItem()->text(1), QStringLiteral("Value"));
}

TEST_F(TfDebugTest, EntriesLoggedWhileHiddenAreShownAndSurviveClosing) {
    // An entry logged before the window existed still reaches it: the model counts 2 rows once the
    // message loop has run.
    log.LogInfo("before the window existed");
    TfDebug window(log);
    log.LogColor(0x00FF00, "Vytvořen TButton");
    log.LogComm(0x000080, "Connect");

    // Entries reach the views through the message loop; the communication view, the
    // costly one, fills only once it is shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.logModel()->rowCount() == 2; }));
    // While hidden, the communication view has taken in nothing yet.
    EXPECT_TRUE(window.reCommunication()->toPlainText().isEmpty());
    window.showAndRaise();
    // An empty document already has one block, hence the check that the text is not empty.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return window.reCommunication()->document()->blockCount() == 1 &&
               !window.reCommunication()->toPlainText().isEmpty();
    }));

    window.PageControl1()->setCurrentIndex(0);
    window.LogListBox()->setCurrentIndex(window.logModel()->index(1));
    // The memo shows the stored form of the selected row, with its marker and colour digits
    // included.
    const QString raw = QString::fromUtf8("#00FF0014:05:07 - Vytvořen TButton");
    EXPECT_EQ(window.Memo1()->toPlainText(), raw);

    window.close();
    EXPECT_FALSE(window.isVisible());
    log.LogError("while closed");
    window.showAndRaise(); // a hidden window catches up at once when shown
    // The count is 3 without any waiting, because the entry logged while the window was closed is
    // already in.
    EXPECT_EQ(window.logModel()->rowCount(), 3);
    EXPECT_EQ(window.Memo1()->toPlainText(), raw);
    EXPECT_EQ(window.reCommunication()->toPlainText(), QStringLiteral("14:05:07 - Connect"));
    EXPECT_EQ(window.PageControl1()->currentIndex(), 0); // the operator's tab stays
}

TEST_F(TfDebugTest, ClickingAnotherEntryShowsItsRawText) {
    TfDebug window(log);
    log.LogInfo("Start aplikace");
    log.LogError("Chyba");
    // catchUp brings the views up to date without running the message loop, so the rows can be
    // selected at once.
    window.catchUp();
    window.LogListBox()->setCurrentIndex(window.logModel()->index(0));
    EXPECT_EQ(window.Memo1()->toPlainText(), QStringLiteral("O14:05:07 - Start aplikace"));
    window.LogListBox()->setCurrentIndex(window.logModel()->index(1));
    EXPECT_EQ(window.Memo1()->toPlainText(), QStringLiteral("E14:05:07 - Chyba"));
}

TEST_F(TfDebugTest, CommunicationLinesKeepTheirOwnColours) {
    TfDebug window(log);
    log.LogComm(0x000080, "Connecting");
    log.LogComm(0x008000, QByteArray("<XML>\r\n<DEVICE/>\r\n</XML>"));
    log.LogComm(0x000080, "Disconnect");
    window.catchUp();

    // Line breaks inside one logged line become separate lines of the page, so three calls give
    // five blocks, and the middle three are all green.
    EXPECT_EQ(
        window.reCommunication()->toPlainText(),
        QStringLiteral(
            "14:05:07 - Connecting\n14:05:07 - <XML>\n<DEVICE/>\n</XML>\n14:05:07 - Disconnect"));
    // 0x000080 draws as QColor(128, 0, 0) because the low byte of a logged colour is its red part.
    const QColor maroon(128, 0, 0), green(0, 128, 0);
    EXPECT_EQ(lineColours(*window.reCommunication()),
              (std::vector<QColor>{maroon, green, green, green, maroon}));
}

// Next and previous wrap around; the log's markers and colour digits are not text.
TEST_F(TfDebugTest, FindsInBothLogsAndCopiesAPage) {
    TfDebug window(log);
    log.LogInfo("Start aplikace");
    log.LogColor(0x00FF00, "Vytvoren prvek :fMain");
    log.LogInfo("Vytvoren prvek :fMain.eIp");
    log.LogComm(0x000080, "Connecting");
    log.LogComm(0x008000, QByteArray("<XML>\r\n<NET ip=\"1\"/>\r\n</XML>"));
    log.LogComm(0x000080, "Connect");
    window.showAndRaise();

    LogFindBar& logFind = *window.logFind();
    logFind.open();
    // The search ignores case, so "vytvoren" finds rows 1 and 2 but not row 0, and after row 2 it
    // wraps back to row 1.
    logFind.field()->setText(QStringLiteral("vytvoren"));
    logFind.findNext(false);
    EXPECT_EQ(window.LogListBox()->currentIndex().row(), 1);
    logFind.findNext(false);
    EXPECT_EQ(window.LogListBox()->currentIndex().row(), 2);
    logFind.findNext(false);
    EXPECT_EQ(window.LogListBox()->currentIndex().row(), 1);
    logFind.field()->setText(QStringLiteral("00FF00"));
    // Row 1 is stored with "#00FF00" in front, yet it is not found: only the shown text is
    // searched, and the result label then says "nenalezeno".
    logFind.findNext(true);
    EXPECT_EQ(logFind.result()->text(), QStringLiteral("nenalezeno"));

    LogFindBar& commFind = *window.communicationFind();
    commFind.field()->setText(QStringLiteral("connect"));
    commFind.findNext(true);
    // Block 4 is the "Connect" line, since blocks 1 to 3 are the three lines of the XML entry. The
    // next hit is therefore block 0, "Connecting".
    EXPECT_EQ(window.reCommunication()->textCursor().blockNumber(), 4);
    commFind.findNext(true);
    EXPECT_EQ(window.reCommunication()->textCursor().blockNumber(), 0);
    // The selection holds the match as written in the page, not the lower-case query.
    EXPECT_EQ(window.reCommunication()->textCursor().selectedText(), QStringLiteral("Connect"));

    // copyAll puts the page's whole text on the clipboard, with no newline after the last line.
    commFind.copyAll();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("14:05:07 - Connecting\n14:05:07 - <XML>\n<NET ip=\"1\"/>\n</XML>\n"
                             "14:05:07 - Connect"));
    logFind.copyAll();
    // The log copy holds the shown texts, one per row, without their markers.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(
        QStringLiteral("14:05:07 - Start aplikace\n14:05:07 - Vytvoren prvek :fMain\n")));
}

TEST_F(TfDebugTest, ScriptFunctionEntriesShowTheirOwnBodies) {
    // Although registered before the window exists, this function is still listed. Its body bytes
    // are Windows-1250, so 0xF8 appears as "ř".
    log.addScriptFunction("onShow", [] { return QByteArray("{ Label1.Caption = \"p\xF8\"; "); });
    TfDebug window(log);
    log.addScriptFunction("onShow", [] { return QByteArray("{ Label1.Caption = 2; "); });
    log.addScriptFunction("lost", {});

    QListWidget* list = window.lbScriptFunctions();
    // There are three rows because both "onShow" definitions are listed separately.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("onShow"));

    list->setCurrentRow(0);
    EXPECT_EQ(window.mScriptFunctionsView()->toPlainText(),
              QString::fromUtf8("{ Label1.Caption = \"př\"; "));
    list->setCurrentRow(1);
    EXPECT_EQ(window.mScriptFunctionsView()->toPlainText(),
              QStringLiteral("{ Label1.Caption = 2; "));
    list->setCurrentRow(2);
    // A function registered with no body source shows an empty text.
    EXPECT_EQ(window.mScriptFunctionsView()->toPlainText(), QString());
}

TEST_F(TfDebugTest, ClosingTheWindowNeverEndsTheProgram) {
    TfDebug window(log);
    // With Qt::WA_QuitOnClose unset, closing this window never counts as closing the application's
    // last window.
    EXPECT_FALSE(window.testAttribute(Qt::WA_QuitOnClose));
}

TEST_F(TfDebugTest, ALargeCommunicationBacklogIsShownCompletelyAndInOrder) {
    // The view is used on its own and shown, so that it fills as entries arrive.
    CommunicationLogView view(log);
    view.show();
    constexpr int kLines = 25000;
    for (int i = 0; i < kLines; ++i)
        log.LogComm(0x008000, QByteArray::number(i));
    // The wait allows up to 30 seconds for all 25000 lines to arrive through the message loop. The
    // checks then confirm the order by each line's number.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.document()->blockCount() == kLines; }, 30000));
    EXPECT_EQ(view.document()->findBlockByNumber(kLines - 1).text(),
              QStringLiteral("14:05:07 - 24999"));
    EXPECT_EQ(view.document()->findBlockByNumber(12345).text(), QStringLiteral("14:05:07 - 12345"));
}

// Once the oldest entries have left the log, both pages drop them too and say how
// many left in their first line; the newest entries stay, in order.
TEST_F(TfDebugTest, EntriesThatLeftTheLogLeaveBothPagesWhichSayHowMany) {
    TfDebug window(log);
    log.LogInfo("Start aplikace");
    log.LogComm(0x000080, "Connecting");
    window.catchUp();
    const QByteArray large(100000, 'x');
    // Each log gets about twice its byte bound in entries of 100000 bytes, so both drop their
    // oldest entries.
    const qsizetype entries = 2 * DiagnosticLog::KeptBytesPerLog / large.size();
    for (qsizetype i = 0; i < entries; ++i) {
        log.LogInfo(QByteArray::number(i) + large);
        log.LogComm(0x008000, QByteArray::number(i) + large);
    }
    window.catchUp();
    ASSERT_GT(log.eventsDropped(), 0);
    ASSERT_GT(log.communicationDropped(), 0);

    EventLogModel& model = *window.logModel();
    // There is one extra row: row 0 is the dropped-count notice, so model row 1 holds log entry 0.
    ASSERT_EQ(model.rowCount(), 1 + log.eventCount());
    EXPECT_EQ(model.index(0).data(Qt::AccessibleTextRole).toString(),
              Win1250::toWide(LogEntryFormat::droppedNotice(log.eventsDropped())));
    window.LogListBox()->setCurrentIndex(model.index(1));
    EXPECT_EQ(window.Memo1()->toPlainText(), Win1250::toWide(log.eventEntry(0)));
    EXPECT_EQ(model.index(model.rowCount() - 1).data(EventLogModel::StoredEntryRole).toByteArray(),
              log.eventEntry(log.eventCount() - 1));

    const QTextDocument& page = *window.reCommunication()->document();
    // The page has the same shape: block 0 is the notice, block 1 the oldest kept line, and the
    // last block the newest.
    ASSERT_EQ(page.blockCount(), 1 + log.communicationCount());
    EXPECT_EQ(page.firstBlock().text(),
              Win1250::toWide(LogEntryFormat::droppedNotice(log.communicationDropped())));
    EXPECT_EQ(page.findBlockByNumber(1).text(), Win1250::toWide(log.communicationLine(0).text));
    EXPECT_EQ(page.lastBlock().text(),
              Win1250::toWide(log.communicationLine(log.communicationCount() - 1).text));
}

// However long the log, the page keeps a bounded number of lines, the newest.
TEST_F(TfDebugTest, TheCommunicationPageKeepsABoundedNumberOfTheNewestLines) {
    CommunicationLogView view(log);
    constexpr int kLines = 250000;
    for (int i = 0; i < kLines; ++i)
        log.LogComm(0x008000, QByteArray::number(i));
    // showPending brings the page up to date at once, without the view being shown.
    view.showPending();
    const QTextDocument& page = *view.document();
    ASSERT_LT(page.blockCount(), kLines);
    // shown counts the kept lines without the notice. For example, if the page kept 10000 lines,
    // block 1 would read "14:05:07 - 240000" and the notice would count 240000 dropped.
    const int shown = page.blockCount() - 1;
    EXPECT_EQ(page.firstBlock().text(), Win1250::toWide(LogEntryFormat::droppedNotice(kLines - shown)));
    EXPECT_EQ(page.findBlockByNumber(1).text(), QStringLiteral("14:05:07 - %1").arg(kLines - shown));
    EXPECT_EQ(page.lastBlock().text(), QStringLiteral("14:05:07 - %1").arg(kLines - 1));
    for (int i = 0; i < 10; ++i)
        log.LogComm(0x008000, QByteArray("next"));
    view.showPending();
    // Ten more lines leave the block count unchanged and raise the notice's count by ten.
    EXPECT_EQ(page.blockCount(), shown + 1);
    EXPECT_EQ(page.firstBlock().text(),
              Win1250::toWide(LogEntryFormat::droppedNotice(kLines + 10 - shown)));
}

// Like a terminal: at the newest line the view follows the trace; scrolled back it
// stays where the reader is; back at the end it follows again. Ctrl+End reaches the end.
TEST_F(TfDebugTest, TheCommunicationPageFollowsTheTraceWhileAtItsEnd) {
    CommunicationLogView view(log);
    view.resize(300, 120);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QScrollBar* bar = view.verticalScrollBar();
    const auto logLines = [&](int count) {
        const int before = view.document()->blockCount();
        for (int i = 0; i < count; ++i)
            log.LogComm(0x008000, "Receive 12");
        // A page that held only its empty first block grows by one block fewer than the lines
        // logged. With before = 1 and count = 100, the wait ends at 100 blocks.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return view.document()->blockCount() >= before + count - (before == 1); }));
    };
    logLines(100);
    // The 120-pixel view must overflow; otherwise following the end could not be told apart from
    // staying put.
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    logLines(10);
    EXPECT_EQ(bar->value(), bar->maximum());

    // Scrolled back, the position stays at 5 while new lines arrive.
    bar->setValue(5);
    logLines(10);
    EXPECT_EQ(bar->value(), 5);

    view.setFocus();
    // Ctrl+End moves to the end, and from there the view follows the trace again.
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), bar->maximum());
    logLines(10);
    EXPECT_EQ(bar->value(), bar->maximum());
}

// Where the written place does not fit (a small screen, a large scale factor), the
// window moves onto the screen.
TEST_F(TfDebugTest, TheWindowLiesOnTheScreen) {
    TfDebug window(log);
    window.showAndRaise();
    const QRect available = window.screen()->availableGeometry();
    // The whole frame, title bar included, must lie within the screen's available area.
    EXPECT_TRUE(available.contains(window.frameGeometry()))
        << available.width() << "x" << available.height() << " frame " << window.frameGeometry().x()
        << "," << window.frameGeometry().y() << " " << window.frameGeometry().width() << "x"
        << window.frameGeometry().height();
    // The exact written place is expected only where a window of this size fits there.
    if (available.contains(QRect(TfDebug::WrittenPosition, window.size()))) {
        EXPECT_EQ(window.pos(), TfDebug::WrittenPosition);
    }
}

// The diagnostics window beside a sheet like the sample one (its two buttons at the
// foot, on the right), centred on screens as the operator sees them at scale 1, 1.5
// and 2: within the screen, never over the sheet's buttons, at full width, and beside
// the sheet at full size where there is room.
TEST(WindowPlacement, BesideTheSheetOrAwayFromItsButtons) {
    const QSize window(411, 545);
    const QSize sheet(402, 320);
    for (const QSize screen : {QSize(1280, 1024), QSize(1024, 768), QSize(853, 682),
                               QSize(682, 512), QSize(640, 512)}) {
        SCOPED_TRACE(std::to_string(screen.width()) + "x" + std::to_string(screen.height()));
        const QRect available(QPoint(0, 0), screen);
        const QRect anchor(QPoint((screen.width() - sheet.width()) / 2,
                                  (screen.height() - sheet.height()) / 2),
                           sheet);
        // The sheet's client area starts 1 pixel right of and 22 pixels below its frame corner.
        // The two 80×25 buttons lie at client offsets (224, 264) and (312, 264).
        const QPoint client = anchor.topLeft() + QPoint(1, 22);
        const QList<QRect> buttons{QRect(client + QPoint(224, 264), QSize(80, 25)),
                                   QRect(client + QPoint(312, 264), QSize(80, 25))};
        // The window shrinks to fit the screen: on 640×512 it becomes 411×512, and it may be
        // placed at half that height, 256.
        const QSize fitting = window.boundedTo(screen);
        const QRect placed =
            WindowPlacement::beside(anchor, buttons, fitting, fitting.height() / 2, available);
        EXPECT_TRUE(available.contains(placed));
        for (const QRect& button : buttons)
            EXPECT_FALSE(placed.intersects(button));
        EXPECT_EQ(placed.width(), fitting.width());
        EXPECT_GE(placed.height(), fitting.height() / 2);
        // room is the wider free strip beside the sheet. On 640×512 the sheet spans x 119 to 520,
        // leaving 119 pixels on each side, too few for the full-size window beside it.
        const int room = std::max(anchor.left(), available.right() - anchor.right());
        if (room >= window.width() + WindowPlacement::Gap) {
            EXPECT_EQ(placed.size(), window);
            EXPECT_FALSE(placed.intersects(anchor));
        }
    }
}
