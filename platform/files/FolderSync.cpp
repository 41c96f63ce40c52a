#include "platform/files/FolderSync.h"

#include "platform/files/FileFailure.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#else
#include <QDir>
#include <windows.h>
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

QString sync(const QString& folder) {
    // A folder is flushed through a handle on the folder itself, which only backup
    // semantics open, and only for writing.
    const HANDLE handle = CreateFileW(
        reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(folder).utf16()), GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // A folder that cannot be opened so is written back by the system in its own time.
    if (handle == INVALID_HANDLE_VALUE)
        return QString();
    QString cause;
    if (!FlushFileBuffers(handle)) {
        // File systems that keep nothing to flush for a folder (FAT, network shares)
        // refuse the call.
        const DWORD error = GetLastError();
        if (error != ERROR_INVALID_FUNCTION && error != ERROR_ACCESS_DENIED &&
            error != ERROR_NOT_SUPPORTED && error != ERROR_WRITE_PROTECT)
            cause = lastFileFailure("FlushFileBuffers");
    }
    CloseHandle(handle);
    return cause;
}

#endif

} // namespace FolderSync
