#include "app/recent/AddressCompletion.h"

#include "app/recent/RecentDevices.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardItemModel>

namespace {

// The role that holds what the field takes: the address alone.
constexpr int AddressRole = Qt::UserRole + 1;

} // namespace

AddressCompletion::AddressCompletion(QLineEdit& field, const RecentDevices& devices)
    : QObject(&field), field_(field), devices_(devices), model_(new QStandardItemModel(this)),
      completer_(new QCompleter(model_, this)) {
    completer_->setCompletionRole(AddressRole);
    completer_->setCaseSensitivity(Qt::CaseInsensitive);
    completer_->setCompletionMode(QCompleter::PopupCompletion);
    completer_->setMaxVisibleItems(10);
    field_.setCompleter(completer_);
    field_.installEventFilter(this);
    // Installed after the completer's own filter, so it sees the popup's keys first.
    completer_->popup()->installEventFilter(this);
    refresh();
}

void AddressCompletion::refresh() {
    model_->clear();
    for (const RecentDevice& device : devices_.devices()) {
        auto* item = new QStandardItem(RecentDevices::describe(device));
        item->setData(device.address, AddressRole);
        item->setEditable(false);
        model_->appendRow(item);
    }
    // Wide enough for the descriptions, whatever the field's width.
    completer_->popup()->setMinimumWidth(completer_->popup()->sizeHintForColumn(0) + 24);
}

bool AddressCompletion::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the list takes the chosen device (or the text as typed) and goes on to
    // the field, where it connects as it would without the list: one Enter, not two.
    if (watched == completer_->popup() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const QModelIndex chosen = completer_->popup()->currentIndex();
            if (chosen.isValid())
                field_.setText(chosen.data(AddressRole).toString());
            completer_->popup()->hide();
            QKeyEvent again(key->type(), key->key(), key->modifiers(), key->text());
            QCoreApplication::sendEvent(&field_, &again);
            return true;
        }
    }
    if (watched == &field_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier &&
        !completer_->popup()->isVisible() && model_->rowCount() > 0) {
        completer_->setCompletionPrefix(QString());
        completer_->complete();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
