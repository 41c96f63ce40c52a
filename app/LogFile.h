#pragma once

#include "diagnostics/log/DiagnosticLog.h"

#include <QFile>
#include <QObject>
#include <QString>

// Mirrors the program's logs into a file as they happen: every event-log entry and
// every communication line in its stored form (Windows-1250), one a line, appended
// to what the file holds. The logs never hold the password, so neither does the file;
// they do hold the device's configuration, so a file it creates is private (0600).
// The first write that fails is reported once in the event log, and the file is
// written no more.
class LogFile {
public:
    // Raises Error when the file cannot be opened for appending.
    LogFile(DiagnosticLog& log, const QString& fileName);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

private:
    DiagnosticLog& log_;
    QFile file_;
    // As given: the file has no name once a failed write closed it.
    QString name_;
    int listener_ = 0;
    bool failed_ = false;
    // The report of a failed write is queued on it; it goes with the file.
    QObject reporter_;
};
