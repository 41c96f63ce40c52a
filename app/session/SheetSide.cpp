/*
 * Wraps the sheets code's free functions around one SheetContext that points at the session's
 * device and sheet documents, this side's registry, the log and the main script. LoadSheet clears
 * the match state before each load, and the context's match callback sets it again, so
 * sheetMatchesDevice and matchedSheetFile describe only the last load. The change queries compare
 * the device document with a root the caller passes: the received configuration, or a stored file.
 * changesToSend writes the bound values first, so its rows are what "Set" would send. Masking uses
 * the SecretSettings given to useSecrets, or the listed defaults when none was given.
 */
#include "app/session/SheetSide.h"

#include "platform/xml/SecretSettings.h"
#include "platform/Error.h"
#include "platform/QuotedText.h"
#include "platform/components/Component.h"
#include "platform/xml/TXMLDocument.h"
#include "sheets/SettingChanges.h"
#include "sheets/SheetDirectories.h"
#include "sheets/SheetGrammar.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <exception>

// The sheet directories are fixed here, once: an empty sheetDirectory gives the standard list
// under the program's directory, otherwise that directory alone.
SheetSide::SheetSide(Documents documents, DiagnosticLog& log, TScript& mainScript,
                     const QString& sheetDirectory, ShowDocument showDevice, ShowDocument showSheet)
    : context_{documents.XML_Device,
               documents.XML_Sheet,
               registry_,
               log,
               mainScript,
               std::move(showDevice),
               sheetDirectory.isEmpty()
                   ? SheetDirectories::standard(QCoreApplication::applicationDirPath())
                   : QStringList{sheetDirectory},
               [this](const TXMLDocument& sheet) {
                   // The sheets code calls this when a sheet matches the device; the match is
                   // recorded before the diagnostics window is shown the sheet.
                   sheetMatched_ = true;
                   matchedSheetFile_ = sheet.fileName();
                   if (showSheet_)
                       showSheet_(sheet);
               }},
      showSheet_(std::move(showSheet)) {}

// XML_Sheet holds the last file examined, whether it matched or not: only the load
// itself tells which. The diagnostics window shows the sheet of this load, or none.
void SheetSide::LoadSheet() {
    // Reset before the load: a load that matches nothing leaves sheetMatched_ false and the file
    // empty, and the sheet tree is cleared with an empty document.
    sheetMatched_ = false;
    matchedSheetFile_.clear();
    if (showSheet_)
        showSheet_(TXMLDocument());
    ::LoadSheet(context_, device_);
}

QStringList SheetSide::searchedFolders() const {
    // A sheet file from the command line replaces the directory search, so it is the only place
    // reported.
    if (!context_.SheetFile.isEmpty())
        return {QFileInfo(context_.SheetFile).absoluteFilePath()};
    QStringList folders;
    for (const QString& directory : context_.SheetDirectories) {
        folders.append(QDir(directory).absolutePath());
        // The search stops at the first directory with candidates, as sheetFiles does; with three
        // directories where only the second holds candidates, the list names the first two.
        if (!SheetDirectories::candidates(directory).isEmpty())
            break;
    }
    return folders;
}

QObject* SheetSide::FindSheetComponent(const QByteArray& name) {
    return registry_.FindSheetComponent(name).Component;
}

bool SheetSide::UnregisterSheetComponent(QObject* component) {
    // An object that is not a TComponent gives false without the registry being asked.
    auto* sheetComponent = qobject_cast<TComponent*>(component);
    return sheetComponent && registry_.UnregisterSheetComponent(sheetComponent);
}

void SheetSide::DestroySheetComponents() {
    registry_.DestroySheetComponents();
}

QFileInfoList SheetSide::sheetFiles() const {
    return context_.SheetFile.isEmpty()
               ? SheetDirectories::firstCandidates(context_.SheetDirectories)
               : QFileInfoList{QFileInfo(context_.SheetFile)};
}

std::vector<std::pair<QString, QString>> SheetSide::secretBindingsOfSheets() const {
    std::vector<std::pair<QString, QString>> secrets;
    for (const QFileInfo& file : sheetFiles()) {
        try {
            TXMLDocument sheet;
            // Each file is loaded on its own, so one that fails adds nothing and the rest still
            // count; the pairs of all files are joined, repeats kept.
            sheet.loadFromFile(file.filePath());
            const auto marked = SheetGrammar::SecretBindings(sheet.documentElement());
            secrets.insert(secrets.end(), marked.begin(), marked.end());
        } catch (const std::exception&) {
            // Not a sheet, or not one that loads: LoadSheet passes it over too.
        }
    }
    return secrets;
}

