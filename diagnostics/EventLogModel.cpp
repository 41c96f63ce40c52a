#include "diagnostics/EventLogModel.h"

#include "diagnostics/log/DiagnosticLog.h"
#include "diagnostics/log/LogEntryFormat.h"
#include "platform/Win1250.h"

#include <QMetaObject>
#include <limits>

namespace {
// Qt's views count rows in int; a log beyond that shows its first 2^31 - 2 entries.
constexpr qsizetype kMaxRows = std::numeric_limits<int>::max() - 1;
} // namespace

EventLogModel::EventLogModel(const DiagnosticLog& log, QObject* parent)
    : QAbstractListModel(parent), log_(log), publishLater_(this, [this] { publishPending(); }) {
    connect(&log, &DiagnosticLog::eventLogGrew, this, [this] { publishLater_.request(); });
    first_ = log.eventsDropped();
    droppedRow_ = first_ > 0;
    published_ = std::min(log.eventCount(), kMaxRows);
}

int EventLogModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return static_cast<int>(published_) + (droppedRow_ ? 1 : 0);
}

QByteArray EventLogModel::storedEntry(int row) const {
    if (droppedRow_ && row == 0)
        return LogEntryFormat::droppedEntry(first_);
    const qsizetype entry = first_ + row - (droppedRow_ ? 1 : 0) - log_.eventsDropped();
    // A row whose entry left the log since the last batch reads empty until the batch
    // removes it.
    return entry >= 0 && entry < log_.eventCount() ? log_.eventEntry(entry) : QByteArray();
}

QVariant EventLogModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const QByteArray stored = storedEntry(index.row());
    switch (role) {
    case StoredEntryRole:
        return stored;
    case Qt::DisplayRole:
        return Win1250::toWide(stored);
    case Qt::AccessibleTextRole:
        // What the row shows, without its kind marker and colour digits.
        return Win1250::toWide(LogEntryFormat::entryLook(stored).shownText);
    default:
        return {};
    }
}

// The rows of entries that left the log, and the first row that says how many left.
void EventLogModel::removeDroppedRows() {
    const qsizetype dropped = log_.eventsDropped();
    if (dropped <= first_)
        return;
    const int offset = droppedRow_ ? 1 : 0;
    const qsizetype gone = std::min(dropped - first_, published_);
    if (gone > 0) {
        beginRemoveRows({}, offset, offset + static_cast<int>(gone) - 1);
        published_ -= gone;
        first_ += gone;
        endRemoveRows();
    }
    // Entries that left before they were ever shown had no rows.
    first_ = dropped;
    if (droppedRow_) {
        emit dataChanged(index(0), index(0));
        return;
    }
    beginInsertRows({}, 0, 0);
    droppedRow_ = true;
    endInsertRows();
}

void EventLogModel::publishPending() {
    publishLater_.markDone();
    removeDroppedRows();
    const qsizetype available =
        std::min(log_.eventsDropped() + log_.eventCount() - first_, kMaxRows);
    if (available <= published_)
        return;
    const int offset = droppedRow_ ? 1 : 0;
    beginInsertRows({}, offset + static_cast<int>(published_),
                    offset + static_cast<int>(available) - 1);
    published_ = available;
    endInsertRows();
}
