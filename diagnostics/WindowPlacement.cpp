#include "diagnostics/WindowPlacement.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

qint64 area(const QRect& rect) {
    return rect.isValid() ? qint64(rect.width()) * rect.height() : 0;
}

// `place` moved the least way into `available`.
QPoint within(const QPoint& place, const QSize& size, const QRect& available) {
    return {std::clamp(place.x(), available.left(),
                       std::max(available.left(), available.right() - size.width() + 1)),
            std::clamp(place.y(), available.top(),
                       std::max(available.top(), available.bottom() - size.height() + 1))};
}

// What a place costs: first the area of the buttons it covers, then that of the anchor.
using Cost = std::pair<qint64, qint64>;

Cost costOf(const QRect& placed, const QRect& anchor, const QList<QRect>& buttons) {
    Cost cost{0, area(placed & anchor)};
    for (const QRect& button : buttons)
        cost.first += area(placed & button);
    return cost;
}

} // namespace

QRect WindowPlacement::beside(const QRect& anchor, const QList<QRect>& buttons, const QSize& size,
                              int minimumHeight, const QRect& available) {
    using WindowPlacement::Gap;
    // In order of preference; each moved onto the screen, where it may overlap.
    const std::vector<QPoint> places{
        QPoint(anchor.right() + 1 + Gap, anchor.top()),
        QPoint(anchor.left() - Gap - size.width(), anchor.top()),
        QPoint(anchor.left(), anchor.bottom() + 1 + Gap),
        QPoint(anchor.left(), anchor.top() - Gap - size.height()),
        available.topLeft(),
        QPoint(available.right() - size.width() + 1, available.top()),
        QPoint(available.left(), available.bottom() - size.height() + 1),
        QPoint(available.right() - size.width() + 1, available.bottom() - size.height() + 1)};
    std::vector<QRect> candidates;
    for (const QPoint& place : places)
        candidates.emplace_back(within(place, size, available), size);

    if (!buttons.isEmpty()) {
        // Shorter, in the band above the buttons or the one below them.
        QRect band = buttons.constFirst();
        for (const QRect& button : buttons)
            band |= button;
        const int aboveHeight = std::min(size.height(), band.top() - Gap - available.top());
        const int belowTop = band.bottom() + 1 + Gap;
        const int belowHeight = std::min(size.height(), available.bottom() + 1 - belowTop);
        for (const QPoint& place : places) {
            const int x = within(place, size, available).x();
            if (aboveHeight >= minimumHeight)
                candidates.emplace_back(x, available.top(), size.width(), aboveHeight);
            if (belowHeight >= minimumHeight)
                candidates.emplace_back(x, belowTop, size.width(), belowHeight);
        }
    }

    // The first of the cheapest; a shorter one only where it covers fewer buttons than
    // any of full height.
    QRect best = candidates.front();
    Cost bestCost = costOf(best, anchor, buttons);
    for (const QRect& candidate : candidates) {
        const Cost cost = costOf(candidate, anchor, buttons);
        const bool shorterThanBest = candidate.height() < best.height();
        if (shorterThanBest ? cost.first < bestCost.first : cost < bestCost) {
            best = candidate;
            bestCost = cost;
        }
    }
    return best;
}
