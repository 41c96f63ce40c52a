/*
 * Sorts one complete line from the device into a kind by the substring markers it holds, so
 * callers act on kinds rather than raw text.
 */
#include "link/DeviceLines.h"

DeviceLine ClassifyDeviceLine(const QByteArray& line) {
    // In this order: the first marker found decides.
    if (line.contains("S*****"))
        return DeviceLine::PasswordPrompt;
    if (line.contains("S >"))
        return DeviceLine::LoggedIn;
    if (line.contains("E >"))
        return DeviceLine::WrongPassword;
    if (line.contains("<!--Prevodnik prenastaven-->"))
        return DeviceLine::Reconfigured;
    if (line.contains("<!--Vsechna prenastaveni nebyla provedena-->"))
        return DeviceLine::PartlyApplied;
    // A line holding none of the five markers, an empty one included, is Other.
    return DeviceLine::Other;
}
