#pragma once

#include <QString>

// Files that hold a secret the user keeps for the program (a password file).
namespace PrivateFile {

// Why other users of the machine may read `fileName`, as the end of a sentence
// that names the file ("can be read by other users; ..."); empty when only its
// owner can.
QString openToOthers(const QString& fileName);

} // namespace PrivateFile
