#include "platform/TerminationRequests.h"

#include <QSocketNotifier>
#include <iterator>
#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#else
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <windows.h>
#endif

#ifdef Q_OS_UNIX

namespace {

// The pipe the handler writes to: [0] is read by the event loop, [1] written by the
// handler. Plain ints, as only they are safe to touch in a signal handler.
int requestPipe[2] = {-1, -1};
constexpr int Signals[] = {SIGTERM, SIGHUP};
struct sigaction previous[std::size(Signals)];

extern "C" void noteRequest(int) {
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds a request: nothing is lost.
    [[maybe_unused]] const ssize_t written = ::write(requestPipe[1], &byte, 1);
    errno = savedErrno;
}

bool makePipe() {
    if (::pipe(requestPipe) != 0)
        return false;
    for (const int fd : requestPipe) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    return true;
}

} // namespace

TerminationRequests::TerminationRequests(std::function<void()> requested, QObject* parent)
    : QObject(parent), requested_(std::move(requested)) {
    if (requestPipe[0] >= 0 || !makePipe())
        return;
    notifier_ = std::make_unique<QSocketNotifier>(requestPipe[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readRequests(); });
    struct sigaction action {};
    action.sa_handler = noteRequest;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(Signals); ++i)
        ::sigaction(Signals[i], &action, &previous[i]);
}

TerminationRequests::~TerminationRequests() {
    if (!notifier_)
        return;
    for (std::size_t i = 0; i < std::size(Signals); ++i)
        ::sigaction(Signals[i], &previous[i], nullptr);
    notifier_.reset();
    for (int& fd : requestPipe)
        ::close(std::exchange(fd, -1));
}

void TerminationRequests::readRequests() {
    char bytes[64];
    bool any = false;
    while (::read(requestPipe[0], bytes, sizeof bytes) > 0)
        any = true;
    if (any && requested_)
        requested_();
}

#else

// Windows has no such signals. A logout or a shutdown ends a windowed program with
// WM_ENDSESSION, sent to each of its top-level windows; once the message returns the
// system may end the process at any moment, so the request is handled before it
// returns. Qt's own handling (aboutToQuit) follows.
namespace {

class EndSessionFilter : public QObject, public QAbstractNativeEventFilter {
public:
    EndSessionFilter(std::function<void()> requested, QObject* parent)
        : QObject(parent), requested_(std::move(requested)) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~EndSessionFilter() override {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        const MSG* msg = static_cast<const MSG*>(message);
        // wParam FALSE: another program refused, and the session goes on.
        if (eventType == "windows_generic_MSG" && msg->message == WM_ENDSESSION &&
            msg->wParam && !ended_) {
            ended_ = true;
            if (requested_)
                requested_();
        }
        return false;
    }

private:
    std::function<void()> requested_;
    bool ended_ = false;
};

} // namespace

TerminationRequests::TerminationRequests(std::function<void()> requested, QObject* parent)
    : QObject(parent), requested_(std::move(requested)) {
    if (QCoreApplication::instance())
        new EndSessionFilter(requested_, this);
}

TerminationRequests::~TerminationRequests() = default;

void TerminationRequests::readRequests() {}

#endif
