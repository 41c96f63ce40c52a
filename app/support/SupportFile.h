#pragma once

#include "sheets/SettingChanges.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

class SecretSettings;
class DiagnosticLog;

// A document "Set" sent during this run, and what became of it.
struct SentDocument {
    QDateTime when; // UTC
    QString outcome;
    QByteArray document; // Windows-1250, as sent
};

// What one file for support holds: enough to see what the program, the device and
// the sheet did in this run, without the password and with the settings that hold
// secrets masked.
struct SupportContents {
    QString version;
    // Where the configuration came from: the device's address and port, or the
    // file it was read from (`port` 0).
    QString device;
    quint16 port;
    const DiagnosticLog& log;
    QByteArray received; // the configuration as received, as stored; empty: none
    std::vector<SentDocument> sent;
    QString sheetFile; // the sheet that matched; empty: none
    std::vector<SettingChange> changes;
    // Masked wherever the device's login line would show it.
    QByteArray password;
    // Which settings the configurations, the changes and the log entries mask.
    const SecretSettings& secrets;
};

// The support file: UTF-8 text in sections, each headed by "== NAME ==", so that it
// reads in any editor and a ticket system shows it inline; no archive tool needed.
QByteArray SupportFileText(const SupportContents& contents);

// Writes it whole; raises Error naming the file and the cause.
void WriteSupportFile(const QString& file, const SupportContents& contents);