std::vector<SettingChange> SheetSide::pendingChanges(const IXMLNode& receivedRoot) const {
    return PendingChanges(context_, receivedRoot);
}

std::vector<SettingChange> SheetSide::boundSettingStates(const IXMLNode& baselineRoot) const {
    return BoundSettingStates(context_, baselineRoot);
}

std::vector<SettingChange>
SheetSide::unboundSettingStates(const IXMLNode& baselineRoot,
                                const std::vector<SettingChange>& bound) const {
    return UnboundSettingStates(context_, baselineRoot, bound);
}

void SheetSide::saveAsSetWouldWrite(const QString& file) const {
    SaveAsSetWouldWrite(context_, file);
}

void SheetSide::writeBoundValues() {
    WriteBoundValues(context_);
}

QByteArray SheetSide::deviceDocument(const IXMLNode& receivedRoot) const {
    // Without a SecretSettings from useSecrets, the listed default set masks.
    return DocumentText(context_.XML_Device, receivedRoot,
                        context_.Secrets ? *context_.Secrets : SecretSettings::listed());
}

std::vector<SettingChange> SheetSide::settingStates(const IXMLNode& baselineRoot) const {
    std::vector<SettingChange> states = boundSettingStates(baselineRoot);
    // The unbound query is given the bound rows, because it lists only the other settings.
    const std::vector<SettingChange> unbound = unboundSettingStates(baselineRoot, states);
    states.insert(states.end(), unbound.begin(), unbound.end());
    return states;
}

QByteArray SheetSide::documentAsSetWouldSend() const {
    return DocumentAsSetWouldSend(context_);
}

QStringList SheetSide::takeEditsFrom(const IXMLNode& storedRoot, const IXMLNode& receivedRoot,
                                     bool everySetting) {
    QStringList notTaken;
    // Both lists compare the stored file with what would be written now, so a changed row's before
    // value is the file's value, the one applied.
    const std::vector<SettingChange> bound = BoundSettingStates(context_, storedRoot);
    std::vector<SettingChange> taken = bound;
    std::vector<SettingChange> unbound = UnboundSettingStates(context_, storedRoot, bound);
    if (everySetting)
        taken.insert(taken.end(), unbound.begin(), unbound.end());
    for (const SettingChange& row : taken) {
        if (!row.changed())
            continue;
        // A changed row without a before value means the file lacks the setting.
        if (!row.before) {
            notTaken.append(QStringLiteral("Nastavení %1: v souboru chybí.").arg(row.setting));
            continue;
        }
        try {
            // Each setting is applied on its own, so a refused value is reported and the rest
            // still go in.
            SetDeviceSetting(context_, receivedRoot, {row.setting, *row.before});
        } catch (const Error& e) {
            notTaken.append(e.message());
        }
    }
    // Without everySetting, changed unbound settings are only reported: a file value of 5 for a
    // setting no widget shows becomes a "nenačtena" line quoting 5.
    for (const SettingChange& row : unbound) {
        if (row.changed() && !everySetting)
            notTaken.append(
                QStringLiteral("Nastavení %1: list ho nezobrazuje, hodnota %2 nenačtena.")
                    .arg(QuotedText::shown(row.setting),
                         row.before ? QuotedText::quoted(*row.before) : QStringLiteral("\"(chybí)\"")));
    }
    return notTaken;
}

void SheetSide::setDeviceSetting(const IXMLNode& receivedRoot, const SettingRequest& request) {
    SetDeviceSetting(context_, receivedRoot, request);
}

std::vector<SettingChange> SheetSide::changesToSend(const IXMLNode& receivedRoot) {
    // Writing the bound values changes the device document, which is why this is not const, unlike
    // pendingChanges.
    writeBoundValues();
    return PendingChanges(context_, receivedRoot);
}

void SheetSide::requireRequestedSettings(const IXMLNode& receivedRoot,
                                         const QList<SettingRequest>& requests) {
    // The requests are checked against the changes after the bound values have been written.
    RequireRequestedSettings(requests, changesToSend(receivedRoot), receivedRoot,
                             context_.Secrets ? *context_.Secrets : SecretSettings::listed());
}
