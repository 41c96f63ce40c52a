/*
 * Splits a widget's binding text into property, device node and attribute, and loads that
 * attribute of the device document into the widget's property while the widget is built.
 * LoadXMLPathValue chains the other functions: SplitXMLPath, then DeviceSetting, which refuses a
 * bad node name before the document is touched, then the property write, then a read-back.
 * Comparing the read-back with the intended value decides between the yellow and the red log line.
 */
#include "sheets/XMLPath.h"

#include "diagnostics/log/DiagnosticLog.h"
#include "platform/Error.h"
#include "platform/Win1250.h"
#include "platform/components/Reflection.h"
#include "platform/xml/TXMLDocument.h"
#include "sheets/BoundValue.h"
#include "sheets/SheetContext.h"
#include "sheets/SheetLogColours.h"
#include "sheets/TScriptNodeObject.h"

XMLPathParts SplitXMLPath(const QByteArray& text) {
    // Positions as counted from 1; 0 when the character does not occur.
    const qsizetype c = text.indexOf(':') + 1;
    const qsizetype d = text.indexOf('.') + 1;
    XMLPathParts parts;
    // Worked example: for "Text:NET.ip", c is 5 and d is 9, so the property is the first 4 bytes
    // "Text", the node is the 3 bytes from index 5 "NET", and the attribute is everything from
    // index 9, "ip".
    if (c > 1)
        parts.PropertyName = text.left(c - 1);
    // This also needs at least one byte between ':' and '.', so a '.' right after the ':' leaves
    // the node name empty.
    if (d > c + 1)
        parts.NodeName = text.mid(c, d - c - 1);
    parts.AttributeName = text.mid(d);
    return parts;
}

// The document access would create an element of any name, and an empty or
// malformed one would corrupt the document that "Set" sends to the device.
bool IsElementName(const QString& name) {
    if (name.isEmpty() || name[0].isDigit() || name[0] == u'-' || name[0] == u'.')
        return false;
    for (const QChar c : name) {
        // isLetterOrNumber takes Unicode letters and digits, so a non-ASCII letter passes the
        // check.
        if (!c.isLetterOrNumber() && c != u'_' && c != u'-' && c != u'.' && c != u':')
            return false;
    }
    return true;
}

IXMLNode DeviceSetting(TXMLDocument& device, const QByteArray& nodeName) {
    // The name is converted before the check, so the check sees the same characters that the
    // document lookup will use.
    const QString name = Win1250::toWide(nodeName);
    if (!IsElementName(name))
        throw Error(QStringLiteral("Invalid element name: '%1'").arg(name));
    return device.documentElement().childNodes().findOrCreate(name);
}

void LoadXMLPathValue(const SheetContext& context, const TScriptNodeObject& builder,
                      const QByteArray& bindingText) {
    const XMLPathParts path = SplitXMLPath(bindingText);
    TComponent* widget = builder.Component;

    // A node name that is not a valid element name raises here, before any property is touched,
    // and ends the element's construction.
    const IXMLNode setting = DeviceSetting(context.XML_Device, path.NodeName);
    const Variant deviceValue = setting.attribute(Win1250::toWide(path.AttributeName));

    const Variant value = BoundValue::forProperty(widget, deviceValue);
    try {
        // A failed write is only logged. Construction goes on to the read-back below, so a failed
        // write usually gives two red lines.
        SetPropValue(widget, path.PropertyName, value);
    } catch (const Error&) {
        context.Log.LogColor(SheetLogColours::Red,
                             "Chyba pri nastavovani property :" + path.PropertyName +
                                 " - u prvku :" + Win1250::fromWide(builder.Node.xml()));
    }

    // The read-back runs even after a failed write. It is compared with the value converted for
    // the property, not with the raw device value.
    const Variant readBack = GetPropValue(widget, path.PropertyName, false);
    const QByteArray binding = "XMLpath=" + bindingText;
    if (value.isEqual(readBack))
        context.Log.LogColor(SheetLogColours::Yellow, "    nactena hodnota: " + binding);
    else
        context.Log.LogColor(SheetLogColours::Red, "    nepodarilo se nacist hodnotu: " + binding);
}
