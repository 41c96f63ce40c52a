/*
 * Builds the ordered list of sheet directories and lists the "*.xml" entries of one directory.
 * firstCandidates stops at the first directory that has any entry, so later directories are not
 * read while an earlier one holds a candidate.
 */
#include "sheets/SheetDirectories.h"

#include <QDir>
#include <QStandardPaths>

namespace SheetDirectories {

QStringList standard(const QString& programDirectory) {
    const QDir program(programDirectory);
    QStringList directories{program.path(),
                            QDir::cleanPath(program.filePath(QStringLiteral("../share/konfidor/sheets")))};
    // When Qt finds no writable data location this is empty, and then only the two
    // program-relative directories are searched.
    const QString userData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!userData.isEmpty())
        directories.append(QDir(userData).filePath(QStringLiteral("konfidor/sheets")));
    return directories;
}

QFileInfoList candidates(const QString& directory) {
    // Hidden and system entries are listed too, and sorting by name with letter case ignored fixes
    // the order whatever the file system returns.
    return QDir(directory).entryInfoList({QStringLiteral("*.xml")},
                                         QDir::AllEntries | QDir::Hidden | QDir::System |
                                             QDir::NoDotAndDotDot,
                                         QDir::Name | QDir::IgnoreCase);
}

QFileInfoList firstCandidates(const QStringList& directories) {
    for (const QString& directory : directories) {
        if (QFileInfoList found = candidates(directory); !found.isEmpty())
            return found;
    }
    return {};
}

} // namespace SheetDirectories
