#pragma once

#include "diagnostics/log/LogEntryFormat.h"

#include <QAbstractItemDelegate>
#include <QColor>
#include <QPalette>

// Draws one event log entry: the whole row on the colour of the entry's kind
// (pale green for information, pale red for errors, the caller's colour for
// coloured entries), the text in black from the row's left edge one pixel below
// its top, without the kind marker and the colour digits; the text is black or
// white, whichever reads better on that colour. A selected row takes the
// selection's colours with a bar of its kind's colour at its left. Every row has
// the same height: 15 pixels, or more for a larger font.
class EventLogDelegate : public QAbstractItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 15;
    static constexpr int kKindBarWidth = 6;

    struct EntryColours {
        QColor background;
        QColor text;
    };
    // What a row of this look is painted with.
    static EntryColours coloursOf(const LogEntryFormat::EntryLook& look, const QPalette& palette,
                                  bool selected);

    using QAbstractItemDelegate::QAbstractItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
