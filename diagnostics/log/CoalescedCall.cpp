/*
 * Queues at most one pending run of the action on the context's loop.
 */
#include "diagnostics/log/CoalescedCall.h"

#include "platform/EntryGuard.h"

#include <QMetaObject>

void CoalescedCall::request() {
    if (pending_)
        return;
    pending_ = true;
    QMetaObject::invokeMethod(
        context_,
        [this] {
            // Cleared first, so the action's own request queues another run.
            pending_ = false;
            EntryGuard::guardEntry(action_);
        },
        Qt::QueuedConnection);
}
