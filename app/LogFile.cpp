#include "app/LogFile.h"

#include "platform/Error.h"
#include "platform/Win1250.h"
#include "platform/files/AppendFile.h"

LogFile::LogFile(DiagnosticLog& log, const QString& fileName) : log_(log), name_(fileName) {
    if (const QString cause = AppendFile::open(file_, fileName, AppendFile::Start::Append);
        !cause.isEmpty())
        throw Error(QStringLiteral("Cannot open the log file %1: %2").arg(fileName, cause));
    listener_ = log_.addListener([this](const DiagnosticLog::Record& record) {
        if (failed_)
            return;
        // A line written at once survives a crash of the program.
        if (file_.write(record.text + '\n') == record.text.size() + 1 && file_.flush())
            return;
        failed_ = true;
        // The log does not tell its listeners of an entry made while it tells them of
        // one: the report waits for the next turn of the message loop.
        QMetaObject::invokeMethod(
            &reporter_,
            [this, cause = file_.errorString()] {
                log_.LogError(Win1250::fromWide(
                    QStringLiteral("Nelze zapisovat do souboru logu %1: %2. Dalsi zaznamy se do "
                                   "nej neukladaji.")
                        .arg(name_, cause)));
            },
            Qt::QueuedConnection);
    });
}

LogFile::~LogFile() {
    log_.removeListener(listener_);
}
