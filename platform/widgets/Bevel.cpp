/*
 * Draws a decorative bevel. TBevel owns a BevelWidget, which keeps a guarded pointer back to it
 * and repaints from its Shape and Style, using single-pixel lines or a double frame in the
 * palette's Dark and Light colours. Changing the shape or style only stores the new value and
 * schedules a repaint.
 */
#include "platform/widgets/Bevel.h"

#include "platform/widgets/Accessibility.h"

#include <QPainter>

// Paints the bevel of its control with the palette's shadow and light colours.
class BevelWidget : public QWidget {
public:
    // Mouse events pass through to whatever lies beneath, so a bevel never takes clicks from the
    // controls it frames.
    BevelWidget() { setAttribute(Qt::WA_TransparentForMouseEvents); }

    // Guarded pointer: once the TBevel is deleted it reads null, and paintEvent draws nothing.
    QPointer<const TBevel> bevel;

protected:
    void paintEvent(QPaintEvent*) override;
};

void BevelWidget::paintEvent(QPaintEvent*) {
    using Vcl::TBevelShape;
    if (!bevel || bevel->Shape() == TBevelShape::bsSpacer)
        return;
    QPainter p(this);
    // A lowered bevel is dark on its top and left edges and light on its bottom and right edges; a
    // raised one is the other way round.
    const bool lowered = bevel->Style() == Vcl::TBevelStyle::bsLowered;
    const QColor dark = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    const QColor first = lowered ? dark : light;  // top and left edges
    const QColor second = lowered ? light : dark; // bottom and right edges
    const QRect r = rect();
    auto line = [&p](const QColor& c, int x1, int y1, int x2, int y2) {
        p.setPen(c);
        p.drawLine(x1, y1, x2, y2);
    };
    switch (bevel->Shape()) {
    case TBevelShape::bsBox:
        line(first, r.left(), r.top(), r.right(), r.top());
        line(first, r.left(), r.top(), r.left(), r.bottom());
        line(second, r.left(), r.bottom(), r.right(), r.bottom());
        line(second, r.right(), r.top(), r.right(), r.bottom());
        break;
    case TBevelShape::bsFrame:
        p.setPen(first);
        // The two rectangles are offset by one pixel, the first drawn toward the top-left and the
        // second toward the bottom-right, which gives a double etched outline.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(second);
        p.drawRect(r.adjusted(1, 1, 0, 0));
        break;
    case TBevelShape::bsTopLine:
        line(first, r.left(), r.top(), r.right(), r.top());
        line(second, r.left(), r.top() + 1, r.right(), r.top() + 1);
        break;
    case TBevelShape::bsBottomLine:
        line(first, r.left(), r.bottom() - 1, r.right(), r.bottom() - 1);
        line(second, r.left(), r.bottom(), r.right(), r.bottom());
        break;
    case TBevelShape::bsLeftLine:
        line(first, r.left(), r.top(), r.left(), r.bottom());
        line(second, r.left() + 1, r.top(), r.left() + 1, r.bottom());
        break;
    case TBevelShape::bsRightLine:
        line(first, r.right() - 1, r.top(), r.right() - 1, r.bottom());
        line(second, r.right(), r.top(), r.right(), r.bottom());
        break;
    // bsSpacer has already returned above; any other value draws nothing.
    default:
        break;
    }
}

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner, new BevelWidget) {
    static_cast<BevelWidget*>(Widget())->bevel = this;
    Accessibility::markDecorative(Widget());
    // Starts at 50 by 50 pixels until the sheet sets its bounds.
    SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(Vcl::TBevelShape shape) {
    shape_ = shape;
    // update() only schedules a repaint, so several changes in a row are painted once.
    Widget()->update();
}

void TBevel::SetStyle(Vcl::TBevelStyle style) {
    style_ = style;
    Widget()->update();
}
