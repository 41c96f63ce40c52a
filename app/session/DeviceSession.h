#pragma once

#include "app/run/StartOptions.h"
#include "app/session/ChangesSource.h"
#include "app/session/DraftOpensIn.h"
#include "app/session/ReceivedConfiguration.h"
#include "app/session/SheetSide.h"
#include "app/support/SupportFile.h"
#include "link/ConfigurationHistory.h"
#include "link/DeviceLink.h"
#include "link/LinkHost.h"
#include "platform/xml/SecretSettings.h"
#include "link/SessionRecording.h"
#include "platform/xml/TXMLDocument.h"
#include "sheets/ComponentObjects.h"
#include "script/ScriptHost.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DiagnosticLog;
class SessionView;
class TScript;

// temp.xml in the user's own local data folder of the program (~/.local/share/konfidor,
// %LOCALAPPDATA%\konfidor on Windows, where a user cannot write to the root of C:),
// which is made private when "Set" creates it.
QString DefaultSaveFileName();

// What a connection to a device is, apart from any window: the device link, the two
// documents XML_Device and XML_Sheet, the configuration as received, the sheet side
// with its registry, MainScript's host, the history, the recording, the road of "Set"
// and the wish to log in again after it (ReconnectRequested; the other program-wide
// flag, apply in progress, is the link's). It is the host both the link and MainScript
// act through, and it reaches the screen only through its view: the connection
// window, or nothing in a run without a screen.
class DeviceSession : public QObject, public LinkHost, public ScriptHost {
    Q_OBJECT
public:
    // FormCreate of the written program: MainScript (owned by `scriptOwner`, which
    // outlives the session), the sheet classes, the link with its signals and
    // SheetLock. `view` may come later (setView), before anything is shown.
    DeviceSession(const StartOptions& options, DiagnosticLog& log, QObject* scriptOwner,
                  SessionView* view = nullptr);
    ~DeviceSession() override;

    // nullptr: no view (nothing shown) until one comes.
    void setView(SessionView* view);

    // Builds the sheet that matches XML_Device.
    void LoadSheet();
    // Loads a stored device configuration into XML_Device and builds its sheet, as
    // if the device had sent it. Raises when the file does not load.
    void LoadOffline(const QString& fileName);
    // The same for a configuration's bytes; `fileName` names where they came from.
    void LoadOfflineBytes(const QByteArray& bytes, const QString& fileName);
    // Makes the stored configuration `file` the device document and sends it as
    // "Set" sends one, waiting for the device's confirmation and asking as "Set" does.
    void RestoreConfiguration(const QString& file);
    // Closes an open connection, which runs the disconnection handling.
    void closeConnection();

    // The settings editor's edit of one setting of the configuration that came: through
    // the widget that binds it, or in the device document (see SetDeviceSetting). Raises
    // Error with the reason when it is refused; nothing is changed then.
    void editSetting(const SettingRequest& request);
    // The settings editor's "Uložit": "Set" as a sheet's script runs it, after a value the
    // device's code page cannot carry has been refused (Error naming the setting) before
    // anything is written, sent or saved.
    void applyEditedSettings();
    // A connection is open to a device no sheet matched, kept for the settings editor.
    bool connectedWithoutSheet() const { return keptWithoutSheet_ && link_.connected(); }
    // Where "Set" without a connection saves the configuration.
    QString saveFileName() const { return saveFile_.isEmpty() ? DefaultSaveFileName() : saveFile_; }
    // The sheet files LoadSheet searches, in order.
    QFileInfoList sheetFiles() const { return sheets_->sheetFiles(); }

    // Shown what each "Set" has written differently from the configuration the
    // device sent, before it sends or saves; false stops the "Set" there.
    using ApplyReview = std::function<bool(const std::vector<SettingChange>& changes)>;
    void setApplyReview(ApplyReview review) { applyReview_ = std::move(review); }
    // Told how the device answered each document "Set" sent.
    using ApplyAnswerObserver = std::function<void(ApplyOutcome outcome)>;
    void setApplyAnswerObserver(ApplyAnswerObserver observer) {
        applyAnswerObserver_ = std::move(observer);
    }
    // Told of each configuration "Set" saved for want of a connection, by its file.
    using SaveObserver = std::function<void(const QString& file)>;
    void setSaveObserver(SaveObserver observer) { saveObserver_ = std::move(observer); }
    // The configuration as the device last sent it (or its file held it); no node
    // when there is none.
    IXMLNode receivedConfiguration() { return received_.root(); }

