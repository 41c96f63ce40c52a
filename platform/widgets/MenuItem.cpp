/*
 * Wraps a QAction, so a menu item's caption, hint, check state, shortcut and visibility live on
 * the action, and a triggered action reaches OnClick. Enabled, Checked and Visible are read back
 * from the action, not kept in fields. A checked radio item clears the radio items of its group
 * under the same owner.
 */
#include "platform/widgets/MenuItem.h"

#include "platform/Win1250.h"
#include "platform/components/EventDispatch.h"
#include "platform/widgets/PlainText.h"

#include <QAction>

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), action_(new QAction) {
    connect(action_, &QAction::triggered, this, &TMenuItem::Triggered);
}

TMenuItem::~TMenuItem() {
    delete action_.data();
}

void TMenuItem::SetCaption(const QByteArray& caption) {
    caption_ = caption;
    action_->setText(Win1250::toWide(caption));
    action_->setSeparator(caption == "-");
}

void TMenuItem::SetHint(const QByteArray& hint) {
    hint_ = hint;
    action_->setStatusTip(Win1250::toWide(hint));
    action_->setToolTip(PlainText::toolTip(Win1250::toWide(hint)));
}

bool TMenuItem::Checked() const {
    return action_->isChecked();
}

void TMenuItem::SetChecked(bool checked) {
    // Setting any check state, even false, makes the item checkable.
    action_->setCheckable(true);
    action_->setChecked(checked);
    if (checked && radioItem_)
        UncheckGroupSiblings();
}

// Radio items of one group index under one owner exclude each other.
void TMenuItem::UncheckGroupSiblings() {
    TComponent* owner = Owner();
    if (!owner)
        return;
    for (TComponent* sibling : owner->Components()) {
        auto* item = qobject_cast<TMenuItem*>(sibling);
        // Siblings are unchecked on their actions directly, not through SetChecked, so no further
        // group pass starts from them.
        if (item && item != this && item->radioItem_ && item->groupIndex_ == groupIndex_)
            item->action_->setChecked(false);
    }
}

bool TMenuItem::Enabled() const {
    return action_->isEnabled();
}

void TMenuItem::SetEnabled(bool enabled) {
    action_->setEnabled(enabled);
}

bool TMenuItem::Visible() const {
    return action_->isVisible();
}

void TMenuItem::SetVisible(bool visible) {
    action_->setVisible(visible);
}

void TMenuItem::SetRadioItem(bool radio) {
    radioItem_ = radio;
    if (radio && Checked())
        UncheckGroupSiblings();
}

void TMenuItem::SetShortCut(int shortCut) {
    shortCut_ = shortCut;
    // The low byte is the key; bits 0x2000, 0x4000 and 0x8000 add Shift, Ctrl and Alt. For
    // example, 0x4041 gives key 0x41 with Ctrl, and zero clears the shortcut.
    int key = shortCut & 0xFF;
    if (shortCut & 0x2000)
        key |= Qt::SHIFT;
    if (shortCut & 0x4000)
        key |= Qt::CTRL;
    if (shortCut & 0x8000)
        key |= Qt::ALT;
    action_->setShortcut(shortCut ? QKeySequence(key) : QKeySequence());
}

void TMenuItem::Triggered() {
    if (!IsFreed())
        EventDispatch::fire(OnClick, this);
}
