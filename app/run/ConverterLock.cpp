#include "app/run/ConverterLock.h"

#include "link/AutoResetSignal.h"
#include "platform/Error.h"
#include "platform/files/PrivateFolder.h"

#include <QCryptographicHash>
#include <QLockFile>
#include <QUrl>

namespace {

// The lock file of one key: readable where the key is short, its hash where the key
// (a device's serial number is what the device says) is long.
QString lockFileOf(const QString& kind, const QString& key) {
    QByteArray name = QUrl::toPercentEncoding(key);
    if (name.size() > 100)
        name = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex();
    return PrivateFolder::runtime(QStringLiteral("konfidor-locks")) + u'/' + kind + u'-' +
           QString::fromLatin1(name) + QStringLiteral(".lock");
}

std::unique_ptr<QLockFile> makeLock(const QString& kind, const QString& key) {
    auto lock = std::make_unique<QLockFile>(lockFileOf(kind, key));
    // A lock is stale only when its process is gone: a long run keeps its converter.
    lock->setStaleLockTime(0);
    return lock;
}

// Whether the lock is this run's now; raises Error when its file cannot be made.
bool take(QLockFile& lock, const QString& key) {
    if (lock.tryLock(0))
        return true;
    if (lock.error() == QLockFile::LockFailedError)
        return false;
    throw Error(QStringLiteral("Zámek zařízení %1 nelze vytvořit").arg(key));
}

} // namespace

ConverterLock::ConverterLock() = default;
ConverterLock::~ConverterLock() = default;

bool ConverterLock::lockAddress(const QString& address, quint16 port, int waitMs) {
    const QString key = QStringLiteral("%1:%2").arg(address.trimmed().toLower()).arg(port);
    address_ = makeLock(QStringLiteral("address"), key);
    bool taken = false;
    waitUntil([&] { return taken = take(*address_, key); }, waitMs);
    if (!taken)
        address_.reset();
    return taken;
}

bool ConverterLock::lockSerial(const QString& type, const QString& serial) {
    if (serial.isEmpty())
        return true;
    const QString key = type + u'/' + serial;
    serial_ = makeLock(QStringLiteral("serial"), key);
    if (take(*serial_, key))
        return true;
    serial_.reset();
    return false;
}

QString ConverterLock::busyText(const QString& device) {
    return QStringLiteral("Se zařízením %1 právě pracuje jiný běh programu. Nic nebylo odesláno.")
        .arg(device);
}
