#pragma once

#include <QString>

// Folders that hold devices' configurations: each folder it has to create, the
// parents too, is readable by the owner only (0700). A folder that exists stays
// as its owner made it.
namespace PrivateFolder {

// Raises Error "Nelze vytvořit složku NAME: CAUSE".
void make(const QString& path);

} // namespace PrivateFolder
