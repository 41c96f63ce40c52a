#pragma once

#include "app/FailureCodes.h"
#include "platform/xml/ConfigurationIdentity.h"
#include "link/protocol/ApplyOutcome.h"
#include "sheets/SettingChanges.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class SecretSettings;

// The headless mode's one JSON object for automation (--json): the device, the
// settings "Set" changed or would change (or with --info every setting), how it ended,
// every dialog text in order, the exit status, and for a failed run a code from one
// list with the message that told why. A run that failed has the same keys as one that
// passed. Never holds the password, nor the value of a setting that holds a
// secret.
struct CheckReport {
    // Saved: "Set" saved the configuration (--offline), nothing was sent.
    enum class Result { Unchanged, Applied, Saved, PartiallyApplied, NotConfirmed, NotApplied, DryRun, Failed };
    // The result of a run whose "Set" the device answered so.
    static Result resultOf(ApplyOutcome outcome);

    // As the device's configuration names it; an empty part is unknown (null).
    ConfigurationIdentity device;
    // As given on the command line; none when no device was asked (--offline).
    std::optional<QString> address;
    std::optional<quint16> port;
    // The sheet the run built for the device: its file, and the type and version it
    // was matched by; none when no sheet matched.
    struct Sheet {
        QString file;
        QString type;
        QString version;
    };
    std::optional<Sheet> sheet;
    std::vector<SettingChange> changes;
    Result result = Result::Unchanged;
    QStringList messages;
    int exit = 0;
    // Why the run failed and the message that said so; none for a run that passed.
    std::optional<FailureCode> code;
    QString message;

    // The first failure of a run is the one it reports; later ones follow from it.
    void noteFailure(FailureCode failure, const QString& text);

    // {"device": {"address", "port", "type", "version", "serial", "name"}, "sheet":
    // {"file", "type", "version"} or null, "changes": [{"setting", "before", "after"}],
    // "result", "messages", "exit", "code", "message"},
    // on one line, UTF-8; what is unknown or absent is null, a secret value masked.
    QByteArray toJson(const SecretSettings& secrets) const;
    // --info: {"device", "settings": {NODE.attribute: value}, "messages", "exit", "code",
    // "message"}; the settings empty when no configuration came.
    QByteArray infoJson(const std::vector<SettingChange>& settings,
                        const SecretSettings& secrets) const;

    static QString resultName(Result result);
};
