#pragma once

#include "link/ApplyOutcome.h"
#include "link/ClientSocket.h"
#include "link/DeviceProtocol.h"
#include "link/LinkHost.h"
#include "link/LinkSignals.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class ConfigurationHistory;
class SessionRecording;

// The device link of a session: the connect procedure, the socket's event
// handlers with the receive handler that acts on what the protocol core
// (DeviceProtocol) makes of the device's bytes, the keep-alive and the cancel of the
// wait dialog. It reaches the rest of the application only through its LinkHost: the
// two texts the operator typed, and the events it tells (LinkEvent). Everything runs on
// the GUI thread; every handler tolerates being entered while another one is suspended
// in a nested loop.
class DeviceLink : public QObject {
    Q_OBJECT

public:
    static constexpr quint16 DefaultPort = DeviceProtocol::DefaultPort;
    // A device that sends more than this without completing a line or a block is
    // dropped.
    static constexpr qsizetype MaxPendingInput = DeviceProtocol::MaxPendingInput;
    // What one call of the receive handler handles at most before the message loop
    // gets a turn: lines (a configuration block counts as one), or milliseconds.
    static constexpr int LinesPerSlice = 5000;
    static constexpr int SliceMs = 20;
    // Where each received configuration is stored, in the working directory.
    static constexpr const char* StoredConfigurationFile = "temp.xm~";

    explicit DeviceLink(LinkHost& host, QObject* parent = nullptr);
    ~DeviceLink() override;

    // The port bConnectClick connects to (the command line may change it).
    void setPort(quint16 port) { port_ = port; }
    quint16 port() const { return port_; }

    LinkSignals& linkSignals() { return signals_; }
    // Where each configuration received is kept as well; none by default.
    void setHistory(ConfigurationHistory* history) { history_ = history; }
    // Where every byte of the device connections is recorded as well, from the next
    // connection attempt on; none by default. A connection in progress stops being
    // recorded at once when the recording is taken away or replaced.
    void setRecording(SessionRecording* recording);
    // ClientSocket: the socket of the latest attempt, or null.
    ClientSocket* clientSocket() const { return clientSocket_; }
    // Link: the connection the keep-alive and ApplySettings send through, or null.
    ClientSocket* link() const { return link_; }
    // Link is set and its connection is up. A failed attempt, an error or "Zrušit" can
    // leave Link pointing at a socket that no longer connects anything.
    bool connected() const { return link_ && link_->active(); }
    // Whether the last attempt's connection was ended because the device sent more than
    // the link takes without a line end or the end of its configuration.
    bool droppedOverlongInput() const { return droppedOverlongInput_; }
    bool keepAliveRunning() const { return timer1_.isActive(); }

    // True while "Set" runs: a configuration block that arrives then is not the
    // configuration the operator is editing, and is not loaded. Every connection
    // attempt clears it.
    bool applyInProgress() const { return applyInProgress_; }
    void setApplyInProgress(bool inProgress) { applyInProgress_ = inProgress; }

    // Sends "Set"'s document (the device document's text in the code page) through
    // Link; nothing when there is no connection. awaitApplyAnswer then waits for what
    // the device says to it.
    void sendDocument(const QByteArray& document);
    // Waits, keeping the message loop running, until the device answers the document
    // sent last, the connection it went out on ends (its answer never reaches a later
    // connection) or the apply wait's time is up. An answer that came before the end
    // still counts; when several are pending, the first in the order of ApplyOutcome
    // is taken and consumed. A password refused meanwhile is the answer WrongPassword,
    // and the link leaves telling the operator to whoever awaits it.
    ApplyOutcome awaitApplyAnswer();
    // Closes an open connection (which runs the disconnection handling); `release`
    // also lets the socket go, as closing the program does.
    void closeConnection(bool release);

    // "Připojit", and the reconnection after an apply: connects and waits for the link.
    void bConnectClick();
    // "Zrušit" of the wait dialog.
    void CancelConnect();

    void ClientSocketConnecting(ClientSocket& socket);
    void ClientSocketConnect(ClientSocket& socket);
    void ClientSocketDisconnect(ClientSocket& socket);
    void ClientSocketError(ClientSocket& socket, int& errorCode);
    void ClientSocketRead(ClientSocket& socket);
    // The receive handler stopped after a slice, with lines left for a later turn
    // of the message loop.
    bool linesLeftForLater() const { return linesLeftForLater_; }
    void Timer1Timer();

    // The operator's text for a socket error code.
    static QString socketErrorText(int errorCode);

private:
    void tell(const LinkEvent& event);
    void log(const QString& text, CommEntry entry = CommEntry::LinkEvent);
    void notice(const QString& text);
    void attemptFailed(AttemptFailure failure);
    void waitForConnection();
    bool takeReceived(ClientSocket& socket);
    void handleEvent(ClientSocket& socket, const DeviceEvent& event);
    void takeConfiguration(ClientSocket& socket, const QByteArray& stored);
    void storeConfiguration(const QByteArray& text);
    void dropOverlongInput(ClientSocket& socket, bool unfinishedBlock);
    void handleWrongPassword();

    LinkHost& host_;
    ConfigurationHistory* history_ = nullptr;
    SessionRecording* recording_ = nullptr;
    // The recording the current attempt writes to: recording_ as it was at its start.
    SessionRecording* attemptRecording_ = nullptr;
    LinkSignals signals_;
    QPointer<ClientSocket> clientSocket_;
    QPointer<ClientSocket> link_;
    QTimer timer1_;
    bool linesLeftForLater_ = false;
    bool applyInProgress_ = false;
    // awaitApplyAnswer runs.
    bool awaitingAnswer_ = false;
    // The connection the last document went out on.
    QPointer<ClientSocket> documentLink_;
    // RxBuffer, and what it means.
    DeviceProtocol protocol_;
    quint16 port_ = DefaultPort;
    bool keepAliveMessageOpen_ = false;
    bool droppedOverlongInput_ = false;
    // The last copy to temp.xm~ failed, and the log said so.
    bool storedCopyFailing_ = false;
};
