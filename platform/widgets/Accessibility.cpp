#include "platform/widgets/Accessibility.h"

#include "platform/widgets/LabelPlacement.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <optional>

namespace {

const char* const DecorativeProperty = "konfidorDecorative";
const char* const LabelledProperty = "konfidorLabelled";
// Set on every widget of a sheet's control (Control.cpp).
const char* const ControlProperty = "konfidorControl";

// Left out of the tree: hidden on purpose, decoration, or placed where nobody sees it
// (outside its parent, as the main window's disabled test button is).
bool leftOut(const QWidget* child) {
    if (child->isWindow() || child->isHidden() || child->property(DecorativeProperty).toBool())
        return true;
    const QWidget* parent = child->parentWidget();
    return parent && !parent->rect().intersects(child->geometry());
}

// A control's container (a form, a tab sheet, a panel, a group box): Qt's own
// interface, less the children that are left out.
class ContainerAccessible : public QAccessibleWidget {
public:
    ContainerAccessible(QWidget* widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role) {}

    int childCount() const override { return int(children().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> shown = children();
        return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown[index])
                                                  : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return int(children().indexOf(qobject_cast<QWidget*>(child->object())));
    }
private:
    QList<QWidget*> children() const {
        QList<QWidget*> shown;
        for (QObject* object : widget()->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (child && !leftOut(child))
                shown.append(child);
        }
        return shown;
    }
};

// A password field: its text is never read out, as if it were masked.
class PasswordAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit PasswordAccessible(QLineEdit* field)
        : QAccessibleWidget(field, QAccessible::EditableText) {}

    QLineEdit* field() const { return static_cast<QLineEdit*>(widget()); }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.passwordEdit = true;
        state.readOnly = field()->isReadOnly();
        state.editable = !state.readOnly;
        state.selectableText = false;
        return state;
    }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value)
            return masked();
        return QAccessibleWidget::text(kind);
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // QAccessibleTextInterface, over the masked text.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return field()->cursorPosition(); }
    void setCursorPosition(int position) override { field()->setCursorPosition(position); }
    QString text(int start, int end) const override { return masked().mid(start, end - start); }
    int characterCount() const override { return int(field()->text().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override {
        *start = *end = 0;
        return {};
    }

private:
    QString masked() const { return QString(field()->text().size(), QChar(0x25CF)); }
};

// A combo box named as any other input. Qt's own names a combo box by its value on
// Linux (leaving the label to a relation that sheets' labels do not have).
class NamedComboAccessible : public QAccessibleWidget {
public:
    explicit NamedComboAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value)
            return combo()->isEditable() && combo()->lineEdit() ? combo()->lineEdit()->text()
                                                                : combo()->currentText();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = combo()->view() && combo()->view()->isVisible();
        state.editable = combo()->isEditable();
        return state;
    }
    // The list of entries, and the text field of an editable one.
    int childCount() const override { return combo()->isEditable() ? 2 : 1; }
    QAccessibleInterface* child(int index) const override {
        if (index == 0 && combo()->view())
            return QAccessible::queryAccessibleInterface(combo()->view());
        if (index == 1 && combo()->isEditable())
            return QAccessible::queryAccessibleInterface(combo()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (combo()->view() && child->object() == combo()->view())
            return 0;
        if (combo()->isEditable() && child->object() == combo()->lineEdit())
            return 1;
        return -1;
    }
    QStringList actionNames() const override {
        return {showMenuAction(), pressAction()};
    }
    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction())
            combo()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }
};

// Puts `made` in the place of whatever interface Qt has made, or would make, for its
// widget: Qt's own factory is asked before the program's for Qt's own classes.
void replaceInterface(QAccessibleInterface* made) {
    if (QAccessibleInterface* old = QAccessible::queryAccessibleInterface(made->object()))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(old));
    QAccessible::registerAccessibleInterface(made);
}

QAccessibleInterface* factory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (!widget->property(ControlProperty).isValid())
        return nullptr;
    if (className == QLatin1String("QWidget") || className == QLatin1String("QFrame"))
        return new ContainerAccessible(widget, widget->isWindow() ? QAccessible::Window
                                                                  : QAccessible::Client);
    return nullptr;
}

bool isInput(const QWidget* widget) {
    // The line edit inside a spin box or a combo box is part of its input.
    if (qobject_cast<const QLineEdit*>(widget))
        return !qobject_cast<const QAbstractSpinBox*>(widget->parentWidget()) &&
               !qobject_cast<const QComboBox*>(widget->parentWidget());
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

std::optional<QString> labelFor(const QWidget* input) {
    const QWidget* parent = input->parentWidget();
    if (!parent)
        return std::nullopt;
    QList<const QLabel*> labels;
    QList<QRect> places;
    int inputs = 0;
    for (const QObject* object : parent->children()) {
        const auto* sibling = qobject_cast<const QWidget*>(object);
        if (!sibling || sibling->isWindow())
            continue;
        if (isInput(sibling))
            ++inputs;
        const auto* label = qobject_cast<const QLabel*>(sibling);
        if (!label || label->isHidden() || LabelPlacement::captionAsName(label->text()).isEmpty())
            continue;
        labels.append(label);
        places.append(label->geometry());
    }
    if (const int found = LabelPlacement::labelFor(input->geometry(), places); found >= 0)
        return LabelPlacement::captionAsName(labels[found]->text());
    if (const auto* box = qobject_cast<const QGroupBox*>(parent); box && inputs == 1)
        return LabelPlacement::captionAsName(box->title());
    return std::nullopt;
}

} // namespace

namespace Accessibility {

void install() {
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

void markDecorative(QWidget* widget) {
    widget->setProperty(DecorativeProperty, true);
}

void markPassword(QLineEdit* field) {
    replaceInterface(new PasswordAccessible(field));
}

void nameAsInput(QComboBox* combo) {
    replaceInterface(new NamedComboAccessible(combo));
}

void nameInputsByLabels(QWidget* window) {
    for (QWidget* input : window->findChildren<QWidget*>()) {
        if (!isInput(input))
            continue;
        const bool ours = input->property(LabelledProperty).toBool();
        if (!ours && !input->accessibleName().isEmpty())
            continue;
        const std::optional<QString> name = labelFor(input);
        if (!name && !ours)
            continue;
        input->setAccessibleName(name.value_or(QString()));
        input->setProperty(LabelledProperty, true);
        // What screen readers may reach inside it (a spin box's or an editable combo
        // box's text field) carries the same name.
        if (auto* inner = input->findChild<QLineEdit*>(); inner && inner != input)
            inner->setAccessibleName(name.value_or(QString()));
    }
}

} // namespace Accessibility
