#pragma once

#include <cstdio>
#include <cstdlib>
#include <thread>

// The lock of data that one thread alone touches. The program runs everything on its
// GUI thread (socket events, timers and waits all come through the message loop), so
// there is nobody to exclude. What does come back into the data while it is held is
// that same thread: a handler run by a nested message loop (a modal window, the
// connect or apply wait), or a script that freeing or reading a widget fires in the
// middle of a walk. A mutex would let such a return straight in (recursive) or
// deadlock it (plain), and protect nothing either way; a walk survives it because it
// works on a copy, or looks afresh at every step.
//
// So holding it costs nothing and holds nest. It states the rule and keeps it: a hold
// taken on any other thread than the one that made the lock ends the program at once,
// before it could race. The message goes straight to stderr, not through qFatal: a
// Windows program without a console sends Qt's messages to the debugger alone, and
// a headless run's message handler would keep it in a log that never gets written.
class OneThreadLock {
public:
    void lock() const {
        if (std::this_thread::get_id() != owner_) {
            std::fputs("A lock of the GUI thread was taken on another thread\n", stderr);
            std::fflush(stderr);
            std::abort();
        }
    }
    void unlock() const {}

private:
    const std::thread::id owner_ = std::this_thread::get_id();
};
