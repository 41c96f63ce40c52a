#pragma once

#include "link/protocol/DeviceProtocol.h"
#include "sheets/SetSetting.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// What the command line tells the program at start.
struct StartOptions {
    // The device's default address, pre-filled in the address field.
    static constexpr const char* DefaultAddress = "192.168.1.254";
    static constexpr const char* DefaultPassword = "ZEFIR";
    // How long a scan gives each address to connect and then each answer.
    static constexpr int DefaultScanTimeoutMs = 2000;

    // What the run does; main runs each mode in one place. The modes that select
    // themselves by an option of their own (--check, --lint, --preview, --scan) come
    // in the order in which the command line's refusals name them.
    enum class Mode {
        Windowed,
        // Headless: no window, dialogs answered at once, records on standard output.
        Check,
        Lint,
        Preview,
        Scan,
        // --check --targets: the check mode for many converters, each a run of its own.
        Batch,
        Help,
        Version,
        // Empty the list of recent devices, and exit.
        ForgetDevices
    };

    Mode mode = Mode::Windowed;
    // Show the diagnostics window whenever the main window is shown.
    bool debugSwitch = false;
    // The style Qt's own -style option names; empty: the program's own (Fusion).
    QString qtStyle;
    QString address = QString::fromLatin1(DefaultAddress);
    QString password = QString::fromLatin1(DefaultPassword);
    quint16 port = DeviceProtocol::DefaultPort;
    // Where the sheet files are looked for; empty: the program's own directory.
    QString sheetDirectory;
    // Where "Set" without a connection saves the configuration; empty: the usual place.
    QString saveFile;
    // Where the configurations received and sent are kept; empty: the user's data
    // directory. Off (--history off): nowhere.
    QString historyDirectory;
    bool keepHistory = true;
    // --scan: the addresses, each one's time-out, and the password that reads each
    // converter's identity (empty: the scan only finds them).
    QString scanRange;
    int scanTimeoutMs = DefaultScanTimeoutMs;
    QString scanPassword;
    // With --check: the device's identity and settings, no sheet built.
    bool info = false;
    // --preview: the sheet file, and the device configuration it is built against
    // (empty: one made up from the sheet's bindings).
    QString previewFile;
    QString previewDevice;
    // Build this sheet file, whatever the sheet directories hold; empty: search them.
    QString sheetFile;
    // With --check: the file for support written at the end; empty: none.
    QString supportFile;
    // With --check and a device: where the configuration the device sent first is kept
    // before anything is sent; empty: nowhere. Only when the run is about to send
    // something: backupAlways false (--backup-when change).
    QString backupFile;
    bool backupAlways = true;
    // --check --targets: the converters, and how many of them at a time.
    static constexpr int DefaultBatchParallel = 8;
    static constexpr int MaxBatchParallel = 64;
    QString targetsFile;
    int batchParallel = DefaultBatchParallel;
    // --check --batch-worker: the batch's worker, which runs what its input names.
    bool batchWorker = false;
    // With check: a device no sheet matches fails the run, settings given or not.
    bool requireSheet = false;
    // The text --help prints.
    QString helpText;
    // Options nobody understands; the program names them and goes on.
    QStringList ignoredOptions;

    // A stored device configuration loaded instead of connecting; empty: none.
    QString offlineFile;
    // With check: every "Set" prints its changes and neither sends nor saves.
    bool diffOnly = false;
    // With check and a device: the stored configuration to send back to it.
    QString restoreFile;
    // With check: the stored configuration to compare the device's with.
    QString compareFile;
    // Check these sheet files and print what is wrong with them, then exit.
    QStringList lintFiles;
    // With lint: device configurations the bindings are checked against.
    QStringList lintDevices;
    // With lint: the findings as one JSON array instead of one line each.
    bool lintJson = false;
    // With lint: notes (what the builder passes over on purpose) are reported too.
    bool lintNotes = true;

    // A step of the headless mode, in command-line order: script text run through
    // MainScript, or "NAME.EVENT" fired on a registered widget.
    struct Step {
        enum class Kind { Run, Fire };
        Kind kind;
        QString text;
    };
    QList<Step> steps;
    // Device settings the headless mode gives values once the sheet is built, in
    // order (a settings file's first, then --set); "Set" runs when any differs.
    QList<SettingRequest> settings;
    // Headless: one JSON report at the end instead of the records.
    bool json = false;
    // With check: who the device must say it is before anything can be sent to it;
    // empty: any type, any serial number.
    QString expectedType;
    QString expectedSerial;
    // With check: how long the device has to connect, and then to send its
    // configuration; 0: the link's own waits.
    int checkTimeoutMs = 0;
    // The answer to every Yes/No question in the headless mode.
    bool answerYes = false;
    // Seconds the headless mode keeps a live connection open after the steps.
    int staySeconds = 0;
    // Where every log entry is appended as it happens; empty: nowhere.
    QString logFile;
    // Where every byte of the device connections is recorded; empty: nowhere.
    QString recordFile;
};
