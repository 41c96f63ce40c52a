#include "diagnostics/CommunicationLogView.h"

#include "diagnostics/LogColour.h"
#include "diagnostics/log/DiagnosticLog.h"
#include "diagnostics/log/LogEntryFormat.h"
#include "platform/EntryGuard.h"
#include "platform/Win1250.h"
#include "platform/widgets/Contrast.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>
#include <memory>
#include <utility>

namespace {

// Lines added per turn of the message loop: a backlog of a million lines is
// worked off in steps of a few tens of milliseconds, and the program stays usable.
constexpr qsizetype kLinesPerTurn = 10000;

// The text blocks the view keeps at most (a line of the device takes two: its text and
// its line end). A laid-out block costs the document several hundred bytes beside its
// text, much more than the log's own record of a line; the log keeps more.
constexpr qsizetype kMaxBlocks = 100000;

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
    showNextLines(log_.communicationDropped() + log_.communicationCount() - shown_);
}

void CommunicationLogView::showNextLines(qsizetype limit) {
    showLater_.markDone();
    const qsizetype dropped = log_.communicationDropped();
    const qsizetype logEnd = dropped + log_.communicationCount();
    const qsizetype firstBefore = first_;
    int removedBlocks = 0;
    const auto dropOldest = [&] {
        removedBlocks += blocksOfLine_.front();
        blocks_ -= blocksOfLine_.front();
        blocksOfLine_.pop_front();
        ++first_;
    };
    // Lines the log no longer holds leave the view; of a backlog larger than the view
    // holds, only the newest lines are shown (each takes a block at least).
    while (!blocksOfLine_.empty() && first_ < dropped)
        dropOldest();
    const qsizetype from = std::max({shown_, dropped, logEnd - kMaxBlocks});
    if (from > shown_) {
        while (!blocksOfLine_.empty())
            dropOldest();
        first_ = shown_ = from;
    }
    const qsizetype end = std::min(logEnd, shown_ + limit);
    if (end <= shown_ && first_ == firstBefore)
        return;

    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    for (; shown_ < end; ++shown_) {
        const DiagnosticLog::CommunicationLine line = log_.communicationLine(shown_ - dropped);
        // The first line goes into the document's initial empty block.
        if (!document()->isEmpty())
            cursor.insertBlock();
        QTextCharFormat format;
        // The line's colour, as dark or as light as the page's background needs.
        format.setForeground(
            Contrast::readable(LogColour::toQColor(line.colour), palette().color(QPalette::Base)));
        const QString text = displayText(line.text);
        cursor.insertText(text, format);
        blocksOfLine_.push_back(1 + static_cast<int>(text.count(u'\n')));
        blocks_ += blocksOfLine_.back();
    }
    while (blocks_ > kMaxBlocks && blocksOfLine_.size() > 1)
        dropOldest();
    removeDroppedBlocks(removedBlocks);
    tellDropped();
    cursor.endEditBlock();
    if (following_)
        toTheEnd();
    if (shown_ < logEnd)
        showLater_.request();
}

// The first `blocks` blocks of lines, behind the line that tells what left.
void CommunicationLogView::removeDroppedBlocks(int blocks) {
    if (blocks == 0)
        return;
    const int firstLine = droppedLine_ ? 1 : 0;
    QTextCursor cursor(document());
    const QTextBlock after = document()->findBlockByNumber(firstLine + blocks);
    if (after.isValid()) {
        cursor.setPosition(document()->findBlockByNumber(firstLine).position());
        cursor.setPosition(after.position(), QTextCursor::KeepAnchor);
    } else {
        // Every line goes: from the end of the first line, or the whole document.
        if (droppedLine_)
            cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    }
    cursor.removeSelectedText();
}

void CommunicationLogView::tellDropped() {
    if (first_ == 0)
        return;
    QTextCharFormat format;
    format.setForeground(Contrast::readable(QColor(0x80, 0x80, 0x80), palette().color(QPalette::Base)));
    const QString text = Win1250::toWide(LogEntryFormat::droppedNotice(first_));
    QTextCursor cursor(document());
    if (std::exchange(droppedLine_, true)) {
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    } else if (!document()->isEmpty()) {
        cursor.insertBlock();
        cursor.movePosition(QTextCursor::Start);
    }
    cursor.insertText(text, format);
}
