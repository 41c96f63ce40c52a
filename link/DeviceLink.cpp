#include "link/DeviceLink.h"

#include "link/DeviceAddress.h"
#include "link/LinkHost.h"
#include "link/LinkTimings.h"
#include "link/SessionRecording.h"
#include "link/SocketErrorCodes.h"
#include "platform/EntryGuard.h"
#include "platform/Error.h"
#include "platform/Win1250.h"

#include <algorithm>
#include <limits>

namespace {

// The device refused the password the connection logged in with.
const QString WrongPasswordText = QStringLiteral("Chybné heslo!");

} // namespace

DeviceLink::DeviceLink(LinkHost& host, QObject* parent) : QObject(parent), host_(host) {
    clock_.start();
    timer1_.setSingleShot(true);
    // A coarse timer may come early, and would only find nothing due yet.
    timer1_.setTimerType(Qt::PreciseTimer);
    connect(&timer1_, &QTimer::timeout, this,
            [this] { EntryGuard::guardEntry([this] { Timer1Timer(); }); });
}

// The sockets of every attempt are children of the link and go with it.
DeviceLink::~DeviceLink() = default;

QString DeviceLink::socketErrorText(int errorCode) {
    switch (errorCode) {
    case SocketErrorCodes::TimedOut:
        return QStringLiteral("Chyba komunikace - Zadaná IP adresa není dostupná.");
    case SocketErrorCodes::ConnectionRefused:
        return QStringLiteral("Chyba komunikace - Spojení bylo aktivně odmítnuto.");
    case SocketErrorCodes::HostNotFound:
        return QStringLiteral("Chyba komunikace - Neplatná adresa IP!");
    default:
        return QStringLiteral("Chyba komunikace - Chybový kod Windows socket API:") +
               QString::number(errorCode);
    }
}

void DeviceLink::bConnectClick() {
    // Sockets of earlier attempts stay alive and keep reporting to the same handlers,
    // until they have nothing more to report.
    for (ClientSocket* earlier : findChildren<ClientSocket*>(Qt::FindDirectChildrenOnly)) {
        if (earlier->ended())
            earlier->release();
    }
    auto* socket = new ClientSocket(this);
    clientSocket_ = socket;
    droppedOverlongInput_ = false;
    socket->onConnect = [this](ClientSocket& s) {
        ClientSocketConnect(s);
    };
    socket->onConnecting = [this](ClientSocket& s) {
        ClientSocketConnecting(s);
    };
    socket->onDisconnect = [this](ClientSocket& s) {
        ClientSocketDisconnect(s);
    };
    socket->onError = [this](ClientSocket& s, int& code) {
        ClientSocketError(s, code);
    };
    socket->onRead = [this](ClientSocket& s) {
        ClientSocketRead(s);
    };
    // The field takes HOST or HOST:PORT; the port option is the default.
    const DeviceAddress address = ParseDeviceAddress(host_.addressText(), port_);
    attemptRecording_ = recording_;
    if (attemptRecording_)
        attemptRecording_->begin(address.host, address.port);
    socket->onSend = [this](const QByteArray& bytes) {
        if (attemptRecording_)
            attemptRecording_->sent(
                SessionRecording::masked(bytes, Win1250::fromWide(host_.passwordText())));
    };

    takeRules();
    conversation_.opening(now());
    tell({LinkEvent::Kind::AttemptBegins});

    socket->setHost(address.host);
    socket->setPort(address.port);
    socket->open();

    waitForConnection();

    tell({LinkEvent::Kind::AttemptWaitOver});
}

void DeviceLink::waitForConnection() {
    signals_.hConnected.reset();
    signals_.hAborted.reset();
    QElapsedTimer clock;
    clock.start();
    const int deadlineMs = LinkTimings::current().connectWaitMs;
    for (;;) {
        // Connected wins over aborted; an abort has already told the operator.
        if (waitForAny({&signals_.hConnected, &signals_.hAborted}, 100) != WaitTimedOut)
            return;
        processMessages(100);
        if (clock.elapsed() >= deadlineMs) {
            // Does nothing while the attempt has not connected; a later event of the
            // attempt may still act.
            if (clientSocket_)
                clientSocket_->close();
            notice(QStringLiteral("Chyba - Nepodařilo se vytvořit spojení!"));
            attemptFailed(AttemptFailure::Unreachable);
            return;
        }
    }
}

void DeviceLink::setRecording(SessionRecording* recording) {
    recording_ = recording;
    if (attemptRecording_ != recording)
        attemptRecording_ = nullptr;
}

void DeviceLink::CancelConnect() {
    if (link_) {
        if (clientSocket_)
            clientSocket_->release();
        clientSocket_ = nullptr;
        link_ = nullptr;
        // Without a connection the keep-alive has nothing to watch.
        conversation_.close();
        armTimer();
    }
    signals_.hAborted.set();
    tell({LinkEvent::Kind::MainWindowBack});
}

void DeviceLink::ClientSocketConnecting(ClientSocket& socket) {
    link_ = &socket;
    log(QStringLiteral("Connecting"));
}

