#include "link/ConfigurationHistory.h"

#include "link/protocol/WireText.h"
#include "platform/xml/ConfigurationIdentity.h"
#include "platform/Error.h"
#include "platform/Win1250.h"
#include "platform/files/BoundedFile.h"
#include "platform/files/PrivateFolder.h"
#include "platform/files/WholeFile.h"
#include "platform/xml/TXMLDocument.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <algorithm>
#include <exception>

namespace {

// A folder name longer than this is shortened: file systems take 255 bytes at most.
constexpr qsizetype MaxFolderName = 100;
// A configuration larger than this is never compared with the newest one kept.
constexpr qint64 MaxComparedBytes = 64 * 1024 * 1024;
// Hex digits of the hash a changed folder name ends with.
constexpr qsizetype HashDigits = 16;

QString hashOf(const QString& text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().left(HashDigits));
}

// Letters, digits, dot, dash and underscore; anything else becomes "_", so that a
// device's own text cannot reach outside its folder.
QString plainName(const QString& text) {
    QString name;
    for (const QChar c : text)
        name += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'.' || c == u'-' || c == u'_'
                    ? c
                    : u'_';
    if (name.isEmpty() || name.startsWith(u'.'))
        name.prepend(u'_');
    return name;
}

// Windows opens a device, not a file, at these names, whatever extension follows.
bool reservedOnWindows(const QString& name) {
    static const QRegularExpression reserved(
        QStringLiteral(R"(^(con|prn|aux|nul|conin\$|conout\$|com[0-9]|lpt[0-9])(\..*)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    return reserved.match(name).hasMatch();
}

// One folder for each name, and one name for each folder: a name is used as it is
// when it is safe as it is, and any name that had to be changed (a character mapped,
// a dot at the end, a name Windows reserves, too long, or one that already looks like
// a changed name) ends in "-" and a hash of the original. A name used as it is never
// ends so, so that it never meets a changed one.
//
// `text` is "TYPE-SERIAL", or the address for a configuration without both. A name
// stands as it is only where no other device could give it: an address without a dash
// (every type and serial joined has one), a type and serial split where the joined
// text itself would split them (the type takes the first dash-separated part, or the
// first two where there are more: "DEMO-485-D485-000731" is DEMO-485 and D485-000731;
// "A"+"B-C" is changed, since "A-B"+"C" reads so), and no lower-case letter, since
// Windows' folder names do not tell the case. The hash is of the kind and the text, so
// that an address never meets a type and serial either.
QString folderNameOf(const QString& text, bool isAddress, qsizetype typeLength = -1) {
    static const QRegularExpression hashed(QStringLiteral("-[0-9a-fA-F]{%1}$").arg(HashDigits));
    QString name = plainName(text);
    if (reservedOnWindows(name))
        name.prepend(u'_');
    const QStringList parts = text.split(u'-');
    const qsizetype readTypeLength =
        parts.size() >= 3 ? parts[0].size() + 1 + parts[1].size() : parts[0].size();
    const bool splitAsRead = isAddress ? !text.contains(u'-') : typeLength == readTypeLength;
    if (splitAsRead && name == text && name == name.toUpper() && !name.endsWith(u'.') &&
        name.size() <= MaxFolderName && !hashed.match(name).hasMatch())
        return name;
    const QString kind = isAddress ? QStringLiteral("address:") : QStringLiteral("device:");
    return name.left(MaxFolderName - HashDigits - 1) + u'-' + hashOf(kind + text);
}

// The folder name earlier versions gave: characters mapped, a hash only for a long
// name. Two devices may share such a folder ("X/1" and "X:1"), so it is read, never
// written to or pruned.
QString earlierFolderNameOf(const QString& text) {
    const QString name = plainName(text);
    if (name.size() <= MaxFolderName)
        return name;
    return name.left(MaxFolderName - HashDigits - 1) + u'-' + hashOf(text);
}

// The names this history gives its files: the time, what the file is, and a number
// when the same name was taken already. Nothing else in a device's folder is its own.
const QRegularExpression& ownFileName() {
    static const QRegularExpression name(
        QStringLiteral(R"(^\d{8}T\d{6}\.\d{3}Z-(received|draft|sent(?:-[a-z]+)+)(?:-\d+)?\.xm$)"));
    return name;
}

bool isLink(const QString& path) {
    const QFileInfo info(path);
    return info.isSymbolicLink() || info.isJunction();
}

// The history's own files in a folder, oldest first, each with what it is; never a
// link, whatever its name.
std::vector<std::pair<QString, QString>> ownFiles(const QDir& folder) {
    std::vector<std::pair<QString, QString>> files;
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
        const QRegularExpressionMatch match = ownFileName().match(name);
        if (match.hasMatch() && !isLink(folder.filePath(name)))
            files.emplace_back(name, match.captured(1));
    }
    return files;
}

// The newest received configuration the history kept in a folder; empty when none.
QString newestReceived(const QDir& folder) {
    const auto files = ownFiles(folder);
    const auto newest = std::find_if(files.rbegin(), files.rend(),
                                     [](const auto& file) { return file.second == "received"; });
    return newest == files.rend() ? QString() : folder.filePath(newest->first);
}

} // namespace

