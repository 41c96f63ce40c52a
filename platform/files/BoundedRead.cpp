/*
 * Reads a small file whole, refusing anything but a regular file and stopping once the content
 * passes the bound. Each refusal returns nothing and, through refuse, puts the cause in the
 * caller's string when one is given. On Unix the opened descriptor is checked; elsewhere Qt's file
 * information is asked before opening.
 */
#include "platform/files/BoundedRead.h"

#include "platform/files/FileFailure.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace BoundedRead {

namespace {

std::optional<QByteArray> refuse(QString* why, const QString& cause) {
    if (why)
        *why = cause;
    return std::nullopt;
}

} // namespace

#ifdef Q_OS_UNIX

std::optional<QByteArray> regularFile(const QString& fileName, qint64 maxBytes, QString* why) {
    // Non-blocking, so that opening a FIFO returns at once; it is refused below.
    const int fd = ::open(QFile::encodeName(fileName).constData(),
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return refuse(why, lastFileFailure("open"));
    // Closes the descriptor on every return, refusals included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return refuse(why, lastFileFailure("fstat"));
    if (!S_ISREG(info.st_mode))
        return refuse(why, QStringLiteral("not a regular file"));
    // The size stat gives may be wrong for special file systems: the bound counts
    // what the reads give.
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return refuse(why, lastFileFailure("read"));
        if (got == 0)
            return bytes;
        // Checked before appending, so the buffer never holds more than maxBytes: with maxBytes
        // 100000, a second read of 65536 after 65536 already held makes 131072 and is refused.
        if (bytes.size() + got > maxBytes)
            return refuse(why, QStringLiteral("larger than %1 bytes").arg(maxBytes));
        bytes.append(buffer, got);
    }
}

#else

std::optional<QByteArray> regularFile(const QString& fileName, qint64 maxBytes, QString* why) {
    const QFileInfo info(fileName);
    if (!info.isFile())
        return refuse(why, QStringLiteral("not a regular file"));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(why, file.errorString());
    // One byte past the bound tells a file of exactly maxBytes, which is kept, from a larger one,
    // which is refused.
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes)
        return refuse(why, QStringLiteral("larger than %1 bytes").arg(maxBytes));
    return bytes;
}

#endif

} // namespace BoundedRead
