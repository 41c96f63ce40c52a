/*
 * Builds the one-line JSON reports of a headless check run. commonPart gathers the device's
 * address, port and identity parts, the dialog messages, the exit status and the failure code and
 * message. toJson adds the changes, the sheet and the result, and infoJson adds the setting values
 * instead. Identity parts and setting values go through SecretSettings before they are written,
 * and noteFailure keeps only the first failure so that later ones cannot replace the cause being
 * reported.
 */
#include "app/CheckReport.h"

#include "platform/xml/IdentityParts.h"
#include "platform/xml/SecretSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonValue optionalText(const std::optional<QString>& text) {
    // An absent value becomes JSON null, never an empty string, so a reader can tell unknown from
    // empty.
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QJsonValue textOrNull(const QString& text) {
    // An empty string counts as unknown, so an identity with no serial gives "serial": null.
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

QByteArray line(const QJsonObject& object) {
    // Compact output holds no newlines, so the appended '\n' makes each report exactly one line
    // for line-oriented readers.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

QString CheckReport::resultName(Result result) {
    switch (result) {
    case Result::Unchanged:
        return QStringLiteral("unchanged");
    case Result::Applied:
        return QStringLiteral("applied");
    case Result::Saved:
        return QStringLiteral("saved");
    case Result::PartiallyApplied:
        return QStringLiteral("partially-applied");
    case Result::NotConfirmed:
        return QStringLiteral("not-confirmed");
    case Result::NotApplied:
        return QStringLiteral("not-applied");
    case Result::DryRun:
        return QStringLiteral("dry-run");
    case Result::Failed:
        break;
    }
    // Failed, and any value outside the listed cases, ends up here as "failed".
    return QStringLiteral("failed");
}

void CheckReport::noteFailure(FailureCode failure, const QString& text) {
    // A second call leaves code and message as the first call set them, whatever its own text
    // says.
    if (code)
        return;
    code = failure;
    message = text;
}

namespace {

// What both reports share: who the device is, the dialogs, how the run ended.
QJsonObject commonPart(const CheckReport& report, const SecretSettings& secrets) {
    // A missing port becomes JSON null through the default QJsonValue, just as a missing address
    // does through optionalText.
    QJsonObject device{
        {QStringLiteral("address"), optionalText(report.address)},
        {QStringLiteral("port"), report.port ? QJsonValue(*report.port) : QJsonValue()}};
    // Each part under its attribute's name, masked as the setting it is.
    const ConfigurationIdentity shown = MaskedIdentity(report.device, secrets);
    for (const IdentityPart& part : IdentityParts)
        device.insert(QLatin1String(part.attribute), textOrNull(shown.*part.part));
    // The message is written only alongside a code, so text left in message without a noted
    // failure never appears.
    return QJsonObject{
        {QStringLiteral("device"), device},
        {QStringLiteral("messages"), QJsonArray::fromStringList(report.messages)},
        {QStringLiteral("exit"), report.exit},
        {QStringLiteral("code"),
         report.code ? QJsonValue(FailureCodeName(*report.code)) : QJsonValue()},
        {QStringLiteral("message"), report.code ? QJsonValue(report.message) : QJsonValue()}};
}

} // namespace

QByteArray CheckReport::toJson(const SecretSettings& secrets) const {
    QJsonArray changeList;
    for (const SettingChange& change : changes)
        changeList.append(QJsonObject{
            {QStringLiteral("setting"), change.setting},
            {QStringLiteral("before"), optionalText(secrets.shown(change.setting, change.before))},
            {QStringLiteral("after"), optionalText(secrets.shown(change.setting, change.after))}});
    // QJsonObject keeps its keys sorted, so the order of these inserts does not change the output.
    QJsonObject report = commonPart(*this, secrets);
    report.insert(QStringLiteral("changes"), changeList);
    report.insert(QStringLiteral("sheet"),
                  sheet ? QJsonValue(QJsonObject{{QStringLiteral("file"), sheet->file},
                                                 {QStringLiteral("type"), sheet->type},
                                                 {QStringLiteral("version"), sheet->version}})
                        : QJsonValue());
    report.insert(QStringLiteral("result"), resultName(result));
    return line(report);
}

QByteArray CheckReport::infoJson(const std::vector<SettingChange>& settings,
                                 const SecretSettings& secrets) const {
    QJsonObject values;
    for (const SettingChange& setting : settings)
        values.insert(setting.setting, optionalText(secrets.shown(setting.setting, setting.after)));
    QJsonObject report = commonPart(*this, secrets);
    report.insert(QStringLiteral("settings"), values);
    return line(report);
}

CheckReport::Result CheckReport::resultOf(ApplyOutcome outcome) {
    switch (outcome) {
    case ApplyOutcome::Applied:
        return Result::Applied;
    case ApplyOutcome::PartlyApplied:
        return Result::PartiallyApplied;
    // A refused password is reported as settings not confirmed, with the message the
    // operator was shown.
    case ApplyOutcome::WrongPassword:
    case ApplyOutcome::NotConfirmed:
        break;
    }
    // Any outcome not listed above also ends here, as NotConfirmed.
    return Result::NotConfirmed;
}
