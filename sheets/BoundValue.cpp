/*
 * Moves values between device settings and bound widget properties, and treats only combo boxes
 * differently. Their entries carry TComboBoxObject items that hold the real setting value.
 * forProperty maps a device value to an entry index, and ofWidget maps the selected index back to
 * that entry's item value. announceAsOperatorEdit re-fires the current choice after an outside
 * assignment.
 */
#include "sheets/BoundValue.h"

#include "platform/Error.h"
#include "platform/components/Reflection.h"
#include "platform/widgets/ComboBox.h"
#include "sheets/TComboBoxObject.h"

namespace {

const TComboBoxObject* itemOf(const TCustomCombo& combo, int index) {
    return qobject_cast<const TComboBoxObject*>(combo.ItemObject(index));
}

} // namespace

namespace BoundValue {

Variant forProperty(const TComponent* widget, const Variant& deviceValue) {
    const auto* combo = qobject_cast<const TComboBox*>(widget);
    if (!combo)
        return deviceValue;
    Variant value = deviceValue;
    for (int index = 0; index < combo->ItemCount(); ++index) {
        const TComboBoxObject* item = itemOf(*combo, index);
        if (item && Variant::fromTextForXml(item->GetValue()).isEqual(deviceValue))
            return Variant::fromInt(index);
        // Example: with items valued A and B and device value C, each pass sets -1, so -1 is
        // returned. With no items the loop does not run and the device value comes back unchanged.
        value = Variant::fromInt(-1);
    }
    return value;
}

Variant ofWidget(TControl& control, const QByteArray& propertyName) {
    Variant value = GetPropValue(&control, propertyName, true);
    if (const auto* combo = qobject_cast<const TComboBox*>(&control)) {
        const int index = combo->ItemIndex();
        if (index < 0 || index >= combo->ItemCount())
            throw Error(QStringLiteral("List index out of bounds (%1)").arg(index));
        // A selected entry without an item keeps the property value read above.
        if (const TComboBoxObject* item = itemOf(*combo, index))
            value = Variant::fromText(item->GetValue());
    }
    return value;
}

void announceAsOperatorEdit(TControl& control) {
    if (auto* combo = qobject_cast<TCustomCombo*>(&control))
        combo->ChooseAsOperator(combo->ItemIndex());
}

} // namespace BoundValue
