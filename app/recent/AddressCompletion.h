#pragma once

#include <QObject>

class QCompleter;
class QLineEdit;
class QStandardItemModel;
class RecentDevices;

// Offers the recent devices in the address field: as the operator types, the
// devices whose address starts with the text; on the Down key, all of them. Each
// entry shows who the device said it was and when; choosing one puts its address
// into the field. The field itself looks and behaves as before.
class AddressCompletion : public QObject {
    Q_OBJECT
public:
    AddressCompletion(QLineEdit& field, const RecentDevices& devices);

    // The list changed: the offers follow.
    void refresh();
    QCompleter* completer() const { return completer_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit& field_;
    const RecentDevices& devices_;
    QStandardItemModel* model_;
    QCompleter* completer_;
};
