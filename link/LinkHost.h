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

// One thing that happened on the link, told to its host in the order it happened. The
// steps with windows (the main window, the wait dialog) and their order are the
// connection's; how they look is the host's business.
struct LinkEvent {
    enum class Kind {
        // "Připojit": the main window hidden, the wait dialog shown (not modal), and
        // the connect wait begins: the operator sees it is busy and cannot start
        // another connection. Waits may nest (a script connects from inside one);
        // each AttemptWaitOver ends its own AttemptBegins.
        AttemptBegins,
        AttemptWaitOver,
        // The connection is up: the main window hidden.
        Connected,
        // The main window shown and the wait dialog closed: the connection ended, the
        // attempt failed, or the password was refused.
        WindowsBack,
        // The main window shown alone ("Zrušit", and after a refused password's message).
        MainWindowBack,
        // `text`: one entry of the communication log, of the kind `entry`.
        Logged,
        // `text`: a plain message box with one OK button and no icon; the event
        // returns once it is closed.
        Notice,
        // The attempt failed (`failure` says why) and the operator has been told; what
        // they type next depends on why.
        AttemptFailed,
        // The connection ends (the device or this side closed it), before the sheet
        // hears of it.
        ConnectionEnding,
        // The sheet hears of the end: the script "onDisconnect();". Not for a
        // refused password. Its errors are raised as Error.
        SheetToldOfEnd,
        // `bytes`: the configuration this connection received, as stored (the
        // client's declaration and the block), from memory, never read back from a
        // file another run in the same folder may have written meanwhile. The host
        // loads XML_Device from it and builds the sheet that matches (LoadSheet, which
        // may run nested loops). Failures are raised as Error.
        ConfigurationReceived,
        // Taking or loading the configuration failed, and the failure goes on to the
        // operator next. `endConnection` ends that connection; the host calls it
        // unless it goes on without a sheet.
        ConfigurationFailed,
    };

    Kind kind;
    QString text = {};
    CommEntry entry = CommEntry::LinkEvent;
    AttemptFailure failure = AttemptFailure::Unreachable;
    QByteArray bytes = {};
    std::function<void()> endConnection = {};
};

// What the device link needs of the session it serves: the two texts the operator
// typed, and someone to tell what happened. The link calls nothing else of the
// application.
class LinkHost {
public:
    virtual ~LinkHost() = default;

    // The texts of eAddress and ePassword.
    virtual QString addressText() const = 0;
    virtual QString passwordText() const = 0;

    virtual void linkEvent(const LinkEvent& event) = 0;
};