void DeviceLink::ClientSocketConnect(ClientSocket&) {
    if (attemptRecording_)
        attemptRecording_->connected();
    takeRules();
    conversation_.connected(now());
    armTimer();
    signals_.hConnected.set();
    log(QStringLiteral("Connect"));
    tell({LinkEvent::Kind::Connected});
}

void DeviceLink::ClientSocketDisconnect(ClientSocket& socket) {
    if (attemptRecording_)
        attemptRecording_->disconnected(socket.closedHere());
    tell({LinkEvent::Kind::ConnectionEnding});
    tell({LinkEvent::Kind::WindowsBack});
    // A rejected password is told to the operator apart; the sheet learns nothing.
    const bool sheetHears = conversation_.ended();
    armTimer();
    if (sheetHears)
        tell({LinkEvent::Kind::SheetToldOfEnd});
    // The script may have logged in again (a sheet's "Destroy" after an apply): Link
    // then is the new connection, which this disconnection must leave alone.
    if (link_ == &socket)
        link_ = nullptr;
    log(QStringLiteral("Disconnect"));
}

void DeviceLink::ClientSocketError(ClientSocket&, int& errorCode) {
    if (attemptRecording_)
        attemptRecording_->failed(errorCode);
    tell({LinkEvent::Kind::WindowsBack});
    signals_.hAborted.set();
    const QString text = socketErrorText(errorCode);
    log(text);
    attemptFailed(AttemptFailure::Unreachable);
    throw Error(text);
}

void DeviceLink::handleWrongPassword(const ConversationEvent& event) {
    tell({LinkEvent::Kind::WindowsBack});
    // The disconnection handling runs inside close; the conversation knows the
    // refusal ended the connection, and the sheet hears nothing.
    if (clientSocket_)
        clientSocket_->close();
    // "Set" waiting for the device's answer takes the refusal as that answer and tells
    // the operator itself: one message for one refusal.
    if (event.tellNow)
        notice(WrongPasswordText);
    tell({LinkEvent::Kind::MainWindowBack});
    attemptFailed(AttemptFailure::WrongPassword);
}

void DeviceLink::Timer1Timer() {
    while (const std::optional<ConversationEvent> event = conversation_.timeReached(now())) {
        if (event->kind == ConversationEvent::Kind::DeviceSilent) {
            tellOfSilence();
        } else if (event->kind == ConversationEvent::Kind::KeepAlive) {
            if (link_)
                link_->sendText(event->bytes);
        }
    }
    armTimer();
}

void DeviceLink::tellOfSilence() {
    // The connection that fell silent. While the operator reads the message, it may
    // end and a new one start (a sheet logging in again); the new one is not closed.
    const QPointer<ClientSocket> silent = clientSocket_;
    notice(QStringLiteral(
        "Chyba komunikace! Zařízení přestalo komunikovat! Zkuste se znovu připojit!"));
    conversation_.silenceTold();
    if (silent)
        silent->close();
}

void DeviceLink::takeRules() {
    const LinkTimings& timings = LinkTimings::current();
    ConversationRules rules = conversation_.rules();
    rules.keepAliveMs = timings.keepAliveMs;
    rules.applyWaitMs = timings.applyWaitMs;
    conversation_.setRules(rules);
}

void DeviceLink::armTimer() {
    const std::optional<ConversationTime> next = conversation_.nextDeadline();
    if (!next) {
        timer1_.stop();
        return;
    }
    timer1_.start(int(std::clamp<qint64>(*next - now(), 0, std::numeric_limits<int>::max())));
}

void DeviceLink::tell(const LinkEvent& event) {
    host_.linkEvent(event);
}

void DeviceLink::log(const QString& text, CommEntry entry) {
    tell({.kind = LinkEvent::Kind::Logged, .text = text, .entry = entry});
}

void DeviceLink::notice(const QString& text) {
    tell({.kind = LinkEvent::Kind::Notice, .text = text});
}

void DeviceLink::attemptFailed(AttemptFailure failure) {
    tell({.kind = LinkEvent::Kind::AttemptFailed, .failure = failure});
}

void DeviceLink::sendDocument(const QByteArray& document) {
    takeRules();
    const QByteArray bytes = conversation_.sendDocument(document, now());
    if (link_ && !bytes.isEmpty())
        link_->sendText(bytes);
    armTimer();
}

ApplyOutcome DeviceLink::awaitApplyAnswer() {
    constexpr qint64 StepMs = 100;
    std::optional<ApplyAnswer> answer;
    while (!(answer = conversation_.takeApplyAnswer(now()))) {
        const std::optional<ConversationTime> next = conversation_.nextDeadline();
        processMessages(int(std::clamp<qint64>(next ? *next - now() : StepMs, 0, StepMs)));
    }
    armTimer();
    if (answer->refusalBeside)
        notice(WrongPasswordText);
    return answer->outcome;
}

void DeviceLink::closeConnection(bool release) {
    ClientSocket* socket = clientSocket_;
    if (!socket || !socket->active())
        return;
    socket->close();
    if (release)
        socket->release();
}
