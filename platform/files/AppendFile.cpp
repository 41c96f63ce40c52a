#include "platform/files/AppendFile.h"

#include "platform/files/FileFailure.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace AppendFile {

QString open(QFile& file, const QString& fileName, Start start) {
    file.setFileName(fileName);
    const QIODevice::OpenMode mode =
        start == Start::Append ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::WriteOnly;
#ifdef Q_OS_UNIX
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (start == Start::Append ? O_APPEND : O_TRUNC);
    const int fd = ::open(QFile::encodeName(fileName).constData(), flags, 0600);
    if (fd < 0)
        return lastFileFailure("open");
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    return QString();
#else
    if (!file.open(mode | (start == Start::Empty ? QIODevice::Truncate : QIODevice::NotOpen)))
        return file.errorString();
    return QString();
#endif
}

} // namespace AppendFile
