/*
 * Two standalone helpers: one picks by geometry the label that names an input, the other turns a
 * label's caption into a name.
 */
#include "platform/widgets/LabelPlacement.h"

namespace {

bool overlaps(int firstStart, int firstEnd, int secondStart, int secondEnd) {
    // Both ends count, as with QRect's right() and bottom(), so ranges that share a single pixel
    // overlap.
    return firstStart <= secondEnd && secondStart <= firstEnd;
}

} // namespace

namespace LabelPlacement {

int labelFor(const QRect& input, const QList<QRect>& labels) {
    int left = -1;
    int above = -1;
    for (int i = 0; i < labels.size(); ++i) {
        const QRect& l = labels[i];
        if (l.right() <= input.left() &&
            overlaps(l.top(), l.bottom(), input.top(), input.bottom())) {
            if (left < 0 || l.right() > labels[left].right())
                left = i;
        } else if (l.bottom() <= input.top() &&
                   overlaps(l.left(), l.right(), input.left(), input.right())) {
            if (above < 0 || l.bottom() > labels[above].bottom())
                above = i;
        }
    }
    // A label to the left wins even when a label above stands nearer.
    return left >= 0 ? left : above;
}

QString captionAsName(QString caption) {
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(u'&');
    caption.replace(u'\x01', u'&');
    // Example: "&Name  :" has become "Name  :" and simplified() makes it "Name :"; the loop then
    // drops the colon and trimmed() the blank left before it, giving "Name".
    caption = caption.simplified();
    while (caption.endsWith(u':'))
        caption.chop(1);
    return caption.trimmed();
}

} // namespace LabelPlacement
