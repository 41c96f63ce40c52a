#include "app/session/NoSheetReport.h"

#include "platform/QuotedText.h"

#include <QDir>
#include <algorithm>

namespace {

// The device's own words, as one short line: a type or version of any length, or
// with line ends in it, must not make the message taller or wider than the screen.
// The communication log keeps them whole.
QString shownDeviceText(const QString& text) {
    constexpr qsizetype MaxShown = 80;
    QString shown;
    shown.reserve(std::min(text.size(), MaxShown));
    for (const QChar c : text) {
        if (shown.size() == MaxShown)
            break;
        shown.append(c.isPrint() || c.isSurrogate() ? c : QChar(u' '));
    }
    if (shown.size() < text.size()) {
        shown.chop(1);
        // Never half of a character that takes two.
        if (!shown.isEmpty() && shown.back().isHighSurrogate())
            shown.chop(1);
        shown.append(u'…');
    }
    return shown;
}

} // namespace

QString NoSheetReport::message() const {
    QStringList shownFolders;
    for (const QString& folder : folders)
        shownFolders.append(QDir::toNativeSeparators(folder));
    QString text = QStringLiteral("Pro zařízení typu „%1“ verze „%2“ nebyl nalezen žádný "
                                  "konfigurační list.\n\nListy byly hledány v:\n%3")
                       .arg(shownDeviceText(QuotedText::shown(type)),
                            shownDeviceText(QuotedText::shown(version)),
                            shownFolders.join(u'\n'));
    if (!historyFolder.isEmpty())
        text += QStringLiteral("\n\nPřijatá konfigurace je uložena v historii:\n%1")
                    .arg(QDir::toNativeSeparators(historyFolder));
    text += QStringLiteral("\n\nNastavení zařízení lze upravit v obecném editoru nastavení. "
                           "Otevřít ho?");
    if (connected)
        text += QStringLiteral(" (Ne: spojení se zařízením bude ukončeno.)");
    return text;
}
