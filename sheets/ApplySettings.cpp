/*
 * Turns the sheet's bound widgets into writes on the device document, and turns that document into
 * the bytes that are sent. BoundSettingWrite reads one registry entry's XMLpath binding and its
 * widget's value. ForEachBoundWrite walks the registry under SheetLock, skips freed widgets,
 * treats a value that raises as no write, and hands each result to a visitor. WriteBoundValues
 * uses that walk to overwrite existing attributes through WrittenText. DocumentText runs
 * RequireSendableDocument before encoding, while UncheckedDocumentText only encodes.
 */
#include "sheets/ApplySettings.h"

#include "platform/Error.h"
#include "platform/Win1250.h"
#include "platform/components/Reflection.h"
#include "platform/widgets/ComboBox.h"
#include "platform/xml/DeviceXml.h"
#include "platform/xml/TXMLDocument.h"
#include "sheets/BoundValue.h"
#include "sheets/SendableText.h"
#include "sheets/SheetContext.h"
#include "sheets/SheetRegistry.h"
#include "sheets/TComboBoxObject.h"
#include "sheets/XMLPath.h"

#include <QPointer>
#include <exception>
#include <mutex>

std::optional<BoundWrite> BoundSettingWrite(const TSheetComponent& entry) {
    const Variant binding = entry.Node.attribute(QStringLiteral("XMLpath"));
    if (binding.isNull())
        return std::nullopt;
    // A bound component that is not a TControl raises here rather than being skipped;
    // ForEachBoundWrite then passes no write for it.
    auto* control = qobject_cast<TControl*>(entry.Component);
    if (!control)
        throw Error(QStringLiteral("Invalid class typecast"));
    if (!control->Enabled())
        return std::nullopt;
    const XMLPathParts path = SplitXMLPath(binding.toText());
    return BoundWrite{path, BoundValue::ofWidget(*control, path.PropertyName).toWideText()};
}

QString WrittenText(const BoundWrite& write, const QString& documentValue) {
    // Example: a document value holding a character Windows-1250 lacks becomes "?" after fromWide
    // and toWide. If the widget still holds exactly that "?" form, the original value is returned
    // with its character intact.
    return write.text == Win1250::toWide(Win1250::fromWide(documentValue)) ? documentValue
                                                                            : write.text;
}

void ForEachBoundWrite(const SheetContext& context, const BoundWriteVisitor& visit) {
    SheetRegistry& registry = context.SheetComponents;
    std::lock_guard guard(registry.SheetLock());
    for (const TSheetComponent& entry : registry.Entries()) {
        // Reading a property may run a script that frees widgets; their
        // entries leave the registry, and they are not touched here.
        const QPointer<TComponent> widget(entry.Component);
        // QPointer turns null once the QObject is destroyed; either test drops the entry without
        // calling the visitor.
        if (!widget || widget->IsFreed())
            continue;
        std::optional<BoundWrite> write;
        try {
            write = BoundSettingWrite(entry);
        } catch (const std::exception&) {
            // An entry whose value cannot be taken writes nothing.
        }
        // The visitor also runs when there is no write, so it sees every live entry.
        visit(entry, write);
    }
}

void WriteBoundValues(const SheetContext& context) {
    WriteBoundValues(context, context.XML_Device);
}

void WriteBoundValues(const SheetContext& context, TXMLDocument& device) {
    ForEachBoundWrite(context, [&](const TSheetComponent&, const std::optional<BoundWrite>& write) {
        if (!write)
            return;
        try {
            const IXMLNode attribute = DeviceSetting(device, write->path.NodeName)
                                           .attributeNodes()
                                           .find(Win1250::toWide(write->path.AttributeName));
            // An attribute the document lacks is not created; only attributes that already exist
            // change.
            if (!attribute.isNull())
                attribute.setNodeValue(WrittenText(*write, attribute.nodeValue()));
        } catch (const std::exception&) {
            // A node name that is no element name: the entry is skipped, the others
            // still are written.
        }
    });
}

QByteArray DocumentText(const TXMLDocument& device, const IXMLNode& receivedRoot,
                        const SecretSettings& secrets) {
    // Raises before any text is produced, so a refused document is never encoded.
    RequireSendableDocument(device.documentElement(), receivedRoot, secrets);
    return UncheckedDocumentText(device);
}

QByteArray UncheckedDocumentText(const TXMLDocument& device) {
    return Win1250::fromWide(DeviceXml(device.documentElement()));
}
