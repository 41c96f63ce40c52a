#include "platform/files/BoundedFile.h"

#include "platform/Error.h"
#include "platform/files/FileFailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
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

} // namespace

QByteArray readBoundedRegularFile(const QString& fileName, qint64 maxBytes) {
    QFile file;
#ifdef Q_OS_UNIX
    // Non-blocking, so that a FIFO without a writer cannot hold the open; what was
    // opened is then looked at, not what the name pointed to a moment before.
    const int fd =
        ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw unreadable(fileName, lastFileFailure("open"));
    struct stat status {};
    const bool known = ::fstat(fd, &status) == 0;
    if (!known || !S_ISREG(status.st_mode)) {
        const QString cause = known ? NotRegular : lastFileFailure("fstat");
        ::close(fd);
        throw unreadable(fileName, cause);
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw unreadable(fileName, file.errorString());
    }
#else
    if (QFileInfo(fileName).exists() && !QFileInfo(fileName).isFile())
        throw unreadable(fileName, NotRegular);
    file.setFileName(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw unreadable(fileName, file.errorString());
#endif
    const QString tooLarge = QStringLiteral("je větší než %1 bajtů.").arg(maxBytes);
    if (file.size() > maxBytes)
        throw unreadable(fileName, tooLarge);
    // One byte more than allowed tells a file that grew while it was read.
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw unreadable(fileName, file.errorString());
    if (bytes.size() > maxBytes)
        throw unreadable(fileName, tooLarge);
    return bytes;
}
