#pragma once

#include <QString>

// A file a folder has just been given (created, renamed into it) survives a power
// loss only once the folder itself is on the disk.
namespace FolderSync {

// Flushes the folder's entries to the disk. Empty when done; else why not, in the
// operating system's words. A file system that cannot flush a folder (and so needs
// not) is no failure.
QString sync(const QString& folder);

} // namespace FolderSync
