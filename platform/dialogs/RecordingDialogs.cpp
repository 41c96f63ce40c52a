/*
 * Answers message boxes and file dialogs from queues filled beforehand, and records each message
 * box with the answer given, passing the record to the observer when one is set.
 */
#include "platform/dialogs/RecordingDialogs.h"

DialogAnswer RecordingDialogs::present(const DialogRequest& request) {
    DialogAnswer answer = DialogAnswer::Ok;
    // Only questions use up a queued answer; errors and notices are answered Ok.
    if (request.kind == DialogKind::Question) {
        answer = defaultAnswer_;
        if (!queuedAnswers_.empty()) {
            answer = queuedAnswers_.front();
            queuedAnswers_.pop_front();
        }
    }
    records_.push_back({request.kind, request.caption, request.text, answer});
    if (observer_)
        observer_(records_.back());
    return answer;
}

QString RecordingDialogs::chooseFileToWrite(const QString&, const QString&, const QString&) {
    if (queuedFiles_.empty())
        return {};
    QString file = queuedFiles_.front();
    queuedFiles_.pop_front();
    return file;
}

// Both kinds of file dialog draw on the one queue of files, in the order the dialogs open.
QString RecordingDialogs::chooseFileToRead(const QString& caption, const QString& startIn,
                                           const QString& filter) {
    return chooseFileToWrite(caption, startIn, filter);
}
