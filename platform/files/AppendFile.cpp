#include "platform/files/AppendFile.h"

#include "platform/files/FileFailure.h"
#include "platform/files/NamedFile.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace AppendFile {

QString open(QFile& file, const QString& fileName, Start start) {
    file.setFileName(fileName);
    const QIODevice::OpenMode mode =
        start == Start::Append ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::WriteOnly;
#ifdef Q_OS_UNIX
    // Never through a link; non-blocking, so that a FIFO cannot hold the open. Emptied
    // only once it is known to be a regular file.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY |
                      (start == Start::Append ? O_APPEND : 0);
    const int fd = ::open(QFile::encodeName(fileName).constData(), flags, 0600);
    if (fd < 0) {
        if (errno == ELOOP)
            return NamedFile::linkReason();
        // A FIFO without a reader, or a folder.
        if (errno == ENXIO || errno == EISDIR)
            return NamedFile::notRegularReason();
        return lastFileFailure("open");
    }
    struct stat status {};
    QString refused;
    if (::fstat(fd, &status) != 0)
        refused = lastFileFailure("fstat");
    else if (!S_ISREG(status.st_mode))
        refused = NamedFile::notRegularReason();
    else if (status.st_uid != ::geteuid())
        refused = NamedFile::foreignOwnerReason();
    else if (start == Start::Empty && ::ftruncate(fd, 0) != 0)
        refused = lastFileFailure("ftruncate");
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        refused = lastFileFailure("fcntl");
    if (!refused.isEmpty()) {
        ::close(fd);
        return refused;
    }
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    return QString();
#else
    // Windows: what stands at the name is looked at first; a pipe or a device there
    // has a name of its own (\\.\pipe\..., CON), which is no regular file either.
    if (const QString refused = NamedFile::refusal(fileName, NamedFile::Kind::File);
        !refused.isEmpty())
        return refused;
    if (!file.open(mode | (start == Start::Empty ? QIODevice::Truncate : QIODevice::NotOpen)))
        return file.errorString();
    return QString();
#endif
}

} // namespace AppendFile
