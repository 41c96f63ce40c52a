#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

// Reads a file whole, but only a regular file (never a FIFO, a device or a folder,
// which could block or never end) and only up to `maxBytes`, counted in what the
// reads give, not in the size the file system reports. Opening never waits for a
// writer.
//
// For a file a user named (a stored configuration, a settings or password file), a
// symbolic link at the name is refused too (NamedFile). Sheets the program finds in
// its folders may be links, as packages install them.
// Failures raise Error "Soubor NAME nelze přečíst: CAUSE".
enum class Links { Refuse, Follow };
QByteArray readBoundedRegularFile(const QString& fileName, qint64 maxBytes,
                                  Links links = Links::Refuse);

// For what the program reads back of its own (the recent devices, an earlier copy in
// the history), which anything may have replaced: nothing when it cannot be read.
std::optional<QByteArray> readOwnFile(const QString& fileName, qint64 maxBytes);