    // The configuration as received, as stored; empty when none came.
    const QByteArray& receivedBytes() const { return received_.bytes(); }
    // The documents "Set" sent in this run, oldest first (the newest few).
    const std::vector<SentDocument>& sentDocuments() const { return sent_; }
    // The sheet file that matched the device; empty when none did.
    QString matchedSheetFile() const;

    // Edits nobody sent are kept in the history as a draft whenever the sheet goes or
    // its connection ends (off for runs without an operator: automation's dry runs
    // would crowd the device's history with drafts).
    void setKeepDrafts(bool keep) { keepDrafts_ = keep; }
    // Off: a configuration that comes builds no sheet (a run that only reads it), and no
    // script of a sheet runs.
    void setBuildSheets(bool build) { buildSheets_ = build; }
    // On: the link's "onDisconnect();" runs only once a sheet was built; a connection
    // that ends before has no sheet to tell (and no error box about its function).
    void setDisconnectScriptNeedsSheet(bool needs) { disconnectScriptNeedsSheet_ = needs; }
    // Asked about each configuration that comes, before its sheet is built: false turns
    // sheets off (as above), so that nothing of a sheet can send to that device.
    using ConfigurationCheck = std::function<bool(const IXMLNode& configuration)>;
    void setConfigurationCheck(ConfigurationCheck check) { configurationCheck_ = std::move(check); }
    // Keeps the edited document as a draft when the "Změny" list is not empty and it
    // was not sent; one event-log line names the file. Never raises.
    void keepDraftIfEdited();
    // Takes a stored configuration of the same device type and version as the
    // operator's edits: into the sheet's widgets, or with DraftOpensIn::SettingsEditor
    // (and whenever no sheet matched) every setting as the settings editor edits them.
    // Returns what was not taken. Raises Error when no configuration is open, the file
    // does not load or is another type's or version's.
    QStringList loadEditsFrom(const QString& file, DraftOpensIn into = DraftOpensIn::Sheet);
    // Where the history keeps the connected device's files.
    QString historyFolder() const { return history_.lastDeviceFolder(); }
    // Why the first file of the history that could not be written was not (as its
    // log entry says); empty while every one was.
    const QString& historyFailure() const { return historyFailure_; }

    // Every byte of the device connections from the next attempt on goes to `file`;
    // an empty name stops the recording. The current file's name, or empty.
    void recordTo(const QString& file);
    QString recordingFile() const { return recording_ ? recording_->fileName() : QString(); }

    // Which settings hold secrets: the listed names, the operator's, and those the
    // sheets mark. Whatever leaves the machine for other people masks through it.
    const SecretSettings& secrets() const { return secrets_; }

    // What the diagnostics window's "Změny" page lists and saves.
    ChangesSource& changes() { return *changes_; }

    DeviceLink& link() { return link_; }
    TScript& mainScript() const { return *MainScript; }
    TXMLDocument& xmlDevice() { return XML_Device; }
    TXMLDocument& xmlSheet() { return XML_Sheet; }
    SheetSide& sheets() { return *sheets_; }
    // The application-wide cursor, as the toolkit numbers it.
    int screenCursor() const { return screenCursor_; }

    // LinkHost
    QString addressText() const override;
    QString passwordText() const override;
    void linkEvent(const LinkEvent& event) override;

    // LogComm: one entry of the communication log.
    void logComm(const QString& text, CommEntry entry);

