/*
 * Reports a file that exists and whose mode lets its group or others read it; a missing file, or
 * one only its owner can read, yields empty.
 */
#include "platform/files/PrivateFile.h"

#include <QFile>
#include <QFileInfo>

namespace PrivateFile {

QString openToOthers(const QString& fileName) {
    const QFileInfo info(fileName);
    if (info.exists() && (info.permissions() & (QFile::ReadGroup | QFile::ReadOther)))
        return QStringLiteral("can be read by other users; make it readable by its owner only "
                              "(chmod 600 %1)")
            .arg(fileName);
    return QString();
}

} // namespace PrivateFile
