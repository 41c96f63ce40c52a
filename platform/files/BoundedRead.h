#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Reads a small file the program keeps for itself (a list, a copy it wrote) without
// trusting what is at the name: a FIFO never blocks the read, a device (/dev/zero,
// /dev/tty) or a folder is refused, and no more than the bound is ever read, however
// large the file is or claims to be.
namespace BoundedRead {

// The whole content of the regular file at `fileName`, when it holds at most
// `maxBytes`; nothing when it is missing, is no regular file, is larger, or cannot
// be read (`why`, when given, then says which).
std::optional<QByteArray> regularFile(const QString& fileName, qint64 maxBytes,
                                      QString* why = nullptr);

} // namespace BoundedRead
