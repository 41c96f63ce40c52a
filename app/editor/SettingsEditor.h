#pragma once

#include <QWidget>

class DeviceSession;
class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTreeView;
class SettingsModel;

// The settings editor: a window of its own with every setting of the configuration
// the session holds (the device's, or a stored file's), for a device no sheet matches
// or any other. The operator filters the rows as they type, edits values in place
// (each edit goes to the session as --set gives a value: through the widget that binds
// the setting, or into the device document) and sends them with "Uložit", which is
// "Set": the same document, wait, question, history and drafts. Closing it ends a
// connection that only it kept.
class SettingsEditor : public QWidget {
    Q_OBJECT
public:
    explicit SettingsEditor(DeviceSession& session, QWidget* parent = nullptr);
    ~SettingsEditor() override;

    // Shows the configuration the session holds now, in front.
    void open();
    // Takes the session's configuration anew: its rows, values and captions.
    void reload();
    // "Uložit": what is being typed is taken, then "Set" runs.
    void save();
    // "Načíst ze souboru…": a stored configuration of the same device (a draft this
    // editor left, a history file) taken as the operator's edits, every setting of it;
    // a notice lists what was not taken.
    void loadEditsFrom(const QString& file);

    SettingsModel* model() const { return model_; }
    QSortFilterProxyModel* filterModel() const { return filter_; }
    QTreeView* view() const { return view_; }
    QLineEdit* filterField() const { return filterField_; }
    QPushButton* bSave() const { return bSave_; }
    QPushButton* bLoad() const { return bLoad_; }
    QPushButton* bClose() const { return bClose_; }
    QLabel* status() const { return status_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildLayout();
    void refreshValues();
    void showState();
    void filterBy(const QString& text);
    // No edits while "Set" runs, and none once the connection the rows came over ended.
    void updateEnabled();

    DeviceSession& session_;
    SettingsModel* model_ = nullptr;
    QSortFilterProxyModel* filter_ = nullptr;
    QTreeView* view_ = nullptr;
    QLineEdit* filterField_ = nullptr;
    QLabel* device_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* bSave_ = nullptr;
    QPushButton* bLoad_ = nullptr;
    QPushButton* bClose_ = nullptr;
    // The rows came over a connection, which has ended since.
    bool live_ = false;
    bool ended_ = false;
    bool applying_ = false;
    // What the last "Uložit" without a connection did; shown until the next edit.
    QString savedNote_;
};
