/*
 * Keeps the recently connected devices as a JSON file, {"devices":[...]}, newest first and at most
 * MaxDevices. read parses the file and skips entries that have no address, remember rereads it
 * under a lock file, moves or adds the device to the front and writes the whole file, and forget
 * empties the list and deletes the file. describe builds the one-line text shown for an entry.
 * Times are written in UTC as ISO dates.
 */
#include "app/recent/RecentDevices.h"

#include "platform/Error.h"
#include "platform/files/BoundedFile.h"
#include "platform/files/PrivateFolder.h"
#include "platform/files/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QStandardPaths>
#include <QStringList>

namespace {

// A list far beyond its bound is no list this program wrote.
constexpr qint64 MaxFileBytes = 1024 * 1024;
// How long a save waits for another program's; a lock older than ten times this
// is one a program left behind when it ended.
constexpr int LockWaitMs = 2000;

QJsonObject toJson(const RecentDevice& device) {
    return {{QStringLiteral("address"), device.address},
            {QStringLiteral("type"), device.type},
            {QStringLiteral("version"), device.version},
            {QStringLiteral("serial"), device.serial},
            {QStringLiteral("name"), device.name},
            {QStringLiteral("when"), device.when.toUTC().toString(Qt::ISODate)}};
}

// Missing keys give empty strings, and an unparsable time gives an invalid QDateTime, which
// describe leaves out.
RecentDevice fromJson(const QJsonObject& entry) {
    const auto text = [&entry](const char* key) {
        return entry.value(QLatin1String(key)).toString();
    };
    return {text("address"), text("type"),
            text("version"), text("serial"),
            text("name"),    QDateTime::fromString(text("when"), Qt::ISODate).toUTC()};
}

} // namespace

RecentDevices::RecentDevices(QString file)
    : file_(file.isEmpty() ? defaultFile() : std::move(file)), devices_(read()) {}

QString RecentDevices::defaultFile() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("recent-devices.json"));
}

// If readOwnFile gives nothing, the list is empty; text that is not JSON parses to an empty
// object, which also gives an empty list. Blank addresses are skipped, and only the first
// MaxDevices good entries are kept.
std::vector<RecentDevice> RecentDevices::read() const {
    std::vector<RecentDevice> devices;
    const std::optional<QByteArray> bytes = readOwnFile(file_, MaxFileBytes);
    if (!bytes)
        return devices;
    const QJsonArray entries =
        QJsonDocument::fromJson(*bytes).object().value(QStringLiteral("devices")).toArray();
    for (const QJsonValue& value : entries) {
        RecentDevice device = fromJson(value.toObject());
        if (!device.address.trimmed().isEmpty() && int(devices.size()) < MaxDevices)
            devices.push_back(std::move(device));
    }
    return devices;
}

void RecentDevices::save() const {
    QJsonArray entries;
    for (const RecentDevice& device : devices_)
        entries.append(toJson(device));
    WholeFile::write(file_,
                     QJsonDocument(QJsonObject{{QStringLiteral("devices"), entries}}).toJson());
}

void RecentDevices::remember(const RecentDevice& device) {
    PrivateFolder::make(QFileInfo(file_).absolutePath());
    // Another program may have added devices since this one read the list: the list
    // as the file holds it now, under the lock, gets the device.
    QLockFile lock(file_ + QStringLiteral(".lock"));
    // A lock older than 20000 ms is treated as abandoned and taken over.
    lock.setStaleLockTime(LockWaitMs * 10);
    // Waits up to 2000 ms for another program's save, then fails with an Error instead of writing.
    if (!lock.tryLock(LockWaitMs))
        throw Error(QStringLiteral("Soubor %1 právě zapisuje jiný program.").arg(file_));
    devices_ = read();
    // Addresses compare without case: remembering "host.local" removes a stored "Host.local"
    // before the new entry goes first.
    std::erase_if(devices_, [&](const RecentDevice& d) {
        return d.address.compare(device.address, Qt::CaseInsensitive) == 0;
    });
    devices_.insert(devices_.begin(), device);
    if (int(devices_.size()) > MaxDevices)
        devices_.resize(MaxDevices);
    save();
}

void RecentDevices::forget() {
    devices_.clear();
    QFile file(file_);
    // A file that is already missing is no error; a file that exists and cannot be removed is.
    if (file.exists() && !file.remove())
        throw Error(QStringLiteral("Nelze smazat soubor %1: %2.").arg(file_, file.errorString()));
}

QString RecentDevices::describe(const RecentDevice& device) {
    QStringList who;
    // type and version are joined with a space, so when both are empty the part trims to nothing
    // and is skipped.
    for (const QString& part : {device.type + u' ' + device.version, device.serial, device.name}) {
        if (!part.trimmed().isEmpty())
            who.append(part.trimmed());
    }
    if (device.when.isValid())
        who.append(device.when.toLocalTime().toString(QStringLiteral("d.M.yyyy H:mm")));
    // With no usable part and an invalid time, the text is the address alone.
    return who.isEmpty() ? device.address
                         : QStringLiteral("%1  –  %2").arg(device.address, who.join(u", "));
}
