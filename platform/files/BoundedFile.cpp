#include "platform/files/BoundedFile.h"

#include "platform/Error.h"
#include "platform/files/FileFailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

Error unreadable(const QString& fileName, const QString& cause) {
    return Error(QStringLiteral("Soubor %1 nelze přečíst: %2")
                     .arg(QDir::toNativeSeparators(fileName), cause));
}

const QString NotRegular = QStringLiteral("není to obyčejný soubor.");

QString tooLarge(qint64 maxBytes) {
    return QStringLiteral("je větší než %1 bajtů.").arg(maxBytes);
}

} // namespace

#ifdef Q_OS_UNIX

QByteArray readBoundedRegularFile(const QString& fileName, qint64 maxBytes) {
    // Non-blocking, so that a FIFO without a writer cannot hold the open; what was
    // opened is then looked at, not what the name pointed to a moment before.
    const int fd = ::open(QFile::encodeName(fileName).constData(),
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        throw unreadable(fileName, lastFileFailure("open"));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        throw unreadable(fileName, lastFileFailure("fstat"));
    if (!S_ISREG(status.st_mode))
        throw unreadable(fileName, NotRegular);
    // The size stat gives may be wrong on special file systems (/proc): the bound
    // counts what the reads give.
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw unreadable(fileName, lastFileFailure("read"));
        if (got == 0)
            return bytes;
        if (bytes.size() + got > maxBytes)
            throw unreadable(fileName, tooLarge(maxBytes));
        bytes.append(buffer, got);
    }
}

#else

QByteArray readBoundedRegularFile(const QString& fileName, qint64 maxBytes) {
    if (QFileInfo(fileName).exists() && !QFileInfo(fileName).isFile())
        throw unreadable(fileName, NotRegular);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw unreadable(fileName, file.errorString());
    // One byte more than allowed tells a file that grew while it was read.
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw unreadable(fileName, file.errorString());
    if (bytes.size() > maxBytes)
        throw unreadable(fileName, tooLarge(maxBytes));
    return bytes;
}

#endif

std::optional<QByteArray> readOwnFile(const QString& fileName, qint64 maxBytes) {
    try {
        return readBoundedRegularFile(fileName, maxBytes);
    } catch (const Error&) {
        return std::nullopt;
    }
}
