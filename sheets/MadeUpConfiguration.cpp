/*
 * Builds a device configuration out of a sheet's XMLpath bindings alone, so a sheet can be opened
 * with no device. boundSettings walks the sheet's elements depth-first in document order. It
 * collects each bound element name with its attribute names, keeping first occurrence first and
 * dropping duplicates. MadeUpConfiguration puts a DEVICE element carrying the sheet's type and
 * version between the wire block markers, then one element per collected name with every attribute
 * empty. It then stores the text as Windows-1250.
 */
#include "sheets/MadeUpConfiguration.h"

#include "link/protocol/WireText.h"
#include "platform/xml/ConfigurationIdentity.h"
#include "platform/Error.h"
#include "platform/Variant.h"
#include "platform/Win1250.h"
#include "platform/xml/XmlTreeBuilder.h"
#include "sheets/SheetGrammar.h"
#include "sheets/XMLPath.h"

#include <QStringList>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Only &, < and the double quote are replaced, which is what text inside a double-quoted attribute
// value needs.
QString escaped(QString text) {
    return text.replace(u'&', QStringLiteral("&amp;"))
        .replace(u'<', QStringLiteral("&lt;"))
        .replace(u'"', QStringLiteral("&quot;"));
}

// The element and attribute names each binding of the sheet names, in order.
std::vector<std::pair<QString, QStringList>> boundSettings(const IXMLNode& root) {
    std::vector<std::pair<QString, QStringList>> settings;
    std::vector<IXMLNode> pending{root};
    while (!pending.empty()) {
        const IXMLNode element = pending.back();
        pending.pop_back();
        const Variant binding = element.attribute(QLatin1String(SheetGrammar::BindingAttribute));
        const XMLPathParts path =
            SplitXMLPath(binding.isNull() ? QByteArray() : Win1250::fromWide(binding.toWideText()));
        const QString node = Win1250::toWide(path.NodeName);
        const QString attribute = Win1250::toWide(path.AttributeName);
        // A binding whose node or attribute is not a valid element name is left out rather than
        // written into the text.
        if (!binding.isNull() && IsElementName(node) && IsElementName(attribute)) {
            // A linear search keeps first-seen order. A node bound again later adds only its new
            // attributes to the first entry.
            auto known = std::find_if(settings.begin(), settings.end(),
                                      [&](const auto& setting) { return setting.first == node; });
            if (known == settings.end())
                known = settings.insert(settings.end(), {node, {}});
            if (!known->second.contains(attribute))
                known->second.append(attribute);
        }
        std::vector<IXMLNode> children;
        for (IXMLNode child = element.childNodes().first(); !child.isNull();
             child = child.nextSibling()) {
            if (child.nodeType() == XMLNodeType::Element)
                children.push_back(child);
        }
        // Children are pushed in reverse onto the stack, so they pop first-child first. Example:
        // children A, B, C are pushed as C, B, A, so A and all its descendants are visited before
        // B.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return settings;
}

} // namespace

QByteArray MadeUpConfiguration(const QByteArray& sheet) {
    const IXMLNode root = rootElement(loadXmlTree(sheet));
    if (root.isNull())
        throw Error(QStringLiteral("The sheet has no root element"));
    const auto attribute = [&root](const char* name) {
        const Variant value = root.attribute(QLatin1String(name));
        return value.isNull() ? QString() : value.toWideText();
    };
    const QString lineEnd = QString::fromLatin1(WireText::LineEnd);
    QString text = QString::fromLatin1(WireText::BlockStart) + lineEnd +
                   QStringLiteral("<DEVICE type=\"%1\" version=\"%2\"/>")
                       .arg(escaped(attribute("type")), escaped(attribute("version"))) +
                   lineEnd;
    for (const auto& [node, attributes] : boundSettings(root)) {
        // A binding to the DEVICE element itself is skipped, because the DEVICE line is already
        // written above with the type and version.
        if (node.compare(QLatin1String(DeviceElement), Qt::CaseSensitive) == 0)
            continue;
        text += u'<' + node;
        for (const QString& name : attributes)
            text += u' ' + name + QStringLiteral("=\"\"");
        text += QStringLiteral("/>") + lineEnd;
    }
    text += QString::fromLatin1(WireText::BlockEnd) + lineEnd;
    return WireText::stored(Win1250::fromWide(text));
}
