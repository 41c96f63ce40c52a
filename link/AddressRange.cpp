/*
 * Turns a scan range into IPv4 addresses as 32-bit host-order numbers: the text is split on commas
 * and blanks, each part becomes a first-last span, the total is checked against the limit, and
 * only then are the spans expanded in order with duplicates skipped. Each address in a part is
 * read by dottedDecimal; looksNumeric and text serve callers that check or show single hosts.
 */
#include "link/AddressRange.h"

#include "platform/Error.h"

#include <QHostAddress>
#include <algorithm>
#include <QRegularExpression>
#include <QStringList>
#include <QSet>
#include <optional>

namespace AddressRange {
namespace {

struct Span {
    quint32 first;
    quint32 last;
};


Error invalid(const QString& part, const char* why) {
    return Error(QStringLiteral("Invalid range: %1 (%2)").arg(part, QLatin1String(why)));
}

Span spanOf(const QString& part) {
    if (const qsizetype slash = part.indexOf(u'/'); slash >= 0) {
        const std::optional<quint32> base = dottedDecimal(part.left(slash));
        bool ok = false;
        const int prefix = part.mid(slash + 1).toInt(&ok);
        if (!base || !ok || prefix < 0 || prefix > 32)
            throw invalid(part, "expected ADDRESS/PREFIX, a prefix of 0 to 32");
        const quint32 mask = prefix == 0 ? 0 : ~quint32(0) << (32 - prefix);
        return {*base & mask, (*base & mask) | ~mask};
    }
    if (const qsizetype dash = part.indexOf(u'-'); dash >= 0) {
        const std::optional<quint32> first = dottedDecimal(part.left(dash));
        QString end = part.mid(dash + 1);
        if (first && !end.contains(u'.'))
            end = part.left(part.lastIndexOf(u'.', dash) + 1) + end;
        const std::optional<quint32> last = dottedDecimal(end);
        if (!first || !last || *last < *first)
            throw invalid(part, "expected FIRST-LAST, the last not before the first");
        return {*first, *last};
    }
    const std::optional<quint32> single = dottedDecimal(part);
    if (!single)
        throw invalid(part, "expected an IPv4 address, ADDRESS/PREFIX or FIRST-LAST");
    return {*single, *single};
}

} // namespace

std::vector<quint32> parse(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    std::vector<Span> spans;
    // 64 bits, because a single /0 holds 2^32 addresses; overlapping parts count twice toward the
    // limit.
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

// Four bytes in decimal, as network teams write them: "010" is ten, never the octal
// eight that the C library reads, so that addresses padded with zeros (a
// spreadsheet's) reach the hosts they name. Other forms ("10.1", hex) are refused.
std::optional<quint32> dottedDecimal(const QString& text) {
    const QStringList bytes = text.split(u'.');
    if (bytes.size() != 4)
        return std::nullopt;
    quint32 address = 0;
    for (const QString& byte : bytes) {
        // More than three digits is refused even when zeros lead, so 0010 is not ten.
        if (byte.isEmpty() || byte.size() > 3)
            return std::nullopt;
        quint32 value = 0;
        for (const QChar digit : byte) {
            if (digit < u'0' || digit > u'9')
                return std::nullopt;
            value = value * 10 + quint32(digit.unicode() - u'0');
        }
        if (value > 255)
            return std::nullopt;
        address = address << 8 | value;
    }
    return address;
}

bool looksNumeric(const QString& text) {
    QStringView name(text);
    // A trailing dot, as in a fully qualified name, is ignored.
    if (name.endsWith(u'.'))
        name.chop(1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // With no dot, lastIndexOf gives -1 and the whole name is the label.
    const QStringView last = name.mid(dot + 1);
    if (last.isEmpty() || last[0] < u'0' || last[0] > u'9')
        return false;
    // No top-level domain begins with a digit.
    if (dot >= 0)
        return true;
    // One label: a number as the C library reads one; a host's name may begin with a
    // digit ("3com").
    static const QRegularExpression number(QStringLiteral("^(0[xX][0-9a-fA-F]*|[0-9]+)$"));
    // e.g. 3com is a name; 2130706433 and 0x7f000001 are numeric.
    return number.match(last).hasMatch();
}

QString text(quint32 address) {
    // QHostAddress reads the number in host order and gives dotted decimal.
    return QHostAddress(address).toString();
}

} // namespace AddressRange
