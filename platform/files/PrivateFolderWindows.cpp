// Windows: a folder the program makes takes the permissions of the folder it is
// made in; the user's profile folders, where the program keeps its data, are the
// user's alone. There are no mode bits to set.
#include "platform/files/PrivateFolder.h"

#include "platform/Error.h"
#include "platform/files/FileFailure.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <windows.h>

namespace PrivateFolder {

void make(const QString& path) {
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const auto failed = [](const QString& level, const QString& cause) {
        return Error(QStringLiteral("Nelze vytvořit složku %1: %2")
                         .arg(QDir::toNativeSeparators(level), cause));
    };
    // The levels that are missing, outermost first; a drive or a share is never one.
    QStringList missing;
    for (QString level = absolute; !QFileInfo::exists(level);) {
        missing.prepend(level);
        const QString parent = QFileInfo(level).path();
        if (parent == level)
            break;
        level = parent;
    }
    for (const QString& level : std::as_const(missing)) {
        if (!CreateDirectoryW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(level).utf16()),
                              nullptr) &&
            GetLastError() != ERROR_ALREADY_EXISTS)
            throw failed(level, lastFileFailure("CreateDirectory"));
    }
    if (!QFileInfo(absolute).isDir()) {
        SetLastError(ERROR_DIRECTORY);
        throw failed(absolute, lastFileFailure("CreateDirectory"));
    }
}

QString runtime(const QString& name) {
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + u'/' + name;
    make(folder);
    return folder;
}

} // namespace PrivateFolder
