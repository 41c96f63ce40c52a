#include "link/AddressRange.h"

#include "platform/Error.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QSet>
#include <optional>

namespace AddressRange {
namespace {

struct Span {
    quint32 first;
    quint32 last;
};

std::optional<quint32> ipv4(const QString& text) {
    // Four decimal bytes only: QHostAddress would also take "10.1" or hex forms.
    static const QRegularExpression dotted(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"));
    if (!dotted.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const quint32 address = QHostAddress(text).toIPv4Address(&ok);
    return ok ? std::optional(address) : std::nullopt;
}

Error invalid(const QString& part, const char* why) {
    return Error(QStringLiteral("Invalid range: %1 (%2)").arg(part, QLatin1String(why)));
}

Span spanOf(const QString& part) {
    if (const qsizetype slash = part.indexOf(u'/'); slash >= 0) {
        const std::optional<quint32> base = ipv4(part.left(slash));
        bool ok = false;
        const int prefix = part.mid(slash + 1).toInt(&ok);
        if (!base || !ok || prefix < 0 || prefix > 32)
            throw invalid(part, "expected ADDRESS/PREFIX, a prefix of 0 to 32");
        const quint32 mask = prefix == 0 ? 0 : ~quint32(0) << (32 - prefix);
        return {*base & mask, (*base & mask) | ~mask};
    }
    if (const qsizetype dash = part.indexOf(u'-'); dash >= 0) {
        const std::optional<quint32> first = ipv4(part.left(dash));
        QString end = part.mid(dash + 1);
        if (first && !end.contains(u'.'))
            end = part.left(part.lastIndexOf(u'.', dash) + 1) + end;
        const std::optional<quint32> last = ipv4(end);
        if (!first || !last || *last < *first)
            throw invalid(part, "expected FIRST-LAST, the last not before the first");
        return {*first, *last};
    }
    const std::optional<quint32> single = ipv4(part);
    if (!single)
        throw invalid(part, "expected an IPv4 address, ADDRESS/PREFIX or FIRST-LAST");
    return {*single, *single};
}

} // namespace

std::vector<quint32> parse(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    std::vector<Span> spans;
    quint64 total = 0;
    for (const QString& part : text.split(separators, Qt::SkipEmptyParts)) {
        spans.push_back(spanOf(part));
        total += quint64(spans.back().last) - spans.back().first + 1;
    }
    if (spans.empty())
        throw Error(QStringLiteral("Invalid range: nothing to scan"));
    if (total > MaxAddresses)
        throw Error(QStringLiteral("The range holds %1 addresses; a scan takes at most %2")
                        .arg(total)
                        .arg(MaxAddresses));
    std::vector<quint32> addresses;
    QSet<quint32> seen;
    for (const Span& span : spans) {
        for (quint64 address = span.first; address <= span.last; ++address) {
            if (!seen.contains(quint32(address))) {
                seen.insert(quint32(address));
                addresses.push_back(quint32(address));
            }
        }
    }
    return addresses;
}

QString text(quint32 address) {
    return QHostAddress(address).toString();
}

} // namespace AddressRange
