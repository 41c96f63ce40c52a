#pragma once

#include <QString>
#include <QtGlobal>

// Where a device listens, as the operator types it into the address field: a host
// alone (the device's usual port), HOST:PORT, or [IPv6]:PORT. A text that names no
// valid port is taken whole as the host, so the connection fails as for any host
// that does not resolve, and says so.
struct DeviceAddress {
    QString host;
    quint16 port;
};

DeviceAddress ParseDeviceAddress(const QString& text, quint16 defaultPort);
