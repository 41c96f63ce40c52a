#pragma once

#include <QList>
#include <QRect>
#include <QSize>

namespace WindowPlacement {

// Between a window placed beside another and that other window.
constexpr int Gap = 8;

// Where a window stands next to `anchor`, the frame of the window the operator works
// in, whose buttons lie at `buttons` (all in screen coordinates), within `available`;
// the frame it gets. `size` is the frame's size, no larger than `available`.
//
// Beside the anchor, right before left, where there is room; else below or above it;
// else where it covers the least of the buttons, and then the least of the anchor, so
// that what it hides is away from the buttons. Where every such place covers a button,
// the window is made shorter, down to `minimumHeight`, above or below the buttons
// when that clears them.
QRect beside(const QRect& anchor, const QList<QRect>& buttons, const QSize& size,
             int minimumHeight, const QRect& available);

} // namespace WindowPlacement
