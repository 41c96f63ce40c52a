#include "app/recent/RecentDevices.h"

#include "platform/Error.h"
#include "platform/files/PrivateFolder.h"
#include "platform/files/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QStringList>

namespace {

// A list far beyond its bound is no list this program wrote.
constexpr qint64 MaxFileBytes = 1024 * 1024;

QJsonObject toJson(const RecentDevice& device) {
    return {{QStringLiteral("address"), device.address},
            {QStringLiteral("type"), device.type},
            {QStringLiteral("version"), device.version},
            {QStringLiteral("serial"), device.serial},
            {QStringLiteral("name"), device.name},
            {QStringLiteral("when"), device.when.toUTC().toString(Qt::ISODate)}};
}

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
    : file_(file.isEmpty() ? defaultFile() : std::move(file)) {
    load();
}

QString RecentDevices::defaultFile() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("recent-devices.json"));
}

void RecentDevices::load() {
    QFile in(file_);
    if (in.size() > MaxFileBytes || !in.open(QIODevice::ReadOnly))
        return;
    const QJsonArray entries =
        QJsonDocument::fromJson(in.readAll()).object().value(QStringLiteral("devices")).toArray();
    for (const QJsonValue& value : entries) {
        RecentDevice device = fromJson(value.toObject());
        if (!device.address.trimmed().isEmpty() && int(devices_.size()) < MaxDevices)
            devices_.push_back(std::move(device));
    }
}

void RecentDevices::save() const {
    QJsonArray entries;
    for (const RecentDevice& device : devices_)
        entries.append(toJson(device));
    PrivateFolder::make(QFileInfo(file_).absolutePath());
    WholeFile::write(file_,
                     QJsonDocument(QJsonObject{{QStringLiteral("devices"), entries}}).toJson());
}

void RecentDevices::remember(const RecentDevice& device) {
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
    if (file.exists() && !file.remove())
        throw Error(QStringLiteral("Nelze smazat soubor %1: %2.").arg(file_, file.errorString()));
}

QString RecentDevices::describe(const RecentDevice& device) {
    QStringList who;
    for (const QString& part : {device.type + u' ' + device.version, device.serial, device.name}) {
        if (!part.trimmed().isEmpty())
            who.append(part.trimmed());
    }
    if (device.when.isValid())
        who.append(device.when.toLocalTime().toString(QStringLiteral("d.M.yyyy H:mm")));
    return who.isEmpty() ? device.address
                         : QStringLiteral("%1  –  %2").arg(device.address, who.join(u", "));
}
