/*
 * Builds the support file as UTF-8 text: a title, then the sections Program, Log, Communication,
 * the received configuration, the sent documents, the sheet and the changes, in that order. Texts
 * from the logs and devices are Windows-1250; they are decoded, their line ends are made "\n", and
 * then they are masked through the SecretSettings. In communication lines the password is masked
 * as well. WriteSupportFile writes the assembled bytes whole.
 */
#include "app/support/SupportFile.h"

#include "diagnostics/log/DiagnosticLog.h"
#include "diagnostics/log/LogEntryFormat.h"
#include "platform/xml/SecretSettings.h"
#include "link/SessionRecording.h"
#include "platform/Error.h"
#include "platform/Win1250.h"
#include "platform/files/BoundedFile.h"
#include "platform/files/WholeFile.h"
#include "sheets/SettingChanges.h"

#include <QStringDecoder>
#include <QSysInfo>
#include <QtGlobal>

namespace {

// A section's bytes are Windows-1250 text from the logs or the devices.
void section(QByteArray& out, const char* title, const QString& body) {
    out += "\n== ";
    out += title;
    out += " ==\n";
    out += body.toUtf8();
    // A body that already ends in a line end gets no other, so one blank line, made with the next
    // "\n== ", separates the sections.
    if (!body.endsWith(u'\n'))
        out += '\n';
}

QString lines(const QByteArray& win1250) {
    QString text = Win1250::toWide(win1250);
    // CRLF is handled first, then a lone CR: in the other order, each "\r\n" would become two line
    // ends.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// A sheet file is UTF-8 or Windows-1250, as its author saved it.
QString fileText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    // Bytes that are not valid UTF-8 are read as Windows-1250 instead; valid UTF-8 keeps its line
    // ends as they are.
    return utf8.hasError() ? lines(bytes) : text;
}

// What left the log before the file was written, when anything did.
QString droppedLine(qsizetype entries) {
    // Empty when nothing was dropped, so the section starts with the first entry.
    return entries > 0 ? lines(LogEntryFormat::droppedNotice(entries)) + u'\n' : QString();
}

QString optional(const std::optional<QString>& value) {
    // A missing value shows as (chybí), unlike an empty value, which shows as "".
    return value ? u'"' + *value + u'"' : QStringLiteral("(chybí)");
}

QString deviceLine(const SupportContents& contents) {
    // An empty device means no source; port 0 marks a configuration file rather than a device.
    if (contents.device.isEmpty())
        return QStringLiteral("Zařízení: (žádné)");
    if (contents.port == 0)
        return QStringLiteral("Konfigurace ze souboru: %1").arg(contents.device);
    return QStringLiteral("Zařízení: %1, port %2").arg(contents.device).arg(contents.port);
}

} // namespace

QByteArray SupportFileText(const SupportContents& contents) {
    QByteArray out = "Konfidor: podklady pro podporu\n";

    section(out, "Program",
            QStringLiteral("konfidor %1\nQt %2\nSystém: %3 (%4, %5)\nVytvořeno: %6\n%7\n")
                .arg(contents.version, QString::fromLatin1(qVersion()),
                     QSysInfo::prettyProductName(), QSysInfo::kernelVersion(),
                     QSysInfo::currentCpuArchitecture(),
                     QDateTime::currentDateTimeUtc().toString(Qt::ISODate), deviceLine(contents)));
    const SecretSettings& secrets = contents.secrets;

    // As the log page shows the entries, errors marked; the log holds the newest only.
    QString events = droppedLine(contents.log.eventsDropped());
    for (qsizetype i = 0; i < contents.log.eventCount(); ++i) {
        const QByteArray entry = contents.log.eventEntry(i);
        // Entries that start with the error marker get "CHYBA " in front; the text is the shown
        // form of the entry, decoded and masked.
        events += (entry.startsWith(LogEntryFormat::kErrorMarker) ? QStringLiteral("CHYBA ")
                                                                  : QString()) +
                  secrets.maskedXml(lines(LogEntryFormat::entryLook(entry).shownText)) + u'\n';
    }
    section(out, "Log", events);

    // The login line is the device's password prompt answered: "S" and the password.
    QString trace = droppedLine(contents.log.communicationDropped());
    for (qsizetype i = 0; i < contents.log.communicationCount(); ++i) {
        QByteArray line = contents.log.communicationLine(i).text;
        // Only what follows the first " - " is masked for the password, so the line's prefix stays
        // as logged; with an empty password this step is skipped.
        const qsizetype dash = line.indexOf(" - ");
        if (dash >= 0 && !contents.password.isEmpty())
            line = line.left(dash + 3) +
                   SessionRecording::masked(line.mid(dash + 3), contents.password);
        trace += secrets.maskedXml(lines(line)) + u'\n';
    }
    section(out, "Communication", trace);

    section(out, "Konfigurace ze zařízení",
            contents.received.isEmpty() ? QStringLiteral("(žádná)")
                                        : secrets.maskedXml(lines(contents.received)));

    QString sent;
    // Each sent document gets a header with its UTC time and its outcome, then the masked
    // document.
    for (const SentDocument& document : contents.sent)
        sent += QStringLiteral("-- %1, %2\n%3\n")
                    .arg(document.when.toString(Qt::ISODate), document.outcome,
                         secrets.maskedXml(lines(document.document)));
    section(out, "Odeslané dokumenty", sent.isEmpty() ? QStringLiteral("(žádné)") : sent);

    QString sheet = QStringLiteral("(žádný)");
    if (!contents.sheetFile.isEmpty()) {
        // The sheet the program found and built, read as it read it.
        QString text;
        try {
            // The sheet is read again from disk, capped at MaxStoredConfigurationBytes and
            // following links; a failed read puts its message in brackets in place of the text, so
            // the file is still written.
            text = fileText(readBoundedRegularFile(contents.sheetFile, MaxStoredConfigurationBytes,
                                                   Links::Follow));
        } catch (const Error& e) {
            text = QStringLiteral("(%1)").arg(e.message());
        }
        sheet = contents.sheetFile + u'\n' + text;
    }
    section(out, "List", sheet);

    QString changes;
    for (const SettingChange& change : contents.changes) {
        // Only changed rows are listed: a setting that goes from 1 to 2 through widget X reads
        // name: "1" -> "2" (X), with secret values as secrets.shown gives them.
        if (change.changed())
            changes +=
                QStringLiteral("%1: %2 -> %3%4\n")
                    .arg(change.setting, optional(secrets.shown(change.setting, change.before)),
                         optional(secrets.shown(change.setting, change.after)),
                         change.widget.isEmpty() ? QString()
                                                 : QStringLiteral(" (%1)").arg(change.widget));
    }
    section(out, "Změny", changes.isEmpty() ? QStringLiteral("(žádné)") : changes);
    return out;
}

void WriteSupportFile(const QString& file, const SupportContents& contents) {
    // Any error from the write reaches the caller.
    WholeFile::write(file, SupportFileText(contents));
}
