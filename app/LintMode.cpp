/*
 * Runs the lint mode. It reads every device configuration first, then checks each sheet against
 * all of those devices, and collects every finding in one list. Notes are dropped unless they were
 * asked for. The rest are sorted by position and printed as text or JSON, and the run's status
 * comes from the worst severity left.
 */
#include "app/LintMode.h"

#include "platform/Error.h"
#include "platform/files/BoundedFile.h"
#include "sheets/SettingChanges.h"
#include "sheets/lint/SheetLint.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <tuple>

namespace LintMode {

namespace {

using Severity = LintFinding::Severity;

// A file that cannot be read is a finding of its own, at its start.
// Sheets are read as the program finds them, links followed; a FIFO or a device
// named among them is refused at once rather than waited for.
std::optional<QByteArray> readFile(const QString& file, std::vector<LintFinding>& findings) {
    // Sheets and device configurations share one size bound. The Error's message becomes the
    // finding's text, and the empty result makes the caller skip the file.
    try {
        return readBoundedRegularFile(file, MaxStoredConfigurationBytes, Links::Follow);
    } catch (const Error& e) {
        findings.push_back({file, 1, 1, Severity::Error, e.message()});
        return std::nullopt;
    }
}

// One UTF-8 line for each finding, its file name before the text that FindingText gives.
QByteArray asText(const std::vector<LintFinding>& findings) {
    QByteArray text;
    for (const LintFinding& finding : findings)
        text += (finding.file + u':' + FindingText(finding) + u'\n').toUtf8();
    return text;
}

// Line and column go into the JSON as numbers. With no findings, the output is an empty array.
QByteArray asJson(const std::vector<LintFinding>& findings) {
    QJsonArray array;
    for (const LintFinding& finding : findings)
        array.append(QJsonObject{{QStringLiteral("file"), finding.file},
                                 {QStringLiteral("line"), finding.line},
                                 {QStringLiteral("column"), finding.column},
                                 {QStringLiteral("severity"), SeverityName(finding.severity)},
                                 {QStringLiteral("message"), finding.text}});
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

} // namespace

int run(const StartOptions& options) {
    std::vector<LintFinding> findings;
    std::vector<LintDevice> devices;
    // Devices are read before any sheet, so each sheet is checked against every device, wherever
    // it stood on the command line. A configuration that yields no device is left out of the
    // bindings.
    for (const QString& file : options.lintDevices) {
        if (std::optional<QByteArray> bytes = readFile(file, findings)) {
            if (std::optional<LintDevice> device = LintDeviceConfiguration(file, *bytes, findings))
                devices.push_back(std::move(*device));
        }
    }
    for (const QString& file : options.lintFiles) {
        if (std::optional<QByteArray> bytes = readFile(file, findings)) {
            std::vector<LintFinding> own = LintSheet(file, *bytes, devices);
            findings.insert(findings.end(), own.begin(), own.end());
        }
    }
    // Only errors and warnings decide the status, so erasing notes changes the output and never
    // the result.
    if (!options.lintNotes)
        std::erase_if(findings, [](const LintFinding& f) { return f.severity == Severity::Note; });
    // Lines compare as numbers, so "a:3:1" comes before "a:10:2". The stable sort keeps findings
    // at one position in the order they were made.
    std::stable_sort(
        findings.begin(), findings.end(), [](const LintFinding& a, const LintFinding& b) {
            return std::tie(a.file, a.line, a.column) < std::tie(b.file, b.line, b.column);
        });
    const QByteArray output = options.lintJson ? asJson(findings) : asText(findings);
    std::fwrite(output.constData(), 1, std::size_t(output.size()), stdout);
    const bool errors = std::any_of(findings.begin(), findings.end(), [](const LintFinding& f) {
        return f.severity == Severity::Error;
    });
    const bool warnings = std::any_of(findings.begin(), findings.end(), [](const LintFinding& f) {
        return f.severity == Severity::Warning;
    });
    // One error among five warnings gives Errors (2). Notes alone, or no findings at all, give
    // Clean (0).
    return errors ? Errors : warnings ? WarningsOnly : Clean;
}

} // namespace LintMode
