#pragma once

#include <QFile>
#include <QString>

// Opens a log or a recording the program writes as it goes. A file it creates is
// readable by the owner only (0600); one that exists keeps its permissions.
namespace AppendFile {

enum class Start { Append, Empty };

// Empty when the file is open; else why not, in the operating system's words.
QString open(QFile& file, const QString& fileName, Start start);

} // namespace AppendFile
