#pragma once

#include <QColor>

// How well text stands out from its background, as the web's accessibility
// guidelines measure it: the ratio of the two relative luminances (each plus 0.05),
// from 1 (the same) to 21 (black on white). Text should reach MinimumRatio.
namespace Contrast {

constexpr double MinimumRatio = 4.5;

double ratio(const QColor& first, const QColor& second);
// Black or white, whichever stands out more from `background` (at least 4.58:1).
QColor textOn(const QColor& background);
// `text` where it stands out enough from `background`; otherwise a coloured `text`
// moved towards textOn(background) just until it does, so that its hue still tells
// what it meant, and a grey one (a theme's text colour) replaced by textOn.
QColor readable(const QColor& text, const QColor& background);

} // namespace Contrast
