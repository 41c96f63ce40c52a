/*
 * Wraps a QSpinBox as a number edit whose limits, step and read-only state are kept on the spin
 * box and on the line edit inside it. Each time either limit changes, ApplyLimits copies the
 * limits into the spin box range, and Value and SetValue also clamp through WithinLimits. ReadOnly
 * and EditorEnabled both decide the line edit's read-only flag, so each setter works it out again
 * from the other's state. eventFilter turns away printable keys once the text holds MaxLength
 * characters.
 */
#include "platform/widgets/SpinEdit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <limits>

TSpinEdit::TSpinEdit(TComponent* owner) : TCustomEdit(owner, new QSpinBox) {
    SelectAllOnEntry(Editor());
    // Both limits start at 0, so the spin box starts with the whole int range.
    ApplyLimits();
    SetBounds(0, 0, 121, 22);
    // textChanged comes for typed and assigned text alike, so OnChange fires for both.
    connect(Spin(), &QSpinBox::textChanged, this, [this] { Fire(OnChange); });
}

QSpinBox* TSpinEdit::Spin() const {
    return static_cast<QSpinBox*>(Widget());
}

QLineEdit* TSpinEdit::Editor() const {
    return Widget()->findChild<QLineEdit*>();
}

int TSpinEdit::Value() const {
    return WithinLimits(Spin()->value());
}

void TSpinEdit::SetValue(int value) {
    Spin()->setValue(WithinLimits(value));
}

int TSpinEdit::WithinLimits(int value) const {
    // With MinValue 1 and MaxValue 0 the limits are not in force, so 70000 comes back unchanged.
    if (!LimitsInForce())
        return value;
    if (value < minValue_)
        return minValue_;
    // With limits 5..10: 3 gives 5, 12 gives 10, 7 stays 7.
    return value > maxValue_ ? maxValue_ : value;
}

void TSpinEdit::SetMinValue(int value) {
    minValue_ = value;
    ApplyLimits();
}

void TSpinEdit::SetMaxValue(int value) {
    maxValue_ = value;
    ApplyLimits();
}

// QSpinBox would clamp one limit against the other; our own limits stay as
// given and the spin box gets its range only from limits in force.
void TSpinEdit::ApplyLimits() {
    // Example: MinValue 1 with MaxValue still 0 leaves the full range, so the loaded value
    // survives; MaxValue 65535 then gives 1..65535.
    if (LimitsInForce())
        Spin()->setRange(minValue_, maxValue_);
    else
        Spin()->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

int TSpinEdit::Increment() const {
    return Spin()->singleStep();
}

void TSpinEdit::SetIncrement(int increment) {
    Spin()->setSingleStep(increment);
}

void TSpinEdit::SetEditorEnabled(bool enabled) {
    editorEnabled_ = enabled;
    // The editor is writable only when it is enabled and the spin box is not read-only.
    Editor()->setReadOnly(!enabled || Spin()->isReadOnly());
}

bool TSpinEdit::ReadOnly() const {
    return Spin()->isReadOnly();
}

void TSpinEdit::SetReadOnly(bool readOnly) {
    Spin()->setReadOnly(readOnly);
    // Same rule as SetEditorEnabled, seen from the other flag.
    Editor()->setReadOnly(readOnly || !editorEnabled_);
}

bool TSpinEdit::RefusesTyping(QEvent* event) const {
    // A MaxLength of 0 or less means no limit, and only key presses are checked.
    if (maxLength_ <= 0 || event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Keys with no text or an unprintable first character, such as Backspace or the arrows, never
    // count as inserting.
    const bool inserts = !key->text().isEmpty() && key->text().at(0).isPrint();
    // With a selection, typing replaces it, so it is let through. Example: MaxLength 3, text
    // "123", nothing selected: "4" is refused.
    return inserts && !Editor()->hasSelectedText() && Editor()->text().size() >= maxLength_;
}

bool TSpinEdit::eventFilter(QObject* watched, QEvent* event) {
    // An event the base filter takes stays taken; the length check comes only after it.
    const bool consumed = TCustomEdit::eventFilter(watched, event);
    // The spin box hands its keys to its editor directly, past any filter.
    if (!consumed && (watched == Widget() || watched == Editor()) && RefusesTyping(event))
        return true;
    return consumed;
}
