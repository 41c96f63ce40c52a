/*
 * Puts Qt on its offscreen platform through the environment; on Windows it also sends the generic
 * sans serif family to installed faces and points the font folder at the system's Fonts directory.
 */
#include "platform/HeadlessDisplay.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace HeadlessDisplay {

void use() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    useSystemFonts();
}

void useSystemFonts() {
#ifdef Q_OS_WIN
    QFont::insertSubstitutions(QStringLiteral("Sans Serif"),
                               QStringList{QStringLiteral("Segoe UI"), QStringLiteral("Tahoma"),
                                           QStringLiteral("Microsoft Sans Serif"),
                                           QStringLiteral("DejaVu Sans")});
    if (!qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR"))
        return;
    wchar_t windows[MAX_PATH];
    const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    // Zero means the call failed, and MAX_PATH or more means the path did not fit the buffer;
    // either way Qt's default folder is left alone.
    if (length == 0 || length >= MAX_PATH)
        return;
    qputenv("QT_QPA_FONTDIR",
            (QString::fromWCharArray(windows, int(length)) + QStringLiteral("\\Fonts")).toUtf8());
#endif
}

} // namespace HeadlessDisplay
