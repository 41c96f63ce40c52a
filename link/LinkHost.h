#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>

// What one entry of the communication log is: an event of the link (connecting,
// connected, closed, a fault) or what the device sent.
enum class CommEntry { LinkEvent, Received };

// Why an attempt to connect ended without a connection.
enum class AttemptFailure { Unreachable, WrongPassword };

// What the device link needs of the session it serves; the link calls nothing else
// of the application. How any of it looks is the session's and its view's business.
class LinkHost {
public:
    virtual ~LinkHost() = default;

    virtual void showMainWindow() = 0;
    virtual void hideMainWindow() = 0;
    // Shows the wait dialog, not modal.
    virtual void showWaitDialog() = 0;
    virtual void closeWaitDialog() = 0;

    // The connect procedure waits: the operator sees it is busy and cannot start
    // another connection until the wait is over. Waits may nest (a script connects
    // from inside one); each end undoes its own begin.
    virtual void beginConnectWait() = 0;
    virtual void endConnectWait() = 0;

    // The texts of eAddress and ePassword.
    virtual QString addressText() const = 0;
    virtual QString passwordText() const = 0;

    virtual bool applyInProgress() const = 0;
    virtual void setApplyInProgress(bool inProgress) = 0;

    // Loads XML_Device from the configuration this connection received, as stored (the
    // client's declaration and the block): from memory, never read back from a file
    // that another run in the same folder may have written meanwhile. Failures are
    // raised as Error.
    virtual void takeDeviceConfiguration(const QByteArray& stored) = 0;
    // LoadSheet: builds the sheet that matches XML_Device. May run nested loops.
    virtual void loadSheet() = 0;
    // Taking or loading the configuration a connection sent failed, and the failure
    // goes on to the operator next. `endConnection` ends that connection; the host
    // calls it unless it goes on without a sheet.
    virtual void configurationFailed(const std::function<void()>& endConnection) = 0;
    // Runs a script text through MainScript. Errors are raised as Error.
    virtual void runScript(const QByteArray& text) = 0;

    // A plain message box with one OK button and no icon; returns once it is closed.
    virtual void showNotice(const QString& text) = 0;
    // The connection ends (the device or this side closed it), before the sheet
    // hears of it.
    virtual void connectionEnding() = 0;
    // The attempt failed and the operator has been told why; what they type next
    // depends on why.
    virtual void attemptFailed(AttemptFailure failure) = 0;

    // LogComm: one entry of the communication log.
    virtual void logComm(const QString& text, CommEntry entry) = 0;
};
