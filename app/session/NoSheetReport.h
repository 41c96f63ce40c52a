#pragma once

#include <QString>
#include <QStringList>

// A device's configuration came and no sheet matches it: which device it was, where
// sheets were looked for, and where the configuration is kept.
struct NoSheetReport {
    QString type;
    QString version;
    // The folders looked in (or the one sheet file the command line named).
    QStringList folders;
    // The history folder that keeps the configuration; empty when none does.
    QString historyFolder;
    // The configuration came over a connection (not from a file).
    bool connected = false;

    // What the operator is asked, in Czech: the facts, and whether to open the settings
    // editor (without it, a connection ends).
    QString message() const;
    // The caption of that question.
    static QString caption() { return QStringLiteral("Konfigurační list chybí"); }
};
