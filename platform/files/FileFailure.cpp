/*
 * Turns errno into the system's message, or names the call when errno is zero.
 */
#include "platform/files/FileFailure.h"

#include <cerrno>
#include <cstring>

QString lastFileFailure(const char* call) {
    const int error = errno;
    if (error == 0)
        return QStringLiteral("%1 failed").arg(QLatin1String(call));
    return QString::fromLocal8Bit(std::strerror(error));
}
