#include "platform/files/FolderSync.h"

#include "platform/files/FileFailure.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace FolderSync {

#ifdef Q_OS_UNIX

QString sync(const QString& folder) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder the owner may write to but not read cannot be flushed this way; the
    // system writes it back in its own time.
    if (fd < 0)
        return QString();
    QString cause;
    // Some file systems keep folders in a way that has nothing to flush.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP && errno != EROFS)
        cause = lastFileFailure("fsync");
    ::close(fd);
    return cause;
}

#else

QString sync(const QString&) {
    return QString();
}

#endif

} // namespace FolderSync
