#pragma once

#include <QString>

// Folders that hold devices' configurations: each folder it has to create, the
// parents too, is readable by the owner only (0700). A folder that exists stays
// as its owner made it.
namespace PrivateFolder {

// Raises Error "Nelze vytvořit složku NAME: CAUSE".
void make(const QString& path);

// A private folder of the user's for short-lived files of running programs (locks),
// made when missing: NAME in $XDG_RUNTIME_DIR when that is a folder of the user's
// alone, else in the user's cache folder; never a fixed name in a folder others can
// write to. Raises Error as make does.
QString runtime(const QString& name);

} // namespace PrivateFolder
