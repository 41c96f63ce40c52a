#pragma once

#include <QFile>
#include <QString>

// Opens a log or a recording the program writes as it goes. A file it creates is
// readable by the owner only (0600); one that exists keeps its permissions. Only a
// regular file is opened: a symbolic link, a FIFO (whose open would wait for a
// reader for ever), a device or a folder at the name is refused, never written
// through (NamedFile).
namespace AppendFile {

enum class Start { Append, Empty };

// Empty when the file is open; else why not, in the operating system's words or
// NamedFile's reasons.
QString open(QFile& file, const QString& fileName, Start start);

} // namespace AppendFile
