/*
 * Paints each event log row from the stored 8-bit entry that the model gives under
 * StoredEntryRole. LogEntryFormat::entryLook gives the entry's kind colour and shown text, and
 * coloursOf turns these into a background and text colour. paint fills the row, draws the text on
 * one line and adds the style's focus frame. sizeHint gives every row the same height.
 */
#include "diagnostics/EventLogDelegate.h"

#include "diagnostics/EventLogModel.h"
#include "diagnostics/LogColour.h"
#include "diagnostics/log/LogEntryFormat.h"
#include "platform/Win1250.h"
#include "platform/widgets/Contrast.h"

#include <QApplication>
#include <algorithm>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

void EventLogDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const QByteArray stored = index.data(EventLogModel::StoredEntryRole).toByteArray();
    // The model returns an empty entry for a row whose entry has left the log, until the next
    // batch removes that row; such a row is not painted at all.
    if (stored.isEmpty())
        return;
    const LogEntryFormat::EntryLook look = LogEntryFormat::entryLook(stored);

    // An entry of unknown kind keeps the colours the list would give it. A selected
    // entry (the one a search found) takes the selection's colours, with its kind's
    // colour kept in a bar at its left.
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const EntryColours colours = coloursOf(look, option.palette, selected);

    // The save and restore keep the pen and font set here out of the focus frame, which is drawn
    // afterwards.
    painter->save();
    painter->fillRect(option.rect, colours.background);
    if (selected && look.background)
        painter->fillRect(QRect(option.rect.topLeft(), QSize(kKindBarWidth, option.rect.height())),
                          LogColour::toQColor(*look.background));
    painter->setPen(colours.text);
    painter->setFont(option.font);
    // With the kind bar drawn, the text starts 2 pixels past it, 8 pixels from the left. Otherwise
    // it starts at the left edge. Either way it starts one pixel down.
    const QRect textRect =
        option.rect.adjusted(selected && look.background ? kKindBarWidth + 2 : 0, 1, 0, 0);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      Win1250::toWide(look.shownText));
    painter->restore();

    if (option.state.testFlag(QStyle::State_HasFocus)) {
        QStyleOptionFocusRect focus;
        // Only the QStyleOption base part of the item option is copied.
        focus.QStyleOption::operator=(option);
        focus.backgroundColor = colours.background;
        // Without a widget in the option, the application's style draws the frame.
        const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, option.widget);
    }
}

EventLogDelegate::EntryColours EventLogDelegate::coloursOf(const LogEntryFormat::EntryLook& look,
                                                         const QPalette& palette, bool selected) {
    // The Active group is used whatever the window's state. The palette's highlighted text is kept
    // only if its contrast ratio with the highlight reaches Contrast::MinimumRatio.
    if (selected) {
        const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
        const QColor text = palette.color(QPalette::Active, QPalette::HighlightedText);
        // Fusion's white on its mid blue reads poorly: black then.
        return {highlight, Contrast::ratio(text, highlight) >= Contrast::MinimumRatio
                               ? text
                               : Contrast::textOn(highlight)};
    }
    if (look.background) {
        const QColor background = LogColour::toQColor(*look.background);
        return {background, Contrast::textOn(background)};
    }
    // An entry with no kind colour gets the palette's ordinary base and text.
    return {palette.color(QPalette::Base), palette.color(QPalette::Text)};
}

QSize EventLogDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // A font 13 pixels high gives max(15, 15) = 15, and an 18-pixel font gives 20.
    return {option.rect.width(), std::max(kRowHeight, option.fontMetrics.height() + 2)};
}
