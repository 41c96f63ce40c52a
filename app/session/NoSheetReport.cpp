#include "app/session/NoSheetReport.h"

#include <QDir>

QString NoSheetReport::message() const {
    QStringList shownFolders;
    for (const QString& folder : folders)
        shownFolders.append(QDir::toNativeSeparators(folder));
    QString text = QStringLiteral("Pro zařízení typu „%1“ verze „%2“ nebyl nalezen žádný "
                                  "konfigurační list.\n\nListy byly hledány v:\n%3")
                       .arg(type, version, shownFolders.join(u'\n'));
    if (!historyFolder.isEmpty())
        text += QStringLiteral("\n\nPřijatá konfigurace je uložena v historii:\n%1")
                    .arg(QDir::toNativeSeparators(historyFolder));
    if (connected)
        text += QStringLiteral("\n\nSpojení se zařízením bude ukončeno.");
    return text;
}
