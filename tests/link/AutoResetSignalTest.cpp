/*
 * Checks that waitForAny returns the index of the first set signal in list order and clears only
 * that one, and returns WaitTimedOut when none is set. It also checks that waiting runs the Qt
 * message loop so timers can set signals, and that it sleeps rather than spins; test() consumes a
 * set state just as a zero-time wait does.
 */
#include "link/AutoResetSignal.h"

#include <QElapsedTimer>
#include <QTimer>
#include <ctime>
#include <gtest/gtest.h>
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// The processor time the process has used, in seconds (std::clock() on Windows
// counts the time of day).
double processorSeconds() {
#ifdef Q_OS_WIN
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    const auto seconds = [](const FILETIME& time) {
        // FILETIME holds 100-nanosecond units split into two 32-bit halves, so joining them and
        // dividing by 1e7 gives seconds.
        return double((quint64(time.dwHighDateTime) << 32) | time.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
#else
    return double(std::clock()) / CLOCKS_PER_SEC;
#endif
}

} // namespace

TEST(AutoResetSignalTest, ZeroTimeWaitPicksFirstInListAndClearsOnlyIt) {
    AutoResetSignal first;
    AutoResetSignal second;
    second.set();
    first.set();
    EXPECT_EQ(waitForAny({&first, &second}, 0), 0);
    EXPECT_FALSE(first.isSet());
    EXPECT_TRUE(second.isSet());
    EXPECT_EQ(waitForAny({&first, &second}, 0), 1);
    EXPECT_EQ(waitForAny({&first, &second}, 0), WaitTimedOut);

    // The zero-time test consumes what it finds.
    first.set();
    // Two sets leave one set state, not a count, so the second test() finds nothing.
    first.set();
    EXPECT_TRUE(first.test());
    EXPECT_FALSE(first.test());
}

TEST(AutoResetSignalTest, WaitRunsTheMessageLoopUntilAHandlerSetsASignal) {
    AutoResetSignal never;
    AutoResetSignal later;
    QTimer::singleShot(30, [&] { later.set(); });
    EXPECT_EQ(waitForAny({&never, &later}, 10000), 1);
    EXPECT_FALSE(later.isSet());

    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(waitForAny({&never}, 250), WaitTimedOut);
    EXPECT_GE(clock.elapsed(), 250);
}

TEST(AutoResetSignalTest, WaitingSleepsInsteadOfSpinning) {
    AutoResetSignal never;
    const double cpuBefore = processorSeconds();
    EXPECT_EQ(waitForAny({&never}, 1000), WaitTimedOut);
    const double cpuSeconds = processorSeconds() - cpuBefore;
    // A spinning wait would burn about the whole second.
    EXPECT_LT(cpuSeconds, 0.2);
}
