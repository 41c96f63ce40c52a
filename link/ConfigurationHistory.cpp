#include "link/ConfigurationHistory.h"

#include "link/ClientDeclaration.h"
#include "link/ConfigurationIdentity.h"
#include "platform/Error.h"
#include "platform/Win1250.h"
#include "platform/files/PrivateFolder.h"
#include "platform/files/WholeFile.h"
#include "platform/xml/TXMLDocument.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <exception>

namespace {

// Letters, digits, dot, dash and underscore; anything else becomes "_", so that a
// device's own text cannot reach outside its folder.
QString safeName(const QString& text) {
    QString name;
    for (const QChar c : text)
        name += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'.' || c == u'-' || c == u'_'
                    ? c
                    : u'_';
    return name.isEmpty() || name.startsWith(u'.') ? QStringLiteral("_") + name : name;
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

QString ConfigurationHistory::deviceFolder(const QByteArray& configuration,
                                           const QString& address) const {
    try {
        TXMLDocument document;
        document.loadFromBytes(configuration);
        const ConfigurationIdentity device = IdentityOf(document.documentElement());
        if (!device.type.isEmpty() && !device.serial.isEmpty())
            return safeName(device.type + u'-' + device.serial);
    } catch (const std::exception&) {
        // A configuration that does not load is kept under the device's address.
    }
    return safeName(address);
}

void ConfigurationHistory::keepReceived(const QByteArray& configuration, const QString& address) {
    lastFolder_ = deviceFolder(configuration, address);
    lastAddress_ = address;
    keep(configuration, lastFolder_, "received");
}

QString ConfigurationHistory::keepSent(const QByteArray& document, const QString& address,
                                       const char* kind) {
    // The document went out as Windows-1250 without a declaration; kept so, its
    // first Czech letter would stop it from loading again.
    const QByteArray stored = QByteArray(ClientDeclaration) + document;
    // Without a configuration received from that address (a sheet loaded from a
    // file), the document's own identity names the folder.
    const bool sameDevice = address == lastAddress_ && !lastFolder_.isEmpty();
    return keep(stored, sameDevice ? lastFolder_ : deviceFolder(stored, address), kind);
}

QString ConfigurationHistory::lastDeviceFolder() const {
    return lastFolder_.isEmpty() ? directory_ : QDir(directory_).filePath(lastFolder_);
}

QString ConfigurationHistory::keep(const QByteArray& bytes, const QString& folderName,
                                   const char* what) {
    const QDir folder(QDir(directory_).filePath(folderName));
    const QString time = QDateTime::fromMSecsSinceEpoch(clockMs_(), Qt::UTC)
                             .toString(QStringLiteral("yyyyMMdd'T'HHmmss.zzz'Z'"));
    QString name;
    try {
        PrivateFolder::make(folder.path());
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
    QStringList files = folder.entryList({QStringLiteral("*.xm")}, QDir::Files, QDir::Name);
    while (files.size() > FilesPerDevice)
        QFile::remove(folder.filePath(files.takeFirst()));
    return folder.filePath(name);
}
