#pragma once

#include "app/CheckReport.h"
#include "app/run/ConverterLock.h"
#include "app/run/StartOptions.h"
#include "diagnostics/log/CoalescedCall.h"
#include "link/LinkHost.h"
#include "platform/ScopedHook.h"
#include "platform/dialogs/RecordingDialogs.h"
#include "link/protocol/ApplyOutcome.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class DeviceSession;
class DiagnosticLog;
class IXMLNode;

// The headless mode: the whole program without a screen, for sheet authors and
// automation. It obtains the device configuration (a stored file or a live
// device), builds its sheet through the program's own code, runs the steps of the
// command line, prints every log entry, communication line and dialog as it
// happens and the built widgets at the end, and gives the exit status.
class CheckMode {
public:
    // Exit statuses.
    static constexpr int Passed = 0;
    static constexpr int NoSheet = 1;
    static constexpr int Failed = 2;
    static constexpr int NoConfiguration = 3;

    explicit CheckMode(const StartOptions& options);
    ~CheckMode();
    CheckMode(const CheckMode&) = delete;
    CheckMode& operator=(const CheckMode&) = delete;

    // Needs the application object; returns the exit status.
    int run();

private:
    bool obtainConfiguration(DeviceSession& session);
    int compareConfiguration(DeviceSession& session);
    int restoreConfiguration(DeviceSession& session);
    bool connectToDevice(DeviceSession& session);
    void runSteps(DeviceSession& session);
    // Whether a new login brought the device's new configuration.
    bool reconnectIfAsked(DeviceSession& session);
    // The converter's lock before connecting; false (the failure noted and shown)
    // when another run kept it past the deadline.
    bool lockConverter();
    // After a confirmed "Set" and the new login: every setting sent must be in the
    // device's new configuration as sent, or the run fails as not applied.
    void checkSettingsTaken(DeviceSession& session);
    // --set and --settings: gives each setting its value; false when one failed (the
    // error box has told why and nothing was sent).
    bool setRequestedSettings(DeviceSession& session);
    // Runs "Set" when any setting differs from the device's configuration: it sends, or
    // with a stored configuration (--offline) saves.
    void sendRequestedSettings(DeviceSession& session);
    // The exit status, with the JSON report printed when one was asked for; a failed
    // run's reason told.
    int finish(int status);
    // --set, --settings and --json: the result and status by how the device answered.
    int automationStatus(int status, const QString& historyFailure);
    void tellWhyFailed(int exit);
    int printInfo(DeviceSession& session);
    // Takes the configuration that came first before a sheet is built: whether it names
    // a device type at all, is the device the command line expects (--expect-type,
    // --expect-serial), was kept in the history, and its backup (--backup, unless it
    // waits until something is sent) written. Says why not in refusal_.
    bool takeFirstConfiguration(const IXMLNode& configuration);
    // --backup: the configuration the device sent first, written once, never over
    // another file; why it could not be, or empty.
    QString writeBackup();
    // The backup before a document goes out; false (the failure noted and shown) when
    // it could not be written, and nothing may go.
    bool backUpBeforeSending();
    // Why the device is not the one expected; empty when it is (or nobody asked).
    QString identityMismatch(const IXMLNode& configuration) const;
    // Why a connection brought no configuration, as the report codes it.
    void noteConnectFailure(DeviceSession& session, const QString& told);
    // --support-file: written however the run ends, so that automation can attach it
    // to a failed one; a file that cannot be written fails a run that passed.
    int keepSupportFile(int status);
    void noteDevice(DeviceSession& session);
    // --set, --settings and --json decide the status by how the device answered.
    bool automation() const { return options_.json || !options_.settings.isEmpty(); }
    void fire(DeviceSession& session, const QString& step);
    void stayConnected(DeviceSession& session);
    static QStringList widgetRecords(DeviceSession& session);
    void print(const QString& record);

    const StartOptions& options_;
    RecordingDialogs dialogs_;
    bool failed_ = false;
    // What the support file is made of, while the run lasts.
    DeviceSession* session_ = nullptr;
    const DiagnosticLog* log_ = nullptr;
    bool supportFileFailed_ = false;
    QString supportFileError_;
    // An error box was shown; the first one's text.
    bool errorShown_ = false;
    QString firstError_;
    // Every dialog's text, and the first failure the log reported.
    QStringList toldInDialogs_;
    QString firstLogFailure_;
    // The text of the last dialog, whatever its kind.
    QString lastDialog_;
    // Why the first configuration was refused before a sheet was built (another device,
    // a backup that could not be written); none while it was not.
    struct Refusal {
        FailureCode code;
        QString text;
        int status;
    };
    std::optional<Refusal> refusal_;
    bool firstConfigurationTaken_ = false;
    QByteArray firstConfiguration_;
    bool backupWritten_ = false;
    // How the last connection attempt failed, as the session's view was told.
    std::optional<AttemptFailure> attemptFailure_;
    // --info: every setting of the configuration, for the report.
    std::vector<SettingChange> infoSettings_;
    // How the device answered the last document "Set" sent, and the first dialog after.
    std::optional<ApplyOutcome> answer_;
    // Whether a configuration came from a new login after the device's answer.
    bool loggedInAgain_ = false;
    // How long a new login the session started itself has to bring the configuration:
    // the connect wait's 30 s and a little for the configuration.
    static constexpr int NewLoginWaitMs = 40000;
    // The device confirmed, and its new configuration lacks settings sent.
    bool notApplied_ = false;
    ConverterLock lock_;
    // "Set" saved the configuration, for want of a connection.
    bool saved_ = false;
    QString answerText_;
    CheckReport report_;
    // Records leave in one write per turn of the message loop, not one per record: a
    // device flooding the link gives thousands of records per read.
    QObject printer_;
    CoalescedCall flushLater_;
    // For as long as the run lasts: the dialogs answered and recorded, Qt's messages
    // and every modal show printed as records. Last, so that they go first.
    ScopedHook dialogsHook_;
    ScopedHook qtMessagesHook_;
    ScopedHook headlessModalHook_;
};
