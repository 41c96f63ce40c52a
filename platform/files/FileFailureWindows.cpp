/*
 * Turns the last Windows error into the system's message text. When there is no error, or no text
 * for it, the call's name is used instead, with the error number when there is one.
 */
#include "platform/files/FileFailure.h"

#include <windows.h>

// The file calls here are the system's own, which report through GetLastError().
QString lastFileFailure(const char* call) {
    const DWORD error = GetLastError();
    if (error == ERROR_SUCCESS)
        return QStringLiteral("%1 failed").arg(QLatin1String(call));
    wchar_t* text = nullptr;
    // The system allocates the text and stores its address in text; LocalFree releases it.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // trimmed drops the line break that system messages end with.
    const QString cause = length > 0 ? QString::fromWCharArray(text, int(length)).trimmed()
                                     : QStringLiteral("%1 failed with error %2")
                                           .arg(QLatin1String(call))
                                           .arg(error);
    LocalFree(text);
    return cause;
}
