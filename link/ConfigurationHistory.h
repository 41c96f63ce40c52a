#pragma once

#include <utility>

#include <QByteArray>
#include <QString>
#include <functional>

// Every configuration a device sent, and every document "Set" sent to it with the
// device's answer, kept as files so that support can see what a device held before
// and what it was given. One folder per device: its type and serial number when
// the configuration names them, else its address. Two devices never share a folder:
// a name that had to be changed to suit every file system (a character mapped, a dot
// at the end, a reserved name, too long) ends with a hash of the whole. A folder named
// by the earlier rule, which devices may share, is only read, never written or pruned. File names start with the UTC
// time, so that they sort by age, and end with what the file is. A configuration
// can hold secrets, so the files are the owner's alone (0600, folders 0700), and
// each is written whole. Every file loads again: the documents sent get the
// client's declaration, as the received ones have it.
//
// What matters stays until the operator removes it: every document sent, every
// draft, and every configuration received that preceded a document sent (what the
// device held before the change). Only what can be had again is bounded: a device
// keeps its newest FilesPerDevice other received configurations, and one that is
// the same as the newest received is not kept again. The history touches only its
// own files (by their names) in its own folders; a folder that is a symbolic link
// is refused, whatever it points to.
//
// Keeping never stops the operator: a file that cannot be written is one event-log
// entry (the `report` callback), and the work goes on.
class ConfigurationHistory {
public:
    static constexpr int FilesPerDevice = 100;

    // `directory` empty: "history" in the user's data directory of the program.
    // `clock` gives the UTC time of each file (tests fix it).
    ConfigurationHistory(const QString& directory, std::function<void(const QByteArray&)> report,
                         std::function<qint64()> clockMs = {});

    // The configuration as received (the same bytes as the stored file), from the
    // device at `address`.
    void keepReceived(const QByteArray& configuration, const QString& address);
    // The document "Set" sent, and what became of it (`kind`: "sent-applied", ...),
    // or an edited document nobody sent ("draft"). Returns the file's path; empty
    // when it could not be written (and reported).
    QString keepSent(const QByteArray& document, const QString& address, const char* kind);

    const QString& directory() const { return directory_; }
    // From now on nothing is kept, nor any folder made (--history off).
    void turnOff() { off_ = true; }
    // The folder of the device that last sent a configuration; the whole history's
    // folder before any did.
    QString lastDeviceFolder() const;

private:
    // `earlierFolderName`: where the earlier rule kept the device's files, read for
    // the newest received configuration.
    QString keep(const QByteArray& bytes, const QString& folderName, const char* what,
                 const QString& earlierFolderName = {});
    // Removes the oldest received configurations that nothing needs beyond the bound.
    static void prune(const QString& folder);
    // The device's type and serial number when the configuration names them, else the
    // address; its folder's name is made from it.
    // The device's name and the folder it is kept in.
    static std::pair<QString, QString> deviceFolder(const QByteArray& configuration,
                                                    const QString& address);

    QString directory_;
    std::function<void(const QByteArray&)> report_;
    std::function<qint64()> clockMs_;
    // The folder of the last configuration received: the documents sent afterwards
    // belong to the same device.
    QString lastFolder_;
    QString lastAddress_;
    bool off_ = false;
};
