/*
 * Presents a QComboBox as a list control whose items and text cross the interface as byte strings
 * converted through Win1250. Each item is paired with an optional object, kept in objects_ at the
 * same index. Opening and closing the list, operator choices and typing become the control's
 * events, and a handler chain stops if a handler deletes the combo. Editable styles get an
 * EditInputRule on the combo's line edit that carries the stored maximum length and character
 * case. A new rule is attached whenever the combo turns editable, because Qt makes a fresh editor
 * then.
 */
#include "platform/widgets/ComboBox.h"

#include "platform/Win1250.h"
#include "platform/widgets/Accessibility.h"
#include "platform/widgets/EditInputRule.h"

#include <QComboBox>
#include <QLineEdit>
#include <functional>

// QComboBox without signals for its list opening and closing.
class ComboWidget : public QComboBox {
public:
    // Set by TCustomCombo to fire OnDropDown; it is called before the list opens.
    std::function<void()> onPopupShown;
    std::function<void()> onPopupHidden;

    void showPopup() override {
        if (onPopupShown)
            onPopupShown();
        QComboBox::showPopup();
    }
    // OnCloseUp fires only after Qt has closed the list.
    void hidePopup() override {
        QComboBox::hidePopup();
        if (onPopupHidden)
            onPopupHidden();
    }
};

TCustomListControl::TCustomListControl(TComponent* owner) : TWinControl(owner, new QWidget) {}

TCustomCombo::TCustomCombo(TComponent* owner)
    : TCustomListControl(owner, new ComboWidget, Colors::clWindow), items_(new TStrings(this)) {
    SetTabStop(true);
    ApplyColor();
    Accessibility::nameAsInput(Combo());
    SetBounds(0, 0, 145, 21);
    // NoInsert keeps Enter in the editor from adding the typed text to the list as a new item.
    Combo()->setInsertPolicy(QComboBox::NoInsert);
    Combo()->setMaxVisibleItems(8);
    Combo()->onPopupShown = [this] {
        Fire(OnDropDown);
    };
    Combo()->onPopupHidden = [this] {
        Fire(OnCloseUp);
    };
    connect(Combo(), &QComboBox::activated, this, &TCustomCombo::Activated);
    // Called last, so the default drop-down style creates the editor and its input rule only after
    // the widget is fully set up.
    SetStyle(Vcl::TComboBoxStyle::csDropDown);
}

TCustomCombo::~TCustomCombo() {
    // The list may still close while the widget goes; this part is gone by then.
    Combo()->onPopupShown = nullptr;
    Combo()->onPopupHidden = nullptr;
}

ComboWidget* TCustomCombo::Combo() const {
    return static_cast<ComboWidget*>(Widget());
}

// Acts as if the operator had chosen the entry: it selects the entry and fires the same events as
// a choice made from the list.
void TCustomCombo::ChooseAsOperator(int index) {
    SetItemIndex(index);
    Activated();
}

void TCustomCombo::Activated() {
    // A handler may delete the combo; the guard then reads null and the remaining events are
    // skipped, in the order OnClick, OnSelect, OnChange.
    QPointer<TCustomCombo> alive(this);
    Fire(OnClick);
    if (alive)
        Fire(OnSelect);
    if (alive)
        Fire(OnChange);
}

void TCustomCombo::AddItem(const QByteArray& text, QObject* object) {
    const QString wide = Win1250::toWide(text);
    // objects_ runs parallel to the items, so the object goes in at the same index as the text.
    const int at = sorted_ ? SortedPosition(wide) : Combo()->count();
    const bool noneSelected = Combo()->currentIndex() < 0;
    const QString shown = Combo()->currentText();
    Combo()->insertItem(at, wide);
    objects_.insert(objects_.begin() + at, QPointer<QObject>(object));
    // QComboBox selects the first entry added; a new entry selects nothing here.
    if (noneSelected)
        KeepNoSelection(shown);
}

void TCustomCombo::KeepNoSelection(const QString& shownText) {
    // Clears the selection, then gives the editor back the text it showed before.
    Select(-1);
    if (rule_ && Combo()->isEditable())
        rule_->assign(Combo()->lineEdit(), shownText);
}

int TCustomCombo::SortedPosition(const QString& text) const {
    // A linear scan that steps past entries comparing equal, so a new entry goes after its
    // case-insensitive duplicates: in a, B, c, inserting b stops at c and returns 2.
    int at = 0;
    while (at < Combo()->count() &&
           QString::compare(Combo()->itemText(at), text, Qt::CaseInsensitive) <= 0)
        ++at;
    return at;
}

int TCustomCombo::ItemCount() const {
    return Combo()->count();
}

QObject* TCustomCombo::ItemObject(int index) const {
    // Gives null for any index out of range, and for an entry whose object has since been deleted.
    if (index < 0 || index >= static_cast<int>(objects_.size()))
        return nullptr;
    return objects_[static_cast<size_t>(index)];
}

