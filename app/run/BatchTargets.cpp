/*
 * Turns a targets file into a checked list of converters. read pulls the whole file through
 * readBoundedRegularFile, then hands each non-blank, non-comment line to fromJson when it starts
 * with "{" and to fromWords otherwise. Both fill a BatchTarget through setField and report through
 * the Line they are given, so every Error names the file and line. After a line is parsed, read
 * checks its address, refuses an address and port already seen, and reads each distinct settings
 * file once; the first bad line ends the read.
 */
#include "app/run/BatchTargets.h"

#include "platform/Error.h"
#include "platform/files/BoundedFile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// A converter a line: a few hundred bytes each.
constexpr qint64 MaxTargetsFileBytes = 16 * 1024 * 1024;

struct Line {
    QString file;
    int number;
    Error error(const QString& text) const {
        return Error(QStringLiteral("%1:%2: %3").arg(file).arg(number).arg(text));
    }
};

// A host name or an address as --address takes it: one word that no option could be
// mistaken for.
void requireAddress(const Line& line, const QString& address) {
    // The first character must be a letter, digit or underscore, so a word such as "-x" or "--set"
    // never passes; the rest may also hold ".", ":", "%" and "-", which lets IPv6 forms through.
    // An empty address fails because at least one character is required.
    static const QRegularExpression word(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9._:%-]*$"));
    if (!word.match(address).hasMatch())
        throw line.error(QStringLiteral("Invalid address %1").arg(address));
}

quint16 portOf(const Line& line, const QString& text) {
    bool ok = false;
    // toInt accepts only a whole decimal number, so "80a", "" and "8080.5" are refused, and the
    // range test refuses 0 and 65536.
    const int port = text.toInt(&ok);
    if (!ok || port < 1 || port > 65535)
        throw line.error(QStringLiteral("Invalid port %1 (1 to 65535)").arg(text));
    return quint16(port);
}

// Sets one key of a target; false for a key nobody knows.
bool setField(BatchTarget& target, const QString& key, const QString& value, const QDir& folder) {
    // An empty settings or backup value stays empty, meaning none; any other is resolved against
    // the targets file's folder, so "a.xml" beside /b/t.txt becomes /b/a.xml, while an absolute
    // path is kept as it is.
    if (key == QLatin1String("serial"))
        target.expectedSerial = value;
    else if (key == QLatin1String("type"))
        target.expectedType = value;
    else if (key == QLatin1String("settings"))
        target.settingsFile = value.isEmpty() ? value : folder.absoluteFilePath(value);
    else if (key == QLatin1String("backup"))
        target.backupFile = value.isEmpty() ? value : folder.absoluteFilePath(value);
    else
        return false;
    return true;
}

BatchTarget fromWords(const Line& line, const QString& text, quint16 defaultPort, const QDir& folder) {
    // Runs of blanks or tabs separate fields alike because empty parts are dropped; read passes
    // only trimmed, non-empty lines here, so words always has a first element.
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    BatchTarget target;
    target.port = defaultPort;
    QString address = words.first();
    // An IPv6 address has colons of its own: it comes as a JSON line.
    if (address.count(u':') == 1) {
        // "host:8080" has exactly one colon, so the port becomes 8080 and the address "host";
        // "fe80::1" has several colons and stays whole with the default port.
        target.port = portOf(line, address.section(u':', 1));
        address = address.section(u':', 0, 0);
    }
    target.address = address;
    for (const QString& word : words.mid(1)) {
        const qsizetype equals = word.indexOf(u'=');
        // A word with no "=" or one that starts with "=" (equals at most 0) is refused as well as
        // an unknown key; the message then names the whole word, and otherwise the key before "=".
        if (equals <= 0 || !setField(target, word.left(equals), word.mid(equals + 1), folder))
            throw line.error(QStringLiteral("Invalid field %1 (serial=, type=, settings=, backup=)")
                                 .arg(word.left(equals > 0 ? equals : word.size())));
    }
    return target;
}

BatchTarget fromJson(const Line& line, const QByteArray& text, quint16 defaultPort, const QDir& folder) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // Anything but a JSON object, such as an array or broken text, is refused.
    if (!document.isObject())
        throw line.error(QStringLiteral("Invalid JSON: %1").arg(error.errorString()));
    const QJsonObject object = document.object();
    BatchTarget target;
    target.port = defaultPort;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key() == QLatin1String("port")) {
            // A JSON number goes through its text form so portOf applies the same rule as a typed
            // port: 443 passes, 443.5 becomes "443.5" and is refused, and a string such as "443"
            // is also taken.
            target.port = portOf(line, it.value().isDouble() ? QString::number(it.value().toDouble())
                                                      : it.value().toString());
            continue;
        }
        // Every key other than port must hold a string, so {"serial": 123} is refused rather than
        // turned into text.
        if (!it.value().isString())
            throw line.error(QStringLiteral("Invalid value of %1 (a text)").arg(it.key()));
        if (it.key() == QLatin1String("address"))
            target.address = it.value().toString();
        else if (!setField(target, it.key(), it.value().toString(), folder))
            throw line.error(QStringLiteral("Invalid key %1 (address, port, serial, type, settings, "
                                            "backup)")
                                 .arg(it.key()));
    }
    return target;
}

} // namespace

namespace BatchTargets {

std::vector<BatchTarget> read(const QString& file, quint16 defaultPort) {
    const QByteArray bytes = readBoundedRegularFile(file, MaxTargetsFileBytes);
    const QDir folder = QFileInfo(file).absoluteDir();
    std::vector<BatchTarget> targets;
    QHash<QString, int> lineOf;
    // Many converters share a settings file: each is read once.
    QHash<QString, QList<SettingRequest>> settingsOf;
    // Splitting on '\n' alone also serves CRLF files, because each line is trimmed before use.
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line line{file, int(i + 1)};
        const QByteArray raw = lines[i].trimmed();
        if (raw.isEmpty() || raw.startsWith('#'))
            continue;
        BatchTarget target = raw.startsWith('{')
                                 ? fromJson(line, raw, defaultPort, folder)
                                 : fromWords(line, QString::fromUtf8(raw), defaultPort, folder);
        target.line = line.number;
        requireAddress(line, target.address);
        // The key lowercases the address and always includes the port, so "Host:80" and "host"
        // with a default port of 80 count as the same converter.
        const QString key = QStringLiteral("%1:%2").arg(target.address.toLower()).arg(target.port);
        // lineOf.value gives 0 for an unseen key and line numbers start at 1, so any positive
        // result is the earlier line.
        if (const int earlier = lineOf.value(key); earlier > 0)
            throw line.error(QStringLiteral("%1 is on line %2 already").arg(key).arg(earlier));
        lineOf.insert(key, line.number);
        if (!target.settingsFile.isEmpty()) {
            // Settings files are keyed by the path setField stored, so lines naming the same file
            // share one read; a file that cannot be read raises and ends the whole read.
            if (!settingsOf.contains(target.settingsFile))
                settingsOf.insert(target.settingsFile, ReadSettingsFile(target.settingsFile));
            target.settings = settingsOf.value(target.settingsFile);
        }
        targets.push_back(std::move(target));
        // The check follows the push, so the file is refused on the line that brings the count to
        // MaxTargets + 1.
        if (targets.size() > size_t(MaxTargets))
            throw line.error(QStringLiteral("More than %1 converters").arg(MaxTargets));
    }
    // An empty file, or one of only blank and comment lines, is an error rather than an empty
    // batch.
    if (targets.empty())
        throw Error(QStringLiteral("%1: no converter").arg(file));
    return targets;
}

} // namespace BatchTargets
