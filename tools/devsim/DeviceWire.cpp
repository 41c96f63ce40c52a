/*
 * Cuts the bytes a client sends into messages, sorts each message by kind, names a kind for
 * reports, ends a socket with a reset, and binds a server to loopback addresses only. These are
 * free functions that keep no state of their own between calls.
 */
#include "tools/devsim/DeviceWire.h"

#include <QHostAddress>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace DeviceWire {

// A message ends at its first CR. An apply ("<XML" that is not the empty "<XML/>") may hold CRs
// inside its document, so the search starts at "</XML>". It returns the length including the CR,
// or -1 while the message is incomplete. For example, "?\r<XML/>\r" gives 2.
qsizetype messageEnd(const QByteArray& input) {
    qsizetype searchFrom = 0;
    if (input.startsWith("<XML") && !input.startsWith("<XML/>")) {
        searchFrom = input.indexOf("</XML>");
        if (searchFrom < 0)
            return -1;
    }
    const qsizetype cr = input.indexOf('\r', searchFrom);
    return cr < 0 ? -1 : cr + 1;
}

// Before login, any message counts as the login line, even "?". "<XML/>" is tested before the
// "<XML" prefix, or a configuration request would be taken for an apply.
MessageKind kindOf(const QByteArray& message, bool loggedIn) {
    if (!loggedIn)
        return MessageKind::Login;
    if (message == "<XML/>")
        return MessageKind::ConfigurationRequest;
    if (message == "?")
        return MessageKind::KeepAlive;
    if (message.startsWith("<XML"))
        return MessageKind::Apply;
    return MessageKind::Other;
}

const char* describe(MessageKind kind) {
    switch (kind) {
    case MessageKind::Login:
        return "the login line";
    case MessageKind::ConfigurationRequest:
        return "the configuration request";
    case MessageKind::KeepAlive:
        return "a keep-alive";
    case MessageKind::Apply:
        return "an apply";
    case MessageKind::Other:
        break;
    }
    return "an unknown command";
}

// SO_LINGER switched on with a zero timeout makes the close abortive, so the peer sees RST rather
// than FIN. Without a descriptor, the function only aborts.
void reset(QTcpSocket& socket) {
    const qintptr descriptor = socket.socketDescriptor();
    if (descriptor >= 0) {
        const linger abortive{1, 0};
#ifdef Q_OS_WIN
        ::setsockopt(static_cast<SOCKET>(descriptor), SOL_SOCKET, SO_LINGER,
                     reinterpret_cast<const char*>(&abortive), sizeof abortive);
#else
        ::setsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_LINGER, &abortive,
                     sizeof abortive);
#endif
    }
    socket.abort();
}

// A non-loopback address is refused before anything is bound, and the reason goes into error.
bool listenOnLoopback(QTcpServer& server, const QHostAddress& address, quint16 port,
                      QString& error) {
    if (!address.isLoopback()) {
        error = QStringLiteral("the simulator listens on loopback addresses only");
        return false;
    }
    if (!server.listen(address, port)) {
        error = server.errorString();
        return false;
    }
    return true;
}

} // namespace DeviceWire
