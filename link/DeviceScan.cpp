#include "link/DeviceScan.h"

#include "link/AddressRange.h"
#include "link/DeviceProtocol.h"
#include "platform/EntryGuard.h"
#include "platform/xml/TXMLDocument.h"

#include <QTcpSocket>
#include <QTimer>
#include <exception>

namespace {

// Lines a service may send before it is taken for something else than a converter.
constexpr int MaxLinesBeforePrompt = 20;

} // namespace

// One address: connect, wait for the prompt, and with a password log in and read the
// configuration. Every step has its own deadline.
class DeviceScan::Probe : public QObject {
public:
    // A child of the scan: a scan that goes before its probes end takes them along.
    Probe(DeviceScan& scan, quint32 address)
        : QObject(&scan), scan_(scan), socket_(new QTcpSocket(this)), deadline_(new QTimer(this)) {
        result_.address = AddressRange::text(address);
        result_.port = scan.port_;
        deadline_->setSingleShot(true);
        connect(deadline_, &QTimer::timeout, this,
                [this] { EntryGuard::guardEntry([this] { timedOut(); }); });
        connect(socket_, &QTcpSocket::connected, this, [this] {
            result_.answered = true;
            stage_ = Stage::Prompt;
            deadline_->start(scan_.timeoutMs_);
        });
        connect(socket_, &QTcpSocket::readyRead, this,
                [this] { EntryGuard::guardEntry([this] { read(); }); });
        connect(socket_, &QTcpSocket::errorOccurred, this, [this] {
            EntryGuard::guardEntry([this] {
                if (!result_.answered)
                    return end({});
                end(result_.found
                        ? QStringLiteral("the connection ended: %1").arg(socket_->errorString())
                        : QStringLiteral("not a converter: no password prompt"));
            });
        });
        deadline_->start(scan_.timeoutMs_);
        socket_->connectToHost(result_.address, scan_.port_);
    }

private:
    enum class Stage { Connect, Prompt, Login, Configuration, Done };

    void read() {
        const QByteArray bytes = socket_->readAll();
        protocol_.receive(bytes);
        if (stage_ == Stage::Configuration)
            // The configuration may be large: each piece that comes gives more time.
            deadline_->start(scan_.timeoutMs_);
        while (stage_ != Stage::Done) {
            const std::optional<DeviceEvent> event = protocol_.nextEvent();
            if (!event)
                break;
            handle(*event);
        }
        if (stage_ == Stage::Prompt && protocol_.pending() > 64 * 1024)
            end(QStringLiteral("not a converter: no password prompt"));
    }

    void handle(const DeviceEvent& event) {
        using Kind = DeviceEvent::Kind;
        if (event.kind == Kind::OverlongLine || event.kind == Kind::OverlongBlock)
            return end(stage_ == Stage::Configuration
                           ? QStringLiteral("the configuration never ended")
                           : QStringLiteral("not a converter: no password prompt"));
        if (stage_ == Stage::Prompt) {
            if (event.kind == Kind::PasswordPrompt) {
                result_.found = true;
                if (scan_.password_.isEmpty())
                    return end({});
                stage_ = Stage::Login;
                deadline_->start(scan_.timeoutMs_);
                socket_->write(DeviceProtocol::loginLine(scan_.password_));
            } else if (++lines_ > MaxLinesBeforePrompt) {
                end(QStringLiteral("not a converter: no password prompt"));
            }
            return;
        }
        if (stage_ == Stage::Login && event.kind == Kind::LoggedIn) {
            stage_ = Stage::Configuration;
            deadline_->start(scan_.timeoutMs_);
            socket_->write(DeviceProtocol::ConfigurationRequest);
        } else if (stage_ == Stage::Login && event.kind == Kind::WrongPassword) {
            end(QStringLiteral("wrong password"));
        } else if (stage_ == Stage::Configuration && event.kind == Kind::Configuration) {
            readIdentity(event.bytes);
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

    void timedOut() {
        switch (stage_) {
        case Stage::Connect:
            return end({});
        case Stage::Prompt:
            return end(QStringLiteral("not a converter: no password prompt within %1 ms")
                           .arg(scan_.timeoutMs_));
        case Stage::Login:
            return end(QStringLiteral("no answer to the login"));
        case Stage::Configuration:
            return end(QStringLiteral("no configuration"));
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
    int lines_ = 0;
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
