#include "platform/files/NamedFile.h"

#include <QFileInfo>

namespace NamedFile {

QString linkReason() {
    return QStringLiteral("je to symbolický odkaz.");
}

QString notRegularReason() {
    return QStringLiteral("není to obyčejný soubor.");
}

QString notFolderReason() {
    return QStringLiteral("není to složka.");
}

QString foreignOwnerReason() {
    return QStringLiteral("patří jinému uživateli.");
}

QString refusal(const QString& name, Kind kind) {
    const QFileInfo info(name);
    if (kind == Kind::Folder)
        return info.exists() && !info.isDir() ? notFolderReason() : QString();
    // A junction is Windows' link to a folder.
    if (info.isSymbolicLink() || info.isJunction())
        return linkReason();
    // A FIFO, a socket or a device is neither a file nor a folder to QFileInfo.
    if (info.exists() && !info.isFile())
        return notRegularReason();
    return QString();
}

} // namespace NamedFile
