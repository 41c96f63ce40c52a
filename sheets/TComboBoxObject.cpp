/*
 * Reads an entry's stored value afresh from its ITEM node's value attribute on each call.
 */
#include "sheets/TComboBoxObject.h"

#include "sheets/SheetGrammar.h"

TComboBoxObject::TComboBoxObject(TComponent* owner, const IXMLNode& item)
    : TComponent(owner), Node(item) {}

QByteArray TComboBoxObject::GetValue() const {
    return Node.attribute(QLatin1String(SheetGrammar::ItemValue)).toText();
}
