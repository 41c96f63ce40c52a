/*
 * Turns a Qt socket error into the Windows Sockets number that the program reports, so the same
 * code appears on every platform. On Windows, the static_asserts check each named constant and
 * each literal against winsock's own names at compile time. On other platforms the same numbers
 * are returned without that check.
 */
#include "link/SocketErrorCodes.h"

#ifdef Q_OS_WIN
#include <winsock2.h>

// These numbers are the system's own there; the messages stay the program's.
static_assert(SocketErrorCodes::TimedOut == WSAETIMEDOUT);
static_assert(SocketErrorCodes::ConnectionRefused == WSAECONNREFUSED);
static_assert(SocketErrorCodes::HostNotFound == WSAHOST_NOT_FOUND);
static_assert(10013 == WSAEACCES && 10055 == WSAENOBUFS && 10040 == WSAEMSGSIZE &&
              10050 == WSAENETDOWN && 10048 == WSAEADDRINUSE && 10049 == WSAEADDRNOTAVAIL &&
              10045 == WSAEOPNOTSUPP && 10036 == WSAEINPROGRESS && 10035 == WSAEWOULDBLOCK &&
              10054 == WSAECONNRESET && 10022 == WSAEINVAL);
#endif

namespace SocketErrorCodes {

int fromQt(QAbstractSocket::SocketError error) {
    switch (error) {
    // Each proxy error is folded into the direct error it resembles.
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionRefusedError:
        return ConnectionRefused;
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::ProxyNotFoundError:
        return HostNotFound;
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
        return TimedOut;
    // Access, proxy authentication and proxy protocol errors all become 10013, which the assert
    // ties to WSAEACCES.
    case QAbstractSocket::SocketAccessError:
    case QAbstractSocket::ProxyAuthenticationRequiredError:
    case QAbstractSocket::ProxyProtocolError:
        return 10013;
    case QAbstractSocket::SocketResourceError:
        return 10055;
    case QAbstractSocket::DatagramTooLargeError:
        return 10040;
    case QAbstractSocket::NetworkError:
        return 10050;
    case QAbstractSocket::AddressInUseError:
        return 10048;
    case QAbstractSocket::SocketAddressNotAvailableError:
        return 10049;
    case QAbstractSocket::UnsupportedSocketOperationError:
        return 10045;
    case QAbstractSocket::UnfinishedSocketOperationError:
        return 10036;
    // A temporary error becomes 10035, which the assert ties to WSAEWOULDBLOCK.
    case QAbstractSocket::TemporaryError:
        return 10035;
    case QAbstractSocket::RemoteHostClosedError:
    case QAbstractSocket::ProxyConnectionClosedError:
        return 10054;
    // Every other error, UnknownSocketError among them, gives 10022, the number the assert ties to
    // WSAEINVAL.
    default:
        return 10022;
    }
}

} // namespace SocketErrorCodes
