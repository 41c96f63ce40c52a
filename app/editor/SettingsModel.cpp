/*
 * Keeps a two-level tree: element rows (groups_) each span a run of consecutive setting rows in
 * the flat rows_ vector. A setting index carries its group number plus one as internalId; element
 * indexes carry zero. setSettings builds everything, setCurrentValues refreshes what "Set" would
 * send, and setCaptions fills the captions. setData never stores a value: it passes the edit to
 * edit_ and emits edited, and the new value comes back only through a later setCurrentValues.
 * Counts are kept per group and in total by recountChanges.
 */
#include "app/editor/SettingsModel.h"

#include "platform/Error.h"
#include "platform/widgets/PlainText.h"
#include "platform/xml/SecretSettings.h"

#include <QFont>

namespace {

// An element's row has no parent; a setting's row names its element's row, one above
// zero so that zero is left for the elements themselves.
constexpr quintptr ElementRow = 0;

// Shown in place of a value that is absent (an empty optional), in both value columns.
const QString Missing = QStringLiteral("(chybí)");

} // namespace

SettingsModel::SettingsModel(const SecretSettings& secrets, Edit edit, QObject* parent)
    : QAbstractItemModel(parent), secrets_(secrets), edit_(std::move(edit)) {}

// A reset, so views drop every index they held. Duplicate setting names keep both rows, but
// rowBySetting_ points at the last one.
void SettingsModel::setSettings(const std::vector<SettingChange>& settings) {
    beginResetModel();
    rows_.clear();
    groups_.clear();
    rowBySetting_.clear();
    rows_.reserve(settings.size());
    rowBySetting_.reserve(static_cast<qsizetype>(settings.size()));
    for (const SettingChange& setting : settings) {
        const QString element = SplitSettingName(setting.setting).element;
        // The attributes of one element come together.
        if (groups_.empty() || groups_.back().element != element)
            groups_.push_back({element, static_cast<int>(rows_.size()), 0, 0});
        ++groups_.back().count;
        rowBySetting_.insert(setting.setting, static_cast<int>(rows_.size()));
        // device and current start equal, so no row counts as changed and changed_ starts at zero.
        rows_.push_back({setting.setting, setting.after, setting.after, QString(),
                         secrets_.isSecretSetting(setting.setting)});
    }
    borrowedFrom_.clear();
    changed_ = 0;
    endResetModel();
}

// Starts every row from the device's value, then overrides the rows named in states. For rows A, B
// and C with only B in states, the result is A's device value, B's after and C's device value. A
// row left out of states therefore returns to the device's value.
void SettingsModel::setCurrentValues(const std::vector<SettingChange>& states) {
    std::vector<std::optional<QString>> now;
    now.reserve(rows_.size());
    for (const Row& row : rows_)
        now.push_back(row.device);
    for (const SettingChange& state : states) {
        const auto found = rowBySetting_.constFind(state.setting);
        if (found != rowBySetting_.cend())
            now[static_cast<std::size_t>(*found)] = state.after;
    }
    // Only the rows whose value moved are told: a filter or an editor elsewhere stays.
    // The counts are taken once all have moved, before anything is drawn again.
    for (int g = 0; g < static_cast<int>(groups_.size()); ++g) {
        const Group& group = groups_[g];
        bool moved = false;
        for (int i = 0; i < group.count; ++i) {
            Row& row = rows_[static_cast<std::size_t>(group.first + i)];
            // Unchanged rows send no signal, so a cell being edited elsewhere is not disturbed.
            if (row.current == now[static_cast<std::size_t>(group.first + i)])
                continue;
            row.current = std::move(now[static_cast<std::size_t>(group.first + i)]);
            moved = true;
            // The parent is column 0 of the group, the only column that has children.
            const QModelIndex parent = index(g, 0);
            emit dataChanged(index(i, 0, parent), index(i, ColumnCount - 1, parent));
        }
        if (moved)
            emit dataChanged(index(g, 0), index(g, ColumnCount - 1));
    }
    recountChanges();
}

void SettingsModel::setCaptions(const QHash<QString, QString>& captions,
                                const QString& borrowedFrom) {
    for (Row& row : rows_)
        row.caption = captions.value(row.setting);
    borrowedFrom_ = borrowedFrom;
    for (int g = 0; g < static_cast<int>(groups_.size()); ++g) {
        const QModelIndex group = index(g, 0);
        // count - 1 is never negative, because setSettings creates a group only together with its
        // first row.
        emit dataChanged(index(0, CaptionColumn, group),
                         index(groups_[g].count - 1, CaptionColumn, group));
    }
}

// Recounted from scratch, both per group (for the bold element rows) and in total (for
// changedCount).
void SettingsModel::recountChanges() {
    changed_ = 0;
    for (Group& group : groups_) {
        group.changed = 0;
        for (int i = group.first; i < group.first + group.count; ++i)
            group.changed += rows_[static_cast<std::size_t>(i)].changed() ? 1 : 0;
        changed_ += group.changed;
    }
}

