#pragma once

#include "sheets/XMLPath.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class IXMLNode;
class SecretSettings;
class TXMLDocument;
struct SheetContext;
struct TSheetComponent;

// The write side of the bindings: what "Set" writes into the device document, and the
// document it sends. Sending it, the device's answer and what follows are the
// session's (app/session).

// What "Set" writes for one registry entry: the text of its bound widget's value
// (a combo box gives its selected item's value) and the setting it goes to. None
// for an entry without a binding or with a disabled widget; raises for an entry
// whose value cannot be taken.
struct BoundWrite {
    XMLPathParts path;
    QString text;
};
std::optional<BoundWrite> BoundSettingWrite(const TSheetComponent& entry);

// What "Set" writes over a setting whose value in the document is `documentValue`: the
// widget's text, unless that is just what loading the value gave the widget (widgets
// hold code-page text, so a character the code page lacks shows as "?"). Then the
// widget changed nothing, and the document's own value stays, to go back as the
// device sent it.
QString WrittenText(const BoundWrite& write, const QString& documentValue);

// Visits every registry entry whose widget is alive, in registry order under
// SheetLock, with what "Set" writes for it (none also when its value cannot be taken).
using BoundWriteVisitor =
    std::function<void(const TSheetComponent& entry, const std::optional<BoundWrite>& write)>;
void ForEachBoundWrite(const SheetContext& context, const BoundWriteVisitor& visit);

// Writes the value of every registered, enabled, bound widget into its device
// attribute. An entry that cannot be written (no value, an attribute the document
// lacks) is skipped silently; the others are still written.
void WriteBoundValues(const SheetContext& context);
// The same into another document, a copy of the device document.
void WriteBoundValues(const SheetContext& context, TXMLDocument& device);

// A device document as "Set" sends it: its document element's text in the code page,
// without the line end the wire adds; a character the code page lacks that the device
// sent (`receivedRoot`) in the same place goes back as the device wrote it, a numeric
// character reference. Raises Error naming the place and the character when any other
// text holds one (RequireSendableDocument): nothing is ever sent as "?".
QByteArray DocumentText(const TXMLDocument& device, const IXMLNode& receivedRoot,
                        const SecretSettings& secrets);
// The same text without the check, for what is kept rather than sent (a draft): every
// value and text goes with its references, a name or a CDATA section the code page
// cannot hold with "?".
QByteArray UncheckedDocumentText(const TXMLDocument& device);
