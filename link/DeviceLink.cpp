#include "link/DeviceLink.h"

#include "link/DeviceAddress.h"
#include "link/LinkHost.h"
#include "link/LinkTimings.h"
#include "link/SessionRecording.h"
#include "link/SocketErrorCodes.h"
#include "platform/EntryGuard.h"
#include "platform/Error.h"
#include "platform/Win1250.h"

#include <QElapsedTimer>
#include <QScopedValueRollback>

namespace {

// The device refused the password the connection logged in with.
const QString WrongPasswordText = QStringLiteral("Chybné heslo!");

} // namespace

DeviceLink::DeviceLink(LinkHost& host, QObject* parent) : QObject(parent), host_(host) {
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

    applyInProgress_ = false;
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
        timer1_.stop();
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
    timer1_.start(LinkTimings::current().keepAliveMs);
    protocol_.clear();
    signals_.hConnected.set();
    log(QStringLiteral("Connect"));
    tell({LinkEvent::Kind::Connected});
}

void DeviceLink::ClientSocketDisconnect(ClientSocket& socket) {
    if (attemptRecording_)
        attemptRecording_->disconnected(socket.closedHere());
    tell({LinkEvent::Kind::ConnectionEnding});
    tell({LinkEvent::Kind::WindowsBack});
    timer1_.stop();
    // A rejected password is told to the operator apart; the sheet learns nothing.
    if (!signals_.hWrongPassword.test())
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

void DeviceLink::handleWrongPassword() {
    tell({LinkEvent::Kind::WindowsBack});
    signals_.hWrongPassword.set();
    // The disconnection handling runs inside close and consumes hWrongPassword. When
    // there was nothing to close (a second "E >" behind the first), no later
    // disconnection may take the mark for its own.
    if (clientSocket_)
        clientSocket_->close();
    signals_.hWrongPassword.reset();
    // "Set" waiting for the device's answer takes the refusal as that answer and tells
    // the operator itself: one message for one refusal.
    if (awaitingAnswer_)
        signals_.hWrongPassword.set();
    else
        notice(WrongPasswordText);
    tell({LinkEvent::Kind::MainWindowBack});
    attemptFailed(AttemptFailure::WrongPassword);
}

void DeviceLink::Timer1Timer() {
    // One keep-alive message at a time: ticks while it is open change nothing.
    if (keepAliveMessageOpen_)
        return;
    if (!signals_.hDataReceived.test()) {
        // The connection that fell silent. While the operator reads the message, it may
        // end and a new one start (a sheet logging in again); the new one is not closed.
        const QPointer<ClientSocket> silent = clientSocket_;
        {
            QScopedValueRollback messageOpen(keepAliveMessageOpen_, true);
            notice(QStringLiteral(
                "Chyba komunikace! Zařízení přestalo komunikovat! Zkuste se znovu připojit!"));
        }
        if (silent)
            silent->close();
        return;
    }
    if (link_)
        link_->sendText(DeviceProtocol::KeepAlive);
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
    // Only what the device says about this document answers it: a confirmation that
    // came late for an earlier one, or unasked, would report this one applied unread.
    signals_.hReconfigured.reset();
    signals_.hPartiallyApplied.reset();
    signals_.hWrongPassword.reset();
    documentLink_ = link_;
    if (link_)
        link_->sendText(DeviceProtocol::documentLine(document));
}

ApplyOutcome DeviceLink::awaitApplyAnswer() {
    const QPointer<ClientSocket> connection = documentLink_;
    const QScopedValueRollback awaiting(awaitingAnswer_, true);
    // A device that closes without answering cannot answer any more: not confirmed, at
    // once, rather than a message that comes over the next session.
    const int answer = waitForAny(
        {&signals_.hReconfigured, &signals_.hPartiallyApplied, &signals_.hWrongPassword},
        LinkTimings::current().applyWaitMs,
        [connection] { return !connection || !connection->active(); });
    constexpr ApplyOutcome Answers[] = {ApplyOutcome::Applied, ApplyOutcome::PartlyApplied,
                                        ApplyOutcome::WrongPassword};
    const ApplyOutcome outcome = answer == WaitTimedOut ? ApplyOutcome::NotConfirmed : Answers[answer];
    // A refusal that came beside a confirmation (one read may carry both): the device
    // took the document, so the confirmation is the answer, and the refusal is told as
    // a refused login is. No mark stays for the next connection to mistake for its own.
    if (outcome != ApplyOutcome::WrongPassword && signals_.hWrongPassword.test())
        notice(WrongPasswordText);
    return outcome;
}

void DeviceLink::closeConnection(bool release) {
    ClientSocket* socket = clientSocket_;
    if (!socket || !socket->active())
        return;
    socket->close();
    if (release)
        socket->release();
}
