#include "link/DeviceScan.h"

#include "link/AddressRange.h"
#include "link/protocol/DeviceConversation.h"
#include "platform/EntryGuard.h"
#include "platform/xml/TXMLDocument.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>
#include <exception>

namespace {

// What a service may send before the password prompt, and after the login before it
// is logged in; a converter sends a line or two.
constexpr qsizetype MaxBytesBeforeConfiguration = 64 * 1024;
// What the configuration may take: the scan needs only its DEVICE element, and a
// converter's whole configuration is a few kilobytes. 64 probes at once hold at most
// 64 MiB.
constexpr qsizetype MaxConfigurationBytes = 1024 * 1024;
// Lines a service may send before it is taken for something else than a converter.
constexpr int MaxLinesBeforePrompt = 20;

QString notAConverter() {
    return QStringLiteral("not a converter: no password prompt");
}

} // namespace

// One address: connect, wait for the prompt, and with a password log in and read the
// configuration, driving a conversation of its own under the scan's rules: each stage
// has the time-out once, from its start (what arrives meanwhile gives no more time, so
// a service that drips bytes ends like a silent one), and a bound on what it takes in.
class DeviceScan::Probe : public QObject {
    using Phase = DeviceConversation::Phase;
    using Kind = ConversationEvent::Kind;

public:
    // A child of the scan: a scan that goes before its probes end takes them along.
    Probe(DeviceScan& scan, quint32 address)
        : QObject(&scan), scan_(scan), socket_(new QTcpSocket(this)), deadline_(new QTimer(this)),
          conversation_(rulesOf(scan)) {
        clock_.start();
        result_.address = AddressRange::text(address);
        result_.port = scan.port_;
        deadline_->setSingleShot(true);
        // A coarse timer may fire 5 % early: a converter gets the whole time-out.
        deadline_->setTimerType(Qt::PreciseTimer);
        // What waits in the socket counts towards a stage's bound only once it is read.
        socket_->setReadBufferSize(MaxBytesBeforeConfiguration);
        connect(deadline_, &QTimer::timeout, this,
                [this] { EntryGuard::guardEntry([this] { timeReached(); }); });
        connect(socket_, &QTcpSocket::connected, this, [this] {
            result_.answered = true;
            conversation_.connected(now());
            armDeadline();
        });
        connect(socket_, &QTcpSocket::readyRead, this,
                [this] { EntryGuard::guardEntry([this] { read(); }); });
        connect(socket_, &QTcpSocket::errorOccurred, this, [this] {
            EntryGuard::guardEntry([this] {
                if (!result_.answered)
                    return end({});
                end(result_.found
                        ? QStringLiteral("the connection ended: %1").arg(socket_->errorString())
                        : notAConverter());
            });
        });
        conversation_.opening(now());
        armDeadline();
        socket_->connectToHost(result_.address, scan_.port_);
    }

private:
    static ConversationRules rulesOf(const DeviceScan& scan) {
        ConversationRules rules;
        rules.stageMs = scan.timeoutMs_;
        rules.stageBytes = MaxBytesBeforeConfiguration;
        rules.configurationBytes = MaxConfigurationBytes;
        rules.linesBeforePrompt = MaxLinesBeforePrompt;
        rules.exactPrompt = true;
        return rules;
    }

    ConversationTime now() const { return clock_.elapsed(); }

    void armDeadline() {
        const std::optional<ConversationTime> next = conversation_.nextDeadline();
        if (done_ || !next)
            return deadline_->stop();
        deadline_->start(int(std::max<qint64>(0, *next - now())));
    }

    void read() {
        conversation_.receive(socket_->readAll());
        while (!done_) {
            const Phase stage = conversation_.phase();
            const std::optional<ConversationEvent> event = conversation_.nextEvent();
            if (!event)
                break;
            handle(stage, *event);
        }
        armDeadline();
    }

    // The stage took in more than it may: what that says of the service.
    static QString overflowed(Phase stage) {
        if (stage == Phase::Greeting || stage == Phase::Prompted)
            return notAConverter();
        if (stage == Phase::LoggingIn || stage == Phase::LoggedIn)
            return QStringLiteral("more than %1 bytes after the login")
                .arg(MaxBytesBeforeConfiguration);
        return QStringLiteral("the configuration never ended within %1 bytes")
            .arg(MaxConfigurationBytes);
    }

