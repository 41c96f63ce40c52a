#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

class QLockFile;

// One run at a time per converter, across processes of the same user: a run holds
// its converter's lock from before it connects until it ends, so that no other run
// reads the configuration between this run's reading and its "Set" (a lost update),
// nor keeps as "before" a state this run is about to change. A converter is locked by
// the address and port it is reached at, and once its configuration names it, by its
// type and serial number too (the same converter under another address). The lock
// files live in a private folder of the user's; a lock whose process has died is
// taken over.
class ConverterLock {
public:
    // How long a run waits for another run of the same converter to end.
    static constexpr int DefaultWaitMs = 120000;

    ConverterLock();
    ~ConverterLock();
    ConverterLock(const ConverterLock&) = delete;
    ConverterLock& operator=(const ConverterLock&) = delete;

    // Waits, the message loop running, until the address's lock is this run's; false
    // when another run still held it after waitMs. Raises Error when the lock folder
    // or file cannot be made.
    bool lockAddress(const QString& address, quint16 port, int waitMs);
    // The lock of the converter's serial number, without waiting: false when another
    // run holds it. Raises Error as lockAddress does.
    bool lockSerial(const QString& type, const QString& serial);

    // The failure's text for a converter another run kept locked ("Nic nebylo odesláno.").
    static QString busyText(const QString& device);

private:
    std::unique_ptr<QLockFile> address_;
    std::unique_ptr<QLockFile> serial_;
};
