#pragma once

#include "sheets/SetSetting.h"
#include "sheets/SettingChanges.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class SecretSettings;

// The settings editor's rows: every setting of a device's configuration, named as
// --info names it (NODE.attribute, COM1/MAP[2].reg), under a row for the element that
// holds it, in the configuration's order. Beside each value "Set" would send now
// stands the device's own where the two differ, and the caption a sheet gives the
// setting. Values of settings that hold secrets show as the mask; the mask given back
// unchanged changes nothing.
class SettingsModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { NameColumn, ValueColumn, DeviceColumn, CaptionColumn, ColumnCount };

    // Gives a setting its new value; raises Error with the reason when it is refused.
    using Edit = std::function<void(const SettingRequest&)>;

    SettingsModel(const SecretSettings& secrets, Edit edit, QObject* parent = nullptr);

    // Every setting as the device sent it (its value in `after`), in order; the values
    // "Set" would send start as the device's, and the captions as none.
    void setSettings(const std::vector<SettingChange>& settings);
    // What "Set" would send now for the settings a sheet binds and for those the device
    // document holds differently (as the "Změny" page lists them, the value in `after`);
    // every other setting goes as the device sent it.
    void setCurrentValues(const std::vector<SettingChange>& states);
    // The captions a sheet gives the settings; `borrowedFrom`: the version of another
    // version's sheet they come from, empty for the device's own.
    void setCaptions(const QHash<QString, QString>& captions, const QString& borrowedFrom);

    // Settings whose value "Set" would send differs from the device's.
    int changedCount() const { return changed_; }
    int settingCount() const { return static_cast<int>(rows_.size()); }
    // The setting a row stands for; empty for an element's row.
    QString settingOf(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    // An edit was refused: `message` says why; nothing was changed.
    void editRefused(const QString& message);
    // An edit was taken; what "Set" would send may have changed for other settings too.
    void edited();

private:
    struct Row {
        QString setting;
        std::optional<QString> device;
        std::optional<QString> current;
        QString caption;
        bool secret = false;
        bool changed() const { return device != current; }
    };
    struct Group {
        QString element;
        int first = 0;
        int count = 0;
        int changed = 0;
    };

    const Row* rowOf(const QModelIndex& index) const;
    QString shown(const Row& row, const std::optional<QString>& value) const;
    void recountChanges();

    const SecretSettings& secrets_;
    Edit edit_;
    std::vector<Row> rows_;
    std::vector<Group> groups_;
    QHash<QString, int> rowBySetting_;
    QString borrowedFrom_;
    int changed_ = 0;
};
