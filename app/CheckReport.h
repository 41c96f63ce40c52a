#pragma once

#include "sheets/ApplyOutcome.h"
#include "sheets/SettingChanges.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

class SecretSettings;

// The headless mode's one JSON object for automation (--json): the device, the
// settings "Set" changed or would change, how it ended, every dialog text in order
// and the exit status. Never holds the password, nor the value of a setting that
// holds a secret.
struct CheckReport {
    enum class Result { Unchanged, Applied, PartiallyApplied, NotConfirmed, DryRun, Failed };
    // The result of a run whose "Set" the device answered so.
    static Result resultOf(ApplyOutcome outcome);

    // As the device's DEVICE element gives them; empty when unknown.
    QString type;
    QString version;
    QString serial;
    // As given on the command line.
    QString address;
    std::vector<SettingChange> changes;
    Result result = Result::Unchanged;
    QStringList messages;
    int exit = 0;

    // {"device": {...}, "changes": [{"setting", "before", "after"}], "result",
    // "messages", "exit"}, on one line, UTF-8; a value the device lacked is null, a
    // secret one masked.
    QByteArray toJson(const SecretSettings& secrets) const;

    static QString resultName(Result result);
};
