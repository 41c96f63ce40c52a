/*
 * The console side outside Windows: arguments are decoded from the local 8-bit encoding, attaching
 * does nothing, and isatty tells whether a stream is a terminal.
 */
#include "platform/console/Console.h"

#include <unistd.h>

namespace Console {

QStringList arguments(int argc, char** argv) {
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list.append(QString::fromLocal8Bit(argv[i]));
    return list;
}

void attachToCaller() {}

bool isTerminal(std::FILE* stream) {
    return ::isatty(::fileno(stream)) != 0;
}

} // namespace Console