QString SettingsModel::settingOf(const QModelIndex& index) const {
    const Row* row = rowOf(index);
    return row ? row->setting : QString();
}

// internalId minus one is the group; the row is an offset from the group's first. For example,
// internalId 4 at row 2 is rows_[groups_[3].first + 2].
const SettingsModel::Row* SettingsModel::rowOf(const QModelIndex& index) const {
    if (!index.isValid() || index.internalId() == ElementRow)
        return nullptr;
    const Group& group = groups_[index.internalId() - 1];
    return &rows_[static_cast<std::size_t>(group.first + index.row())];
}

QString SettingsModel::shown(const Row& row, const std::optional<QString>& value) const {
    if (!value)
        return Missing;
    // Secret values go through secrets_.shown and never appear as they are.
    return row.secret ? secrets_.shown(row.setting, *value) : *value;
}

// Element rows exist only at the top level. A setting row is valid only under an element row and
// below that group's count.
QModelIndex SettingsModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column >= ColumnCount)
        return {};
    if (!parent.isValid())
        return row < static_cast<int>(groups_.size()) ? createIndex(row, column, ElementRow)
                                                      : QModelIndex();
    if (parent.internalId() != ElementRow || row >= groups_[parent.row()].count)
        return {};
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex SettingsModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == ElementRow)
        return {};
    // Always column 0, because only that column of an element row has children.
    return createIndex(static_cast<int>(child.internalId() - 1), 0, ElementRow);
}

int SettingsModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return static_cast<int>(groups_.size());
    // Children hang only from column 0 of an element row.
    if (parent.internalId() != ElementRow || parent.column() != 0)
        return 0;
    return groups_[parent.row()].count;
}

int SettingsModel::columnCount(const QModelIndex&) const {
    return ColumnCount;
}

QVariant SettingsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const Row* row = rowOf(index);
    // An element row shows its name and turns bold while any of its settings is changed.
    if (!row) {
        const Group& group = groups_[index.row()];
        if (role == Qt::DisplayRole && index.column() == NameColumn)
            return group.element;
        if (role == Qt::FontRole && group.changed > 0) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case NameColumn:
            return row->setting;
        case ValueColumn:
            return shown(*row, row->current);
        case DeviceColumn:
            // Blank while the value equals the device's, so only changed rows show an original
            // value.
            return row->changed() ? shown(*row, row->device) : QString();
        case CaptionColumn:
            // A caption taken from another version's sheet carries that version, unless it is
            // empty.
            if (row->caption.isEmpty() || borrowedFrom_.isEmpty())
                return row->caption;
            return QStringLiteral("%1 (z listu verze %2)").arg(row->caption, borrowedFrom_);
        }
        break;
    case Qt::EditRole:
        // For a secret, the editor starts with the mask, which setData then ignores if it comes
        // back unchanged.
        return index.column() == ValueColumn ? shown(*row, row->current) : QVariant();
    case Qt::FontRole:
        if (row->changed()) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        break;
    case Qt::ToolTipRole:
        if (index.column() == CaptionColumn && !row->caption.isEmpty() && !borrowedFrom_.isEmpty())
            return PlainText::toolTip(
                QStringLiteral("Popisek převzatý z konfiguračního listu pro verzi %1")
                    .arg(borrowedFrom_));
        if (index.column() == ValueColumn && row->changed())
            return PlainText::toolTip(
                QStringLiteral("Změněno, původní hodnota: %1").arg(shown(*row, row->device)));
        break;
    default:
        break;
    }
    return {};
}

// Returns true only after edit_ accepted the value; the row itself stays as it is until
// setCurrentValues.
bool SettingsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const Row* row = rowOf(index);
    if (!row || role != Qt::EditRole || index.column() != ValueColumn)
        return false;
    const QString text = value.toString();
    // The mask stands for the secret the operator did not retype; the value as it is
    // needs nothing either.
    if ((row->secret && SecretSettings::isMask(text)) || row->current == text)
        return false;
    try {
        edit_({row->setting, text});
    } catch (const Error& e) {
        emit editRefused(e.message());
        return false;
    }
    emit edited();
    return true;
}

Qt::ItemFlags SettingsModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only the value cell of a setting row can be edited; element rows and the other columns are
    // read only.
    if (rowOf(index) && index.column() == ValueColumn)
        flags |= Qt::ItemIsEditable;
    if (rowOf(index))
        flags |= Qt::ItemNeverHasChildren;
    return flags;
}

QVariant SettingsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return QStringLiteral("Nastavení");
    case ValueColumn:
        return QStringLiteral("Hodnota");
    case DeviceColumn:
        return QStringLiteral("Původní hodnota");
    case CaptionColumn:
        return QStringLiteral("Popisek");
    default:
        return {};
    }
}
