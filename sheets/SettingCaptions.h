#pragma once

#include <QFileInfoList>
#include <QHash>
#include <QString>
#include <optional>

class IXMLNode;

// What a sheet calls the settings its widgets bind, for the settings editor: a bound
// widget's caption is that of the label that stands for it (LabelPlacement, by the
// Left, Top, Width and Height the sheet gives them: a label without a width counts
// from its left edge, a widget without a size has an edit's 121 x 21), or, for the only
// bound widget of a group box without such a label, the box's caption. Settings are
// named as --info names them (NODE.attribute); where several widgets bind one, the
// first in the sheet's order gives its caption.
QHash<QString, QString> SettingCaptions(const IXMLNode& sheetRoot);

// The captions of the sheet a device's settings are shown with.
struct SheetCaptions {
    // The sheet's version: the device's own, or another one's it borrows from.
    QString version;
    QString file;
    QHash<QString, QString> captions;
};

// Among the sheet files (in the order they are searched), the one for the device's
// type whose captions the editor shows: the first for the device's own version, else
// the nearest older version, else the nearest newer one (versions compared number by
// number where they are numbers: 1.10 comes after 1.9). Files that do not load are
// passed over. None when no sheet of that type is there.
std::optional<SheetCaptions> CaptionsForDevice(const QFileInfoList& sheetFiles, const QString& type,
                                               const QString& version);