    // What the device said in a stage. The connection answers a prompt found anywhere
    // in a line; the scan, which may carry the password to every address of a range,
    // answers only the line converters send (the conversation's rule), not a banner
    // that happens to hold the marker.
    void handle(Phase stage, const ConversationEvent& event) {
        switch (event.kind) {
        case Kind::OverlongLine:
        case Kind::OverlongBlock:
        case Kind::TooMuchInput:
            return end(overflowed(stage));
        case Kind::NotAConverter:
            return end(notAConverter());
        case Kind::PromptInsideLine:
            return end(QStringLiteral("not a converter: the password prompt inside another line"));
        case Kind::PasswordPrompt:
            if (stage != Phase::Greeting)
                return;
            result_.found = true;
            if (scan_.password_.isEmpty())
                return end({});
            socket_->write(conversation_.logIn(scan_.password_, now()));
            return;
        case Kind::LoggedIn:
            if (stage == Phase::LoggingIn)
                socket_->write(conversation_.requestConfiguration(now()));
            return;
        case Kind::WrongPassword:
            if (stage == Phase::LoggingIn)
                end(QStringLiteral("wrong password"));
            return;
        case Kind::Configuration:
            if (stage == Phase::Requested)
                readIdentity(event.bytes);
            return;
        default:
            return;
        }
    }

    void readIdentity(const QByteArray& stored) {
        try {
            TXMLDocument configuration;
            configuration.loadFromBytes(stored);
            result_.identity = IdentityOf(configuration.documentElement());
            end({});
        } catch (const std::exception&) {
            end(QStringLiteral("the configuration does not load"));
        }
    }

    void timeReached() {
        while (!done_) {
            const Phase stage = conversation_.phase();
            const std::optional<ConversationEvent> event = conversation_.timeReached(now());
            if (!event)
                break;
            if (event->kind == Kind::NoAnswer)
                timedOut(stage);
        }
        armDeadline();
    }

    void timedOut(Phase stage) {
        const auto noAnswer = [this](const char* what) {
            return QStringLiteral("no answer in time: no %1 within %2 ms")
                .arg(QLatin1String(what))
                .arg(scan_.timeoutMs_);
        };
        switch (stage) {
        case Phase::Connecting:
            return end({});
        case Phase::Greeting:
        case Phase::Prompted:
            // Lines that were no prompt: something else. Nothing, or an unfinished
            // line: maybe a converter too slow for the time-out.
            return end(conversation_.linesWithoutPrompt() > 0
                           ? notAConverter() + QStringLiteral(" within %1 ms").arg(scan_.timeoutMs_)
                           : noAnswer("password prompt"));
        case Phase::LoggingIn:
        case Phase::LoggedIn:
            return end(noAnswer("answer to the login"));
        case Phase::Requested:
            return end(noAnswer("configuration"));
        case Phase::Closed:
        case Phase::Configured:
        case Phase::Refused:
            return;
        }
    }

    void end(const QString& error) {
        if (done_)
            return;
        done_ = true;
        conversation_.close();
        deadline_->stop();
        if (result_.error.isEmpty())
            result_.error = error;
        socket_->disconnect(this);
        socket_->abort();
        scan_.probeEnded(this, result_);
    }

    DeviceScan& scan_;
    QTcpSocket* socket_;
    QTimer* deadline_;
    QElapsedTimer clock_;
    DeviceConversation conversation_;
    bool done_ = false;
    ScanResult result_;
};

DeviceScan::DeviceScan(std::vector<quint32> addresses, quint16 port, int timeoutMs,
                       QByteArray password, QObject* parent)
    : QObject(parent), waiting_(addresses.begin(), addresses.end()), total_(addresses.size()),
      port_(port), timeoutMs_(timeoutMs), password_(std::move(password)) {}

DeviceScan::~DeviceScan() = default;

void DeviceScan::start() {
    while (running_ < MaxParallel && !waiting_.empty())
        startNext();
    if (total_ == 0)
        emit finished();
}

void DeviceScan::startNext() {
    const quint32 address = waiting_.front();
    waiting_.pop_front();
    ++running_;
    new Probe(*this, address);
}

void DeviceScan::probeEnded(Probe* probe, const ScanResult& result) {
    probe->deleteLater();
    --running_;
    ++done_;
    if (result.answered)
        emit found(result);
    emit progressed(done_, int(total_));
    if (!waiting_.empty())
        startNext();
    else if (running_ == 0)
        emit finished();
}
