#pragma once

#include <QString>

class QWidget;

// Text from a device, a file or the operator is shown as written. Qt takes a tool tip
// that looks like markup for rich text: tags would render, a link would open, and an
// <img> would load whatever file it names. Labels and message boxes are set to plain
// text where they are made; a tool tip has no such switch.
namespace PlainText {

// A tool tip that shows `text` as written, its line ends kept; empty for none.
QString toolTip(const QString& text);

// The widget's tool tip as above; screen readers, which would read a tool tip's
// markup, get the text itself as the widget's description.
void setToolTip(QWidget& widget, const QString& text);

} // namespace PlainText