ConfigurationHistory::ConfigurationHistory(const QString& directory,
                                           std::function<void(const QByteArray&)> report,
                                           std::function<qint64()> clockMs)
    : directory_(directory.isEmpty()
                     ? QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
                           .filePath(QStringLiteral("history"))
                     : directory),
      report_(std::move(report)),
      clockMs_(clockMs ? std::move(clockMs) : [] { return QDateTime::currentMSecsSinceEpoch(); }) {}

std::pair<QString, QString> ConfigurationHistory::deviceFolder(const QByteArray& configuration,
                                                               const QString& address) {
    try {
        TXMLDocument document;
        document.loadFromBytes(configuration);
        const ConfigurationIdentity device = IdentityOf(document.documentElement());
        if (!device.type.isEmpty() && !device.serial.isEmpty()) {
            const QString name = device.type + u'-' + device.serial;
            return {name, folderNameOf(name, false, device.type.size())};
        }
    } catch (const std::exception&) {
        // A configuration that does not load is kept under the device's address.
    }
    return {address, folderNameOf(address, true)};
}

void ConfigurationHistory::keepReceived(const QByteArray& configuration, const QString& address) {
    if (off_)
        return;
    const auto [device, folder] = deviceFolder(configuration, address);
    lastFolder_ = folder;
    lastAddress_ = address;
    keep(configuration, lastFolder_, "received", earlierFolderNameOf(device));
}

QString ConfigurationHistory::keepSent(const QByteArray& document, const QString& address,
                                       const char* kind) {
    if (off_)
        return {};
    // The document went out as Windows-1250 without a declaration; kept so, its
    // first Czech letter would stop it from loading again.
    const QByteArray stored = WireText::stored(document);
    // Without a configuration received from that address (a sheet loaded from a
    // file), the document's own identity names the folder.
    const bool sameDevice = address == lastAddress_ && !lastFolder_.isEmpty();
    return keep(stored, sameDevice ? lastFolder_ : deviceFolder(stored, address).second, kind);
}

QString ConfigurationHistory::lastDeviceFolder() const {
    if (off_)
        return {};
    return lastFolder_.isEmpty() ? directory_ : QDir(directory_).filePath(lastFolder_);
}

QString ConfigurationHistory::keep(const QByteArray& bytes, const QString& folderName,
                                   const char* what, const QString& earlierFolderName) {
    const QDir folder(QDir(directory_).filePath(folderName));
    const QString time = QDateTime::fromMSecsSinceEpoch(clockMs_(), Qt::UTC)
                             .toString(QStringLiteral("yyyyMMdd'T'HHmmss.zzz'Z'"));
    const bool received = qstrcmp(what, "received") == 0;
    QString name;
    try {
        // A link at a device's folder would take its files elsewhere, and the bound
        // would remove files there.
        if (isLink(folder.path()))
            throw Error(QStringLiteral("složka je symbolický odkaz, historie do ní nezapisuje"));
        PrivateFolder::make(folder.path());
        if (received) {
            // The device sent what it sent last time: the file kept then says it all.
            QString newest = newestReceived(folder);
            // Before the device's first file in its folder, the folder the earlier rule
            // named; its newest received is this device's only when the bytes are the same.
            if (newest.isEmpty() && !earlierFolderName.isEmpty() && earlierFolderName != folderName) {
                const QDir earlier(QDir(directory_).filePath(earlierFolderName));
                if (!isLink(earlier.path()))
                    newest = newestReceived(earlier);
            }
            if (!newest.isEmpty() && QFileInfo(newest).size() == bytes.size() &&
                readOwnFile(newest, MaxComparedBytes) == bytes)
                return newest;
        }
        // Another program on the same machine may keep a file of the same device in the
        // same millisecond: a name once taken is never overwritten.
        for (int n = 1;; ++n) {
            name = n == 1 ? QStringLiteral("%1-%2.xm").arg(time, QLatin1String(what))
                          : QStringLiteral("%1-%2-%3.xm").arg(time, QLatin1String(what)).arg(n);
            try {
                WholeFile::write(folder.filePath(name), bytes, WholeFile::Existing::Keep);
                break;
            } catch (const WholeFile::AlreadyExists&) {
            }
        }
    } catch (const Error& e) {
        report_("Nelze ulozit historii konfiguraci do " + Win1250::fromWide(folder.path()) + ": " +
                Win1250::fromWide(e.message()));
        return {};
    }
    if (received)
        prune(folder.path());
    return folder.filePath(name);
}

void ConfigurationHistory::prune(const QString& path) {
    const QDir folder(path);
    if (isLink(path))
        return;
    // The configuration a document sent was made from is the "before" of a change.
    std::vector<QString> remakeable;
    QSet<QString> beforeChange;
    for (const auto& [name, kind] : ownFiles(folder)) {
        if (kind == "received")
            remakeable.push_back(name);
        else if (kind.startsWith("sent-") && !remakeable.empty())
            beforeChange.insert(remakeable.back());
    }
    std::erase_if(remakeable, [&](const QString& name) { return beforeChange.contains(name); });
    for (std::size_t i = 0; i + FilesPerDevice < remakeable.size(); ++i)
        QFile::remove(folder.filePath(remakeable[i]));
}
