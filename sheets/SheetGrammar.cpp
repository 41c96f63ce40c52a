#include "sheets/SheetGrammar.h"

#include "platform/Win1250.h"
#include "platform/components/AsciiName.h"
#include "platform/components/Reflection.h"
#include "platform/widgets/ComboBox.h"
#include "platform/widgets/Control.h"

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
    return FindClass("T" + Win1250::fromWide(element.nodeName()));
}

bool IsShownIn(const QMetaObject& widgetClass, const QMetaObject& enclosingClass) {
    return widgetClass.inherits(&TControl::staticMetaObject) &&
           enclosingClass.inherits(&TWinControl::staticMetaObject);
}

AttributeRole RoleOf(const QMetaObject& widgetClass, const QByteArray& attributeName) {
    if (IsPublishedClassProp(widgetClass, attributeName))
        return ClassPropType(widgetClass, attributeName) == TypeKind::Method
                   ? AttributeRole::Event
                   : AttributeRole::Property;
    if (attributeName == BindingAttribute)
        return AttributeRole::Binding;
    return AttributeRole::Ignored;
}

} // namespace SheetGrammar
