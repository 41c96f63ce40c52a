#pragma once

#include "diagnostics/log/CoalescedCall.h"

#include <QAbstractListModel>

class DiagnosticLog;

// The event log as a list model for the log list. It shows the log's entries in
// batches: appends are collected and announced to the view together once the
// message loop runs again, so a burst of thousands of entries costs one insert
// and one relayout instead of one per entry. Once the log's oldest entries have
// left it, the first row says how many, and the rows of the entries that left go
// in the same batch.
class EventLogModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The stored 8-bit entry (QByteArray), for the item delegate.
    static constexpr int StoredEntryRole = Qt::UserRole + 1;

    explicit EventLogModel(const DiagnosticLog& log, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Announces every entry appended since the last batch; runs by itself from
    // the message loop.
    void publishPending();

private:
    // The stored form of the entry a row shows, or of the row that tells what left.
    QByteArray storedEntry(int row) const;
    void removeDroppedRows();

    const DiagnosticLog& log_;
    // The run's number of the first entry shown, and how many are shown from it.
    qsizetype first_ = 0;
    qsizetype published_ = 0;
    bool droppedRow_ = false;
    CoalescedCall publishLater_;
};
