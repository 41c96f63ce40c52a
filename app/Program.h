#pragma once

#include "app/ProgramSetUp.h"
#include "app/run/StartOptions.h"
#include "diagnostics/log/DiagnosticLog.h"

#include <QObject>
#include <memory>

class AddressCompletion;
class ProgramShortcut;
class RecentDevices;
class DeviceSession;
class LogFile;
class TfDebug;
class TfMain;
class TfWaitDialog;

// The running program: its log, the device session (which makes MainScript, owned
// here) and its three windows, created in this order: the main window, the session's
// view, the diagnostics window and the wait dialog, all hidden. Only closing the main window ends
// the program, and errors that escape the program's handlers end in the error box.
class Program : public QObject {
    Q_OBJECT
public:
    // Raises Error when the log file the options name cannot be opened.
    explicit Program(const StartOptions& options);
    ~Program() override;

    DiagnosticLog& log() { return log_; }
    DeviceSession& session() const { return *session_; }
    TfMain& fMain() const { return *fMain_; }
    TfDebug& fDebug() const { return *fDebug_; }
    TfWaitDialog& fWaitDialog() const { return *fWaitDialog_; }
    RecentDevices& recentDevices() const { return *recentDevices_; }

    // The system asks the program to end (a logout): edits nobody sent are kept as a
    // draft, the main window closes as the operator would close it, and every event
    // loop ends.
    void endOnRequest();
    // The program was asked to end: its loop must not start (again).
    bool endRequested() const { return endRequested_; }

private:
    // A device sent its configuration: it heads the recent devices.
    void rememberDevice(const QString& typed);

private:
    // With the main window hidden, closing a sheet window must not end the program.
    ProgramSetUp::WindowsRun windowsRun_;
    DiagnosticLog log_;
    std::unique_ptr<LogFile> logFile_;
    std::unique_ptr<DeviceSession> session_;
    std::unique_ptr<TfMain> fMain_;
    std::unique_ptr<TfDebug> fDebug_;
    std::unique_ptr<TfWaitDialog> fWaitDialog_;
    std::unique_ptr<ProgramShortcut> debugShortcut_;
    std::unique_ptr<ProgramShortcut> editorShortcut_;
    std::unique_ptr<RecentDevices> recentDevices_;
    AddressCompletion* addressCompletion_ = nullptr;
    bool endRequested_ = false;
};
