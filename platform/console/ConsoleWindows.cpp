#include "platform/console/Console.h"

#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

namespace Console {
namespace {

bool handed(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

UINT consoleCodePageBefore = 0;

void restoreConsoleCodePage() {
    SetConsoleOutputCP(consoleCodePageBefore);
}

} // namespace

QStringList arguments(int, char**) {
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    QStringList list;
    if (words == nullptr)
        return list;
    for (int i = 0; i < count; ++i)
        list.append(QString::fromWCharArray(words[i]));
    LocalFree(words);
    return list;
}

void attachToCaller() {
    // A windowed program starts without a console. What the caller handed it (a
    // file, a pipe, the console twin's streams) stays; the rest goes to the
    // console of the command prompt it was started from, if there is one.
    const bool outputHanded = handed(STD_OUTPUT_HANDLE);
    const bool errorsHanded = handed(STD_ERROR_HANDLE);
    if (GetConsoleWindow() == nullptr && AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!outputHanded)
            std::freopen("CONOUT$", "w", stdout);
        if (!errorsHanded)
            std::freopen("CONOUT$", "w", stderr);
    }
    // The records are the same bytes as on every other system: UTF-8, lines
    // ending in LF, which a console shows as new lines too.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    if (GetConsoleWindow() != nullptr && consoleCodePageBefore == 0) {
        consoleCodePageBefore = GetConsoleOutputCP();
        if (consoleCodePageBefore != CP_UTF8 && SetConsoleOutputCP(CP_UTF8))
            std::atexit(restoreConsoleCodePage); // the console belongs to the caller
    }
}

bool isTerminal(std::FILE* stream) {
    DWORD mode = 0;
    return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), &mode) != 0;
}

} // namespace Console
