#pragma once

#include <QList>
#include <QRect>
#include <QString>

// Which label stands for an input, by where the two stand in their parent: the rule
// screen readers name a sheet's inputs by, and the one the settings editor takes a
// sheet's captions by.
namespace LabelPlacement {

// The index in `labels` of the label that stands for an input at `input`, all in the
// same parent's coordinates: the nearest label to its left on the same row (their
// heights overlap), or else the nearest label above it over its columns (their widths
// overlap). -1 when none does.
int labelFor(const QRect& input, const QList<QRect>& labels);

// A label's caption as a name: without accelerator marks ("&&" stays one "&"), extra
// blanks and a closing colon.
QString captionAsName(QString caption);

} // namespace LabelPlacement
