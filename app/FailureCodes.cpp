/*
 * Maps each FailureCode to the name the reports use, through one table that both functions walk in
 * order.
 */
#include "app/FailureCodes.h"

namespace {

struct NamedCode {
    FailureCode code;
    const char* name;
};

// The order of these entries is the order FailureCodeNames returns.
const NamedCode Codes[] = {
    {FailureCode::WrongPassword, "wrong-password"},
    {FailureCode::Unreachable, "unreachable"},
    {FailureCode::Timeout, "timeout"},
    {FailureCode::ConnectionLost, "connection-lost"},
    {FailureCode::ProtocolError, "protocol-error"},
    {FailureCode::WrongDevice, "wrong-device"},
    {FailureCode::DeviceBusy, "device-busy"},
    {FailureCode::NoSheet, "no-sheet"},
    {FailureCode::SettingRefused, "setting-refused"},
    {FailureCode::NotConfirmed, "not-confirmed"},
    {FailureCode::PartiallyApplied, "partially-applied"},
    {FailureCode::NotApplied, "not-applied"},
    {FailureCode::FileUnusable, "file-unusable"},
    {FailureCode::FileNotWritten, "file-not-written"},
    {FailureCode::Error, "error"},
};

} // namespace

// Searches the table from its start; a code without an entry falls back to "error", the same name
// the Error code itself has.
QString FailureCodeName(FailureCode code) {
    for (const NamedCode& named : Codes) {
        if (named.code == code)
            return QString::fromLatin1(named.name);
    }
    return QStringLiteral("error");
}

// One name for each table entry, in table order.
QStringList FailureCodeNames() {
    QStringList names;
    for (const NamedCode& named : Codes)
        names << QString::fromLatin1(named.name);
    return names;
}
