#pragma once

#include <QByteArray>

// What a complete line from the device says, by the first marker it holds: the
// password prompt, the login accepted or refused, and the two answers to an apply.
// The receive handler acts on them; a scan asks only whether a device prompts.
enum class DeviceLine {
    PasswordPrompt,
    LoggedIn,
    WrongPassword,
    Reconfigured,
    PartlyApplied,
    Other
};

DeviceLine ClassifyDeviceLine(const QByteArray& line);
