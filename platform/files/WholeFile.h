#pragma once

#include <QByteArray>
#include <QString>

// Writes a file whole or not at all. The bytes go into a new file beside the
// target (created readable by the owner only), are flushed to the disk and
// checked, and only then take the target's name; then the folder is flushed, so
// that the name survives a power loss too. So a full disk or any other failure
// leaves the old file as it was. What stands at the name is never written
// through: a symbolic link, a FIFO, a device or a folder there is refused and left
// as it was (NamedFile); a link that takes the name meanwhile is replaced itself.
// A file that existed keeps the permissions its owner gave it; a new one is private (0600;
// on Windows, an access list of the user alone, whatever its folder passes on).
//
// Failures raise Error "Nelze zapsat soubor NAME: CAUSE", CAUSE in the operating
// system's words.
namespace WholeFile {

enum class Existing {
    Replace, // the usual save: the new content takes the name
    Keep,    // a file already at the name stays; raises AlreadyExists instead
};

// Raised by write() with Existing::Keep when the name is taken.
struct AlreadyExists {};

void write(const QString& fileName, const QByteArray& bytes, Existing existing = Existing::Replace);

// The message write() raises for `fileName` failing with `cause`.
QString failureText(const QString& fileName, const QString& cause);

// Raises write()'s Error when what stands at `fileName` is no regular file.
void refuseUnfitName(const QString& fileName);

} // namespace WholeFile
