#include "diagnostics/CommunicationLogView.h"

#include "diagnostics/LogColour.h"
#include "diagnostics/log/DiagnosticLog.h"
#include "platform/EntryGuard.h"
#include "platform/Win1250.h"
#include "platform/widgets/Contrast.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextCursor>
#include <algorithm>
#include <memory>

namespace {

// Lines added per turn of the message loop: a backlog of a million lines is
// worked off in steps of a few tens of milliseconds, and the program stays usable.
constexpr qsizetype kLinesPerTurn = 10000;

// The device ends its lines with CR LF; each break becomes one new line here.
QString displayText(const QByteArray& line) {
    QString text = Win1250::toWide(line);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace

CommunicationLogView::CommunicationLogView(const DiagnosticLog& log, QWidget* parent)
    : QPlainTextEdit(parent), log_(log),
      showLater_(this, [this] { showNextLines(kLinesPerTurn); }) {
    setReadOnly(true);
    setUndoRedoEnabled(false);
    // Support reads it with the keyboard as well: Ctrl+End, PageUp, selecting.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Like a terminal: a reader at the newest line goes on seeing the newest line; one
    // who scrolled back stays where they are. The range grows after the lines are
    // laid out, so the view follows the range.
    QScrollBar* bar = verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        if (!adjusting_)
            following_ = value >= bar->maximum();
    });
    connect(bar, &QScrollBar::rangeChanged, this, [this](int, int) {
        if (following_)
            toTheEnd();
    });
    connect(&log, &DiagnosticLog::communicationLogGrew, this, [this] {
        if (isVisible())
            showLater_.request();
    });
}

void CommunicationLogView::showEvent(QShowEvent* event) {
    QPlainTextEdit::showEvent(event);
    showLater_.request();
}

void CommunicationLogView::contextMenuEvent(QContextMenuEvent* event) {
    EntryGuard::guardEntry([&] {
        std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
        menu->addSeparator();
        menu->addActions(actions());
        menu->exec(event->globalPos());
    });
}

void CommunicationLogView::keyPressEvent(QKeyEvent* event) {
    QPlainTextEdit::keyPressEvent(event);
    if (event->matches(QKeySequence::MoveToEndOfDocument) ||
        event->matches(QKeySequence::SelectEndOfDocument))
        toTheEnd();
}

// The newest line at the bottom of the view, the keyboard's cursor with it (unless the
// reader is selecting), so that the arrows and Ctrl+Home start from there.
void CommunicationLogView::toTheEnd() {
    const QScopedValueRollback adjusting(adjusting_, true);
    if (!textCursor().hasSelection()) {
        QTextCursor end(document());
        end.movePosition(QTextCursor::End);
        setTextCursor(end);
    }
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    following_ = true;
}

void CommunicationLogView::showPending() {
    showNextLines(log_.communicationCount() - shown_);
}

void CommunicationLogView::showNextLines(qsizetype limit) {
    showLater_.markDone();
    const qsizetype end = std::min(log_.communicationCount(), shown_ + limit);
    if (end <= shown_)
        return;

    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    for (; shown_ < end; ++shown_) {
        const DiagnosticLog::CommunicationLine line = log_.communicationLine(shown_);
        // The first line goes into the document's initial empty block.
        if (shown_ > 0)
            cursor.insertBlock();
        QTextCharFormat format;
        // The line's colour, as dark or as light as the page's background needs.
        format.setForeground(
            Contrast::readable(LogColour::toQColor(line.colour), palette().color(QPalette::Base)));
        cursor.insertText(displayText(line.text), format);
    }
    cursor.endEditBlock();
    if (following_)
        toTheEnd();
    if (shown_ < log_.communicationCount())
        showLater_.request();
}
