// The receive handler: feeds the device's bytes to the protocol core and acts on the
// lines and configuration blocks it cuts from them.
#include "link/ConfigurationHistory.h"
#include "link/DeviceLink.h"
#include "link/LinkHost.h"
#include "link/SessionRecording.h"
#include "platform/Error.h"
#include "platform/Win1250.h"
#include "platform/files/WholeFile.h"

#include <QElapsedTimer>
#include <utility>

// A copy for support and sheet authors; the program itself never reads it back, so
// a working folder that takes nothing (read-only, full, another user's file at the
// name) costs one line in the communication log while it lasts, and nothing else.
void DeviceLink::storeConfiguration(const QByteArray& text) {
    try {
        WholeFile::write(QString::fromLatin1(StoredConfigurationFile), text);
        storedCopyFailing_ = false;
    } catch (const Error& e) {
        if (std::exchange(storedCopyFailing_, true))
            return;
        log(e.message() + QStringLiteral(" (kopie konfigurace; program pracuje s "
                                         "konfigurací v paměti)"));
    }
}

void DeviceLink::ClientSocketRead(ClientSocket& socket) {
    // A device may send lines faster than they are handled. After a slice of them
    // the rest waits for the next turn of the message loop, so that the windows
    // keep answering; the socket brings this handler back before its other events.
    QElapsedTimer slice;
    slice.start();
    int handled = 0;
    // Nested calls (from modal windows that LoadSheet or a message opens) consume the
    // same input, so the core looks at what is pending afresh for every event.
    for (;;) {
        if (protocol_.holdsLineEnd() && (++handled > LinesPerSlice || slice.elapsed() >= SliceMs)) {
            linesLeftForLater_ = true;
            socket.readAgainSoon();
            return;
        }
        const std::optional<DeviceEvent> event = protocol_.nextEvent();
        if (!event) {
            // New bytes only once the old ones are handled: a device that sends faster
            // waits in the socket, held back by TCP, and not in the program's memory.
            if (!takeReceived(socket))
                break;
            continue;
        }
        handleEvent(socket, *event);
    }
    linesLeftForLater_ = false;
}

// What the socket holds, logged and handed to the protocol core; false when nothing
// new has come.
bool DeviceLink::takeReceived(ClientSocket& socket) {
    if (socket.receiveLength() == 0)
        return false;
    log(QStringLiteral("Receive ") + QString::number(socket.receiveLength()), CommEntry::Received);
    signals_.hDataReceived.set();
    const QByteArray bytes = socket.receiveText();
    if (attemptRecording_)
        attemptRecording_->received(bytes);
    protocol_.receive(bytes);
    return true;
}

void DeviceLink::handleEvent(ClientSocket& socket, const DeviceEvent& event) {
    using Kind = DeviceEvent::Kind;
    if (event.kind == Kind::OverlongLine || event.kind == Kind::OverlongBlock)
        return dropOverlongInput(socket, event.kind == Kind::OverlongBlock);
    log(Win1250::toWide(event.bytes), CommEntry::Received);
    switch (event.kind) {
    case Kind::PasswordPrompt:
        socket.sendText(DeviceProtocol::loginLine(Win1250::fromWide(host_.passwordText())));
        break;
    case Kind::LoggedIn:
        socket.sendText(DeviceProtocol::ConfigurationRequest);
        break;
    case Kind::WrongPassword:
        handleWrongPassword();
        break;
    case Kind::Reconfigured:
        signals_.hReconfigured.set();
        break;
    case Kind::PartlyApplied:
        signals_.hPartiallyApplied.set();
        break;
    case Kind::Configuration:
        takeConfiguration(socket, event.bytes);
        break;
    case Kind::TextLine:
    case Kind::StrayBlockEnd:
    case Kind::OverlongLine:
    case Kind::OverlongBlock:
        break;
    }
}

void DeviceLink::takeConfiguration(ClientSocket& socket, const QByteArray& stored) {
    // An apply is waiting for the device's confirmation: a block now is not the
    // configuration the operator is editing.
    if (applyInProgress_)
        return;
    // The history first: it keeps what came even when the working folder takes nothing.
    if (history_)
        history_->keepReceived(stored, host_.addressText());
    storeConfiguration(stored);
    try {
        tell({.kind = LinkEvent::Kind::ConfigurationReceived, .bytes = stored});
    } catch (...) {
        // Nothing usable came of this connection: it must not stay open behind a wait
        // that never ends. The failure itself goes on to the error box.
        if (socket.active())
            tell({.kind = LinkEvent::Kind::ConfigurationFailed,
                  .endConnection = [&socket] { socket.close(); }});
        throw;
    }
    // Sent only once LoadSheet has returned; by then the connection may be gone, and
    // then nothing is sent.
    socket.sendText(DeviceProtocol::KeepAlive);
}

// A device that keeps sending without ever completing a line or a block. What it
// left unfinished is named: a configuration block begun but not ended, or a line.
void DeviceLink::dropOverlongInput(ClientSocket& socket, bool unfinishedBlock) {
    droppedOverlongInput_ = true;
    const QString logText =
        unfinishedBlock ? QStringLiteral("Chyba komunikace - Konfigurace zařízení přesáhla %1 "
                                         "bajtů bez konce bloku </XML>, data byla zahozena.")
                        : QStringLiteral("Chyba komunikace - Přijato více než %1 bajtů bez konce "
                                         "řádku, data byla zahozena.");
    log(logText.arg(MaxPendingInput));
    socket.close();
    notice(unfinishedBlock
                         ? QStringLiteral("Chyba komunikace! Zařízení poslalo příliš velkou nebo "
                                          "neukončenou konfiguraci. Spojení bylo ukončeno.")
                         : QStringLiteral("Chyba komunikace! Zařízení posílá příliš mnoho dat "
                                          "bez konce řádku. Spojení bylo ukončeno."));
}
