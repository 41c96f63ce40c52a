#include "app/ScanMode.h"

#include "app/run/CheckRecords.h"
#include "link/AddressRange.h"
#include "link/DeviceScan.h"
#include "platform/Win1250.h"
#include "platform/console/Console.h"
#include "platform/xml/IdentityParts.h"
#include "platform/xml/SecretSettings.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

namespace {

void print(FILE* stream, const QString& text) {
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}

QString jsonLine(const ScanResult& result) {
    const auto textOrNull = [](const QString& text) {
        return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
    };
    QJsonObject object{{QStringLiteral("address"), result.address},
                       {QStringLiteral("port"), result.port},
                       {QStringLiteral("found"), result.found},
                       {QStringLiteral("error"), textOrNull(result.error)}};
    for (const IdentityPart& part : IdentityParts)
        object.insert(QLatin1String(part.attribute), textOrNull(result.identity.*part.part));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + u'\n';
}

QString tableLine(const QString& address, const QString& port, const QString& type,
                  const QString& version, const QString& serial, const QString& note) {
    return QStringLiteral("%1 %2 %3 %4 %5 %6")
               .arg(address, -15)
               .arg(port, -5)
               .arg(type, -12)
               .arg(version, -8)
               .arg(serial, -16)
               .arg(note)
               .trimmed() +
           u'\n';
}

// What a device or a service said, fit for one cell of the table: escaped as the
// check mode's records are (a backslash, CR and LF), and every other character that
// does not print or that some readers take for a line end (a tab, a terminal's
// escape, U+0085, U+2028) as \t, \xHH or \u{HHHH}, so that no serial number can
// start a row of its own.
QString cell(const QString& text) {
    if (text.isEmpty())
        return QStringLiteral("-");
    QString cellText;
    for (const char32_t c : CheckRecords::escaped(text).toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (QChar::isPrint(c) && category != QChar::Separator_Line &&
            category != QChar::Separator_Paragraph)
            cellText += QString::fromUcs4(&c, 1);
        else if (c == U'\t')
            cellText += QStringLiteral("\\t");
        else if (c < 0x100)
            cellText += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
        else
            cellText += QStringLiteral("\\u{%1}").arg(uint(c), 4, 16, QLatin1Char('0'));
    }
    return cellText;
}

} // namespace

int ScanMode::run(const StartOptions& options) {
    const std::vector<quint32> addresses = AddressRange::parse(options.scanRange);
    DeviceScan scan(addresses, options.port, options.scanTimeoutMs,
                    Win1250::fromWide(options.scanPassword));
    std::vector<ScanResult> results;
    const bool progress = Console::isTerminal(stderr);
    // What a device says of itself goes to the caller masked as the check mode's report
    // masks it.
    const SecretSettings secrets = SecretSettings::standard();
    QObject::connect(&scan, &DeviceScan::found, [&](const ScanResult& found) {
        ScanResult result = found;
        result.identity = MaskedIdentity(found.identity, secrets);
        results.push_back(result);
        if (options.json)
            print(stdout, jsonLine(result));
    });
    if (progress)
        QObject::connect(&scan, &DeviceScan::progressed, [](int done, int total) {
            print(stderr, QStringLiteral("\rscan: %1/%2").arg(done).arg(total));
        });
    QObject::connect(&scan, &DeviceScan::finished, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    scan.start();
    QCoreApplication::exec();
    if (progress)
        print(stderr, QStringLiteral("\n"));
    if (options.json)
        return 0;

    // Converters first, each part in address order.
    std::sort(results.begin(), results.end(), [](const ScanResult& a, const ScanResult& b) {
        return std::pair(!a.found, QHostAddress(a.address).toIPv4Address()) <
               std::pair(!b.found, QHostAddress(b.address).toIPv4Address());
    });
    QString table =
        tableLine(QStringLiteral("ADDRESS"), QStringLiteral("PORT"), QStringLiteral("TYPE"),
                  QStringLiteral("VERSION"), QStringLiteral("SERIAL"), QStringLiteral("NOTE"));
    for (const ScanResult& result : results)
        table += tableLine(result.address, QString::number(result.port),
                           cell(result.identity.type), cell(result.identity.version),
                           cell(result.identity.serial),
                           result.error.isEmpty() ? QString() : cell(result.error));
    const auto converters =
        std::count_if(results.begin(), results.end(), [](const ScanResult& r) { return r.found; });
    table +=
        QStringLiteral("%1 converters among %2 addresses.\n").arg(converters).arg(addresses.size());
    print(stdout, table);
    return 0;
}
