#pragma once

#include "sheets/ApplySettings.h"
#include "sheets/LoadSheet.h"
#include "sheets/SetSetting.h"
#include "sheets/SettingChanges.h"
#include "sheets/SheetContext.h"
#include "sheets/SheetRegistry.h"

#include <QByteArray>
#include <QFileInfoList>
#include <QString>
#include <functional>

class QObject;

// The configuration sheets as the session reaches them: LoadSheet with the device it
// identified, the registry of built widgets (with SheetLock), and what "Set" writes and
// sends. This is the one place where the session meets the sheets code.
class SheetSide {
public:
    // Shows a document in one of the diagnostics window's trees.
    using ShowDocument = std::function<void(const TXMLDocument&)>;

    struct Documents {
        TXMLDocument& XML_Device;
        TXMLDocument& XML_Sheet;
    };

    // `sheetDirectory` empty: the sheets are looked for in the program's directory,
    // then in the installed and the user's sheet directories.
    SheetSide(Documents documents, DiagnosticLog& log, TScript& mainScript,
              const QString& sheetDirectory, ShowDocument showDevice, ShowDocument showSheet);

    void LoadSheet();
    // Builds this sheet file from now on instead of searching the sheet directories.
    void useSheetFile(const QString& file) { context_.SheetFile = file; }
    // Which settings the messages of the sheets code mask; it outlives the side.
    void useSecrets(const SecretSettings& secrets) { context_.Secrets = &secrets; }
    QObject* FindSheetComponent(const QByteArray& name);
    bool UnregisterSheetComponent(QObject* component);
    void DestroySheetComponents();
    // "Set"'s first step: the bound values written into the device document.
    void writeBoundValues();
    // The device document as "Set" sends it; raises when a text of it cannot go to the
    // device (see DocumentText). `receivedRoot`: the configuration the device sent.
    QByteArray deviceDocument(const IXMLNode& receivedRoot) const;
    // What "Set" has written differently from the configuration the device sent.
    std::vector<SettingChange> pendingChanges(const IXMLNode& receivedRoot) const;
    // Every bound setting as `baselineRoot` holds it and as "Set" would write it now;
    // then the other settings the device document holds differently.
    std::vector<SettingChange> boundSettingStates(const IXMLNode& baselineRoot) const;
    std::vector<SettingChange> unboundSettingStates(const IXMLNode& baselineRoot,
                                                    const std::vector<SettingChange>& bound) const;
    // Both, as the "Změny" page lists them.
    std::vector<SettingChange> settingStates(const IXMLNode& baselineRoot) const;
    // Saves what "Set" would write now, leaving the device document as it is.
    void saveAsSetWouldWrite(const QString& file) const;
    QByteArray documentAsSetWouldSend() const;
    // Gives each bound setting the value `storedRoot` holds, where it differs, as an
    // operator's edit through its widget (see SetDeviceSetting); with `everySetting`,
    // the settings no widget binds too, into the document, as the settings editor
    // edits them. Returns, one line each, what was not taken: values refused,
    // settings missing from the file, and without `everySetting` those no widget binds.
    QStringList takeEditsFrom(const IXMLNode& storedRoot, const IXMLNode& receivedRoot,
                              bool everySetting);
    // Gives a device setting a value, through the widget that binds it or in the
    // device document; see SetDeviceSetting.
    void setDeviceSetting(const IXMLNode& receivedRoot, const SettingRequest& request);
    // What "Set" would send differently from the configuration the device sent: the
    // bound values are written into the device document first, as "Set" writes them.
    std::vector<SettingChange> changesToSend(const IXMLNode& receivedRoot);
    // Every request given: raises when "Set" would not send one as asked; see
    // RequireRequestedSettings.
    void requireRequestedSettings(const IXMLNode& receivedRoot,
                                  const QList<SettingRequest>& requests);

    // The sheet files LoadSheet searches, in order: the one the command line named, or
    // the candidates of the first sheet directory that has any.
    QFileInfoList sheetFiles() const;
    // The settings whose bindings the sheets LoadSheet may choose mark secret (node
    // and attribute names); a sheet that does not load marks none.
    std::vector<std::pair<QString, QString>> secretBindingsOfSheets() const;

    const ConfigurationIdentity& device() const { return device_; }
    SheetRegistry& registry() { return registry_; }
    // Where the last LoadSheet looked for sheets: the sheet file the command line named,
    // or the directories in order up to the first that holds any candidate.
    QStringList searchedFolders() const;
    // Whether the last LoadSheet found a sheet for the device (and built it).
    bool sheetMatchesDevice() const { return sheetMatched_; }
    // The file of the sheet the last LoadSheet built; empty when none matched.
    const QString& matchedSheetFile() const { return matchedSheetFile_; }

private:
    SheetRegistry registry_;
    SheetContext context_;
    ShowDocument showSheet_;
    ConfigurationIdentity device_;
    bool sheetMatched_ = false;
    QString matchedSheetFile_;
};
