/*
 * Measures contrast between text and background with the WCAG relative-luminance formula, and
 * picks or adjusts text colours until they reach MinimumRatio. readable builds on textOn and
 * ratio, which build on the private luminance helpers.
 */
#include "platform/widgets/Contrast.h"

#include <algorithm>
#include <cmath>

namespace Contrast {
namespace {

double channel(double value) {
    // Turns an sRGB channel in 0..1 into linear light: a straight line up to 0.04045 and a 2.4
    // power curve above it.
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    // The three weights sum to 1, so white gives 1 and black gives 0.
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) +
           0.0722 * channel(rgb.blueF());
}

} // namespace

double ratio(const QColor& first, const QColor& second) {
    const double a = luminance(first);
    const double b = luminance(second);
    // The order of the arguments does not matter; black on white gives 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor textOn(const QColor& background) {
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    // Ties go to black.
    return ratio(black, background) >= ratio(white, background) ? black : white;
}

QColor readable(const QColor& text, const QColor& background) {
    if (ratio(text, background) >= MinimumRatio)
        return text;
    const QColor target = textOn(background);
    // A grey has no hue to keep: plain black or white reads best.
    if (text.toHsv().hsvSaturation() == 0)
        return target;
    const QColor from = text.toRgb();
    constexpr int Steps = 20;
    // Mixes in steps of 5 percent, from 5 to 95 percent of the way to the target, and returns the
    // first mix that passes; if none passes, the target itself is returned.
    for (int step = 1; step < Steps; ++step) {
        const double t = double(step) / Steps;
        const QColor mixed = QColor::fromRgbF(
            float(from.redF() + (target.redF() - from.redF()) * t),
            float(from.greenF() + (target.greenF() - from.greenF()) * t),
            float(from.blueF() + (target.blueF() - from.blueF()) * t));
        if (ratio(mixed, background) >= MinimumRatio)
            return mixed;
    }
    return target;
}

} // namespace Contrast
