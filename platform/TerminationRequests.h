#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

// A request from outside to end the program the normal way: a logout or a shutdown
// (SIGTERM), a terminal that closed (SIGHUP). The signal handler only writes a byte
// to a pipe, all a signal handler may safely do; the event loop reads it and calls
// `requested` on the GUI thread, where the program ends as if the operator closed it.
// While one exists, those signals no longer end the program at once; the signals'
// earlier handling comes back when it goes. One exists at a time. On Windows, which
// has no such signals, a logout or a shutdown (WM_ENDSESSION) is the request, handled
// before the system may end the process.
class TerminationRequests : public QObject {
    Q_OBJECT
public:
    explicit TerminationRequests(std::function<void()> requested, QObject* parent = nullptr);
    ~TerminationRequests() override;
    TerminationRequests(const TerminationRequests&) = delete;
    TerminationRequests& operator=(const TerminationRequests&) = delete;

private:
    void readRequests();

    std::function<void()> requested_;
    std::unique_ptr<QSocketNotifier> notifier_;
};
