#include "platform/TerminationRequests.h"

#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

// A logout's SIGTERM and a closed terminal's SIGHUP reach the program as a call on its
// event loop, never as an end in the middle of what it does; the signals' earlier
// handling is back once the requests are no longer taken.
TEST(TerminationRequests, SignalsArriveAsCallsOnTheEventLoop) {
    const auto previous = std::signal(SIGHUP, SIG_IGN);
    int requests = 0;
    {
        const TerminationRequests taken([&requests] { ++requests; });
        ASSERT_EQ(std::raise(SIGTERM), 0);
        EXPECT_EQ(requests, 0) << "called from the signal handler";
        EXPECT_TRUE(QTest::qWaitFor([&] { return requests == 1; }, 5000));
        ASSERT_EQ(std::raise(SIGHUP), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return requests == 2; }, 5000));
    }
    EXPECT_EQ(std::signal(SIGHUP, previous), SIG_IGN);
}
