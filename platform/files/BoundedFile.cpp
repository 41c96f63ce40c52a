#include "platform/files/BoundedFile.h"

#include "platform/Error.h"
#include "platform/files/FileFailure.h"
#include "platform/files/NamedFile.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <windows.h>
#endif

namespace {

Error unreadable(const QString& fileName, const QString& cause) {
    return Error(QStringLiteral("Soubor %1 nelze přečíst: %2")
                     .arg(QDir::toNativeSeparators(fileName), cause));
}

QString tooLarge(qint64 maxBytes) {
    return QStringLiteral("je větší než %1 bajtů.").arg(maxBytes);
}

} // namespace

#ifdef Q_OS_UNIX

QByteArray readBoundedRegularFile(const QString& fileName, qint64 maxBytes, Links links) {
    // Non-blocking, so that a FIFO without a writer cannot hold the open; what was
    // opened is then looked at, not what the name pointed to a moment before.
    const int fd = ::open(QFile::encodeName(fileName).constData(),
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY |
                              (links == Links::Refuse ? O_NOFOLLOW : 0));
    if (fd < 0 && errno == ELOOP && links == Links::Refuse)
        throw unreadable(fileName, NamedFile::linkReason());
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
        throw unreadable(fileName, NamedFile::notRegularReason());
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

QByteArray readBoundedRegularFile(const QString& fileName, qint64 maxBytes, Links links) {
    // Opening never waits here (a pipe without a free end fails at once), and a folder
    // opens too: what was opened is then looked at, not what the name pointed to a
    // moment before. Others may go on writing, renaming or deleting the file.
    const HANDLE handle = CreateFileW(
        reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(fileName).utf16()), GENERIC_READ,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS |
            (links == Links::Refuse ? FILE_FLAG_OPEN_REPARSE_POINT : 0),
        nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw unreadable(fileName, lastFileFailure("CreateFile"));
    struct Closer {
        HANDLE handle;
        ~Closer() { CloseHandle(handle); }
    } closer{handle};
    // A device (CON, NUL, COM1) or a pipe is no file on a disk.
    BY_HANDLE_FILE_INFORMATION information{};
    if (links == Links::Refuse && GetFileInformationByHandle(handle, &information) &&
        (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        throw unreadable(fileName, NamedFile::linkReason());
    if (GetFileType(handle) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(handle, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        throw unreadable(fileName, NamedFile::notRegularReason());
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(handle, buffer, sizeof buffer, &got, nullptr))
            throw unreadable(fileName, lastFileFailure("ReadFile"));
        if (got == 0)
            return bytes;
        if (bytes.size() + qint64(got) > maxBytes)
            throw unreadable(fileName, tooLarge(maxBytes));
        bytes.append(buffer, qsizetype(got));
    }
}

#endif

std::optional<QByteArray> readOwnFile(const QString& fileName, qint64 maxBytes) {
    try {
        return readBoundedRegularFile(fileName, maxBytes);
    } catch (const Error&) {
        return std::nullopt;
    }
}
