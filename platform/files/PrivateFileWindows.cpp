// Windows: files have no mode bits; what keeps them from other users is the
// folder they are in. The user's profile folder is the user's alone (with the
// system and the administrators), so a secret kept inside it is private.
#include "platform/files/PrivateFile.h"

#include <QDir>
#include <QFileInfo>

namespace PrivateFile {

QString openToOthers(const QString& fileName) {
    const QFileInfo info(fileName);
    if (!info.exists())
        return QString();
    const QString profile = QDir::cleanPath(QDir::homePath());
    const QString file = QDir::cleanPath(info.canonicalFilePath());
    if (file.startsWith(profile + u'/', Qt::CaseInsensitive))
        return QString();
    return QStringLiteral("is outside the user's profile folder %1, where other users may "
                          "read it; keep it inside that folder")
        .arg(QDir::toNativeSeparators(profile));
}

} // namespace PrivateFile
