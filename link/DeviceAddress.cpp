/*
 * Splits an address the operator typed into host and port, falling back to the default port
 * whenever no valid port follows the host.
 */
#include "link/DeviceAddress.h"

namespace {

// 1 to 65535 in decimal digits, else 0.
quint16 portOf(QStringView text) {
    // Five digits at most keeps toInt from overflowing; a value such as "70000" still gets through
    // here and is refused below.
    if (text.isEmpty() || text.size() > 5)
        return 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return 0;
    }
    const int port = text.toInt();
    return port <= 65535 ? quint16(port) : 0;
}

} // namespace

DeviceAddress ParseDeviceAddress(const QString& text, quint16 defaultPort) {
    const QString address = text.trimmed();
    if (address.startsWith(u'[')) {
        const qsizetype close = address.indexOf(u']');
        if (close > 0) {
            const QString host = address.mid(1, close - 1);
            // "[::1]" gives host "::1" with the default port, and "[::1]:8080" gives port 8080.
            if (close == address.size() - 1)
                return {host, defaultPort};
            if (address[close + 1] == u':')
                if (const quint16 port = portOf(QStringView(address).mid(close + 2)))
                    return {host, port};
        }
        // An unclosed bracket, or one followed by anything but a colon and a valid port, keeps the
        // whole text, brackets included, as the host.
        return {address, defaultPort};
    }
    // More than one colon: an IPv6 address without a port.
    const qsizetype colon = address.indexOf(u':');
    if (colon < 0 || colon != address.lastIndexOf(u':'))
        return {address, defaultPort};
    if (const quint16 port = portOf(QStringView(address).mid(colon + 1)))
        return {address.left(colon), port};
    return {address, defaultPort};
}
