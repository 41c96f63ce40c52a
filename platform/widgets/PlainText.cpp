/*
 * Escapes text into a tool tip that Qt shows as written, and gives screen readers the unescaped
 * text.
 */
#include "platform/widgets/PlainText.h"

#include <QTextDocument>
#include <QWidget>

QString PlainText::toolTip(const QString& text) {
    return text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

void PlainText::setToolTip(QWidget& widget, const QString& text) {
    widget.setToolTip(toolTip(text));
    widget.setAccessibleDescription(text);
}
