#pragma once

#include <QStringList>
#include <cstdio>

// The program's side of the console it was started from.
namespace Console {

// The command line as the user typed it, the program's name first. On Windows
// this is the wide command line: the 8-bit argv there is in the ANSI code page
// and loses every letter that page lacks.
QStringList arguments(int argc, char** argv);

// Makes standard output and standard error reach the caller: on Windows a
// program without a console of its own (the windowed one) attaches to its
// parent's console for the streams the caller did not redirect, and writes
// them as UTF-8 and byte for byte (no CR added). Elsewhere the streams are
// there already.
void attachToCaller();

// Whether `stream` shows on a terminal (a console window), as opposed to a
// file or a pipe.
bool isTerminal(std::FILE* stream);

} // namespace Console
