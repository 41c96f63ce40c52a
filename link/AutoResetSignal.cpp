/*
 * Implements waits that keep the GUI thread's event loop running: waitForAny tests the signals and
 * sleeps in the dispatcher between messages, and waitUntil does the same for a predicate. Each
 * sleep is bounded by a one-shot timer whose event wakes the dispatcher, so no step lasts past 100
 * ms or the time left.
 */
#include "link/AutoResetSignal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

namespace {

constexpr int WaitStepMs = 100;

int firstSet(std::initializer_list<AutoResetSignal*> candidates) {
    int index = 0;
    for (AutoResetSignal* signal : candidates) {
        if (signal->isSet())
            return index;
        ++index;
    }
    return WaitTimedOut;
}

// Handles the next message, sleeping in the event dispatcher until one arrives; the
// wake-up timer bounds that sleep.
void handleNextMessage(int maxWaitMs) {
    QTimer wakeUp;
    wakeUp.setSingleShot(true);
    // The timer's event ends the wait for more events; the timer is destroyed on return.
    wakeUp.start(std::max(0, maxWaitMs));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

} // namespace

void processMessages(int maxWaitMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    handleNextMessage(maxWaitMs);
}

int waitForAny(std::initializer_list<AutoResetSignal*> candidates, int timeoutMs,
               const std::function<bool()>& hopeless) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const int index = firstSet(candidates);
        if (index != WaitTimedOut) {
            // initializer_list has no operator[]; only the winner is cleared.
            std::data(candidates)[index]->reset();
            return index;
        }
        // A timeout of 0 returns here after the first test, before any message is handled.
        const qint64 left = timeoutMs - clock.elapsed();
        // The signals were tested once more after the wait became hopeless.
        if (left <= 0 || (hopeless && hopeless()))
            return WaitTimedOut;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // A signal set by a message that was already pending is seen without sleeping.
        if (firstSet(candidates) != WaitTimedOut)
            continue;
        handleNextMessage(static_cast<int>(std::min<qint64>(left, WaitStepMs)));
    }
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        const qint64 left = timeoutMs - clock.elapsed();
        // One last check, since the final message handled may have made it true.
        if (left <= 0)
            return done();
        processMessages(static_cast<int>(std::min<qint64>(left, WaitStepMs)));
    }
    return true;
}
