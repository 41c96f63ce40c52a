#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

class IXMLNode;
struct SheetContext;
class TXMLDocument;

// One device setting that two configurations hold differently. A setting is an
// attribute of an element below the configuration's root, named as bindings name
// it: NODE.attribute, with the path of elements joined by "/" for deeper ones
// (and "[n]" for the n-th of several elements of one name, or for any element whose
// name holds a ".").
//
// The same row serves the diagnostics window's "Změny" page, which lists a setting as
// a configuration holds it and as "Set" would write it now, with the widget that
// binds it.
struct SettingChange {
    QString setting;
    std::optional<QString> before; // none: the attribute is not there
    std::optional<QString> after;
    // The widget that binds the setting; empty where none does.
    QString widget = {};
    bool changed() const { return before != after; }
};

// Every attribute of every element that differs between the two configurations'
// roots, in the order of `before` (then what only `after` holds).
std::vector<SettingChange> CompareSettings(const IXMLNode& beforeRoot, const IXMLNode& afterRoot);

// What the device document now holds differently from the configuration the
// device sent (`receivedRoot`): the settings the sheet's widgets bind first, in
// registry order, then any other difference in document order.
std::vector<SettingChange> PendingChanges(const SheetContext& context,
                                          const IXMLNode& receivedRoot);

// Every setting a widget binds, in registry order (one per widget), as
// `baselineRoot` holds it and with the value "Set" would write now, taken by the
// same conversion it uses, without writing anything. Costs a few lookups per widget.
std::vector<SettingChange> BoundSettingStates(const SheetContext& context,
                                             const IXMLNode& baselineRoot);
// Every other setting the device document holds differently from `baselineRoot`,
// in document order. Costs a walk of both documents; the operator's edits in the
// widgets do not change it, only the device document does (a load, "Set").
std::vector<SettingChange> UnboundSettingStates(const SheetContext& context,
                                               const IXMLNode& baselineRoot,
                                               const std::vector<SettingChange>& bound);

// The largest stored configuration the program reads (--offline, --restore,
// --compare), well above what a device sends.
constexpr qint64 MaxStoredConfigurationBytes = 64 * 1024 * 1024;

// Loads a stored configuration to compare with or restore. Raises Error
// "Soubor FILE nelze přečíst: CAUSE" when it cannot be read (not a regular file, too
// large), "Soubor FILE nelze použít: REASON" when it is not well-formed or has no
// DEVICE element.
void LoadStoredConfiguration(TXMLDocument& document, const QString& file);

// A copy of the device document with the bound values written into it, as "Set"
// would write them now, saved as "Set" saves without a connection (UTF-8). The
// device document itself is left as it is. Raises when the file cannot be written.
void SaveAsSetWouldWrite(const SheetContext& context, const QString& file);

// The same document as "Set" would send it now: Windows-1250, without a declaration.
QByteArray DocumentAsSetWouldSend(const SheetContext& context);

// A setting's name split into the path of its element and its attribute: the
// attribute follows the first "." after the last "/" and the last "]" ("COM1/MAP[2].reg":
// element path "COM1/MAP[2]", attribute "reg"; an element whose name holds a "." is
// always named with its "[n]": "A.B[1].c"). The same grammar names the settings of the
// change records, compare, "Změny", --info and --set.
struct SettingPath {
    QString element;
    QString attribute;
};
// The element children of `parent` (none for no node), each with its step of a
// setting's path: its name, and "[n]" for the n-th (n >= 2) of the same name. A name
// with a "." always carries its "[n]", so that the attribute's "." cannot be taken for
// one in the name: <A.B c> is A.B[1].c, <A B.c> is A.B.c.
std::vector<std::pair<QString, IXMLNode>> ElementSteps(const IXMLNode& parent);
// Raises Error "Invalid setting NAME (NODE.attribute=VALUE)" when either part is empty.
SettingPath SplitSettingName(const QString& setting);
// The element a setting's path names below the configuration's root: each step a
// child element by name, "[n]" the n-th of that name. No node when there is none.
IXMLNode FindSettingElement(const IXMLNode& root, const QString& elementPath);
