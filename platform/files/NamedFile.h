#pragma once

#include <QString>

// What may stand at a name a user gave the program (an option, a dialog's choice):
// a file is a regular file of its own, never a symbolic link (whoever planted it
// chose where the bytes go or come from), a FIFO (which blocks the open or never
// ends) or a device; a folder is a folder. The readers and writers of platform/files
// refuse by this rule, and the command line asks it before anything starts, so that
// a wrong name is told at once.
namespace NamedFile {

enum class Kind {
    File,  // read or written
    Folder // a link to a folder is followed: that is how folders move to another disk
};

// The reasons, as the end of a sentence that names the file.
QString linkReason();
QString notRegularReason();
QString notFolderReason();
// A file of another user's at a name the program is to write: replacing it would
// delete what the program did not write, appending would hand the text to its owner.
QString foreignOwnerReason();

// Why `name` cannot serve as `kind`; empty when it can, or when nothing is there yet.
QString refusal(const QString& name, Kind kind);

} // namespace NamedFile
