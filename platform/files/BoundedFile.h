#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Reads a file a user named (a stored configuration, a settings or password file):
// whole, but only a regular file (never a FIFO, a device or a folder, which could
// block or never end) and only up to `maxBytes`. Opening never waits for a writer.
//
// Failures raise Error "Soubor NAME nelze přečíst: CAUSE".
QByteArray readBoundedRegularFile(const QString& fileName, qint64 maxBytes);
