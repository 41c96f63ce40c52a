#pragma once

#include <QString>

// Where the device password comes from besides --password, whose text every local
// user can read in the process list for as long as a run lasts.
namespace PasswordSource {

// The environment variable that may carry the password.
inline constexpr char EnvironmentVariable[] = "KONFIDOR_PASSWORD";

// The first line of `fileName`, without its line end. Raises Error when the file
// cannot be read, or when others than its owner may read it.
QString fromFile(const QString& fileName);

// The password the environment gives, taken out of the environment so that no
// program started later inherits it and no other user reads it in the process's
// starting environment (EnvironmentSecret); none when the variable is not set.
bool takeFromEnvironment(QString& password);

// Raises Error when `password` holds a character the device's code page lacks: it
// would go to the device as "?", and a device whose password holds "?" would let the
// wrong password in. The message does not name the character, a part of the secret.
void requireSendable(const QString& password);

} // namespace PasswordSource
