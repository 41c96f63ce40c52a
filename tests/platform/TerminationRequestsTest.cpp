#include "platform/TerminationRequests.h"

#include <QTest>
#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <csignal>
#else
#include <QAbstractEventDispatcher>
#include <windows.h>
#endif

#ifdef Q_OS_UNIX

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

#else

// A logout reaches every top-level window with WM_ENDSESSION; the program ends once,
// before the message returns, and only when the session really ends.
TEST(TerminationRequests, ALogoutEndsTheProgramOnceBeforeTheSystemMay) {
    const auto endSession = [](WPARAM ending) {
        MSG message{};
        message.message = WM_ENDSESSION;
        message.wParam = ending;
        qintptr result = 0;
        QAbstractEventDispatcher::instance()->filterNativeEvent("windows_generic_MSG", &message,
                                                                &result);
    };
    int requests = 0;
    {
        const TerminationRequests taken([&requests] { ++requests; });
        endSession(FALSE);
        EXPECT_EQ(requests, 0) << "the session goes on";
        endSession(TRUE);
        EXPECT_EQ(requests, 1);
        endSession(TRUE);
        EXPECT_EQ(requests, 1) << "a second window's message";
    }
    endSession(TRUE);
    EXPECT_EQ(requests, 1) << "no longer taken";
}

#endif
