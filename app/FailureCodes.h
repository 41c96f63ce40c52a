#pragma once

#include <QString>
#include <QStringList>

// Why a headless run failed, for automation to branch on: one code for every way a
// run can fail. The JSON reports carry it beside the Czech message that told why, and
// docs/fleet.md lists the codes with what each means.
enum class FailureCode {
    // The device refused the password.
    WrongPassword,
    // No connection came about: refused, no route, or no answer to connecting in time.
    Unreachable,
    // Connected, but the device did not send its configuration in time, or fell silent.
    Timeout,
    // The device closed the connection before its configuration was complete.
    ConnectionLost,
    // The device sent what the program cannot take for its configuration: a line or a
    // block beyond the link's bounds, a block that does not parse, one without a device
    // type. The program ended the connection.
    ProtocolError,
    // The device is not the one expected (--expect-type, --expect-serial); nothing sent.
    WrongDevice,
    // Another run of the program was working with the converter, and did not end in
    // time (or holds it under another address); nothing sent.
    DeviceBusy,
    // No sheet matches the device's type and version.
    NoSheet,
    // A setting could not be given as asked; nothing sent.
    SettingRefused,
    // "Set" sent, and the device did not confirm in time.
    NotConfirmed,
    // The device took only some of the settings.
    PartiallyApplied,
    // The device confirmed, yet its configuration at the new login lacks settings
    // that were sent.
    NotApplied,
    // A stored configuration (--offline, --restore) that cannot be read or is another
    // device type's or version's.
    FileUnusable,
    // A file the run had to write (--backup, --support-file, a file of the history)
    // was not written.
    FileNotWritten,
    // Any other error the program reported.
    Error,
};

// The code as the reports name it: "wrong-password", "unreachable", ...
QString FailureCodeName(FailureCode code);
// Every code's name, in the order above.
QStringList FailureCodeNames();
