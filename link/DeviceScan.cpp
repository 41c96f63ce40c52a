#include "link/DeviceScan.h"

#include "link/AddressRange.h"
#include "link/DeviceProtocol.h"
#include "platform/EntryGuard.h"
#include "platform/xml/TXMLDocument.h"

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
// configuration. Each stage has the time-out once, from its start (what arrives
// meanwhile gives no more time, so a service that drips bytes ends like a silent one),
// and a bound on what it takes in.
class DeviceScan::Probe : public QObject {
public:
    // A child of the scan: a scan that goes before its probes end takes them along.
    Probe(DeviceScan& scan, quint32 address)
        : QObject(&scan), scan_(scan), socket_(new QTcpSocket(this)), deadline_(new QTimer(this)) {
        result_.address = AddressRange::text(address);
        result_.port = scan.port_;
        deadline_->setSingleShot(true);
        // A coarse timer may fire 5 % early: a converter gets the whole time-out.
        deadline_->setTimerType(Qt::PreciseTimer);
        // What waits in the socket counts towards a stage's bound only once it is read.
        socket_->setReadBufferSize(MaxBytesBeforeConfiguration);
        connect(deadline_, &QTimer::timeout, this,
                [this] { EntryGuard::guardEntry([this] { timedOut(); }); });
        connect(socket_, &QTcpSocket::connected, this, [this] {
            result_.answered = true;
            enter(Stage::Prompt);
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
        enter(Stage::Connect);
        socket_->connectToHost(result_.address, scan_.port_);
    }

private:
    enum class Stage { Connect, Prompt, Login, Configuration, Done };

    void enter(Stage stage) {
        stage_ = stage;
        stageBytes_ = 0;
        deadline_->start(scan_.timeoutMs_);
    }

    void read() {
        const QByteArray bytes = socket_->readAll();
        stageBytes_ += bytes.size();
        protocol_.receive(bytes);
        while (stage_ != Stage::Done) {
            const std::optional<DeviceEvent> event = protocol_.nextEvent();
            if (!event)
                break;
            handle(*event);
        }
        const qsizetype bound =
            stage_ == Stage::Configuration ? MaxConfigurationBytes : MaxBytesBeforeConfiguration;
        if (stage_ != Stage::Done && stageBytes_ > bound)
            end(overflowed());
    }

    // The stage took in more than it may: what that says of the service.
    QString overflowed() const {
        if (stage_ == Stage::Prompt)
            return notAConverter();
        if (stage_ == Stage::Login)
            return QStringLiteral("more than %1 bytes after the login")
                .arg(MaxBytesBeforeConfiguration);
        return QStringLiteral("the configuration never ended within %1 bytes")
            .arg(MaxConfigurationBytes);
    }

    void handle(const DeviceEvent& event) {
        using Kind = DeviceEvent::Kind;
        if (event.kind == Kind::OverlongLine || event.kind == Kind::OverlongBlock)
            return end(overflowed());
        if (stage_ == Stage::Prompt)
            return atPrompt(event);
        if (stage_ == Stage::Login && event.kind == Kind::LoggedIn) {
            enter(Stage::Configuration);
            socket_->write(DeviceProtocol::ConfigurationRequest);
        } else if (stage_ == Stage::Login && event.kind == Kind::WrongPassword) {
            end(QStringLiteral("wrong password"));
        } else if (stage_ == Stage::Configuration && event.kind == Kind::Configuration) {
            readIdentity(event.bytes);
        }
    }

    void atPrompt(const DeviceEvent& event) {
        if (event.kind != DeviceEvent::Kind::PasswordPrompt) {
            if (++linesBeforePrompt_ > MaxLinesBeforePrompt)
                end(notAConverter());
            return;
        }
        // The connection answers a prompt found anywhere in a line; the scan, which
        // may carry the password to every address of a range, answers only the line
        // converters send, not a banner that happens to hold the marker.
        if (!DeviceProtocol::isConverterPrompt(event.bytes))
            return end(QStringLiteral("not a converter: the password prompt inside another line"));
        result_.found = true;
        if (scan_.password_.isEmpty())
            return end({});
        enter(Stage::Login);
        socket_->write(DeviceProtocol::loginLine(scan_.password_));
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

    void timedOut() {
        const auto noAnswer = [this](const char* what) {
            return QStringLiteral("no answer in time: no %1 within %2 ms")
                .arg(QLatin1String(what))
                .arg(scan_.timeoutMs_);
        };
        switch (stage_) {
        case Stage::Connect:
            return end({});
        case Stage::Prompt:
            // Lines that were no prompt: something else. Nothing, or an unfinished
            // line: maybe a converter too slow for the time-out.
            return end(linesBeforePrompt_ > 0
                           ? notAConverter() + QStringLiteral(" within %1 ms").arg(scan_.timeoutMs_)
                           : noAnswer("password prompt"));
        case Stage::Login:
            return end(noAnswer("answer to the login"));
        case Stage::Configuration:
            return end(noAnswer("configuration"));
        case Stage::Done:
            return;
        }
    }

    void end(const QString& error) {
        if (stage_ == Stage::Done)
            return;
        stage_ = Stage::Done;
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
    Stage stage_ = Stage::Connect;
    DeviceProtocol protocol_;
    qsizetype stageBytes_ = 0;
    int linesBeforePrompt_ = 0;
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
