#pragma once

#include "diagnostics/log/CoalescedCall.h"

#include <QPlainTextEdit>
#include <deque>

class DiagnosticLog;

// Shows the communication log: one line per entry, each in the text colour its
// caller chose. A received block with line breaks of its own spans several
// lines, all in its colour. New lines are added in batches once the message
// loop runs, so a fast stream of entries does not cost a relayout each, and only
// while the view is shown: a hidden one catches up when it appears. While the
// reader is at the newest line the view follows the newest line; scrolled back,
// it stays where the reader is. The view holds the newest lines only: those the log
// no longer holds, and the oldest beyond its own bound, leave it from the top, and
// its first line says how many have left.
class CommunicationLogView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CommunicationLogView(const DiagnosticLog& log, QWidget* parent = nullptr);

    // Adds every line logged since the last batch at once. Without this call the
    // lines come by themselves from the message loop, a limited number per turn.
    void showPending();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void showNextLines(qsizetype limit);
    void removeDroppedBlocks(int blocks);
    void tellDropped();
    void toTheEnd();

    const DiagnosticLog& log_;
    // The run's numbers of the first line shown and of the one after the last.
    qsizetype first_ = 0;
    qsizetype shown_ = 0;
    // The text blocks each line shown takes (a received block spans several), oldest
    // first, and their sum.
    std::deque<int> blocksOfLine_;
    qsizetype blocks_ = 0;
    // The document's first block tells how many lines have left.
    bool droppedLine_ = false;
    // The reader is at the newest line.
    bool following_ = true;
    // The view itself is moving to the end: no reader's scroll.
    bool adjusting_ = false;
    CoalescedCall showLater_;
};
