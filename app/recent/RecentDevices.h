#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

// A device the operator connected to successfully, as its last configuration
// described it.
struct RecentDevice {
    QString address; // as typed: HOST or HOST:PORT
    QString type;
    QString version;
    QString serial;
    QString name;
    QDateTime when; // UTC
};

// The devices the operator connected to, newest first, kept in the user's
// configuration folder so the address field can offer them again. The list holds no
// password and nothing of a configuration but who the device said it is. The file
// and its folder are the owner's alone; each save writes the file whole. A file that
// does not read as such a list (a FIFO, a device, one larger than any list this
// program writes) is an empty list, never waited for, and the next save replaces it.
// Several programs of the same user share the file: each save takes a lock beside
// it and adds its device to the list as the file holds it then.
class RecentDevices {
public:
    static constexpr int MaxDevices = 50;

    // `file` empty: recent-devices.json in the program's folder of the user's
    // configuration folder.
    explicit RecentDevices(QString file = {});

    static QString defaultFile();
    const QString& file() const { return file_; }

    const std::vector<RecentDevice>& devices() const { return devices_; }

    // Puts the device first (its address replaces an earlier entry), keeps the newest
    // MaxDevices, and saves. Raises Error when the file cannot be written.
    void remember(const RecentDevice& device);
    // Empties the list and removes the file. Raises Error when it cannot be removed.
    void forget();

    // The text a list entry shows: the address, then who the device said it was and
    // when (local time).
    static QString describe(const RecentDevice& device);

private:
    // The devices the file holds; none when it does not read as a list.
    std::vector<RecentDevice> read() const;
    void save() const;

    QString file_;
    std::vector<RecentDevice> devices_;
};