QByteArray TCustomCombo::ItemText(int index) const {
    return Win1250::fromWide(Combo()->itemText(index));
}

int TCustomCombo::ItemIndex() const {
    return Combo()->currentIndex();
}

void TCustomCombo::SetItemIndex(int index) {
    // Any index outside the list, such as -1 or count, clears the selection.
    Select(index >= 0 && index < Combo()->count() ? index : -1);
}

void TCustomCombo::Select(int index) {
    if (rule_)
        rule_->programChange([&] { Combo()->setCurrentIndex(index); });
    else
        Combo()->setCurrentIndex(index);
}

QByteArray TCustomCombo::Text() const {
    return Win1250::fromWide(Combo()->currentText());
}

void TCustomCombo::SetText(const QByteArray& text) {
    const QString wide = Win1250::toWide(text);
    if (Combo()->isEditable()) {
        // Looks for an exact, case-sensitive match; a text not in the list gives -1, so nothing is
        // selected, while the editor below still shows the text.
        Combo()->setCurrentIndex(
            Combo()->findText(wide, Qt::MatchFixedString | Qt::MatchCaseSensitive));
        rule_->assign(Combo()->lineEdit(), wide);
    } else {
        Combo()->setCurrentIndex(
            Combo()->findText(wide, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    }
}

void TCustomCombo::SetStyle(Vcl::TComboBoxStyle style) {
    style_ = style;
    // csDropDown and csSimple make the combo editable; every other style makes it a pick-only
    // list.
    const bool editable =
        style == Vcl::TComboBoxStyle::csDropDown || style == Vcl::TComboBoxStyle::csSimple;
    // Returns early when editability is unchanged and, for an editable style, the editor already
    // has its rule.
    if (editable == Combo()->isEditable() && (!editable || rule_))
        return;
    Combo()->setEditable(editable);
    if (editable)
        AttachEditor();
}

// Each new editor (QComboBox makes one whenever it turns editable) limits
// typing and reports typing as a change.
void TCustomCombo::AttachEditor() {
    QLineEdit* editor = Combo()->lineEdit();
    rule_ = new EditInputRule(editor);
    // The stored maxLength_ and charCase_ carry over, so settings made before the editor existed
    // still apply.
    rule_->setMaxLength(maxLength_);
    rule_->setCharCase(charCase_);
    editor->setValidator(rule_);
    WatchInner(editor);
    // Qt emits textEdited for typing but not for programmatic changes, so only the operator's
    // edits fire OnChange here.
    connect(editor, &QLineEdit::textEdited, this, [this] { Fire(OnChange); });
}

int TCustomCombo::DropDownCount() const {
    return Combo()->maxVisibleItems();
}

void TCustomCombo::SetDropDownCount(int count) {
    // At least one row stays visible; a count of zero or below becomes 1.
    Combo()->setMaxVisibleItems(qMax(1, count));
}

void TCustomCombo::SetSorted(bool sorted) {
    sorted_ = sorted;
    // Turning sorting off leaves the current order as it is.
    if (!sorted)
        return;
    // Re-insert the entries in order, keeping each entry's object.
    const int selected = Combo()->currentIndex();
    QObject* selectedObject = ItemObject(selected);
    const QString selectedText = Combo()->currentText();
    QList<QPair<QString, QPointer<QObject>>> entries;
    for (int i = 0; i < Combo()->count(); ++i)
        entries.append({Combo()->itemText(i), objects_[static_cast<size_t>(i)]});
    // stable_sort keeps entries whose texts are equal, ignoring case, in their previous relative
    // order.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
    Combo()->clear();
    objects_.clear();
    for (const auto& entry : entries) {
        Combo()->addItem(entry.first);
        objects_.push_back(entry.second);
    }
    // Clearing the list and adding the items back may leave an entry selected; this clears it and
    // restores the editor's text before the old entry is looked up again.
    KeepNoSelection(selectedText);
    for (int i = 0; selected >= 0 && i < Combo()->count(); ++i) {
        // The old entry is found by both its text and its object, so a duplicate text carrying
        // another object is not taken for it.
        if (Combo()->itemText(i) == selectedText && ItemObject(i) == selectedObject)
            Select(i);
    }
}

int TCustomCombo::MaxLength() const {
    return maxLength_;
}

void TCustomCombo::SetMaxLength(int length) {
    // Stored even when there is no editor, so a later editor picks it up.
    maxLength_ = length;
    if (rule_)
        rule_->setMaxLength(length);
}

Vcl::TEditCharCase TCustomCombo::CharCase() const {
    return charCase_;
}

void TCustomCombo::SetCharCase(Vcl::TEditCharCase charCase) {
    charCase_ = charCase;
    if (rule_)
        rule_->setCharCase(charCase);
}
