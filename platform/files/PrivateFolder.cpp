/*
 * Creates folders that only their owner can use, and finds one for the program's runtime files.
 * runtime takes the user's XDG runtime folder when it passes the checks, else the generic cache
 * location, and has make create the named subfolder there; make raises Error on failure.
 */
#include "platform/files/PrivateFolder.h"

#include "platform/Error.h"
#include "platform/files/FileFailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace PrivateFolder {

void make(const QString& path) {
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
#ifdef Q_OS_UNIX
    // Each level in turn, so that no parent made on the way is left open to others.
    for (qsizetype slash = absolute.indexOf(u'/', 1);; slash = absolute.indexOf(u'/', slash + 1)) {
        const QString level = slash < 0 ? absolute : absolute.left(slash);
        if (::mkdir(QFile::encodeName(level).constData(), 0700) != 0 && errno != EEXIST)
            throw Error(QStringLiteral("Nelze vytvořit složku %1: %2")
                            .arg(QDir::toNativeSeparators(level), lastFileFailure("mkdir")));
        if (slash < 0)
            break;
    }
    // mkdir also reports EEXIST when a file stands at the name, so the last level must be checked
    // to be a folder.
    if (!QFileInfo(absolute).isDir())
        throw Error(QStringLiteral("Nelze vytvořit složku %1: %2")
                        .arg(QDir::toNativeSeparators(absolute), QString::fromLocal8Bit(
                                                                     std::strerror(ENOTDIR))));
#else
    if (!QDir().mkpath(absolute))
        throw Error(QStringLiteral("Nelze vytvořit složku %1").arg(QDir::toNativeSeparators(absolute)));
#endif
}

QString runtime(const QString& name) {
    QString base;
#ifdef Q_OS_UNIX
    // Only a folder that nobody else can write to or plant names in.
    const QByteArray runtimeDir = qgetenv("XDG_RUNTIME_DIR");
    struct stat status {};
    // lstat looks at the name itself, so a symbolic link is passed over; the folder must be the
    // user's own and carry no group or other permission bits.
    if (runtimeDir.startsWith('/') && ::lstat(runtimeDir.constData(), &status) == 0 &&
        S_ISDIR(status.st_mode) && status.st_uid == ::getuid() && (status.st_mode & 077) == 0)
        base = QFile::decodeName(runtimeDir);
#endif
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString folder = base + u'/' + name;
    make(folder);
    return folder;
}

} // namespace PrivateFolder
