#include "platform/widgets/ApplicationStyle.h"

#include "platform/widgets/SharedPaletteStyle.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QStyleFactory>
#include <algorithm>
#include <optional>

namespace {

std::optional<QFont>& programFont() {
    static std::optional<QFont> font;
    return font;
}

} // namespace

QFont SheetFont() {
    static const bool substituted = [] {
        // Where the face itself is missing, or is a bitmap font a platform cannot
        // draw: its TrueType twin (Windows), or one of the same metrics (Linux).
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                                   {QStringLiteral("Microsoft Sans Serif"),
                                    QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
        return true;
    }();
    Q_UNUSED(substituted);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    return font;
}

QFont ProgramFont() {
    return programFont().value_or(SheetFont());
}

QFont SheetWindowFont() {
    return programFont() && *programFont() != SheetFont() ? SheetFont() : QApplication::font();
}

namespace {

// How much more room text in `font` takes than in the sheet font: the larger of the
// ratios of line heights and of average letter widths (a wider face of the same
// height needs wider controls all the same).
double growthOf(const QFont& font) {
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const QFontMetricsF sheet(SheetFont());
    const QFontMetricsF other(font);
    if (sheet.height() <= 0 || sheet.horizontalAdvance(letters) <= 0)
        return 1.0;
    return std::max(other.height() / sheet.height(),
                    other.horizontalAdvance(letters) / sheet.horizontalAdvance(letters));
}

} // namespace

double ProgramFontScale() {
    return std::max(1.0, growthOf(ProgramFont()));
}

void SetUpApplicationStyle(QApplication& application, const QString& styleName) {
    const QString base = styleName.isEmpty() ? QStringLiteral("Fusion") : styleName;
    QStyle* style = QStyleFactory::create(base);
    QApplication::setStyle(new SharedPaletteStyle(style ? style : QStyleFactory::create(QStringLiteral("Fusion"))));
    // The system's font as the platform gave it, before the program changes anything.
    const QFont system = QApplication::font();
    programFont() = growthOf(system) > 1.0 ? system : SheetFont();
    QApplication::setFont(*programFont());
    application.setQuitOnLastWindowClosed(false);
}
