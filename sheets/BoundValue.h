#pragma once

#include "platform/Variant.h"

#include <QByteArray>

class TComponent;
class TControl;

// How each kind of widget holds the device setting its XMLpath binds. Most widgets
// hold the setting's text in the bound property itself. A combo box holds a choice:
// its bound property is given the index of the entry whose ITEM carries the setting's
// value, and what goes back to the setting is the selected entry's ITEM value.
// Loading a sheet, "Set" and a value given from outside the sheet (--set, the
// settings editor) all read and write through here.
namespace BoundValue {

// What the bound property is given for a device value, as loading gives it: the value
// itself, or for a combo box the index of the first entry whose item value equals it
// (-1 for none; the value itself when the list is empty). Raises for an entry whose
// item has no value.
Variant forProperty(const TComponent* widget, const Variant& deviceValue);

// What the widget gives back to its setting, as "Set" writes it: the bound property,
// preferring text, or for a combo box the value of its selected entry's item (the
// property is read all the same, so it must exist). Raises for a combo box with no
// entry selected.
Variant ofWidget(TControl& control, const QByteArray& propertyName);

// Fires what the operator's own edit fires once the bound property holds a value
// given from outside: a combo box's entry counts as chosen from the list. Other
// widgets fire their change event as the property is assigned, so nothing more.
void announceAsOperatorEdit(TControl& control);

} // namespace BoundValue