    // ScriptHost. ApplySettings is "Set": the bound values written into XML_Device,
    // shown for review, then sent with the device's answer awaited, kept and told (or,
    // without a connection, saved). DeviceSessionApply.cpp holds its road.
    QObject* FindSheetComponent(const QByteArray& name) override;
    bool UnregisterSheetComponent(QObject* component) override;
    void DestroySheetComponents() override;
    void ApplySettings() override;
    void Disconnect() override;
    void Connect(QObject* sender) override;
    // What the link's events and MainScript's commands do on the screen, through the view.
    void ShowMainWindow() override;
    void HideMainWindow() override;
    void CloseWaitDialog() override;
    bool ReconnectRequested() const override { return reconnectRequested_; }
    void ClearReconnectRequested() override { reconnectRequested_ = false; }
    void AddScriptFunction(const QByteArray& name, TSMethod* method) override;
    void LogColor(std::uint32_t colour, const QByteArray& text) override;
    // A plain message box with one OK button and no icon; returns once it is closed.
    void ShowMessage(const QString& text) override;

signals:
    // LoadSheet has run for a device configuration (whether a sheet matched or not).
    void sheetLoaded();
    // A device at `address` sent its configuration (receivedConfiguration()).
    void configurationReceived(const QString& address);
    // The connection to the device ends.
    void connectionEnded();

private:
    // The link's events (see LinkEvent).
    void beginConnectWait();
    void endConnectWait();
    void takeDeviceConfiguration(const QByteArray& stored);
    void configurationFailed(const std::function<void()>& endConnection);
    // The link's "onDisconnect();".
    void runScript(const QByteArray& text);
    void connectionEnding();
    void attemptFailed(AttemptFailure failure);
    void setScreenCursor(int cursor);
    // No sheet matched the configuration that came: the view tells the operator, and
    // unless it keeps the connection, the connection ends.
    void tellNoSheet();
    // The steps of "Set" after the bound values are written (DeviceSessionApply.cpp).
    void sendAndConfirm();
    void saveDeviceDocument();
    void waitingForAnswer(bool waiting);
    void keepSent(const QByteArray& document, ApplyOutcome outcome);
    void keepSentForSupport(const QByteArray& document, ApplyOutcome outcome);
    void tellApplyOutcome(ApplyOutcome outcome);
    void askToReconnect(const QString& text);
    // The settings the sheets mark secret, before the first configuration comes in:
    // the log and the recording mask it as it comes, before its sheet is built.
    void learnSheetSecrets();

    DiagnosticLog& log_;
    SessionView* view_;
    SecretSettings secrets_ = SecretSettings::standard();
    bool sheetSecretsLearnt_ = false;
    const QString saveFile_;

    TXMLDocument XML_Sheet;
    TXMLDocument XML_Device;
    ComponentObjects scriptObjects_;
    TScript* MainScript = nullptr;
    // LoadSheet and the registry with SheetLock.
    std::unique_ptr<SheetSide> sheets_;
    ApplyReview applyReview_;
    ApplyAnswerObserver applyAnswerObserver_;
    SaveObserver saveObserver_;
    ReceivedConfiguration received_;
    std::unique_ptr<ChangesSource> changes_;
    // Every configuration received and sent, kept for support.
    QString historyFailure_;
    ConfigurationHistory history_;
    // Every byte of the device connections, for support; none without --record.
    std::unique_ptr<SessionRecording> recording_;
    // The device link: Link, ClientSocket, RxBuffer, the six signals and Timer1.
    DeviceLink link_;
    // The operator asked to log in again once the device has reset, after "Set".
    bool reconnectRequested_ = false;
    int screenCursor_ = 0;
    // The cursor each wait (connect, apply) found, to put back when it ends.
    std::vector<int> cursorsBeforeWait_;
    std::vector<SentDocument> sent_;
    bool keepDrafts_ = false;
    bool buildSheets_ = true;
    bool disconnectScriptNeedsSheet_ = false;
    ConfigurationCheck configurationCheck_;
    // The connection ends with no sheet built for it: none matched, or its
    // configuration failed to load.
    bool endingWithoutSheet_ = false;
    // No sheet matched the configuration, and the view kept its connection (the
    // settings editor, a run without a screen).
    bool keptWithoutSheet_ = false;
    int connectWaits_ = 0;
    std::optional<AttemptFailure> failureToFocus_;
    // The edited document as it stood when "Set" last sent it, and the last draft
    // kept: neither is kept again.
    QByteArray sentEdits_;
    QByteArray lastDraft_;
};
