/*
 * Implements the sheet grammar as small predicates over XML nodes and class metadata, so the
 * builder and the linter decide alike. SecretBindings walks a whole sheet to collect the settings
 * whose bindings are marked secret.
 */
#include "sheets/SheetGrammar.h"

#include "platform/Win1250.h"
#include "platform/components/AsciiName.h"
#include "platform/components/Reflection.h"
#include "platform/widgets/ComboBox.h"
#include "platform/widgets/Control.h"
#include "sheets/XMLPath.h"

namespace SheetGrammar {

bool IsScript(const IXMLNode& rootChild) {
    return AsciiName::sameName(rootChild.nodeName(), "SCRIPT");
}

QByteArray ScriptText(const IXMLNode& script) {
    return Win1250::fromWide(script.text());
}

bool IsComboItem(const QMetaObject& enclosingClass, const IXMLNode& child) {
    return enclosingClass.inherits(&TComboBox::staticMetaObject) &&
           AsciiName::sameName(child.nodeName(), ItemElement);
}

const ComponentClass& ClassOf(const IXMLNode& element) {
    // The element name is converted to Windows-1250 bytes and prefixed with "T", so element
    // "Button" looks up "TButton".
    return FindClass("T" + Win1250::fromWide(element.nodeName()));
}

bool IsShownIn(const QMetaObject& widgetClass, const QMetaObject& enclosingClass) {
    // Both conditions are needed: only a control can be placed, and only a windowed control can
    // hold one.
    return widgetClass.inherits(&TControl::staticMetaObject) &&
           enclosingClass.inherits(&TWinControl::staticMetaObject);
}

AttributeRole RoleOf(const QMetaObject& widgetClass, const QByteArray& attributeName) {
    // A published property is checked first, so a class publishing a property named XMLpath or
    // XMLsecret takes it as a property. A published property of method type is an event.
    if (IsPublishedClassProp(widgetClass, attributeName))
        return ClassPropType(widgetClass, attributeName) == TypeKind::Method
                   ? AttributeRole::Event
                   : AttributeRole::Property;
    if (attributeName == BindingAttribute)
        return AttributeRole::Binding;
    if (attributeName == SecretAttribute)
        return AttributeRole::Secret;
    return AttributeRole::Ignored;
}

// Letter case is ignored, so "TRUE" gives true, while "yes" gives nothing, which SecretBindings
// treats as not secret.
std::optional<bool> SecretMark(const QString& value) {
    if (value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

std::vector<std::pair<QString, QString>> SecretBindings(const IXMLNode& root) {
    std::vector<std::pair<QString, QString>> secrets;
    // Without recursion: a sheet may nest deeper than the stack goes.
    std::vector<IXMLNode> todo;
    // Only the root's children seed the stack, so a mark on the root itself is never examined.
    for (IXMLNode child = root.childNodes().first(); !child.isNull(); child = child.nextSibling())
        todo.push_back(child);
    while (!todo.empty()) {
        const IXMLNode element = todo.back();
        todo.pop_back();
        // Text, comment and other non-element nodes are skipped together with anything below them.
        if (element.nodeType() != XMLNodeType::Element)
            continue;
        const Variant mark = element.attribute(QLatin1String(SecretAttribute));
        const Variant binding = element.attribute(QLatin1String(BindingAttribute));
        // The mark and the binding must sit on the same element; a mark without a binding, or with
        // a value that is neither True nor False, is passed over.
        if (!mark.isNull() && !binding.isNull() && SecretMark(mark.toWideText()).value_or(false)) {
            const XMLPathParts path = SplitXMLPath(binding.toText());
            secrets.emplace_back(Win1250::toWide(path.NodeName),
                                 Win1250::toWide(path.AttributeName));
        }
        // Children are pushed in order and popped last first, so the result is not in document
        // order.
        for (IXMLNode child = element.childNodes().first(); !child.isNull();
             child = child.nextSibling())
            todo.push_back(child);
    }
    return secrets;
}

} // namespace SheetGrammar
